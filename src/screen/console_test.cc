// SPDX-License-Identifier: MIT
#include "screen/console.h"

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/memory/memory_host.h"
#include "platform/termination.h"
#include "platform/text_cell.h"

namespace {

// Screen cells from 1.
int Offset(int column, int row) { return kBytesPerRow * (row - 1) + 2 * (column - 1); }

// A cell is a 16-bit word stored low byte first, so the second byte is shifted up by 8. Reading
// the whole word lets a test see the high byte, which double-byte characters use.
uint16_t CharAt(int column, int row) {
  int at = Offset(column, row);
  return static_cast<uint16_t>(g_machine.text_memory[at] | g_machine.text_memory[at + 1] << 8);
}

// The attribute area has the same layout as the character area, so one offset serves both.
// Comparing the full word also proves that the high byte of an attribute cell is zero.
uint16_t AttrWordAt(int column, int row) {
  int at = kAttributeArea + Offset(column, row);
  return static_cast<uint16_t>(g_machine.text_memory[at] | g_machine.text_memory[at + 1] << 8);
}

uint8_t AttrAt(int column, int row) { return static_cast<uint8_t>(AttrWordAt(column, row)); }

// Both ends are included. Only the low byte of each cell is kept, so the result is readable for
// single-byte text, but a double-byte cell would lose half of its code.
std::string RowText(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; c++) s += static_cast<char>(CharAt(c, row) & 0xFF);
  return s;
}

// Screen position of the DOS cursor, from 1.
int DosColumn() { return WorkByte(kWorkCursorColumn) + 1; }
// The work-area byte counts from 0 and covers the whole screen, not the window. In a window that
// starts at row 3, window row 1 therefore reads as 3 here.
int DosRow() { return WorkByte(kWorkCursorRow) + 1; }

// The row byte has to be set between the reset and ConsoleInit, because the first window is sized
// from it. The default of 24 means 25 rows, which gives R = 56; a test that needs R = 20 passes
// 19.
void StartConsole(int rows_minus_one = 24) {
  ResetMemoryPlatform();
  SetWorkByte(kWorkTextRowsMinusOne, static_cast<uint8_t>(rows_minus_one));
  ConsoleInit();
}

// ---- Start-up ----

TEST(ConsoleInit, TakesCursorAndStyleFromTheDosConsole) {
  ResetMemoryPlatform();
  SetWorkByte(kWorkTextRowsMinusOne, 19);
  // These bytes count from 0, so 7 and 4 must come back as column 8 and row 5.
  SetWorkByte(kWorkCursorColumn, 7);
  SetWorkByte(kWorkCursorRow, 4);
  // Red, reverse, underline, visible.
  SetWorkByte(kWorkAttribute, kAttrRed | kAttrReverse | kAttrUnderline | kAttrVisible);
  // Switched off first, so that finding it on afterwards proves ConsoleInit sets it.
  ConsoleDoubleByteOutput = false;
  ConsoleInit();

  EXPECT_EQ(ConsoleCursorColumn(), 8);
  EXPECT_EQ(ConsoleCursorRow(), 5);
  EXPECT_TRUE(ConsoleDoubleByteOutput);
  EXPECT_TRUE(g_memory_host.display_started);
  EXPECT_EQ(g_machine.break_handler != nullptr, true);

  ConsoleWrite("A");
  EXPECT_EQ(CharAt(8, 5), 'A');
  EXPECT_EQ(AttrWordAt(8, 5), kAttrRed | kAttrReverse | kAttrUnderline | kAttrVisible);

  // The window is the whole screen of R rows.
  ConsoleMoveCursor(80, 20);
  EXPECT_EQ(ConsoleCursorColumn(), 80);
  EXPECT_EQ(ConsoleCursorRow(), 20);
  // Row 21 is one past R = 20. The move is ignored and the cursor stays on row 20.
  ConsoleMoveCursor(1, 21);
  EXPECT_EQ(ConsoleCursorRow(), 20);
}

