// SPDX-License-Identifier: MIT
#include "platform/host/terminal/screen_rows.h"

#include <locale.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/terminal/terminal_codeset.h"
#include "platform/machine.h"
#include "platform/text_cell.h"

namespace {

// Checks what ComposeRow and the functions that draw over its result leave in a row of painted
// cells. The fixture holds one block of text memory; the tests write words and attributes into row
// 0 with Put, compose the row under a CellLook and compare characters and styles. Marks and the
// centred line come after ComposeRow, because they alter cells that it must have filled first.
// SetUp blanks the row and selects UTF-8 before each test.
constexpr uint8_t kWhite = kPaintColoured | 7;
constexpr uint8_t kHidden = kAttrWhite & ~kAttrVisible;

// 漢 (Shift-JIS 8ABFh) as JIS.
constexpr uint8_t kKanjiJ1 = 0x34, kKanjiJ2 = 0x41;

// One cell of text memory: its character word and attribute.
struct Cell {
  int column;
  uint16_t word;
  uint8_t attribute;
};

// The flag picks the half: ComposeDouble takes a pair as whole only when the next cell holds
// exactly the word made with true.
uint16_t KanjiLeft() { return DoubleByteCellWord(kKanjiJ1, kKanjiJ2, false); }
uint16_t KanjiRight() { return DoubleByteCellWord(kKanjiJ1, kKanjiJ2, true); }

// The DEC set as xterm's terminfo entry gives it.
TerminalCapabilities LineDrawing() {
  TerminalCapabilities c{};
  c.smacs = "\x1b(0";
  c.rmacs = "\x1b(B";
  // Pairs of a VT100 code and the byte to send for it. Here each code maps to itself, so a
  // horizontal line, code q, is drawn with the byte q.
  c.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  return c;
}

class ScreenRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setlocale(LC_CTYPE, "C.UTF-8");
    // With another codeset Width would ask CodesetCharacterWidth and ignore ambiguous_width, which
    // the cases vary.
    UseTerminalCodeset("UTF-8");
    TakeUtf8CharacterType();
    ClearRow();
  }
  void TearDown() override { UseTerminalCodeset("UTF-8"); }

  // Row 0 blank, in the white DOS leaves.
  void ClearRow() {
    for (int c = 0; c < kScreenColumns; c++) Put(Cell{c, ' ', kAttrWhite});
  }

  void Put(const Cell& cell) {
    // Low byte first, as CellWord reads it back: column 10 fills bytes 20 and 21, and its
    // attribute goes to kAttributeArea + 20. The offset has no row part, so it reaches row 0 only.
    int at = cell.column * 2;
    memory_[at] = static_cast<uint8_t>(cell.word);
    memory_[at + 1] = static_cast<uint8_t>(cell.word >> 8);
    memory_[kAttributeArea + at] = cell.attribute;
  }

  // The characters of the first `count` cells, a covered cell as "_".
  std::u32string Shown(const PaintedCell* cells, int count) {
    std::u32string s;
    // One character per cell keeps string indexes equal to columns, which the substr calls rely
    // on.
    for (int c = 0; c < count; c++) s += cells[c].character == 0 ? U'_' : cells[c].character;
    return s;
  }

  uint8_t memory_[kTextMemorySize] = {};
  TerminalCapabilities caps_ = LineDrawing();
};

TEST_F(ScreenRowsTest, EachCellOfTextMemoryAsTheTerminalShowsIt) {
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    bool colours;
    int ambiguous_width;
    std::u32string shown;  // the first cells
    uint8_t first_style;
  } cases[] = {
      {"ASCII in white", {{0, 'A', kAttrWhite}, {1, 'B', kAttrWhite}}, true, 1, U"AB ", kWhite},
      {"without colours only the attributes", {{0, 'A', kAttrWhite}}, false, 1, U"A ", 0},
      {"a secret cell shows a blank, not its colour",
       {{0, 'X', kHidden | kAttrReverse | kAttrRed}}, true, 1, U"  ", kWhite},
      {"reverse, blink and red",
       {{0, 'A', kAttrVisible | kAttrReverse | kAttrBlink | kAttrRed}}, true, 1, U"A",
       kPaintColoured | 1 | kPaintReverse | kPaintBlink},
      {"a kanji takes both its cells", {{0, KanjiLeft(), kAttrWhite}, {1, KanjiRight(), kAttrWhite}},
       true, 1, U"漢_ ", kWhite},
      {"half a kanji whose other half was written over",
       {{0, KanjiLeft(), kAttrWhite}, {1, 'A', kAttrWhite}}, true, 1, U" A", kWhite},
      {"a right half alone", {{0, KanjiRight(), kAttrWhite}}, true, 1, U"  ", kWhite},
      {"a frame line where the terminal draws it narrow", {{0, 0x95, kAttrWhite}}, true, 1,
       U"─ ", kWhite},
      {"a frame line where it would take two cells: its line-drawing form",
       {{0, 0x95, kAttrWhite}}, true, 2, U"q ", kWhite | kPaintLineDrawing},
      {"a single-byte kanji takes the blank beside it",
       {{0, 0xF1, kAttrWhite}, {1, ' ', kAttrWhite}}, true, 1, U"円_ ", kWhite},
      {"but not one in another colour",
       {{0, 0xF1, kAttrWhite}, {1, ' ', kAttrVisible | kAttrRed}}, true, 1, U"· ", kWhite},
      {"nor another character", {{0, 0xF1, kAttrWhite}, {1, 'A', kAttrWhite}}, true, 1, U"·A",
       kWhite},
  };
  for (const Case& k : cases) {
    // The cases share memory_, so what the last one put in column 1 would otherwise stay beside
    // this one's cell.
    ClearRow();
    for (const Cell& cell : k.cells) Put(cell);
    CellLook look{k.colours, k.ambiguous_width, &caps_};
    PaintedCell cells[kScreenColumns];
    ComposeRow(look, memory_, 0, cells);
    int count = static_cast<int>(k.shown.size());
    EXPECT_EQ(Shown(cells, count), k.shown) << k.what;
    // Styled adds 1 for red, 2 for green and 4 for blue, so white gives 7 and red alone 1.
    EXPECT_EQ(cells[0].style, k.first_style) << k.what;
  }
}

