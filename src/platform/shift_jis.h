// SPDX-License-Identifier: MIT
// Shift-JIS, the code of every text Velmora handles: which bytes begin a
// double-byte character, and its JIS code.
#ifndef VELMORA_PLATFORM_SHIFT_JIS_H_
#define VELMORA_PLATFORM_SHIFT_JIS_H_

#include <stdint.h>

// Lead bytes, as the console and the environment lookup take them:
// 81h-9Fh and E0h-FCh.
inline bool IsSjisLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Second bytes of a double-byte character: 40h-7Eh and 80h-FCh.
inline bool IsSjisTrailByte(uint8_t b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Bytes that stand alone for a character: ASCII and the half-width kana.
inline bool IsSjisSingleByte(uint8_t b) {
  return b <= 0x7F || (b >= 0xA1 && b <= 0xDF);
}

// Shift-JIS 8540h-869Eh: NEC's half-width characters, one cell each.
inline bool IsOneCellSjis(uint8_t lead, uint8_t trail) {
  uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
  return code >= 0x8540 && code <= 0x869E;
}

// Any lead byte and any second byte give some JIS pair; second bytes outside
// 40h-FCh give pairs that show as no character.
void SjisToJis(uint8_t lead, uint8_t trail, uint8_t* j1, uint8_t* j2);
void JisToSjis(uint8_t j1, uint8_t j2, uint8_t* lead, uint8_t* trail);

#endif  // VELMORA_PLATFORM_SHIFT_JIS_H_