// Bytes 30 and 120 stand for row 31 and column 121, both outside an 80 by 20 window. Start-up
// pulls them back to the last row and column, and writes the corrected position to the DOS cursor
// bytes too.
TEST(ConsoleInit, KeepsACursorBelowTheRowLimitInsideTheWindow) {
  ResetMemoryPlatform();
  SetWorkByte(kWorkTextRowsMinusOne, 19);
  SetWorkByte(kWorkCursorRow, 30);
  SetWorkByte(kWorkCursorColumn, 120);
  ConsoleInit();
  EXPECT_EQ(ConsoleCursorRow(), 20);
  EXPECT_EQ(ConsoleCursorColumn(), 80);
  EXPECT_EQ(DosRow(), 20);
  EXPECT_EQ(DosColumn(), 80);
}

// Global because an exit handler is a plain function pointer and cannot capture a test's local
// variables.
std::string g_order;
uint8_t g_dos_keys[16] = {'d', 'o', 's', ' ', 'k', 'e', 'y', 's', 1, 2, 3, 4, 5, 6, 7, 8};

// Records the state at the moment of the call. A suffix is added only if the keys are already
// restored or the display already stopped, so the finished string shows the order of events, not
// just their final result.
void PreviousHandler() {
  g_order += "previous";
  if (memcmp(g_machine.function_keys, g_dos_keys, 16) == 0) g_order += "+keys";
  if (g_memory_host.display_stopped) g_order += "+stopped";
}

TEST(ConsoleInit, SwapsFunctionKeysAndRestoresThemInTheExitChain) {
  ResetMemoryPlatform();
  memcpy(g_machine.function_keys, g_dos_keys, 16);
  g_exit_handler = PreviousHandler;
  g_order.clear();
  ConsoleInit();
  // Shows that the keys really were replaced; otherwise the comparison after the run would pass
  // even if nothing had been restored.
  EXPECT_NE(memcmp(g_machine.function_keys, g_dos_keys, 16), 0);
  EXPECT_NE(g_exit_handler, PreviousHandler);

  // Halt runs the exit chain within RunAsProcess, which hands the exit code back to the test
  // instead of ending the test program.
  EXPECT_EQ(RunAsProcess([] { Halt(0); }), 0);
  // The console's handler ran first and put everything back before the
  // handler it had displaced was called.
  EXPECT_EQ(g_order, "previous+keys+stopped");
  EXPECT_EQ(memcmp(g_machine.function_keys, g_dos_keys, 16), 0);
  EXPECT_EQ(g_exit_handler, nullptr);
}

// ---- The row limit ----

TEST(ConsoleRowLimit, FollowsTheModeTheRowsAndTheKeyLine) {
  struct Case { bool high; uint8_t rows_minus_one; uint8_t key_line; uint8_t limit; };
  // At most 20 rows gives 20 in both modes. Above that, normal mode gives 56, while high
  // resolution gives 31 from 26 rows up and 56 for 25. Any non-zero key line value takes one off:
  // 31 becomes 30 with FFh.
  const Case cases[] = {
      {false, 19, 0, 20}, {false, 0, 0, 20},  {false, 24, 0, 56}, {false, 20, 0, 56},
      {false, 30, 0, 56}, {true, 30, 0, 31},  {true, 25, 0, 31},  {true, 24, 0, 56},
      {true, 19, 0, 20},  {false, 19, 1, 19}, {false, 24, 1, 55}, {true, 30, 0xFF, 30},
  };
  for (const Case& c : cases) {
    ResetMemoryPlatform();
    // F8h has bit 3 set and F7h has every bit except bit 3, so the result can depend on that bit
    // alone.
    SetWorkByte(kWorkModeFlags, c.high ? 0xF8 : 0xF7);
    SetWorkByte(kWorkTextRowsMinusOne, c.rows_minus_one);
    SetWorkByte(kWorkFunctionKeyLine, c.key_line);
    EXPECT_EQ(ConsoleRowLimit(), c.limit)
        << "high " << c.high << " rows-1 " << int(c.rows_minus_one) << " key line "
        << int(c.key_line);
  }
}

TEST(ConsoleRowLimit, IsReadAgainAtEveryWindowChange) {
  StartConsole(19);
  ConsoleSetWindow(1, 1, 80, 25);
  EXPECT_EQ(ConsoleCursorRow(), 1);
  // This move is the real check. The cursor was on row 1 in either case, but row 25 can be reached
  // only if the refused window had been taken.
  ConsoleMoveCursor(1, 25);
  EXPECT_EQ(ConsoleCursorRow(), 1) << "a 25-row window was accepted with R = 20";
  // ConsoleInit is not called again: changing the byte alone raises R to 56, and the same window
  // is then accepted.
  SetWorkByte(kWorkTextRowsMinusOne, 24);
  ConsoleSetWindow(1, 1, 80, 25);
  ConsoleMoveCursor(1, 25);
  EXPECT_EQ(ConsoleCursorRow(), 25);
}

