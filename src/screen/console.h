// SPDX-License-Identifier: MIT
// The PC-9801 text console behind standard output: a window on the text
// screen, a cursor, a text style and the double-byte switch, drawing into
// the emulated text memory. Columns and rows count from 1 within the
// current window; ConsoleSetWindow takes screen columns and rows.
#ifndef VELMORA_SCREEN_CONSOLE_H_
#define VELMORA_SCREEN_CONSOLE_H_

#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "platform/short_string.h"

// Binds standard input and output to the console: window (1, 1, 80, R),
// cursor and attribute from the DOS console's work-area bytes, double-byte
// output on; puts the console's exit handler into the exit-handler chain.
void ConsoleInit();

uint8_t ConsoleCursorColumn();
uint8_t ConsoleCursorRow();

// Accepted only when 1 <= x1 <= x2 <= 80 and 1 <= y1 <= y2 <= R; the
// cursor then goes to (1, 1). Otherwise window and cursor stay.
void ConsoleSetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// Window-relative; ignored outside the window.
void ConsoleMoveCursor(uint8_t column, uint8_t row);
// Blanks in the current style, no scrolling; cursor to (1, 1).
void ConsoleClearWindow();

// 0-15: colour n with blink off; 256-271: colour n - 256 with blink on;
// anything else is ignored. Colour bits: 1 blue, 2 green, 4 red, 8 bright.
void ConsoleSetColour(uint16_t n);
void ConsoleSetBlink(uint8_t flag);
void ConsoleSetReverse(uint8_t flag);
void ConsoleSetUnderline(uint8_t flag);

// The double-byte switch: when on, a Shift-JIS lead byte is joined with the
// byte after it into one character. Global by the system's own design:
// callers set the console's switch directly around their writes.
extern bool ConsoleDoubleByteOutput;

// One write statement: every byte at the cursor, then shown. A pending STOP
// is taken first: "^C", CR LF and the break.
void ConsoleWrite(const void* bytes, size_t size);
void ConsoleWrite(std::string_view text);
template <int N>
void ConsoleWrite(const ShortString<N>& s) {
  ConsoleWrite(s.bytes, s.length);
}

// R, the row limit: 20 in the 20-row mode, 31 in the 31-row mode, else 56;
// one less while the function-key line shows.
uint8_t ConsoleRowLimit();

#endif  // VELMORA_SCREEN_CONSOLE_H_
