// SPDX-License-Identifier: MIT
#include "platform/text_cell.h"

// 24h 22h gives 2204h for the left half and 2284h for the right.
uint16_t DoubleByteCellWord(uint8_t j1, uint8_t j2, bool right_half) {
  uint8_t low = static_cast<uint8_t>(j1 - 0x20);
  if (right_half) low |= 0x80;
  return static_cast<uint16_t>(j2 << 8 | low);
}

CellCharacter DecodeCellWord(uint16_t word) {
  CellCharacter c{};
  uint8_t low = static_cast<uint8_t>(word);
  uint8_t high = static_cast<uint8_t>(word >> 8);
  // A high byte of 0 marks a single character, so a double-byte one needs a j2 other than 0.
  if (high == 0) {
    c.kind = kCellSingle;
    c.code = low;
    return c;
  }
  c.kind = (low & 0x80) ? kCellDoubleRight : kCellDoubleLeft;
  c.j1 = static_cast<uint8_t>((low & 0x7F) + 0x20);
  c.j2 = high;
  return c;
}