// ---- Window and cursor ----

TEST(ConsoleSetWindow, AcceptsOnlyRectanglesWithinTheLimits) {
  struct Case { uint8_t x1, y1, x2, y2; bool accepted; };
  const Case cases[] = {
      {1, 1, 80, 20, true},   {10, 5, 11, 6, true},  {79, 20, 80, 20, true},
      {0, 1, 80, 20, false},  {1, 0, 80, 20, false}, {1, 1, 81, 20, false},
      {1, 1, 80, 21, false},  {5, 1, 4, 20, false},  {1, 6, 80, 5, false},
      {255, 1, 80, 20, false}, {1, 1, 255, 255, false},
  };
  for (const Case& c : cases) {
    StartConsole(19);  // R = 20
    // With this window, cursor (2, 2) is screen cell (4, 4). A refused call must leave the next
    // character there, while an accepted one sends it to the first cell of the new window.
    ConsoleSetWindow(3, 3, 10, 10);
    ConsoleMoveCursor(2, 2);
    ConsoleSetWindow(c.x1, c.y1, c.x2, c.y2);
    ConsoleWrite("W");
    SCOPED_TRACE(testing::Message() << int(c.x1) << "," << int(c.y1) << "," << int(c.x2)
                                    << "," << int(c.y2));
    if (c.accepted) {
      EXPECT_EQ(CharAt(c.x1, c.y1), 'W');
      EXPECT_EQ(CharAt(4, 4), ' ');
    } else {
      EXPECT_EQ(CharAt(4, 4), 'W');
      // The cursor stood on column 2, and writing the W moved it on by one.
      EXPECT_EQ(ConsoleCursorColumn(), 3);
      EXPECT_EQ(ConsoleCursorRow(), 2);
    }
  }
}

TEST(ConsoleSetWindow, PutsTheCursorAndTheDosCursorInTheFirstCell) {
  // The window is 10 columns by 6 rows, and the cursor is moved away first so that its return to
  // (1, 1) is visible.
  StartConsole();
  ConsoleMoveCursor(40, 12);
  ConsoleSetWindow(11, 3, 20, 8);
  EXPECT_EQ(ConsoleCursorColumn(), 1);
  EXPECT_EQ(ConsoleCursorRow(), 1);
  EXPECT_EQ(DosColumn(), 11);
  EXPECT_EQ(DosRow(), 3);
}

TEST(ConsoleMoveCursor, IsWindowRelativeAndIgnoredOutsideTheWindow) {
  struct Case { uint8_t column, row; bool moved; };
  const Case cases[] = {
      {1, 1, true},   {10, 4, true},  {5, 2, true},   {0, 1, false},
      {11, 1, false}, {1, 5, false},  {1, 0, false},  {255, 255, false},
  };
  for (const Case& c : cases) {
    StartConsole();
    ConsoleSetWindow(10, 5, 19, 8);  // 10 columns, 4 rows
    // A starting cell that none of the cases names, so an ignored move cannot be mistaken for one
    // that was carried out.
    ConsoleMoveCursor(3, 3);
    ConsoleMoveCursor(c.column, c.row);
    int column = c.moved ? c.column : 3;
    int row = c.moved ? c.row : 3;
    SCOPED_TRACE(testing::Message() << int(c.column) << "," << int(c.row));
    EXPECT_EQ(ConsoleCursorColumn(), column);
    EXPECT_EQ(ConsoleCursorRow(), row);
    // The window starts at screen column 10 and row 5, hence 9 and 4 are added: window cell (10,
    // 4) is screen cell (19, 8).
    EXPECT_EQ(DosColumn(), 9 + column);
    EXPECT_EQ(DosRow(), 4 + row);
  }
}

