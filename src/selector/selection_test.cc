// SPDX-License-Identifier: MIT
#include "selector/selection.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/screen_size.h"
#include "menu/menu_store.h"
#include "platform/machine.h"
#include "platform/memory/memory_host.h"
#include "screen/console.h"
#include "selector/key_table.h"
#include "selector/menu_box.h"

namespace {

// PC-9801 key codes.
constexpr uint8_t kEsc = 0x00, kReturn = 0x1C, kSpace = 0x34, kUp = 0x3A, kDown = 0x3D;
constexpr uint8_t kLeft = 0x3B, kF1 = 0x62, kShiftF1 = 0x82, kCtrlF1 = 0x92;

uint8_t AttrAt(int column, int row) {
  return g_machine.text_memory[kAttributeArea + kBytesPerRow * (row - 1) + 2 * (column - 1)];
}
uint8_t CharAt(int column, int row) {
  return g_machine.text_memory[kBytesPerRow * (row - 1) + 2 * (column - 1)];
}

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemoryPlatform();
    ConsoleInit();
    g_screen_columns = 80;
    g_screen_rows = 25;
    root_ = CreateRootRecord();
    last_ = root_;
    menus_.clear();
    SetMenuHeading(nullptr, 0);
  }
  MenuRecord* AddMenu(uint8_t key, const std::string& title) {
    last_ = AppendMenu(last_, key, reinterpret_cast<const uint8_t*>(title.data()),
                       title.size());
    menus_.push_back(last_);
    return last_;
  }
  // The number of the chosen menu, 0 for none, -1 when the keys ran out.
  int Pick(const std::vector<uint8_t>& keys) {
    for (uint8_t k : keys) PushKey(k, 0);
    try {
      MenuRecord* picked = SelectMenu(root_);
      for (size_t i = 0; i < menus_.size(); i++) {
        if (menus_[i] == picked) return static_cast<int>(i + 1);
      }
      return 0;
    } catch (const KeysExhausted&) {
      return -1;
    }
  }
  MenuRecord* root_ = nullptr;
  MenuRecord* last_ = nullptr;
  std::vector<MenuRecord*> menus_;
};

