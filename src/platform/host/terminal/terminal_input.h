// SPDX-License-Identifier: MIT
// What is typed at the terminal: its bytes read without waiting and
// decoded into PC-98 key codes for the BIOS key buffer. What does not fit
// into a full key buffer, and the start of an escape sequence whose rest
// may still come, wait here.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_INPUT_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_INPUT_H_

#include <stddef.h>
#include <stdint.h>
#include <time.h>

// Bytes read that have not made a key yet.
struct TerminalInput {
  uint8_t bytes[256];
  size_t size;
  struct timespec arrived;  // when the last of them came
};

// Reads what descriptor `fd` has into `input` without waiting. A closed
// terminal is a hang-up (g_machine.host_end): nobody is left to press a
// key. With `input` or the key buffer full only the end is looked for.
void ReadTerminalInput(TerminalInput* input, int fd);

// Moves the keys `input` holds into the key buffer, as many as fit. A lone
// ESC waits while `more_may_follow`; while the terminal is `too_small` to
// show the box, a key could pick what nobody sees: only ESC, which picks
// nothing, and STOP are taken.
void DecodeTerminalInput(TerminalInput* input, bool more_may_follow, bool too_small);

// The terminal has ended (a hang-up, g_machine.host_end), looked for
// without reading it.
void CheckTerminalEnd(int fd);

// The run's own typed input, from the terminal (TerminalDescriptor):
// read, and decoded with the escape delay (ESCDELAY) and the terminal's
// size as they are.
void ReadTypedInput();
void DecodeTypedInput();
void SetEscapeDelay(int milliseconds);
// Milliseconds until an escape sequence begun in the input counts as the
// ESC key; -1 when none waits.
int EscapeDelayLeft();

// The milliseconds since a time of CLOCK_MONOTONIC.
int MillisecondsSince(const struct timespec& then);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_INPUT_H_