TEST(ConsoleClearWindow, BlanksTheWindowInTheCurrentStyleOnly) {
  StartConsole();
  // Fills more than the coming window on all four sides, so a clearing that went too far would
  // leave a gap among the x's.
  for (int r = 1; r <= 6; r++) {
    ConsoleMoveCursor(1, static_cast<uint8_t>(r));
    ConsoleWrite("xxxxxxxx");
  }
  ConsoleSetWindow(3, 2, 6, 4);
  // Moves off the first cell, so that the clearing itself has to bring the cursor back.
  ConsoleMoveCursor(2, 2);
  ConsoleSetColour(4);
  ConsoleSetReverse(1);
  ConsoleClearWindow();

  EXPECT_EQ(ConsoleCursorColumn(), 1);
  EXPECT_EQ(ConsoleCursorRow(), 1);
  EXPECT_EQ(DosColumn(), 3);
  EXPECT_EQ(DosRow(), 2);
  EXPECT_TRUE(g_memory_host.screen_mode);
  for (int r = 1; r <= 6; r++) {
    bool inside_rows = r >= 2 && r <= 4;
    EXPECT_EQ(RowText(r, 1, 8), inside_rows ? "xx    xx" : "xxxxxxxx") << "row " << r;
    EXPECT_EQ(AttrAt(2, r), kAttrWhite);
    EXPECT_EQ(AttrAt(7, r), kAttrWhite);
    if (inside_rows) {
      EXPECT_EQ(AttrWordAt(3, r), kAttrRed | kAttrReverse | kAttrVisible);
    }
  }
  // No scrolling: the cursor stays in the window's first cell, the window
  // holds nothing but blanks.
  ConsoleWrite("Q");
  EXPECT_EQ(CharAt(3, 2), 'Q');
}

// ---- Writing ----

TEST(ConsoleWrite, WrapsAtOnceAfterTheLastColumn) {
  StartConsole();
  ConsoleSetWindow(11, 3, 15, 5);
  // Five characters fill the five columns exactly. The wrap happens with the fifth, not when a
  // sixth arrives, so the cursor is already on row 2 when the write ends.
  ConsoleWrite("ABCDE");
  EXPECT_EQ(ConsoleCursorColumn(), 1);
  EXPECT_EQ(ConsoleCursorRow(), 2);
  EXPECT_EQ(DosColumn(), 11);
  EXPECT_EQ(DosRow(), 4);
  ConsoleWrite("FG");
  EXPECT_EQ(RowText(3, 10, 16), " ABCDE ");
  EXPECT_EQ(RowText(4, 10, 16), " FG    ");
}

TEST(ConsoleWrite, ScrollsTheWindowUpWithABlankRowInTheCurrentStyle) {
  StartConsole();
  // Surrounds the later window, screen columns 11-15 and rows 3-5, with characters that a scroll
  // must not move.
  for (int r = 2; r <= 6; r++) {
    ConsoleMoveCursor(1, static_cast<uint8_t>(r));
    ConsoleWrite("####################");
  }
  ConsoleSetWindow(11, 3, 15, 5);
  ConsoleSetColour(2);
  // Each write of five fills one row and wraps. The third wrap starts from the bottom row, so
  // ABCDE is pushed out, the other rows move up and the cursor stays on row 3.
  ConsoleWrite("ABCDE");
  ConsoleSetColour(1);
  ConsoleWrite("FGHIJ");
  ConsoleSetColour(4);
  ConsoleWrite("KLMNO");  // the wrap after O scrolls

  EXPECT_EQ(ConsoleCursorColumn(), 1);
  EXPECT_EQ(ConsoleCursorRow(), 3);
  EXPECT_EQ(RowText(2, 9, 17), "#########");
  EXPECT_EQ(RowText(3, 9, 17), "##FGHIJ##");
  EXPECT_EQ(RowText(4, 9, 17), "##KLMNO##");
  EXPECT_EQ(RowText(5, 9, 17), "##     ##");
  EXPECT_EQ(RowText(6, 9, 17), "#########");
  // Attributes travel with their characters; the new row has the style
  // in force when it appeared.
  EXPECT_EQ(AttrAt(11, 3), kAttrBlue | kAttrVisible);
  EXPECT_EQ(AttrAt(11, 4), kAttrRed | kAttrVisible);
  EXPECT_EQ(AttrAt(11, 5), kAttrRed | kAttrVisible);
  EXPECT_EQ(AttrAt(10, 5), kAttrWhite);
}

