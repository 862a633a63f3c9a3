// The controlling terminal behind the emulated machine: its input mode, its
// size as the BIOS work area reports it, the keys typed on it, and the
// signals that end a run.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_H_

#include <stddef.h>

// Opens /dev/tty (none is fine: output then goes to standard output), sets
// the work-area bytes from its size, takes every signal that would end the
// process, and makes sure every way out of the process leaves the terminal
// as it was. The terminal's input mode is left alone until EnterKeyMode.
void OpenTerminal();

// Enters the input mode the box needs: keys one at a time, unechoed. Keys
// typed before are kept, in order. Called once keys are wanted, so that a
// run that never gets that far leaves the terminal as the shell set it.
// Does nothing the second time.
void EnterKeyMode();

// Puts the terminal's own input mode back. Safe to call more than once and
// from a signal handler.
void RestoreTerminalMode();

// The exit code a request to end the run asked for (255 for STOP, 143 for
// SIGTERM, 129 for SIGHUP), or 0 when none has arrived. Writes that wait
// give up once it is set.
int RequestedEndCode();

// The terminal's file descriptor, or -1 when the process has none.
int TerminalDescriptor();

// The terminal's size in lines and columns; false when there is no
// terminal or it does not tell.
bool TerminalSize(int* lines, int* columns);

// The least terminal the screen fits: 80 columns by this many lines.
constexpr int kLeastTerminalRows = 20;

// The terminal, as its size was last taken, cannot show the screen. Only
// ESC and STOP are taken as keys then.
bool TerminalTooSmall();

// Once: whether the STOP just taken was typed at a terminal that echoed it
// as ^C itself, so that the console's own ^C would show it twice.
bool TakeEchoedBreak();

// Waits until the file descriptor has something to read (or its writer has
// gone), the terminal has ended (then taken as a hang-up), or a signal asks
// for something; true for the first. The caller then takes the pending
// events. A wait on a FIFO or a device thus ends with the terminal, even
// when no SIGHUP comes.
bool WaitForFileOrTerminal(int fd);

// Writes to the terminal, or to standard output when there is none,
// carrying on after partial writes and interruptions; failures are ignored.
// Safe from a signal handler.
void WriteTerminal(const void* bytes, size_t size);

// What a fatal-signal handler writes to take the terminal out of the
// display's full screen: set while the display shows it, "" otherwise.
void SetTerminalScreenExit(const char* sequence);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_H_
