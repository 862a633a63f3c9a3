// SPDX-License-Identifier: MIT
#include "platform/host/terminal/screen_rows.h"

#include <string.h>

#include "platform/host/terminal/character_width.h"
#include "platform/host/terminal/pc98_charset.h"
#include "platform/host/terminal/terminal_codeset.h"
#include "platform/machine.h"
#include "platform/text_cell.h"

namespace {

// The placeholder for a character the terminal cannot give one cell.
constexpr char32_t kNarrowPlaceholder = 0x00B7;  // ·

// A blank as DOS leaves the screen: white on black.
constexpr uint8_t kPlainWhite = kPaintColoured | 7;

// What stands in for a two-cell character that the terminal's codeset
// lacks: the geta mark, or two question marks where that is missing too.
constexpr char32_t kGeta = 0x3013;  // 〓

constexpr PaintedCell kCovered = {0, 0};

uint8_t Styled(const CellLook& look, uint8_t attribute) {
  uint8_t style = 0;
  if (attribute & kAttrReverse) style |= kPaintReverse;
  if (attribute & kAttrBlink) style |= kPaintBlink;
  if (attribute & kAttrUnderline) style |= kPaintUnderline;
  if (look.colours) {
    style |= kPaintColoured;
    if (attribute & kAttrRed) style |= 1;
    if (attribute & kAttrGreen) style |= 2;
    if (attribute & kAttrBlue) style |= 4;
  }
  return style;
}

// A secret cell shows nothing at all, not even its colour.
PaintedCell Secret(const CellLook& look) { return PaintedCell{U' ', BlankStyle(look)}; }

// The cells the terminal gives `c`; where it is written in another codeset
// than UTF-8, its form there decides, and 0 is a character it has no form
// for.
int Width(const CellLook& look, char32_t c, int otherwise) {
  if (c >= 0x20 && c < 0x7F) return 1;
  if (!TerminalTakesUtf8()) return CodesetCharacterWidth(c);
  return TerminalCharacterWidth(c, look.ambiguous_width, otherwise);
}

uint16_t CellWord(const uint8_t* text_memory, int row, int column) {
  int at = row * kBytesPerRow + column * 2;
  return static_cast<uint16_t>(text_memory[at] | text_memory[at + 1] << 8);
}

uint8_t CellAttribute(const uint8_t* text_memory, int row, int column) {
  return text_memory[kAttributeArea + row * kBytesPerRow + column * 2];
}

// Cell c of the row holds a single-byte code; returns the cells it took.
int ComposeSingle(const CellLook& look, const uint8_t* text_memory, int row, int c, uint8_t code,
                  uint8_t attribute, PaintedCell* cells) {
  char32_t ch = SingleByteCharacter(code);
  uint8_t style = Styled(look, attribute);
  // The few kanji among the single-byte codes are wide on a terminal:
  // shown whole where a plain blank beside them can give up its cell.
  if (Width(look, ch, 1) == 2 && !IsAmbiguousWidth(ch)) {
    if (c + 1 < kScreenColumns && CellWord(text_memory, row, c + 1) == ' ' &&
        CellAttribute(text_memory, row, c + 1) == attribute) {
      cells[c] = PaintedCell{ch, style};
      cells[c + 1] = kCovered;
      return 2;
    }
    ch = kNarrowPlaceholder;
  }
  cells[c] = OneCell(look, ch, style);
  return 1;
}

// Cell c of the row holds half of a double-byte character.
int ComposeDouble(const CellLook& look, const uint8_t* text_memory, int row, int c,
                  const CellCharacter& content, uint8_t attribute, PaintedCell* cells) {
  int wanted = 0;
  char32_t ch = DoubleByteCharacter(content.j1, content.j2, &wanted);
  uint8_t style = Styled(look, attribute);
  if (wanted == 1) {
    bool narrow = Width(look, ch, 1) == 1 || IsAmbiguousWidth(ch);
    cells[c] = OneCell(look, narrow ? ch : kNarrowPlaceholder, style);
    return 1;
  }
  bool paired = content.kind == kCellDoubleLeft && c + 1 < kScreenColumns &&
                CellWord(text_memory, row, c + 1) ==
                    DoubleByteCellWord(content.j1, content.j2, true);
  if (!paired) {
    // Half of a character whose other half has been written over.
    cells[c] = PaintedCell{U' ', style};
    return 1;
  }
  int width = Width(look, ch, 2);
  if (width == 0) {
    ch = kGeta;
    width = Width(look, kGeta, 2);
  }
  if (width == 0) {
    cells[c] = cells[c + 1] = PaintedCell{U'?', style};
  } else if (width == 2) {
    cells[c] = PaintedCell{ch, style};
    cells[c + 1] = kCovered;
  } else {
    // A character the terminal shows narrow still takes both its cells.
    cells[c] = PaintedCell{ch, style};
    cells[c + 1] = PaintedCell{U' ', style};
  }
  return 2;
}

// The marks of a terminal without reverse cells: the highlighted line is
// " K Title" in reverse, so the marks take the blank before its key letter
// and the one after its title.
constexpr char32_t kMarkRunStart = '>';
constexpr char32_t kMarkRunEnd = '<';

bool Reversed(const uint8_t* text_memory, int row, int column) {
  uint8_t attribute = CellAttribute(text_memory, row, column);
  return (attribute & kAttrVisible) != 0 && (attribute & kAttrReverse) != 0;
}

}  // namespace

