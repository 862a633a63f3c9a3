// SPDX-License-Identifier: MIT
#include "selector/menu_box.h"

#include <string.h>

#include "driver/screen_size.h"
#include "platform/shift_jis.h"
#include "screen/console.h"
#include "selector/text_style.h"

// Measures, draws and labels the framed box the menus are listed in. DrawMenuBox takes the
// geometry from MeasureMenuBox, opens a window for the frame, writes the border and then the
// heading over its top line, and ends in the smaller window for the item lines. The frame relies
// on the console wrapping at the window's right edge, so window width and characters written must
// agree.
ShortString<255> FrameChars = {8, {0x9C, 0x95, 0x9D, 0x96, 0x96, 0x9E, 0x95, 0x9F}};

namespace {

// Positions count from 1: Frame(2) is bytes[1], 95h.
uint8_t Frame(int number) { return FrameChars.bytes[number - 1]; }

void WriteByte(uint8_t c) { ConsoleWrite(&c, 1); }

// The spare row below the bottom border takes the wrap after the last
// corner; without it the frame window would scroll and lose its top.
void DrawFrame(const MenuBoxLayout& box) {
  uint8_t w = static_cast<uint8_t>(box.width);
  ShortString<255> top;
  AppendShort(top, FrameChars.bytes, 1);
  AppendShort(top, RepeatChar(Frame(2), w));
  AppendShort(top, FrameChars.bytes + 2, 1);
  // The window is w + 2 columns wide, so the corner fills row 1 and this left side wraps to column
  // 1 of row 2.
  AppendShort(top, FrameChars.bytes + 3, 1);
  ConsoleWrite(top);

  // Each pass writes the right side of row r, and the wrap puts the left side on row r + 1. The
  // last pass leaves a side where the bottom left corner then goes.
  for (uint16_t r = 2; r <= box.shown + 1; r++) {
    ConsoleMoveCursor(static_cast<uint8_t>(w + 2), static_cast<uint8_t>(r));
    uint8_t sides[2] = {Frame(5), Frame(4)};
    ConsoleWrite(sides, 2);
  }

  // Writing the last right side again wraps the cursor to the start of the bottom row. With no
  // item rows that row is row 2.
  if (box.shown > 0) {
    ConsoleMoveCursor(static_cast<uint8_t>(w + 2), static_cast<uint8_t>(box.shown + 1));
    WriteByte(Frame(5));
  } else {
    ConsoleMoveCursor(1, 2);
  }
  ShortString<255> bottom;
  AppendShort(bottom, FrameChars.bytes + 5, 1);
  AppendShort(bottom, RepeatChar(Frame(7), w));
  AppendShort(bottom, FrameChars.bytes + 7, 1);
  ConsoleWrite(bottom);
}

// The heading is written with double-byte output on, so a Japanese heading
// reads as Japanese. A lead byte left alone at its end goes out single-byte:
// held back, it would swallow the first byte of the first menu line.
void DrawHeading() {
  ConsoleMoveCursor(3, 1);
  SetTextStyle(kStyleHeading);
  uint16_t whole = ShownLength(MenuHeading.bytes, MenuHeading.length, MenuHeading.length);
  ConsoleDoubleByteOutput = true;
  ConsoleWrite(MenuHeading.bytes, whole);
  if (whole < MenuHeading.length) {
    ConsoleDoubleByteOutput = false;
    ConsoleWrite(MenuHeading.bytes + whole, MenuHeading.length - whole);
  }
}

}  // namespace

ShortString<255> RepeatChar(uint8_t c, uint8_t n) {
  ShortString<255> s;
  memset(s.bytes, c, n);
  s.length = n;
  return s;
}

uint16_t ShownLength(const uint8_t* text, uint16_t size, uint16_t limit) {
  uint16_t i = 0;
  while (i < size) {
    uint16_t width = IsSjisLeadByte(text[i]) ? 2 : 1;
    // The limit counts bytes: for 'a', 88h, 9Fh and limit 2 the result is 1, as the pair would end
    // at 3.
    if (i + width > size || i + width > limit) break;
    i = static_cast<uint16_t>(i + width);
  }
  return i;
}

uint16_t HeadingCells(const ShortString<255>& heading) {
  uint16_t whole = ShownLength(heading.bytes, heading.length, heading.length);
  // Starts at 1 when a lone lead byte ends the heading, otherwise at 0.
  uint16_t cells = static_cast<uint16_t>(heading.length - whole);
  for (uint16_t i = 0; i < whole; i++) {
    if (IsSjisLeadByte(heading.bytes[i])) {
      bool narrow = IsOneCellSjis(heading.bytes[i], heading.bytes[i + 1]);
      cells = static_cast<uint16_t>(cells + (narrow ? 1 : 2));
      i++;
    } else {
      cells++;
    }
  }
  return cells;
}

MenuBoxLayout MeasureMenuBox(const MenuRecord* root, uint16_t screen_columns,
                             uint16_t screen_rows) {
  MenuBoxLayout box{};
  for (const MenuRecord* m = root->link; m != nullptr; m = m->link) {
    box.menus++;
    if (m->title.length > box.longest) box.longest = m->title.length;
  }
  uint16_t most_rows = static_cast<uint16_t>(screen_rows - 4);
  box.clipped = box.menus > most_rows || box.longest > kMaxTitleShown;
  box.shown = box.menus > most_rows ? most_rows : box.menus;
  if (box.longest > kMaxTitleShown) box.longest = kMaxTitleShown;
  box.width = static_cast<uint16_t>(box.longest + 4);
  // With L = 20 and five menus on 80 by 25: width 24, columns 28 to 51, rows 10 to 14.
  box.left = static_cast<uint16_t>((screen_columns - box.width) >> 1);
  box.right = static_cast<uint16_t>(box.left + box.width - 1);
  box.top = static_cast<uint16_t>((screen_rows - box.shown) >> 1);
  box.bottom = static_cast<uint16_t>(box.top + box.shown - 1);
  return box;
}

void DrawMenuBox(const MenuRecord* root) {
  // The frame characters lie in the lead-byte range: written single-byte.
  ConsoleDoubleByteOutput = false;
  MenuBoxLayout box = MeasureMenuBox(root, g_screen_columns, g_screen_rows);
  ConsoleSetWindow(static_cast<uint8_t>(box.left - 1), static_cast<uint8_t>(box.top - 1),
                   static_cast<uint8_t>(box.right + 1), static_cast<uint8_t>(box.bottom + 2));
  ConsoleClearWindow();
  SetTextStyle(kStyleFrame);
  DrawFrame(box);
  DrawHeading();
  // Without menus bottom is top - 1, and the frame window stays current. Otherwise this window
  // includes the right border, so item lines must stay within w cells.
  ConsoleSetWindow(static_cast<uint8_t>(box.left), static_cast<uint8_t>(box.top),
                   static_cast<uint8_t>(box.right + 1), static_cast<uint8_t>(box.bottom));
  ConsoleDoubleByteOutput = true;
}
