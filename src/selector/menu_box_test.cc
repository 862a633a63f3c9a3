// SPDX-License-Identifier: MIT
#include "selector/menu_box.h"

#include <string>

#include <gtest/gtest.h>

#include "driver/screen_size.h"
#include "menu/menu_store.h"
#include "platform/machine.h"
#include "platform/memory/memory_host.h"
#include "screen/console.h"
#include "platform/text_cell.h"

namespace {

// Screen cells from 1, as the box's geometry counts them.
uint16_t CharAt(int column, int row) {
  int at = kBytesPerRow * (row - 1) + 2 * (column - 1);
  return static_cast<uint16_t>(g_machine.text_memory[at] | g_machine.text_memory[at + 1] << 8);
}

uint8_t AttrAt(int column, int row) {
  return g_machine.text_memory[kAttributeArea + kBytesPerRow * (row - 1) + 2 * (column - 1)];
}

std::string RowText(int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; c++) s += static_cast<char>(CharAt(c, row) & 0xFF);
  return s;
}

class MenuBoxTest : public ::testing::Test {
 protected:
  void SetUpScreen(int rows) {
    ResetMemoryPlatform();
    SetWorkByte(kWorkTextRowsMinusOne, static_cast<uint8_t>(rows - 1));
    ConsoleInit();
    g_screen_columns = 80;
    g_screen_rows = static_cast<uint16_t>(rows);
    root_ = CreateRootRecord();
    last_ = root_;
    SetMenuHeading(nullptr, 0);
  }
  void AddMenu(char key, const std::string& title) {
    last_ = AppendMenu(last_, static_cast<uint8_t>(key),
                       reinterpret_cast<const uint8_t*>(title.data()), title.size());
  }
  void SetHeading(const std::string& heading) {
    SetMenuHeading(reinterpret_cast<const uint8_t*>(heading.data()), heading.size());
  }
  MenuRecord* root_ = nullptr;
  MenuRecord* last_ = nullptr;
};

TEST_F(MenuBoxTest, WorkedExampleOn25And20Rows) {
  struct Case { int rows; int top_border; };
  for (Case c : {Case{25, 9}, Case{20, 6}}) {
    SetUpScreen(c.rows);
    for (int i = 0; i < 4; i++) AddMenu('A' + i, "short");
    AddMenu('E', std::string(20, 'x'));
    DrawMenuBox(root_);
    int t = c.top_border;
    EXPECT_EQ(CharAt(27, t), 0x9C);
    EXPECT_EQ(CharAt(52, t), 0x9D);
    EXPECT_EQ(RowText(t, 28, 51), std::string(24, '\x95'));
    for (int r = t + 1; r <= t + 5; r++) {
      EXPECT_EQ(CharAt(27, r), 0x96) << "row " << r;
      EXPECT_EQ(CharAt(52, r), 0x96) << "row " << r;
      EXPECT_EQ(RowText(r, 28, 51), std::string(24, ' '));
    }
    EXPECT_EQ(CharAt(27, t + 6), 0x9E);
    EXPECT_EQ(RowText(t + 6, 28, 51), std::string(24, '\x95'));
    EXPECT_EQ(CharAt(52, t + 6), 0x9F);
    EXPECT_EQ(RowText(t + 7, 27, 52), std::string(26, ' '));
    // Nothing outside the frame window.
    EXPECT_EQ(CharAt(26, t), ' ');
    EXPECT_EQ(CharAt(53, t), ' ');
    EXPECT_EQ(RowText(t - 1, 1, 80), std::string(80, ' '));
    // The frame is cyan: green and blue, visible.
    EXPECT_EQ(AttrAt(27, t), kAttrGreen | kAttrBlue | kAttrVisible);
    // The item window is current, its first cell at column 28, row t + 1.
    EXPECT_EQ(ConsoleCursorColumn(), 1);
    EXPECT_EQ(ConsoleCursorRow(), 1);
    EXPECT_EQ(WorkByte(kWorkCursorColumn), 27);
    EXPECT_EQ(WorkByte(kWorkCursorRow), t);
    EXPECT_TRUE(ConsoleDoubleByteOutput);
  }
}

TEST_F(MenuBoxTest, HeadingStartsAfterTheCornerAndTheFirstLine) {
  SetUpScreen(25);
  for (int i = 0; i < 4; i++) AddMenu('A' + i, "short");
  AddMenu('E', std::string(20, 'x'));
  SetHeading("Main");
  DrawMenuBox(root_);
  EXPECT_EQ(RowText(9, 27, 33), "\x9C\x95Main\x95");
  EXPECT_EQ(AttrAt(29, 9), kAttrGreen | kAttrRed | kAttrVisible);  // yellow
}

TEST_F(MenuBoxTest, LongestTitleOf72FillsColumns1To78) {
  SetUpScreen(25);
  AddMenu('A', std::string(72, 't'));
  DrawMenuBox(root_);
  MenuBoxLayout box = MeasureMenuBox(root_, 80, 25);
  EXPECT_FALSE(box.clipped);
  int top = box.top - 1;
  EXPECT_EQ(CharAt(1, top), 0x9C);
  EXPECT_EQ(CharAt(78, top), 0x9D);
  EXPECT_EQ(CharAt(79, top), ' ');
  EXPECT_EQ(CharAt(80, top), ' ');
  EXPECT_EQ(CharAt(1, top + 2), 0x9E);
  EXPECT_EQ(CharAt(78, top + 2), 0x9F);
}

