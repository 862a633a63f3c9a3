// SPDX-License-Identifier: MIT
// The switches between the terminal's own screen and the emulated one:
// what goes out to enter the full screen, what leaves it at every way out
// (the end of a run, a suspend, a fatal signal), and the capabilities the
// full screen is drawn with.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_SCREEN_SWITCH_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_SCREEN_SWITCH_H_

#include <stddef.h>

#include "platform/host/terminal/terminal_capabilities.h"

// Capabilities to send, in the order they go out; a missing one is left
// out.
struct ScreenSwitch {
  struct Step {
    const char* capability;
    int lines;  // that it affects, for its padding
  } steps[10];
  int count;
  // A cursor motion composed for this switch, which a step may name.
  char motion[64];
};

// How the terminal the screen is shown on takes the switches.
struct SwitchedTerminal {
  const TerminalCapabilities* caps;
  // The terminal keeps its own screen while ours is shown (xterm, tmux);
  // a Linux console does not.
  bool alternate_screen;
  int lines;
};

// Into the full screen: the alternate screen, the cursor saved where there
// is none (to come back to at the end), the line-drawing set enabled, the
// keypad in application mode.
void ComposeScreenEntry(const SwitchedTerminal& t, ScreenSwitch* s);

// Out of it, alike at every way out: the terminal's own pen and keypad,
// and nothing of what was drawn. Where the terminal has its own screen it
// gets it back; where it has none, it is blanked in its own colours, and
// the cursor goes back where the shell had it, else to the bottom left.
void ComposeScreenExit(const SwitchedTerminal& t, ScreenSwitch* s);

// The same exit with the cursor shown again, as one sequence without pad
// characters, for the fatal-signal handlers, which cannot compose
// anything. Cut where `size` bytes (with the NUL) do not hold it.
void ComposeFatalScreenExit(const SwitchedTerminal& t, char* out, size_t size);

// The capabilities of the terminal type on descriptor `fd`. An unknown or
// unset type is drawn for as xterm, which is said on standard error,
// before the first picture, where it stays readable. False when not even
// xterm is known.
bool LoadScreenCapabilities(const char* type, int fd, TerminalCapabilities* caps);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_SCREEN_SWITCH_H_
