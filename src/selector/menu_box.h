// SPDX-License-Identifier: MIT
// The framed box the menus are offered in, near the middle of the screen,
// sized to the longest title and the number of menus.
#ifndef VELMORA_SELECTOR_MENU_BOX_H_
#define VELMORA_SELECTOR_MENU_BOX_H_

#include <stdint.h>

#include "menu/menu_store.h"
#include "platform/short_string.h"

// The eight frame characters, in the order the frame uses them: corners and
// lines of the PC-9801 character set, read by position. Global by the
// system's own design, as the box's one frame.
extern ShortString<255> FrameChars;

// n copies of the byte c.
ShortString<255> RepeatChar(uint8_t c, uint8_t n);

// A box that does not fit the screen (more menus than rows - 4, or a title
// longer than 72 bytes) is clipped: it shows at most rows - 4 item rows,
// cuts titles to 72 bytes, and the item rows scroll.
constexpr uint16_t kMaxTitleShown = 72;

// Where the box goes, worked out in unsigned 16-bit arithmetic; columns and
// rows are the screen's, from 1.
struct MenuBoxLayout {
  uint16_t longest;  // L: the longest title in bytes, cut to what is shown
  uint16_t menus;    // N: the menus in the chain
  uint16_t shown;    // item rows: N, or rows - 4 when the box does not fit
  bool clipped;      // the box does not fit and is clipped
  uint16_t width;    // w = L + 4, the inner width
  uint16_t left, right, top, bottom;  // the inner columns and rows
};

MenuBoxLayout MeasureMenuBox(const MenuRecord* root, uint16_t screen_columns,
                             uint16_t screen_rows);

// Draws the frame and the heading and leaves the item window current, with
// the heading's style and double-byte output on.
void DrawMenuBox(const MenuRecord* root);

// How many bytes of the text are shown within `limit` cells without
// splitting a double-byte character.
uint16_t ShownLength(const uint8_t* text, uint16_t size, uint16_t limit);

// The cells the heading takes as DrawMenuBox writes it: a double-byte
// character two (NEC's half-width ones one), any other byte one.
uint16_t HeadingCells(const ShortString<255>& heading);
#endif  // VELMORA_SELECTOR_MENU_BOX_H_