uint8_t BlankStyle(const CellLook& look) { return look.colours ? kPlainWhite : 0; }

PaintedCell OneCell(const CellLook& look, char32_t c, uint8_t style) {
  if (Width(look, c, 1) == 1) return PaintedCell{c, style};
  char code = LineDrawingCode(c);
  char drawn = code != 0 ? LineDrawingByte(*look.caps, code) : 0;
  if (drawn != 0) {
    return PaintedCell{static_cast<char32_t>(static_cast<uint8_t>(drawn)),
                       static_cast<uint8_t>(style | kPaintLineDrawing)};
  }
  return PaintedCell{static_cast<char32_t>(NarrowStandIn(c)), style};
}

void ComposeRow(const CellLook& look, const uint8_t* text_memory, int row, PaintedCell* cells) {
  int c = 0;
  while (c < kScreenColumns) {
    uint8_t attribute = CellAttribute(text_memory, row, c);
    if ((attribute & kAttrVisible) == 0) {
      cells[c++] = Secret(look);
      continue;
    }
    CellCharacter content = DecodeCellWord(CellWord(text_memory, row, c));
    if (content.kind == kCellSingle) {
      c += ComposeSingle(look, text_memory, row, c, content.code, attribute, cells);
    } else {
      c += ComposeDouble(look, text_memory, row, c, content, attribute, cells);
    }
  }
}

void MarkReversedRuns(const uint8_t* text_memory, int row, PaintedCell* cells) {
  for (int c = 0; c < kScreenColumns; c++) {
    if (!Reversed(text_memory, row, c) || (c > 0 && Reversed(text_memory, row, c - 1))) continue;
    if (cells[c].character == U' ') cells[c].character = kMarkRunStart;
    int end = c;
    while (end < kScreenColumns && Reversed(text_memory, row, end)) end++;
    if (end < kScreenColumns && cells[end].character == U' ') cells[end].character = kMarkRunEnd;
    c = end;
  }
}

void PlaceScrollMark(const CellLook& look, const uint8_t* text_memory, const ScrollMark& mark,
                     char32_t c, int row, PaintedCell* cells) {
  if (!mark.shown || mark.row != row || mark.column < 0 || mark.column >= kScreenColumns) {
    return;
  }
  int at = mark.column;
  // A wide character under the mark gives up both its cells.
  if (cells[at].character == 0 && at > 0) cells[at - 1] = PaintedCell{U' ', cells[at - 1].style};
  if (at + 1 < kScreenColumns && cells[at + 1].character == 0) {
    cells[at + 1] = PaintedCell{U' ', cells[at].style};
  }
  cells[at] = OneCell(look, c, Styled(look, CellAttribute(text_memory, row, at)));
}

void PlaceCentredLine(const CellLook& look, const char* text, PaintedCell* cells) {
  int size = static_cast<int>(strlen(text));
  if (size > kScreenColumns) size = kScreenColumns;
  int at = (kScreenColumns - size) / 2;
  // A wide character cut in half by the line gives up its other cell.
  if (at > 0 && cells[at].character == 0) cells[at - 1] = Secret(look);
  int end = at + size;
  if (end < kScreenColumns && cells[end].character == 0) cells[end] = Secret(look);
  for (int i = 0; i < size; i++) {
    cells[at++] = OneCell(look, static_cast<char32_t>(static_cast<uint8_t>(text[i])),
                          BlankStyle(look));
  }
}
