// SPDX-License-Identifier: MIT
#include "platform/text_cell.h"

#include <gtest/gtest.h>

// Pins the Shift-JIS and JIS conversions and the cell word coding to fixed values. Each table row
// goes to JIS and back again, the way back starting from the JIS bytes just computed. Cell words
// are built by DoubleByteCellWord and taken apart by DecodeCellWord, and the range predicates are
// tried on both sides of their limits.
TEST(TextCell, ShiftJisAndJisRoundTrip) {
  struct Case { uint8_t lead, trail, j1, j2; };
  const Case cases[] = {
      {0x81, 0x40, 0x21, 0x21},  // ideographic space
      {0x82, 0xA0, 0x24, 0x22},  // hiragana a
      {0x88, 0x9F, 0x30, 0x21},  // first kanji
      {0x95, 0x5C, 0x49, 0x3D},  // a kanji whose second byte is a backslash
      {0x85, 0x40, 0x29, 0x21},  // NEC half-width row
      {0xE0, 0x40, 0x5F, 0x21},
      {0xEA, 0xA4, 0x74, 0x26},
  };
  for (const Case& c : cases) {
    uint8_t j1, j2, lead, trail;
    SjisToJis(c.lead, c.trail, &j1, &j2);
    EXPECT_EQ(j1, c.j1) << std::hex << int(c.lead) << int(c.trail);
    EXPECT_EQ(j2, c.j2) << std::hex << int(c.lead) << int(c.trail);
    JisToSjis(j1, j2, &lead, &trail);
    EXPECT_EQ(lead, c.lead);
    EXPECT_EQ(trail, c.trail);
  }
}

TEST(TextCell, CellWordsDecodeToWhatWasStored) {
  CellCharacter single = DecodeCellWord(0x0041);
  EXPECT_EQ(single.kind, kCellSingle);
  EXPECT_EQ(single.code, 0x41);
  // Single-byte graphic characters keep their high byte zero.
  EXPECT_EQ(DecodeCellWord(0x009C).kind, kCellSingle);

  // For JIS 3021h the left word is 2110h: 30h minus 20h in the low byte, 21h in the high byte. The
  // right word is 2190h.
  CellCharacter left = DecodeCellWord(DoubleByteCellWord(0x30, 0x21, false));
  CellCharacter right = DecodeCellWord(DoubleByteCellWord(0x30, 0x21, true));
  EXPECT_EQ(left.kind, kCellDoubleLeft);
  EXPECT_EQ(right.kind, kCellDoubleRight);
  EXPECT_EQ(left.j1, 0x30);
  EXPECT_EQ(left.j2, 0x21);
  // Bit 7 must be stripped before 20h is added back, or 90h would give B0h instead of 30h.
  EXPECT_EQ(right.j1, 0x30);
}

TEST(TextCell, LeadBytesAndOneCellRange) {
  EXPECT_FALSE(IsSjisLeadByte(0x80));
  EXPECT_TRUE(IsSjisLeadByte(0x81));
  EXPECT_TRUE(IsSjisLeadByte(0x9F));
  EXPECT_FALSE(IsSjisLeadByte(0xA0));
  EXPECT_FALSE(IsSjisLeadByte(0xDF));
  EXPECT_TRUE(IsSjisLeadByte(0xE0));
  EXPECT_TRUE(IsSjisLeadByte(0xFC));
  EXPECT_FALSE(IsSjisLeadByte(0xFD));
  EXPECT_TRUE(IsOneCellSjis(0x85, 0x40));
  EXPECT_TRUE(IsOneCellSjis(0x86, 0x9E));
  // 869Fh is the first code past the half-width range.
  EXPECT_FALSE(IsOneCellSjis(0x86, 0x9F));
  EXPECT_FALSE(IsOneCellSjis(0x84, 0xFC));
}