TEST_F(MenuBoxTest, NoMenusDrawsBothBordersAndKeepsTheFrameWindow) {
  SetUpScreen(25);
  DrawMenuBox(root_);
  // w = 4: the frame covers columns 37 to 42, top = 12.
  EXPECT_EQ(RowText(11, 37, 42), "\x9C\x95\x95\x95\x95\x9D");
  EXPECT_EQ(RowText(12, 37, 42), "\x9E\x95\x95\x95\x95\x9F");
  EXPECT_EQ(RowText(13, 37, 42), std::string(6, ' '));
  // The item window has no rows: the frame window stays current, the cursor
  // where the (empty) heading would have begun.
  EXPECT_EQ(ConsoleCursorColumn(), 3);
  EXPECT_EQ(ConsoleCursorRow(), 1);
}

TEST_F(MenuBoxTest, HeadingCellsAgainstTheInnerWidth) {
  // Five menus with 20-byte titles: w = 24, top border on row 9 from
  // column 27; the heading starts at column 29 and w + 2 = 26 cells per row.
  auto times = [](const std::string& text, int n) {
    std::string all;
    for (int i = 0; i < n; i++) all += text;
    return all;
  };
  const std::string half = "\x85\x40";  // one of NEC's half-width characters
  const std::string full = "\x83\x81";  // a full-width katakana
  struct Case { std::string heading; uint16_t cells; bool corner_kept; bool spills; };
  const Case cases[] = {
      {std::string(23, 'h'), 23, true, false},  // h = w - 1: the corner stays
      {std::string(24, 'h'), 24, false, false}, // h = w: the heading covers the corner
      {std::string(27, 'h'), 27, false, true},  // h > w: on into column 1 of row 2
      {times(half, 23), 23, true, false},       // 46 bytes in 23 cells
      {times(half, 24), 24, false, false},
      {times(full, 12), 24, false, false},
      {times(full, 11) + "h", 23, true, false},
      // A full-width character with one cell left before the corner goes on
      // the next row, after a blank.
      {std::string(23, 'h') + full, 25, false, true},
      {times(full, 11) + "\x83", 23, true, false},  // a lone lead byte: one cell
  };
  for (const Case& c : cases) {
    SetUpScreen(25);
    for (int i = 0; i < 5; i++) AddMenu('A' + i, std::string(20, 'x'));
    SetHeading(c.heading);
    EXPECT_EQ(HeadingCells(MenuHeading), c.cells) << c.heading;
    DrawMenuBox(root_);
    EXPECT_EQ(CharAt(52, 9) == 0x9D, c.corner_kept) << c.heading;
    EXPECT_EQ(CharAt(27, 10) != 0x96, c.spills) << c.heading;
  }
}

TEST_F(MenuBoxTest, EmptyHeadingLeavesTheTopBorderWhole) {
  SetUpScreen(25);
  AddMenu('A', "Editor");
  DrawMenuBox(root_);
  MenuBoxLayout box = MeasureMenuBox(root_, 80, 25);
  EXPECT_EQ(RowText(box.top - 1, box.left, box.right), std::string(box.width, '\x95'));
}

TEST_F(MenuBoxTest, JapaneseHeadingIsWrittenAsDoubleByteCharacters) {
  SetUpScreen(25);
  AddMenu('A', std::string(20, 'x'));
  SetHeading("\x83\x81\x83\x6A\x83\x85\x81");  // "メニュ" and a lone lead byte
  DrawMenuBox(root_);
  MenuBoxLayout box = MeasureMenuBox(root_, 80, 25);
  int row = box.top - 1;
  int col = box.left + 1;
  CellCharacter first = DecodeCellWord(CharAt(col, row));
  CellCharacter second = DecodeCellWord(CharAt(col + 1, row));
  EXPECT_EQ(first.kind, kCellDoubleLeft);
  EXPECT_EQ(second.kind, kCellDoubleRight);
  // The lone lead byte takes one cell of its own and holds nothing back.
  EXPECT_EQ(CharAt(col + 6, row), 0x81);
  EXPECT_EQ(CharAt(col + 7, row), 0x95);
  ConsoleWrite(" A");
  EXPECT_EQ(CharAt(box.left, box.top), ' ');
  EXPECT_EQ(CharAt(box.left + 1, box.top), 'A');
}

TEST_F(MenuBoxTest, BoxThatDoesNotFitIsClippedToTheScreen) {
  SetUpScreen(20);
  for (int i = 0; i < 30; i++) AddMenu('A', std::string(100, 'y'));
  MenuBoxLayout box = MeasureMenuBox(root_, 80, 20);
  EXPECT_TRUE(box.clipped);
  EXPECT_EQ(box.shown, 16);
  EXPECT_EQ(box.longest, 72);
  DrawMenuBox(root_);
  EXPECT_EQ(CharAt(1, box.top - 1), 0x9C);
  EXPECT_EQ(CharAt(78, box.bottom + 1), 0x9F);
  EXPECT_EQ(box.bottom + 2, 19);  // the spare row stays on the screen
}

TEST(RepeatChar, GivesNCopies) {
  EXPECT_EQ(RepeatChar(0x95, 0).length, 0);
  ShortString<255> s = RepeatChar(0x95, 255);
  EXPECT_EQ(s.length, 255);
  EXPECT_EQ(ShortText(s), std::string(255, '\x95'));
}

TEST(ShownLength, NeverSplitsADoubleByteCharacter) {
  const uint8_t text[] = {'a', 0x88, 0x9F, 'b'};
  EXPECT_EQ(ShownLength(text, 4, 4), 4);
  EXPECT_EQ(ShownLength(text, 4, 2), 1);
  EXPECT_EQ(ShownLength(text, 4, 3), 3);
  const uint8_t lone[] = {'a', 0x88};
  EXPECT_EQ(ShownLength(lone, 2, 2), 1);
}

}  // namespace