TEST(ConsoleWrite, ControlBytes) {
  struct Case { const char* text; const char* row1; const char* row2; int column, row; };
  // CR changes only the column and LF only the row, so "AB\nC" puts C in column 3. Backspace moves
  // without erasing. BEL takes no cell, while tab and escape are drawn like any other character:
  // the escape sequence is not interpreted and its five bytes fill the row.
  const Case cases[] = {
      {"AB\rC", "CB   ", "     ", 2, 1},
      {"AB\nC", "AB   ", "  C  ", 4, 2},
      {"AB\r\nC", "AB   ", "C    ", 2, 2},
      {"AB\bC", "AC   ", "     ", 3, 1},
      {"\b\bA", "A    ", "     ", 2, 1},
      {"A\aB", "AB   ", "     ", 3, 1},
      {"A\tB", "A\tB  ", "     ", 4, 1},
      {"\x1b" "[2J!", "\x1b[2J!", "     ", 1, 2},
  };
  for (const Case& c : cases) {
    StartConsole();
    ConsoleSetWindow(1, 1, 5, 3);
    ConsoleWrite(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RowText(1, 1, 5), c.row1);
    EXPECT_EQ(RowText(2, 1, 5), c.row2);
    EXPECT_EQ(ConsoleCursorColumn(), c.column);
    EXPECT_EQ(ConsoleCursorRow(), c.row);
  }
}

TEST(ConsoleWrite, BackspaceStopsAtTheFirstColumnOfItsRow) {
  StartConsole();
  ConsoleSetWindow(1, 1, 5, 3);
  // The E already wrapped to (1, 2). The backspace finds no column to its left and does not climb
  // back to row 1.
  ConsoleWrite("ABCDE\b");
  EXPECT_EQ(ConsoleCursorColumn(), 1);
  EXPECT_EQ(ConsoleCursorRow(), 2);
}

TEST(ConsoleWrite, LineFeedOnTheBottomRowScrolls) {
  StartConsole();
  ConsoleSetWindow(1, 1, 5, 2);
  // The first line feed goes from row 1 to row 2. The second finds the cursor on the last row and
  // scrolls, so A is lost, B moves up and C lands below it.
  ConsoleWrite("A\r\nB\r\nC");
  EXPECT_EQ(RowText(1, 1, 5), "B    ");
  EXPECT_EQ(RowText(2, 1, 5), "C    ");
  EXPECT_EQ(RowText(3, 1, 5), "     ");
}

TEST(ConsoleWrite, DosCursorAndDisplayFollowEachWrite) {
  StartConsole();
  ConsoleWrite("ab");
  EXPECT_EQ(DosColumn(), 3);
  ConsoleWrite("cd\r\n");
  EXPECT_EQ(DosColumn(), 1);
  EXPECT_EQ(DosRow(), 2);
  // The second write began where the first had ended, so both reached the host as one unbroken
  // stream of text, line end included.
  EXPECT_EQ(g_memory_host.line_output, "abcd\r\n");
  EXPECT_FALSE(g_memory_host.screen_mode);
  // A write that begins anywhere else is no longer a stream.
  ConsoleMoveCursor(10, 10);
  ConsoleWrite("x");
  EXPECT_TRUE(g_memory_host.screen_mode);
}

// ---- Double-byte characters ----

// Hiragana "a", Shift-JIS 82A0h, JIS 2422h.
constexpr uint16_t kHiraganaLeft = 0x2204;
// The right half is the left word with bit 7 set. In both, the low byte is the first JIS byte less
// 20h (24h gives 04h) and the high byte is the second JIS byte, 22h.
constexpr uint16_t kHiraganaRight = 0x2284;

TEST(ConsoleWrite, ADoubleByteCharacterTakesTwoCells) {
  StartConsole();
  // The literal is split because A is a hexadecimal digit: joined up, it would be read as part of
  // the escape before it.
  ConsoleWrite("\x82\xA0" "A");
  EXPECT_EQ(CharAt(1, 1), kHiraganaLeft);
  EXPECT_EQ(CharAt(2, 1), kHiraganaRight);
  EXPECT_EQ(CharAt(3, 1), 'A');
  EXPECT_EQ(AttrWordAt(2, 1), kAttrWhite);
  EXPECT_EQ(ConsoleCursorColumn(), 4);
}

