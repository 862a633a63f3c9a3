// SPDX-License-Identifier: MIT
#include "screen/console.h"

#include <string.h>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/machine.h"
#include "platform/termination.h"
#include "platform/text_cell.h"

bool ConsoleDoubleByteOutput;

namespace {

// The last row whose 80 character words all lie below the attribute area.
// Rows below it (R = 56 allows them) are kept nowhere: writing there must
// neither spill into the attributes nor past the end of text memory.
constexpr int kLastStoredRow = kAttributeArea / kBytesPerRow - 1;  // 50, from 0

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;

// The function-key settings the console keeps in force while it runs; the
// ones DOS had go back at the end.
constexpr uint8_t kConsoleFunctionKeys[16] = {
    0xFE, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

struct ConsoleState {
  // The window in screen columns and rows, from 1.
  uint8_t x1, y1, x2, y2;
  // The cursor, window-relative, from 1.
  uint8_t column, row;
  // The style: colour in the console's numbering (1 blue, 2 green, 4 red,
  // 8 bright) and the three flags.
  uint8_t colour;
  bool blink, reverse, underline;
  // A Shift-JIS lead byte that waits for its second byte, across writes.
  bool lead_waiting;
  uint8_t lead;
  ExitHandler saved_exit_handler;
  uint8_t saved_function_keys[16];
};

ConsoleState g_console;

int WindowWidth() { return g_console.x2 - g_console.x1 + 1; }
int WindowHeight() { return g_console.y2 - g_console.y1 + 1; }

// The hardware has no bright bit: colour n shows as its low three bits.
uint8_t CurrentAttribute() {
  uint8_t a = kAttrVisible;
  if (g_console.colour & 1) a |= kAttrBlue;
  if (g_console.colour & 2) a |= kAttrGreen;
  if (g_console.colour & 4) a |= kAttrRed;
  if (g_console.blink) a |= kAttrBlink;
  if (g_console.reverse) a |= kAttrReverse;
  if (g_console.underline) a |= kAttrUnderline;
  return a;
}

void TakeStyleFromAttribute(uint8_t a) {
  g_console.colour = 0;
  if (a & kAttrBlue) g_console.colour |= 1;
  if (a & kAttrGreen) g_console.colour |= 2;
  if (a & kAttrRed) g_console.colour |= 4;
  g_console.blink = (a & kAttrBlink) != 0;
  g_console.reverse = (a & kAttrReverse) != 0;
  g_console.underline = (a & kAttrUnderline) != 0;
}

int ScreenRow() { return g_console.y1 - 1 + g_console.row - 1; }
int ScreenColumn() { return g_console.x1 - 1 + g_console.column - 1; }

void SetDosCursor() {
  SetWorkByte(kWorkCursorRow, static_cast<uint8_t>(ScreenRow()));
  SetWorkByte(kWorkCursorColumn, static_cast<uint8_t>(ScreenColumn()));
}

int CellOffset(int row, int column) { return kBytesPerRow * row + 2 * column; }

void PutCellBytes(uint8_t* cell, uint16_t word, uint8_t attribute) {
  cell[0] = static_cast<uint8_t>(word);
  cell[1] = static_cast<uint8_t>(word >> 8);
  cell[kAttributeArea] = attribute;
  cell[kAttributeArea + 1] = 0;
}

void StoreCell(int row, int column, uint16_t word, uint8_t attribute) {
  if (row > kLastStoredRow) return;
  PutCellBytes(g_machine.text_memory + CellOffset(row, column), word, attribute);
}

// Row r of the window, columns x1 to x2, takes the content of row r + 1. A
// row that is kept nowhere reads as blank.
void CopyRowUp(int to_row) {
  int from_row = to_row + 1;
  uint8_t blank_attribute = CurrentAttribute();
  for (int c = g_console.x1 - 1; c < g_console.x2; c++) {
    if (from_row > kLastStoredRow) {
      StoreCell(to_row, c, ' ', blank_attribute);
      continue;
    }
    const uint8_t* from = g_machine.text_memory + CellOffset(from_row, c);
    uint16_t word = static_cast<uint16_t>(from[0] | from[1] << 8);
    StoreCell(to_row, c, word, from[kAttributeArea]);
  }
}

// A row kept nowhere is passed over once, not cell by cell: clearing the
// screen blanks thousands of cells.
void BlankRow(int row) {
  if (row > kLastStoredRow) return;
  uint8_t attribute = CurrentAttribute();
  uint8_t* cell = g_machine.text_memory + CellOffset(row, g_console.x1 - 1);
  for (int c = g_console.x1; c <= g_console.x2; c++, cell += 2) PutCellBytes(cell, ' ', attribute);
}

void ScrollWindowUp() {
  for (int r = g_console.y1 - 1; r < g_console.y2 - 1; r++) CopyRowUp(r);
  BlankRow(g_console.y2 - 1);
}

void NextRow() {
  if (g_console.row < WindowHeight()) {
    g_console.row++;
  } else {
    ScrollWindowUp();
  }
}

// Puts one cell at the cursor and moves on, wrapping at once after the
// window's last column.
void PutCell(uint16_t word) {
  StoreCell(ScreenRow(), ScreenColumn(), word, CurrentAttribute());
  if (g_console.column < WindowWidth()) {
    g_console.column++;
  } else {
    g_console.column = 1;
    NextRow();
  }
}

void PutDoubleByte(uint8_t lead, uint8_t trail) {
  uint8_t j1, j2;
  SjisToJis(lead, trail, &j1, &j2);
  if (IsOneCellSjis(lead, trail)) {
    PutCell(DoubleByteCellWord(j1, j2, false));
    return;
  }
  // Both halves belong on one row. A window one column wide has no room for
  // that anywhere, so there the halves simply go one per row.
  if (g_console.column == WindowWidth() && WindowWidth() > 1) PutCell(' ');
  PutCell(DoubleByteCellWord(j1, j2, false));
  PutCell(DoubleByteCellWord(j1, j2, true));
}

void PutByte(uint8_t b) {
  if (g_console.lead_waiting) {
    g_console.lead_waiting = false;
    PutDoubleByte(g_console.lead, b);
    return;
  }
  if (ConsoleDoubleByteOutput && IsSjisLeadByte(b)) {
    g_console.lead_waiting = true;
    g_console.lead = b;
    return;
  }
  switch (b) {
    case kCarriageReturn:
      g_console.column = 1;
      break;
    case kLineFeed:
      NextRow();
      break;
    case kBackspace:
      if (g_console.column > 1) g_console.column--;
      break;
    case kBell:
      // The emulated machine has no speaker.
      break;
    default:
      PutCell(b);
      break;
  }
}

// One write statement without looking at STOP: the break action's own
// "^C" goes out this way.
void WriteStatement(const uint8_t* bytes, size_t size) {
  int start_row = ScreenRow();
  int start_column = ScreenColumn();
  for (size_t i = 0; i < size; i++) PutByte(bytes[i]);
  SetDosCursor();
  DisplayWritten(start_row, start_column, bytes, size, ConsoleDoubleByteOutput);
}

void ConsoleBreak() {
  DiscardKeys();
  DisplayMarkEnding();
  // The interrupted output is abandoned: a lead byte it left must not
  // swallow the "^".
  g_console.lead_waiting = false;
  static const uint8_t kBreakEcho[] = {'^', 'C', kCarriageReturn, kLineFeed};
  WriteStatement(kBreakEcho, sizeof kBreakEcho);
  Halt(255);
}

void ConsoleExitHandler() {
  g_exit_handler = g_console.saved_exit_handler;
  memcpy(g_machine.function_keys, g_console.saved_function_keys,
         sizeof g_machine.function_keys);
  DisplayStop();
}

}  // namespace

uint8_t ConsoleRowLimit() {
  uint8_t rows_minus_one = WorkByte(kWorkTextRowsMinusOne);
  bool high_resolution = (WorkByte(kWorkModeFlags) & kHighResolutionBit) != 0;
  uint8_t limit;
  if (rows_minus_one < 20) {
    limit = 20;
  } else if (high_resolution && rows_minus_one >= 25) {
    limit = 31;
  } else {
    limit = 56;
  }
  if (WorkByte(kWorkFunctionKeyLine) != 0) limit--;
  return limit;
}

void ConsoleInit() {
  g_console = ConsoleState{};
  g_console.x1 = 1;
  g_console.y1 = 1;
  g_console.x2 = kScreenColumns;
  g_console.y2 = ConsoleRowLimit();

  // DOS may leave its cursor anywhere; the console's must lie in its window.
  int column = WorkByte(kWorkCursorColumn) + 1;
  int row = WorkByte(kWorkCursorRow) + 1;
  g_console.column = static_cast<uint8_t>(column > WindowWidth() ? WindowWidth() : column);
  g_console.row = static_cast<uint8_t>(row > WindowHeight() ? WindowHeight() : row);
  TakeStyleFromAttribute(WorkByte(kWorkAttribute));
  ConsoleDoubleByteOutput = true;
  SetDosCursor();

  memcpy(g_console.saved_function_keys, g_machine.function_keys,
         sizeof g_console.saved_function_keys);
  memcpy(g_machine.function_keys, kConsoleFunctionKeys, sizeof kConsoleFunctionKeys);

  g_console.saved_exit_handler = g_exit_handler;
  g_exit_handler = ConsoleExitHandler;
  g_machine.break_handler = ConsoleBreak;
  DisplayStart(ScreenRow(), ScreenColumn());
}

uint8_t ConsoleCursorColumn() { return g_console.column; }
uint8_t ConsoleCursorRow() { return g_console.row; }

void ConsoleSetWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (x1 < 1 || x1 > x2 || x2 > kScreenColumns) return;
  if (y1 < 1 || y1 > y2 || y2 > ConsoleRowLimit()) return;
  g_console.x1 = x1;
  g_console.y1 = y1;
  g_console.x2 = x2;
  g_console.y2 = y2;
  g_console.column = 1;
  g_console.row = 1;
  SetDosCursor();
}

