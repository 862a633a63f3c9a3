// SPDX-License-Identifier: MIT
// The PC-9801 character set as a Unicode terminal shows it: what a cell of
// text memory holds, or what the console streams while it is still plain
// text, turned into the characters the user would have seen.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_PC98_CHARSET_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_PC98_CHARSET_H_

#include <stddef.h>
#include <stdint.h>

// The replacement for a double-byte code that stands for no character.
constexpr char32_t kNoCharacter = 0xFFFD;

// The character of a single-byte code: ASCII, half-width katakana and the
// PC-9801's own graphic characters. Every code gives something printable;
// control codes show as a placeholder (or an arrow, 1Ch-1Fh).
char32_t SingleByteCharacter(uint8_t code);

// The character of a JIS code from a double-byte cell. `cells` receives
// how many cells the PC-9801 gives it: 1 for NEC's half-width rows 9-11,
// else 2. A code that stands for nothing gives kNoCharacter.
char32_t DoubleByteCharacter(uint8_t j1, uint8_t j2, int* cells);

// Opens the conversion DoubleByteCharacter looks codes up through. It needs
// files of its own to open, so a program opens it before the run can use up
// its file handles; otherwise the first lookup opens it.
void OpenDoubleByteConversion();

// Writes the UTF-8 form of `c` (at most 4 bytes) and returns its length.
int EncodeUtf8(char32_t c, char* out);

// The character of a whole UTF-8 sequence of `length` (1 to 4) bytes.
char32_t DecodeUtf8(const char* s, size_t length);

// Console output that is still shown as a stream of text: the double-byte
// switch decides whether a lead byte joins the next byte, and a lead byte
// at the end of one write waits for the next write.
struct SjisStreamDecoder {
  bool lead_waiting;
  uint8_t lead;
};

// The most UTF-8 bytes one input byte can give (a lead byte left waiting by
// a previous call may add a character of its own).
constexpr size_t kStreamBytesPerByte = 4;

// Decodes `size` bytes into UTF-8 at `out`, which must have room for
// kStreamBytesPerByte * (size + 1) bytes; returns how many were written. CR,
// LF, BS and BEL pass through unchanged, for the terminal to act on.
size_t DecodeSjisStream(SjisStreamDecoder* decoder, const uint8_t* bytes,
                        size_t size, bool double_byte, char* out);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_PC98_CHARSET_H_