TEST_F(SelectionTest, CursorKeysAndChoosing) {
  struct Case { const char* what; std::vector<uint8_t> keys; int picked; };
  const Case cases[] = {
      {"return picks the first", {kReturn}, 1},
      {"space picks the highlighted", {kDown, kSpace}, 2},
      {"down twice", {kDown, kDown, kReturn}, 3},
      {"no wrap at the top", {kUp, kReturn}, 1},
      {"no wrap at the bottom", {kDown, kDown, kDown, kDown, kDown, kReturn}, 4},
      {"up after down", {kDown, kDown, kUp, kReturn}, 2},
      {"escape picks none", {kDown, kEsc}, 0},
      {"key letter at once", {0x12 /* e */}, 2},
      {"letters without a menu do nothing", {0x10 /* q */, kReturn}, 1},
      {"left and right select nothing", {kLeft, 0x3C, kReturn}, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    AddMenu('A', "Alpha");
    AddMenu('E', "Editor");
    AddMenu('G', "Games");
    AddMenu('Z', "Last");
    EXPECT_EQ(Pick(c.keys), c.picked) << c.what;
  }
}

TEST_F(SelectionTest, TheLastOfSeveralEqualKeyLettersWins) {
  AddMenu('E', "first");
  AddMenu('X', "other");
  AddMenu('E', "second");
  EXPECT_EQ(Pick({0x12}), 3);
}

TEST_F(SelectionTest, DigitsAndSignsFromMainKeysAndPad) {
  struct Case { uint8_t key_letter; uint8_t main_key; uint8_t pad_key; };
  const Case cases[] = {
      {'1', 0x01, 0x4A}, {'0', 0x0A, 0x4E}, {'7', 0x07, 0x42}, {'-', 0x0B, 0x40},
      {'/', 0x32, 0x41}, {',', 0x30, 0x4F}, {'.', 0x31, 0x50},
  };
  for (const Case& c : cases) {
    for (uint8_t key : {c.main_key, c.pad_key}) {
      SetUp();
      AddMenu('A', "other");
      AddMenu(c.key_letter, "target");
      EXPECT_EQ(Pick({key}), 2) << "letter " << c.key_letter << " key " << int(key);
    }
  }
}

TEST_F(SelectionTest, KeyLettersThatNoKeyChoosesNeedTheCursor) {
  struct Case { uint8_t key_letter; std::vector<uint8_t> keys; int picked; };
  const Case cases[] = {
      {' ', {kDown, kSpace}, 2},              // SPACE picks the highlighted menu
      {' ', {kSpace}, 1},
      {0x0D, {kReturn}, 1},                   // a command value is never a letter
      {'!', {0x01, kReturn}, 1},              // no key yields "!"
      {0x80, {kF1}, 2},                       // f1 chooses only the byte 80h
      {0x80, {kShiftF1}, 2},
      {0x80, {kCtrlF1}, 2},
      {0x81, {kF1, kReturn}, 1},
      {0xFF, {0x52}, 2},                      // a key without a character
  };
  for (const Case& c : cases) {
    SetUp();
    AddMenu('A', "other");
    AddMenu(c.key_letter, "target");
    EXPECT_EQ(Pick(c.keys), c.picked) << "letter " << int(c.key_letter);
  }
}

TEST_F(SelectionTest, NoMenusOnlyEscapeEnds) {
  EXPECT_EQ(Pick({kDown, kUp, kReturn, kSpace, 0x12, kEsc}), 0);
  SetUp();
  EXPECT_EQ(Pick({kReturn}), -1);
}

TEST_F(SelectionTest, AnEmptyBoxWaitsWithItsHintTwoRowsBelowIt) {
  // The empty box on 25 rows: top border on row 11, bottom border on 12,
  // the hint on row 14 (13 from 0).
  EXPECT_EQ(Pick({kReturn}), -1);  // waiting
  EXPECT_EQ(CharAt(37, 12), 0x9E);
  EXPECT_EQ(g_memory_host.empty_box_hint_row, 14 - 1);
  EXPECT_EQ(Pick({kEsc}), 0);
  EXPECT_EQ(g_memory_host.empty_box_hint_row, -1);  // gone with the box
  // A box with menus has none.
  SetUp();
  AddMenu('A', "Alpha");
  EXPECT_EQ(Pick({}), -1);
  EXPECT_EQ(g_memory_host.empty_box_hint_row, -1);
}

TEST_F(SelectionTest, HighlightCoversTheLineAndFollowsTheCursor) {
  AddMenu('A', "Alpha");
  AddMenu('B', "Be");
  EXPECT_EQ(Pick({kDown}), -1);
  MenuBoxLayout box = MeasureMenuBox(root_, 80, 25);
  int line1 = box.top, line2 = box.top + 1;
  EXPECT_EQ(CharAt(box.left + 1, line1), 'A');
  EXPECT_EQ(CharAt(box.left + 3, line1), 'A');
  EXPECT_FALSE(AttrAt(box.left, line1) & kAttrReverse);
  // Line 2: blank, key letter, blank and the title: 5 cells in reverse.
  for (int c = box.left; c < box.left + 5; c++) {
    EXPECT_TRUE(AttrAt(c, line2) & kAttrReverse) << c;
  }
  EXPECT_FALSE(AttrAt(box.left + 5, line2) & kAttrReverse);
  // The cursor waits after the highlighted title.
  EXPECT_EQ(ConsoleCursorColumn(), 6);
  EXPECT_EQ(ConsoleCursorRow(), 2);
}

TEST_F(SelectionTest, ClippedBoxScrollsToKeepTheHighlightShown) {
  for (int i = 0; i < 30; i++) AddMenu(static_cast<uint8_t>('A' + (i % 26)), "m" + std::to_string(i + 1));
  MenuBoxLayout box = MeasureMenuBox(root_, 80, 25);
  ASSERT_EQ(box.shown, 21);
  std::vector<uint8_t> keys(25, kDown);
  EXPECT_EQ(Pick(keys), -1);
  // Menu 26 is highlighted on the last item row.
  EXPECT_EQ(CharAt(box.left + 3, box.bottom), 'm');
  EXPECT_EQ(CharAt(box.left + 4, box.bottom), '2');
  EXPECT_EQ(CharAt(box.left + 5, box.bottom), '6');
  EXPECT_TRUE(AttrAt(box.left, box.bottom) & kAttrReverse);
  // Menus beyond the shown rows are still chosen by their key letter.
  SetUp();
  for (int i = 0; i < 30; i++) AddMenu('A', "x");
  MenuRecord* hidden = AddMenu('Q', "hidden");
  (void)hidden;
  EXPECT_EQ(Pick({0x10}), 31);
}

TEST_F(SelectionTest, ClippedListMarksWhereMenusAreHidden) {
  for (int i = 0; i < 30; i++) AddMenu('A', "m" + std::to_string(i + 1));
  MenuBoxLayout box = MeasureMenuBox(root_, 80, 25);
  struct Case {
    int downs;
    bool above, below;
  } cases[] = {{0, false, true}, {20, false, true}, {21, true, true}, {29, true, false}};
  for (const Case& c : cases) {
    SetUp();
    for (int i = 0; i < 30; i++) AddMenu('A', "m" + std::to_string(i + 1));
    EXPECT_EQ(Pick(std::vector<uint8_t>(static_cast<size_t>(c.downs), kDown)), -1);
    const auto& marks = g_memory_host.scroll_marks;
    EXPECT_EQ(marks.above, c.above) << c.downs;
    EXPECT_EQ(marks.below, c.below) << c.downs;
    // On the right border, beside the first and the last item row.
    EXPECT_EQ(marks.column, box.right);
    EXPECT_EQ(marks.row_above, box.top - 1);
    EXPECT_EQ(marks.row_below, box.bottom - 1);
    // Text memory keeps the frame.
    EXPECT_EQ(CharAt(box.right + 1, box.top), FrameChars.bytes[4]);
    EXPECT_EQ(CharAt(box.right + 1, box.bottom), FrameChars.bytes[4]);
  }
  // Once a menu is chosen the marks go with the box.
  SetUp();
  for (int i = 0; i < 30; i++) AddMenu('A', "m" + std::to_string(i + 1));
  EXPECT_EQ(Pick({kReturn}), 1);
  EXPECT_FALSE(g_memory_host.scroll_marks.above || g_memory_host.scroll_marks.below);
}

TEST_F(SelectionTest, BoxThatFitsHasNoMarks) {
  AddMenu('A', "Alpha");
  EXPECT_EQ(Pick({}), -1);
  EXPECT_FALSE(g_memory_host.scroll_marks.above || g_memory_host.scroll_marks.below);
}

// E9h is a graphic character on its own (a heart) but a Shift-JIS lead
// byte: at the end of a title it must take its own cell and no other.
TEST_F(SelectionTest, LoneLeadByteEndingATitleTakesOneCell) {
  for (bool clipped : {false, true}) {
    SetUp();
    AddMenu('A', "Love\xE9");
    AddMenu('B', "Bee");
    if (clipped) {
      for (int i = 0; i < 30; i++) AddMenu('C', "c");
    }
    EXPECT_EQ(Pick({kDown, kUp, kDown}), -1);
    MenuBoxLayout box = MeasureMenuBox(root_, 80, 25);
    int title = box.left + 3;
    EXPECT_EQ(CharAt(title + 4, box.top), 0xE9) << clipped;
    EXPECT_EQ(CharAt(title + 5, box.top), ' ') << clipped;
    EXPECT_EQ(CharAt(box.left, box.top + 1), ' ') << clipped;
    EXPECT_EQ(CharAt(box.left + 1, box.top + 1), 'B') << clipped;
    EXPECT_EQ(CharAt(title, box.top + 1), 'B') << clipped;
    // Double-byte output is on again for the titles after it.
    EXPECT_TRUE(ConsoleDoubleByteOutput);
  }
}

TEST(KeyTable, MarkerAndTableFormOneBlock) {
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&KeyTable);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), 10),
            std::string("\x08KEYTABLE\x00", 10));
  struct Case { uint8_t code; uint8_t value; };
  const Case cases[] = {
      {0x00, 0x1B}, {0x01, '1'}, {0x0C, '^'}, {0x0D, 0x5C}, {0x0E, 0x08}, {0x0F, 0x09},
      {0x10, 'q'}, {0x1B, '['}, {0x1C, 0x0D}, {0x1D, 'a'}, {0x28, ']'}, {0x29, 'z'},
      {0x33, '_'}, {0x34, ' '}, {0x35, 0x8A}, {0x36, 0x0A}, {0x39, 0x07}, {0x3A, 0x05},
      {0x3D, 0x18}, {0x3F, 0x11}, {0x40, '-'}, {0x50, '.'}, {0x51, 0x8B}, {0x52, 0xFF},
      {0x5F, 0xFF}, {0x60, 0x03}, {0x61, 0x10}, {0x62, 0x80}, {0x6B, 0x89}, {0x6C, 0xFF},
      {0x70, 0xF0}, {0x74, 0xF4}, {0x75, 0xFF}, {0x82, 0x80}, {0x8B, 0x89}, {0x92, 0x80},
      {0x9B, 0x89}, {0x9C, 0xFF}, {0xA5, 0x9A}, {0xAE, 0x0C}, {0xB5, 0xEA}, {0xB6, 0xFF},
      {0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(block[10 + c.code], c.value) << std::hex << int(c.code);
  }
}

}  // namespace
