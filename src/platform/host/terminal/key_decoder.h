// SPDX-License-Identifier: MIT
// What the user types on the terminal turned into what the PC-9801
// keyboard BIOS would have put into its key buffer: a key code (the key's
// place on the PC-98 keyboard) and the character code it typed.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_KEY_DECODER_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_KEY_DECODER_H_

#include <stddef.h>
#include <stdint.h>

// The key code of ESC.
constexpr uint8_t kKeyCodeEsc = 0x00;

struct KeyEvent {
  uint8_t key_code;
  uint8_t character;
};

struct KeyDecoding {
  // Bytes taken from the front; 0 when they begin an escape sequence or a
  // UTF-8 character that has not fully arrived and more may still come.
  size_t used;
  // Whether those bytes made a key: unknown sequences and characters no
  // PC-98 key types are taken without giving one.
  bool has_key;
  KeyEvent key;
};

// Decodes the first key of `bytes`. ESC is the ESC key only when nothing
// follows it once `more_may_follow` is false, or when a second ESC follows
// at once (ESC pressed twice). ESC before any other key's bytes is that key
// with ALT, which the PC-98 keyboard does not have: the key alone, RETURN
// and the cursor keys included. A sequence given up half-way is no key.
KeyDecoding DecodeKey(const uint8_t* bytes, size_t size, bool more_may_follow);

// How long the rest of an escape sequence may take to arrive, in
// milliseconds, before its ESC is the ESC key: ESCDELAY as curses reads it,
// decimal digits only, at most kLongestEscapeDelayMs (a larger number is
// cut to it); this default when unset or anything else, never an error,
// as the other programs that read the variable take it. The bytes
// of one key travel together (over ssh in one segment, which TCP resends
// whole); only a serial line or a terminal that writes a key in parts splits
// them, by milliseconds. A lone ESC, which ends the run, is late by as much.
constexpr int kDefaultEscapeDelayMs = 100;
constexpr int kLongestEscapeDelayMs = 60000;
int ParseEscapeDelay(const char* text);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_KEY_DECODER_H_
