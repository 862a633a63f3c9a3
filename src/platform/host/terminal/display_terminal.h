// SPDX-License-Identifier: MIT
// What the terminal binding asks of the display beyond what the console
// tells it (display.h): which terminal it draws for, to give the terminal
// back while the run is suspended, and to take it again when the run goes
// on.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_DISPLAY_TERMINAL_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_DISPLAY_TERMINAL_H_

// Leaves the full screen as at the end of a run: the terminal's own screen
// and cursor, keypad in its normal mode. Nothing when it is not shown.
void DisplaySuspend();

// The next picture enters the full screen again and is drawn whole: while
// the run was stopped the shell may have written over it (also after a
// SIGSTOP from outside, which gives no warning).
void DisplayResume();

// The terminal's type (TERM) and how wide it draws East Asian ambiguous
// characters (VELMORA_AMBIGUOUS_WIDTH), as the process started with them;
// null for unset. Taken before the display starts, with the line a box
// without menus shows (DisplayEmptyBoxHint), which is copied.
void SetDisplayTerminal(const char* type, const char* ambiguous_width,
                        const char* empty_box_hint);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_DISPLAY_TERMINAL_H_
