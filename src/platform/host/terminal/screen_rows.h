// SPDX-License-Identifier: MIT
// What a row of the emulated screen looks like on the terminal, cell by
// cell: the characters of text memory in the cells the terminal gives
// them, and the display's own marks drawn over them. A character that
// would take another number of cells on the terminal than on the PC-98
// gives way to one that takes the same, so that the columns stay where
// the program put them.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_SCREEN_ROWS_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_SCREEN_ROWS_H_

#include <stdint.h>

#include "platform/host/terminal/terminal_capabilities.h"
#include "platform/host/terminal/terminal_painter.h"

// What decides how a cell looks besides text memory.
struct CellLook {
  // The terminal shows the PC-98's colours; else only the attributes.
  bool colours;
  // Cells the terminal gives an East Asian ambiguous character.
  int ambiguous_width;
  // Its line-drawing set.
  const TerminalCapabilities* caps;
};

// The style of a blank as DOS leaves the screen: white on black.
uint8_t BlankStyle(const CellLook& look);

// A character that must take exactly one cell: itself where the terminal
// gives it one, else its line-drawing form or a plain stand-in.
PaintedCell OneCell(const CellLook& look, char32_t c, uint8_t style);

// Row `row` of `text_memory` (laid out as the PC-98's), kScreenColumns
// cells.
void ComposeRow(const CellLook& look, const uint8_t* text_memory, int row, PaintedCell* cells);

// For a terminal that shows reverse cells no differently from others
// (vt52): marks in the blanks before and after each run of reverse cells.
void MarkReversedRuns(const uint8_t* text_memory, int row, PaintedCell* cells);

// Where the frame of a clipped list shows that entries are hidden.
struct ScrollMark {
  bool shown;
  int row, column;
};

constexpr char32_t kMarkAbove = 0x25B2;  // ▲
constexpr char32_t kMarkBelow = 0x25BC;  // ▼

// Draws `c` over the cell of the mark, in that cell's style, when the mark
// is shown on `row`.
void PlaceScrollMark(const CellLook& look, const uint8_t* text_memory, const ScrollMark& mark,
                     char32_t c, int row, PaintedCell* cells);

// A line of ASCII in the middle of the row, in plain white.
void PlaceCentredLine(const CellLook& look, const char* text, PaintedCell* cells);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_SCREEN_ROWS_H_
