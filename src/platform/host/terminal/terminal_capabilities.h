// SPDX-License-Identifier: MIT
// What the terminal can do, as terminfo describes it: the strings that
// move its cursor, set its attributes and switch its modes. A capability
// the terminal lacks is null.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_CAPABILITIES_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_CAPABILITIES_H_

#include <stddef.h>

struct TerminalCapabilities {
  // Cursor motion. cup is always there (a terminal without it is refused).
  const char* cup;
  const char* hpa;
  const char* vpa;
  const char* cuf;
  const char* cuf1;
  const char* cub;
  const char* cub1;
  const char* cuu;
  const char* cuu1;
  const char* cud;
  const char* cr;
  const char* clear;
  // Attributes. rmso ends reverse only where standout is reverse; on some
  // terminals rmso, rmul or rmacs end every attribute, colours included.
  // sgr sets them all at once.
  const char* sgr0;
  const char* sgr;
  const char* rev;
  const char* bold;
  const char* blink;
  const char* smul;
  const char* rmul;
  const char* smso;
  const char* rmso;
  // Colours: ANSI numbering (setaf/setab) or the older one (setf/setb).
  const char* setaf;
  const char* setab;
  const char* setf;
  const char* setb;
  int colours;
  // Modes: the alternate screen, the keypad, the line-drawing set.
  const char* smcup;
  const char* rmcup;
  const char* smkx;
  const char* rmkx;
  const char* cnorm;
  // Saving and restoring the cursor, for a terminal without an alternate
  // screen.
  const char* sc;
  const char* rc;
  const char* smacs;
  const char* rmacs;
  const char* enacs;
  // Pairs of (DEC line-drawing code, what this terminal takes for it).
  const char* acsc;
  // The line-drawing set cannot be used while the terminal is in UTF-8.
  bool no_line_drawing_in_utf8;
  // Clearing fills with the current background colour.
  bool clear_takes_background;
  // The size terminfo gives the terminal, for one that does not tell its
  // own; 0 where terminfo does not say.
  int described_lines;
  int described_columns;
  // Padding ($<n>) is wanted: the terminal has no XON/XOFF flow control
  // and its speed is at least the entry's padding baud rate.
  bool pads;
  // Writing the last column wraps at once (am without xenl): the very last
  // cell of the screen cannot be written without scrolling.
  bool wraps_at_last_column;
};

// The capabilities of the terminal type, looked up for the terminal on
// file descriptor `fd`; false when terminfo has no such type.
bool LoadTerminalCapabilities(const char* type, int fd, TerminalCapabilities* caps);

// Frees the entry that LoadTerminalCapabilities loaded last, and with it
// the strings of the capabilities it gave.
void UnloadTerminalCapabilities();

// A capability with its parameters filled in (tiparm). The result lives
// until the next call; null when the capability is missing.
const char* ExpandCapability(const char* capability, int a);
const char* ExpandCapability(const char* capability, int a, int b);
// sgr's nine: standout, underline, reverse, blink, dim, bold, invisible,
// protected, line-drawing set.
const char* ExpandAttributes(const char* sgr, const int (&flags)[9]);

// The bytes a capability sends, through tputs: its padding ($<n>) made of
// pad characters at the terminal's speed where the entry wants padding
// (`pads`, or padding marked mandatory, $<n/>), else left out. `lines` is
// the number of lines it affects, for padding per line. Writes at most
// `room` bytes to `out` and returns how many it sends, which is more than
// `room` when they do not fit; 0 for a missing capability.
size_t PadCapability(const TerminalCapabilities& caps, const char* capability, int lines,
                     char* out, size_t room);

// Whether sending the capability ends every attribute (an SGR reset,
// ESC [ m or ESC [ 0 m, or the capability is sgr0 itself), so that the
// colours must be set again after it.
bool EndsAllAttributes(const TerminalCapabilities& caps, const char* capability);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_CAPABILITIES_H_