TEST(ConsoleWrite, ALeadByteWaitsAcrossWrites) {
  StartConsole();
  // The lead byte is held in the console's own state. Until its partner arrives it neither draws
  // anything nor moves the cursor.
  ConsoleWrite("\x82");
  EXPECT_EQ(ConsoleCursorColumn(), 1);
  EXPECT_EQ(CharAt(1, 1), ' ');
  ConsoleWrite("\xA0");
  EXPECT_EQ(CharAt(1, 1), kHiraganaLeft);
  EXPECT_EQ(CharAt(2, 1), kHiraganaRight);
  EXPECT_EQ(ConsoleCursorColumn(), 3);
}

TEST(ConsoleWrite, ATwoCellCharacterFacingTheLastColumnGoesToTheNextRow) {
  StartConsole();
  for (int r = 1; r <= 2; r++) {
    ConsoleMoveCursor(1, static_cast<uint8_t>(r));
    ConsoleWrite("########");
  }
  ConsoleSetWindow(2, 1, 6, 2);
  // Window column 4 is screen column 5. The X goes there and leaves one free cell, screen column
  // 6, which is too narrow for both halves.
  ConsoleMoveCursor(4, 1);
  ConsoleSetColour(2);
  ConsoleWrite("X\x82\xA0");
  EXPECT_EQ(CharAt(5, 1), 'X');
  EXPECT_EQ(CharAt(6, 1), ' ');  // the last column, left blank
  EXPECT_EQ(AttrAt(6, 1), kAttrGreen | kAttrVisible);
  EXPECT_EQ(CharAt(7, 1), '#');
  EXPECT_EQ(CharAt(2, 2), kHiraganaLeft);
  EXPECT_EQ(CharAt(3, 2), kHiraganaRight);
  EXPECT_EQ(ConsoleCursorColumn(), 3);
  EXPECT_EQ(ConsoleCursorRow(), 2);
}

// No row of this window can hold two cells, so going on to the next row would never help. The
// halves are written one below the other instead, and the A follows on row 3.
TEST(ConsoleWrite, ATwoCellCharacterInAOneColumnWindowStillEnds) {
  StartConsole();
  ConsoleSetWindow(5, 1, 5, 4);
  ConsoleWrite("\x82\xA0" "A");
  EXPECT_EQ(CharAt(5, 1), kHiraganaLeft);
  EXPECT_EQ(CharAt(5, 2), kHiraganaRight);
  EXPECT_EQ(CharAt(5, 3), 'A');
}

TEST(ConsoleWrite, LeadByteRangesAndTheOneCellRange) {
  struct Case { uint8_t lead, trail; int cells; uint16_t first; };
  // Builds the word expected in the character's first cell: Shift-JIS is converted to JIS, then
  // JIS to a cell word.
  auto word = [](uint8_t lead, uint8_t trail) {
    uint8_t j1, j2;
    SjisToJis(lead, trail, &j1, &j2);
    return DoubleByteCellWord(j1, j2, false);
  };
  // The table takes both sides of every edge. Lead bytes are 81h-9Fh and E0h-FCh; within them,
  // 8540h-869Eh takes one cell instead of two. A count of 0 marks a first byte that is no lead
  // byte.
  const Case cases[] = {
      {0x85, 0x40, 1, word(0x85, 0x40)},  // first of the one-cell range
      {0x86, 0x9E, 1, word(0x86, 0x9E)},  // last of it
      {0x86, 0x9F, 2, word(0x86, 0x9F)},
      {0x84, 0xFC, 2, word(0x84, 0xFC)},
      {0x81, 0x40, 2, 0x2101},
      {0x9F, 0xFC, 2, word(0x9F, 0xFC)},
      {0xE0, 0x40, 2, word(0xE0, 0x40)},
      {0xFC, 0x4B, 2, word(0xFC, 0x4B)},
      {0x80, 0x41, 0, 0x0080},  // not lead bytes: two single-byte characters
      {0xA0, 0x41, 0, 0x00A0},
      {0xDF, 0x41, 0, 0x00DF},
      {0xFD, 0x41, 0, 0x00FD},
  };
  for (const Case& c : cases) {
    StartConsole();
    // The Z shows how many cells the character took: it must stand in the cell right after it.
    uint8_t bytes[3] = {c.lead, c.trail, 'Z'};
    ConsoleWrite(bytes, 3);
    SCOPED_TRACE(testing::Message() << std::hex << int(c.lead) << int(c.trail));
    EXPECT_EQ(CharAt(1, 1), c.first);
    if (c.cells == 0) {
      EXPECT_EQ(CharAt(2, 1), c.trail);
      EXPECT_EQ(CharAt(3, 1), 'Z');
    } else if (c.cells == 1) {
      EXPECT_EQ(CharAt(2, 1), 'Z');
    } else {
      EXPECT_EQ(CharAt(2, 1), c.first | 0x80);
      EXPECT_EQ(CharAt(3, 1), 'Z');
    }
  }
}

