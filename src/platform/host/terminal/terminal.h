// SPDX-License-Identifier: MIT
// The controlling terminal as a device: its descriptor, its input mode, its
// size, and writing to it. What arrives from it and from signals is
// terminal_events.h's.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_H_

#include <stddef.h>

// Opens /dev/tty; none is fine: output then goes to standard output and
// no key can be read. The terminal's input mode is left alone until
// EnterKeyMode.
void OpenTerminalDevice();

// Enters the input mode the box needs: keys one at a time, unechoed. Keys
// typed before are kept, in order. Called once keys are wanted, so that a
// run that never gets that far leaves the terminal as the shell set it.
// Does nothing the second time.
void EnterKeyMode();

// Key mode was entered (safe from a signal handler).
bool InKeyMode();

// Back from a stop: key mode again, when the run had entered it.
void ResumeKeyMode();

// Puts the terminal's own input mode back. Safe to call more than once and
// from a signal handler.
void RestoreTerminalMode();

// The terminal's file descriptor, or -1 when the process has none.
int TerminalDescriptor();

// The terminal's size in lines and columns; false when there is no
// terminal or it does not tell.
bool TerminalSize(int* lines, int* columns);

// Keeps the size just taken for TerminalTooSmall.
void NoteTerminalSize(int lines, int columns);

// The least terminal the screen fits: 80 columns by this many lines.
constexpr int kLeastTerminalRows = 20;

// The terminal, as its size was last taken, cannot show the screen. Only
// ESC and STOP are taken as keys then.
bool TerminalTooSmall();

// A STOP came from the keyboard: notes whether the terminal echoed it as ^C
// itself, as it does in the shell's mode. Safe from a signal handler.
void NoteTypedBreak();

// Once: whether the STOP just taken was typed at a terminal that echoed it
// as ^C itself, so that the console's own ^C would show it twice.
bool TakeEchoedBreak();

// Writes to the terminal, or to standard output when there is none,
// carrying on after partial writes and interruptions; failures are ignored.
// Safe from a signal handler.
void WriteTerminal(const void* bytes, size_t size);

// What a fatal-signal handler writes to take the terminal out of the
// display's full screen: set while the display shows it, "" otherwise.
void SetTerminalScreenExit(const char* sequence);

// Writes that sequence. Safe from a signal handler.
void WriteTerminalScreenExit();

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_H_