TEST_F(ScreenRowsTest, ADrawnLineWithoutLineDrawingGetsAStandIn) {
  Put(Cell{0, 0x95, kAttrWhite});
  TerminalCapabilities plain{};
  PaintedCell cells[kScreenColumns];
  // Ambiguous width 2 rules out ─ itself, and without acsc there is no line-drawing byte, which
  // leaves NarrowStandIn.
  ComposeRow(CellLook{true, 2, &plain}, memory_, 0, cells);
  EXPECT_EQ(cells[0].character, U'-');
  EXPECT_EQ(cells[0].style, kWhite);
}

TEST_F(ScreenRowsTest, ReversedRunsAreMarkedWhereReverseCannotShow) {
  // " K Title" highlighted from column 10, the rest plain.
  const char* line = " K Title";
  for (int i = 0; line[i] != '\0'; i++) {
    Put(Cell{10 + i, static_cast<uint16_t>(line[i]), kAttrWhite | kAttrReverse});
  }
  PaintedCell cells[kScreenColumns];
  CellLook look{true, 1, &caps_};
  ComposeRow(look, memory_, 0, cells);
  // Runs are found from the attributes in memory, not from the styles in cells. The eight
  // characters fill columns 10 to 17, so > replaces the blank at 10 and < the plain blank at 18.
  MarkReversedRuns(memory_, 0, cells);
  EXPECT_EQ(Shown(cells, kScreenColumns).substr(9, 11), U" >K Title< ");
}

TEST_F(ScreenRowsTest, AScrollMarkTakesTheWholeOfAWideCharacterUnderIt) {
  Put(Cell{4, KanjiLeft(), kAttrWhite});
  Put(Cell{5, KanjiRight(), kAttrWhite});
  CellLook look{true, 1, &caps_};
  PaintedCell cells[kScreenColumns];
  ComposeRow(look, memory_, 0, cells);
  PlaceScrollMark(look, memory_, ScrollMark{true, 3, 5}, kMarkAbove, 0, cells);
  EXPECT_EQ(Shown(cells, 7), U"    漢_ ") << "a mark on another row changes nothing";
  // Column 5 is the covered half, so column 4 is blanked too; otherwise 漢 would still claim the
  // cell of the mark.
  PlaceScrollMark(look, memory_, ScrollMark{true, 0, 5}, kMarkAbove, 0, cells);
  EXPECT_EQ(Shown(cells, 7), U"     ▲ ");
  // Where the terminal draws ▼ two cells wide, v stands in for it.
  PlaceScrollMark(CellLook{true, 2, &caps_}, memory_, ScrollMark{true, 0, 5}, kMarkBelow, 0,
                  cells);
  EXPECT_EQ(cells[5].character, U'v');
}

TEST_F(ScreenRowsTest, ACentredLineClearsWhatItCutsInHalf) {
  // "ESC" takes columns 38 to 40; a kanji over 37 and 38 loses its left half.
  Put(Cell{37, KanjiLeft(), kAttrWhite});
  Put(Cell{38, KanjiRight(), kAttrWhite});
  CellLook look{true, 1, &caps_};
  PaintedCell cells[kScreenColumns];
  ComposeRow(look, memory_, 0, cells);
  // (80 - 3) / 2 puts the E in column 38, a covered cell, so column 37 is blanked before the text
  // is written.
  PlaceCentredLine(look, "ESC", cells);
  EXPECT_EQ(Shown(cells, kScreenColumns).substr(36, 6), U"  ESC ");
  EXPECT_EQ(cells[38].style, kWhite);
}

}  // namespace