TEST(ConsoleWrite, WithDoubleByteOutputOffEveryByteIsOneCell) {
  StartConsole();
  // Has to follow StartConsole, because ConsoleInit switches it on. For the same reason the value
  // does not reach later tests that start the console.
  ConsoleDoubleByteOutput = false;
  ConsoleWrite("\x82\xA0\x9C\x95");
  EXPECT_EQ(CharAt(1, 1), 0x82);
  EXPECT_EQ(CharAt(2, 1), 0xA0);
  EXPECT_EQ(CharAt(3, 1), 0x9C);
  EXPECT_EQ(CharAt(4, 1), 0x95);
  EXPECT_EQ(ConsoleCursorColumn(), 5);
}

// ---- Style ----

TEST(ConsoleSetColour, SetsColourAndBlinkOrIsIgnored) {
  struct Case { uint16_t n; uint8_t attribute; };
  // The attribute left by colour 258. The cases from 16 on that are ignored must still show it,
  // and the plain colours must show that blink was switched off.
  constexpr uint8_t kGreenBlink = kAttrGreen | kAttrBlink | kAttrVisible;
  const Case cases[] = {
      {0, kAttrVisible},
      {1, kAttrBlue | kAttrVisible},
      {2, kAttrGreen | kAttrVisible},
      {4, kAttrRed | kAttrVisible},
      {7, kAttrWhite},
      {8, kAttrVisible},  // bright black: the hardware has no bright bit
      {14, kAttrRed | kAttrGreen | kAttrVisible},
      {15, kAttrWhite},
      {256, kAttrBlink | kAttrVisible},
      {259, kAttrGreen | kAttrBlue | kAttrBlink | kAttrVisible},
      {271, kAttrWhite | kAttrBlink},
      {16, kGreenBlink},
      {255, kGreenBlink},
      {272, kGreenBlink},
      {0xFFFF, kGreenBlink},
  };
  for (const Case& c : cases) {
    StartConsole();
    ConsoleSetColour(258);
    ConsoleSetColour(c.n);
    ConsoleWrite("X");
    EXPECT_EQ(AttrWordAt(1, 1), c.attribute) << "colour " << c.n;
  }
}

TEST(ConsoleSetColour, FlagsAreOnForAnyNonZeroValue) {
  StartConsole();
  ConsoleSetColour(5);
  // The flags are given values without bit 0, so code that tested only the lowest bit would fail
  // here.
  ConsoleSetBlink(0x10);
  ConsoleSetReverse(0x20);
  ConsoleSetUnderline(0x40);
  ConsoleWrite("A");
  ConsoleSetUnderline(0);
  ConsoleWrite("B");
  ConsoleSetColour(5);  // the colour switches blink off, nothing else
  ConsoleWrite("C");
  ConsoleSetReverse(0);
  ConsoleWrite("D");
  constexpr uint8_t kMagenta = kAttrRed | kAttrBlue | kAttrVisible;
  EXPECT_EQ(AttrAt(1, 1), kMagenta | kAttrBlink | kAttrReverse | kAttrUnderline);
  EXPECT_EQ(AttrAt(2, 1), kMagenta | kAttrBlink | kAttrReverse);
  EXPECT_EQ(AttrAt(3, 1), kMagenta | kAttrReverse);
  EXPECT_EQ(AttrAt(4, 1), kMagenta);
}

// ---- The bound of text memory ----

