// SPDX-License-Identifier: MIT
#include "platform/host/terminal/pc98_charset.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/shift_jis.h"

namespace {

std::string Utf8(char32_t c) {
  char out[4];
  return std::string(out, static_cast<size_t>(EncodeUtf8(c, out)));
}

struct SingleCase {
  uint8_t code;
  char32_t expected;
};

TEST(SingleByteCharacterTest, ShowsEachRangeOfTheCharacterSet) {
  const SingleCase cases[] = {
      {0x20, U' '},      {0x41, U'A'},      {0x5C, U'\\'},     {0x7E, U'~'},
      // Half-width katakana, both ends of the range.
      {0xA1, U'\uFF61'}, {0xB1, U'\uFF71'}, {0xDF, U'\uFF9F'},
      // Blocks: from below, then from the left.
      {0x80, U' '},      {0x81, U'▁'},      {0x88, U'█'},      {0x89, U'▏'},
      {0x8F, U'▉'},
      // Lines and corners; 95h-9Fh are lead bytes only in a double-byte
      // context, here they are the frame of the menu box.
      {0x90, U'┼'},      {0x94, U'├'},      {0x95, U'─'},      {0x96, U'│'},
      {0x97, U'▕'},      {0x98, U'┌'},      {0x9B, U'┘'},      {0x9C, U'╭'},
      {0x9D, U'╮'},      {0x9E, U'╰'},      {0x9F, U'╯'},
      {0xE0, U'═'},      {0xE3, U'╡'},      {0xE4, U'◢'},      {0xE7, U'◤'},
      {0xE8, U'♠'},      {0xEB, U'♣'},      {0xEC, U'●'},      {0xEF, U'╲'},
      {0xF0, U'╳'},      {0xF1, U'円'},     {0xF7, U'秒'},
      {0xF8, U' '},      {0xFC, U'\\'},     {0xFF, U' '},      {0xA0, U' '},
      // Control codes: arrows where the font has them, else a placeholder.
      {0x1C, U'→'},      {0x1D, U'←'},      {0x1E, U'↑'},      {0x1F, U'↓'},
      {0x00, U'·'},      {0x09, U'·'},      {0x1B, U'·'},      {0x7F, U'·'},
  };
  for (const SingleCase& c : cases) {
    EXPECT_EQ(SingleByteCharacter(c.code), c.expected) << std::hex << int{c.code};
  }
}

TEST(SingleByteCharacterTest, NeverGivesAControlCharacter) {
  for (int code = 0; code < 256; code++) {
    char32_t c = SingleByteCharacter(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) << code;
  }
}

struct DoubleCase {
  uint8_t lead, trail;  // Shift-JIS, as the menu file holds it
  char32_t expected;
  int cells;
};

TEST(DoubleByteCharacterTest, ConvertsShiftJisCodes) {
  const DoubleCase cases[] = {
      {0x88, 0x9F, U'亜', 2},  // first kanji of level 1
      {0x82, 0xA0, U'あ', 2},
      {0x83, 0x41, U'ア', 2},
      {0x82, 0x60, U'Ａ', 2},
      {0x81, 0x40, U'\u3000', 2},  // ideographic space
      {0x87, 0x40, U'①', 2},       // NEC row 13
      {0x98, 0x9F, U'弌', 2},      // level 2 begins
      {0xE0, 0x40, U'漾', 2},
      {0xEA, 0xA4, U'熙', 2},      // the last JIS X 0208 kanji
      // NEC's half-width rows take one cell: row 9 is ASCII, row 10 the
      // single-byte codes from A1h, row 11 the graphic codes from 80h.
      {0x85, 0x40, U'!', 1},
      {0x85, 0x9E, U'~', 1},
      {0x85, 0x9F, U'\uFF61', 1},
      {0x85, 0xAF, U'\uFF71', 1},
      {0x85, 0xFC, U' ', 1},       // FEh
      {0x86, 0x40, U' ', 1},       // 80h
      {0x86, 0x55, U'─', 1},       // 95h
      {0x86, 0x9E, U'·', 1},
      // Codes that stand for nothing.
      {0x88, 0x40, kNoCharacter, 2},  // unassigned row before the kanji
      {0xF0, 0x40, kNoCharacter, 2},  // user-defined area
      {0x82, 0x20, kNoCharacter, 2},  // second byte below 40h
      {0x82, 0xFD, kNoCharacter, 2},  // second byte above FCh
  };
  for (const DoubleCase& c : cases) {
    uint8_t j1, j2;
    SjisToJis(c.lead, c.trail, &j1, &j2);
    int cells = 0;
    EXPECT_EQ(DoubleByteCharacter(j1, j2, &cells), c.expected)
        << std::hex << int{c.lead} << int{c.trail};
    EXPECT_EQ(cells, c.cells) << std::hex << int{c.lead} << int{c.trail};
  }
}

TEST(DoubleByteCharacterTest, GivesTheSameCharacterWhenAskedAgain) {
  int cells;
  char32_t first = DoubleByteCharacter(0x30, 0x21, &cells);
  EXPECT_EQ(first, U'亜');
  EXPECT_EQ(DoubleByteCharacter(0x30, 0x21, &cells), first);
}

TEST(EncodeUtf8Test, EncodesEachLength) {
  EXPECT_EQ(Utf8(U'A'), "A");
  EXPECT_EQ(Utf8(U'·'), "\xC2\xB7");
  EXPECT_EQ(Utf8(U'亜'), "\xE4\xBA\x9C");
  EXPECT_EQ(Utf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8(0xD800), Utf8(kNoCharacter));  // a lone surrogate
}

std::string Stream(SjisStreamDecoder* d, const std::string& bytes, bool double_byte) {
  std::string out(kStreamBytesPerByte * (bytes.size() + 1), '\0');
  size_t n = DecodeSjisStream(d, reinterpret_cast<const uint8_t*>(bytes.data()),
                              bytes.size(), double_byte, &out[0]);
  out.resize(n);
  return out;
}

struct StreamCase {
  const char* name;
  std::string bytes;
  bool double_byte;
  std::string expected;
};

TEST(DecodeSjisStreamTest, TurnsConsoleBytesIntoText) {
  const StreamCase cases[] = {
      {"ascii and line ends pass", "Velmora\r\n", true, "Velmora\r\n"},
      {"kanji", "\x88\x9F\x82\xA0", true, "亜あ"},
      {"katakana are single bytes", "\xB1\xB2", true, "\uFF71\uFF72"},
      {"switch off: lead bytes are frame characters", "\x9C\x95\x9D", false, "╭─╮"},
      {"switch on: the same bytes pair up", "\x95\x9D", true, "幅"},
      {"one-cell row", "\x85\x40", true, "!"},
      {"undecodable pair", "\x88\x40", true, "\uFFFD"},
      {"controls the console acts on", "a\bb\ac", true, "a\bb\ac"},
      {"controls that show as characters", "\t\x1B\x1C", true, "··→"},
      {"lead byte joins a control byte", "\x82\x0D", true, "\uFFFD"},
  };
  for (const StreamCase& c : cases) {
    SjisStreamDecoder d{};
    EXPECT_EQ(Stream(&d, c.bytes, c.double_byte), c.expected) << c.name;
    EXPECT_FALSE(d.lead_waiting) << c.name;
  }
}

TEST(DecodeSjisStreamTest, LeadByteWaitsForTheNextWrite) {
  SjisStreamDecoder d{};
  EXPECT_EQ(Stream(&d, "x\x88", true), "x");
  EXPECT_TRUE(d.lead_waiting);
  EXPECT_EQ(Stream(&d, "\x9Fy", true), "亜y");
}

TEST(DecodeSjisStreamTest, WaitingLeadByteStandsAloneWhenTheSwitchGoesOff) {
  SjisStreamDecoder d{};
  EXPECT_EQ(Stream(&d, "\x95", true), "");
  EXPECT_EQ(Stream(&d, "\x95", false), "──");
  EXPECT_FALSE(d.lead_waiting);
}

}  // namespace