void ConsoleMoveCursor(uint8_t column, uint8_t row) {
  if (column < 1 || column > WindowWidth()) return;
  if (row < 1 || row > WindowHeight()) return;
  g_console.column = column;
  g_console.row = row;
  SetDosCursor();
}

void ConsoleClearWindow() {
  for (int r = g_console.y1 - 1; r < g_console.y2; r++) BlankRow(r);
  g_console.column = 1;
  g_console.row = 1;
  SetDosCursor();
  DisplayCleared();
}

void ConsoleSetColour(uint16_t n) {
  if (n <= 15) {
    g_console.colour = static_cast<uint8_t>(n);
    g_console.blink = false;
  } else if (n >= 256 && n <= 271) {
    g_console.colour = static_cast<uint8_t>(n - 256);
    g_console.blink = true;
  }
}

void ConsoleSetBlink(uint8_t flag) { g_console.blink = flag != 0; }
void ConsoleSetReverse(uint8_t flag) { g_console.reverse = flag != 0; }
void ConsoleSetUnderline(uint8_t flag) { g_console.underline = flag != 0; }

void ConsoleWrite(const void* bytes, size_t size) {
  TakePendingEvents();
  WriteStatement(static_cast<const uint8_t*>(bytes), size);
}

void ConsoleWrite(std::string_view text) { ConsoleWrite(text.data(), text.size()); }