TEST(ConsoleWrite, NeverWritesOutsideTheCharacterRowsOfTextMemory) {
  // A stored row takes 160 bytes, so 51 rows end at 1FE0h in each area. With R = 56, the window
  // has five rows that exist for the cursor but have no memory behind them.
  StartConsole(24);  // normal mode, 25 rows: R = 56
  ASSERT_EQ(ConsoleRowLimit(), 56);
  // The tail of each area that no stored row covers.
  for (int i = 0x1FE0; i < 0x2000; i++) g_machine.text_memory[i] = 0xA5;
  for (int i = 0x3FE0; i < 0x4000; i++) g_machine.text_memory[i] = 0x5A;
  uint8_t work_area[kWorkAreaSize];
  // The work area is compared at the end as well, to catch a row offset that runs past text
  // memory.
  memcpy(work_area, g_machine.work_area, sizeof work_area);

  ConsoleSetWindow(1, 1, 80, 56);
  ConsoleSetColour(4);
  ConsoleClearWindow();
  ConsoleMoveCursor(1, 51);
  ConsoleWrite(std::string(81, 'S'));  // row 51 is stored, row 52 is not
  EXPECT_EQ(RowText(51, 1, 80), std::string(80, 'S'));
  EXPECT_EQ(AttrAt(80, 51), kAttrRed | kAttrVisible);
  // The cursor is at (2, 52). 79 characters finish row 52 and 320 fill rows 53-56, which causes
  // one scroll; the 400th then lands in column 1 of row 56.
  ConsoleWrite(std::string(5 * 80, 'Z'));  // rows 52-56, then one scroll
  EXPECT_EQ(ConsoleCursorColumn(), 2);
  EXPECT_EQ(ConsoleCursorRow(), 56);
  EXPECT_EQ(DosRow(), 56);
  // Two more scrolls make three in all, so the S row moves from 51 to 48.
  ConsoleWrite("\r\n\r\n");

  // The scrolls moved row 51 up and brought blanks in from below.
  EXPECT_EQ(RowText(48, 1, 80), std::string(80, 'S'));
  // This row was written as row 52, which is not stored, so it comes up blank instead of with its
  // characters.
  EXPECT_EQ(RowText(49, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(51, 1, 80), std::string(80, ' '));
  EXPECT_EQ(AttrAt(1, 51), kAttrRed | kAttrVisible);
  for (int i = 0x1FE0; i < 0x2000; i++) ASSERT_EQ(g_machine.text_memory[i], 0xA5) << i;
  for (int i = 0x3FE0; i < 0x4000; i++) ASSERT_EQ(g_machine.text_memory[i], 0x5A) << i;
  for (int i = 0; i < kWorkAreaSize; i++) {
    // Every write moves the DOS cursor, so these two bytes may differ.
    if (i == kWorkCursorRow || i == kWorkCursorColumn) continue;
    ASSERT_EQ(g_machine.work_area[i], work_area[i]) << i;
  }
}

// ---- STOP ----

TEST(ConsoleWrite, StopEndsTheRunAtTheNextWrite) {
  StartConsole();
  ConsoleWrite("abc");
  // Keys typed ahead, to show that the break empties the keyboard buffer as well.
  PushKey(0x1E, 'a');
  PushKey(0x1F, 's');
  g_memory_host.pending_input_events = "S";

  // The pending STOP is taken before the text, so "hello" is never drawn and the run ends with
  // code 255.
  uint16_t code = RunAsProcess([] { ConsoleWrite("hello"); });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(RowText(1, 1, 8), "abc^C   ");
  EXPECT_EQ(RowText(2, 1, 8), "        ");
  EXPECT_EQ(DosColumn(), 1);
  EXPECT_EQ(DosRow(), 2);
  EXPECT_EQ(g_machine.key_count, 0);
  EXPECT_FALSE(g_termination.error_recorded);
  EXPECT_EQ(g_memory_host.standard_output, "");  // no report
  EXPECT_TRUE(g_memory_host.display_stopped);
}

// The caret, 5Eh, is itself a valid Shift-JIS trail byte. If the waiting 82h were not dropped
// first, the two would join into one character and the caret would vanish.
TEST(ConsoleWrite, StopAfterAWaitingLeadByteStillShowsTheCaret) {
  StartConsole();
  ConsoleWrite("\x82");
  g_machine.stop_pending = true;
  EXPECT_EQ(RunAsProcess([] { ConsoleWrite("\xA0"); }), 255);
  EXPECT_EQ(RowText(1, 1, 3), "^C ");
}

}  // namespace
