// SPDX-License-Identifier: MIT
// The display: how the emulated text screen reaches the user. The console
// tells it what it did; the host binding decides how the terminal shows it.
//
// The display starts in line mode: console output that goes on where the
// last output ended is passed to the terminal as a stream of text, as a
// DOS program's output appears below the prompt. The first output anywhere
// else, or a clearing, switches to screen mode: the emulated screen is shown
// whole (in the terminal's alternate screen) until the display stops.
#ifndef VELMORA_PLATFORM_DISPLAY_H_
#define VELMORA_PLATFORM_DISPLAY_H_

#include <stddef.h>
#include <stdint.h>

// Starts the display; the console's initial cursor is (row, column), from 0.
void DisplayStart(int row, int column);

// One console write statement has been carried out: `bytes` were written
// starting at screen cell (row, column), from 0, with double-byte output
// on or off. The console's cursor now stands where the DOS cursor bytes of
// the work area say.
void DisplayWritten(int row, int column, const uint8_t* bytes, size_t size,
                    bool double_byte);

// A window was cleared: whatever the terminal showed no longer matches.
void DisplayCleared();

// Text memory was changed behind the console's back (a block copy).
void DisplayRefresh();

// A clipped list hides entries: its frame shows where. A mark above at
// screen cell (row_above, column), from 0, while entries are hidden above
// the first one shown; a mark below at (row_below, column) while entries
// are hidden below the last. The marks are the display's own, drawn over
// what text memory holds there; both false takes them away.
void DisplayScrollMarks(int column, int row_above, bool above, int row_below, bool below);

// A box without menus waits with the host's pointer to the menu file
// checker shown at once, on screen row `row` (from 0) in the middle: a line
// of the display's own, drawn over what text memory holds there, as the
// marks are. A negative row takes it away.
void DisplayEmptyBoxHint(int row);

// Shows on the terminal what the calls above changed. The host calls it
// before it waits for a key: the picture the user waits at goes out whole,
// and none of the pictures in between, which nobody could see.
void DisplayFlush();

// From now on the run is ending: console output is also kept, so that the
// user still reads it once the terminal is back to its own screen.
void DisplayMarkEnding();

// Puts the terminal back as it was and shows what DisplayMarkEnding kept.
// Safe to call more than once.
void DisplayStop();

#endif  // VELMORA_PLATFORM_DISPLAY_H_
