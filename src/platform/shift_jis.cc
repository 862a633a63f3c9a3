// SPDX-License-Identifier: MIT
#include "platform/shift_jis.h"

// Each lead byte covers two rows: 82h A0h gives (82h - 70h) * 2 = 24h and A0h - 7Eh = 22h.
void SjisToJis(uint8_t lead, uint8_t trail, uint8_t* j1, uint8_t* j2) {
  int row = lead <= 0x9F ? lead - 0x70 : lead - 0xB0;  // JIS row pair, * 2
  row <<= 1;
  int cell = trail;
  if (cell >= 0x9F) {
    cell -= 0x7E;
  } else {
    row -= 1;
    // 7Fh is skipped as a second byte: 7Eh gives 5Fh and 80h gives 60h.
    cell -= cell >= 0x80 ? 0x20 : 0x1F;
  }
  *j1 = static_cast<uint8_t>(row);
  *j2 = static_cast<uint8_t>(cell);
}

void JisToSjis(uint8_t j1, uint8_t j2, uint8_t* lead, uint8_t* trail) {
  int row = j1;
  int cell = j2;
  if (row & 1) {
    cell += cell >= 0x60 ? 0x20 : 0x1F;
  } else {
    cell += 0x7E;
  }
  row = (row + 1) >> 1;
  row += row <= 0x2F ? 0x70 : 0xB0;
  *lead = static_cast<uint8_t>(row);
  *trail = static_cast<uint8_t>(cell);
}
