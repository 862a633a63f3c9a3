// SPDX-License-Identifier: MIT
#include "platform/host/terminal/character_width.h"

#include <locale.h>

#include "gtest/gtest.h"

namespace {

class CharacterWidthTest : public ::testing::Test {
 protected:
  void SetUp() override { setlocale(LC_CTYPE, "C.UTF-8"); }
};

TEST_F(CharacterWidthTest, SettingIsOneUnlessTwo) {
  EXPECT_EQ(ParseAmbiguousWidth(nullptr), 1);
  EXPECT_EQ(ParseAmbiguousWidth(""), 1);
  EXPECT_EQ(ParseAmbiguousWidth("1"), 1);
  EXPECT_EQ(ParseAmbiguousWidth("2"), 2);
  EXPECT_EQ(ParseAmbiguousWidth("22"), 1);
  EXPECT_EQ(ParseAmbiguousWidth(" 2"), 1);
}

TEST_F(CharacterWidthTest, AmbiguousCharactersFollowTheSetting) {
  struct Case {
    char32_t c;
    int narrow, wide;  // the widths with the setting at 1 and at 2
  } cases[] = {
      {U'A', 1, 1},      {U'\u2500', 1, 2}, {U'\u256D', 1, 2}, {U'\u25B2', 1, 2},
      {U'\u00B7', 1, 2}, {U'\u2460', 1, 2}, {U'\u03B1', 1, 2}, {U'\u0416', 1, 2},
      {U'\u3042', 2, 2}, {U'\u5186', 2, 2}, {U'\uFF76', 1, 1}, {U'\u2666', 1, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(TerminalCharacterWidth(k.c, 1, 9), k.narrow) << std::hex << k.c;
    EXPECT_EQ(TerminalCharacterWidth(k.c, 2, 9), k.wide) << std::hex << k.c;
  }
  // A character the C library gives no cell keeps the caller's answer.
  EXPECT_EQ(TerminalCharacterWidth(U'\u0301', 2, 9), 9);
}

// Every single-byte graphic of the frame and of the list's marks has a
// one-cell form: a line-drawing code or a stand-in.
TEST_F(CharacterWidthTest, FrameCharactersHaveOneCellForms) {
  struct Case {
    char32_t c;
    char code, stand_in;
  } cases[] = {
      {U'\u256D', 'l', '+'}, {U'\u256E', 'k', '+'}, {U'\u2570', 'm', '+'},
      {U'\u256F', 'j', '+'}, {U'\u2500', 'q', '-'}, {U'\u2502', 'x', '|'},
      {U'\u25B2', 0, '^'},   {U'\u25BC', 0, 'v'},   {U'\u00B7', '~', '.'},
      {U'\u2588', '0', '#'}, {U'\u2665', 0, 'H'},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(LineDrawingCode(k.c), k.code) << std::hex << k.c;
    EXPECT_EQ(NarrowStandIn(k.c), k.stand_in) << std::hex << k.c;
  }
}

}  // namespace
