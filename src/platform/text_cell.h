// SPDX-License-Identifier: MIT
// How a character is kept in a cell of PC-9801 text memory. A single-byte
// character's word holds its code in the low byte. A double-byte character
// takes two cells (one for the half-width range 8540h-869Eh); each holds the
// JIS code with the first JIS byte minus 20h in the low byte and the second
// in the high byte, and the right-hand cell has bit 7 of the low byte set.
#ifndef VELMORA_PLATFORM_TEXT_CELL_H_
#define VELMORA_PLATFORM_TEXT_CELL_H_

#include <stdint.h>

#include "platform/shift_jis.h"

uint16_t DoubleByteCellWord(uint8_t j1, uint8_t j2, bool right_half);

enum CellKind : uint8_t { kCellSingle, kCellDoubleLeft, kCellDoubleRight };

struct CellCharacter {
  CellKind kind;
  uint8_t code;    // single: the character code
  uint8_t j1, j2;  // double: the JIS code
};

// Reads a character word back. A word with a non-zero high byte is a
// double-byte half.
CellCharacter DecodeCellWord(uint16_t word);

#endif  // VELMORA_PLATFORM_TEXT_CELL_H_
