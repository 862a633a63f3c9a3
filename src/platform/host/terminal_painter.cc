#include "platform/host/terminal_painter.h"

#include <string.h>

#include "platform/host/terminal.h"
#include "platform/pc98_charset.h"

namespace {

// A capability string with its parameters filled in, kept apart from
// terminfo's own buffer, which the next expansion reuses.
struct Expanded {
  char text[48];
  size_t size;
};

constexpr size_t kNoWay = 1000;

void SetExpanded(Expanded* e, const char* text) {
  e->size = kNoWay;
  if (text == nullptr) return;
  size_t n = strlen(text);
  if (n >= sizeof e->text) return;
  memcpy(e->text, text, n + 1);
  e->size = n;
}

Expanded With(const char* capability, int a) {
  Expanded e;
  SetExpanded(&e, ExpandCapability(capability, a));
  return e;
}

Expanded With(const char* capability, int a, int b) {
  Expanded e;
  SetExpanded(&e, ExpandCapability(capability, a, b));
  return e;
}

Expanded Plain(const char* capability) {
  Expanded e;
  SetExpanded(&e, capability);
  return e;
}

Expanded Joined(const Expanded& a, const Expanded& b) {
  Expanded e;
  e.size = kNoWay;
  if (a.size == kNoWay || b.size == kNoWay || a.size + b.size >= sizeof e.text) return e;
  memcpy(e.text, a.text, a.size);
  memcpy(e.text + a.size, b.text, b.size);
  e.size = a.size + b.size;
  e.text[e.size] = '\0';
  return e;
}

const Expanded& Shorter(const Expanded& a, const Expanded& b) { return b.size < a.size ? b : a; }

Expanded Nothing() {
  Expanded e;
  e.text[0] = '\0';
  e.size = 0;
  return e;
}

// Up or down to `row` in the same column.
Expanded Vertical(const TerminalCapabilities& c, int from, int to) {
  if (to == from) return Nothing();
  Expanded best = With(c.vpa, to);
  if (to < from) {
    if (to == from - 1) best = Shorter(best, Plain(c.cuu1));
    return Shorter(best, With(c.cuu, from - to));
  }
  // Not cud1: it is a line feed on most terminals, which output
  // processing may turn into a carriage return as well.
  return Shorter(best, With(c.cud, to - from));
}

// Left or right to `column` on the same row.
Expanded Horizontal(const TerminalCapabilities& c, int from, int to) {
  if (to == from) return Nothing();
  Expanded best = With(c.hpa, to);
  if (to < from) {
    if (to == from - 1) best = Shorter(best, Plain(c.cub1));
    best = Shorter(best, With(c.cub, from - to));
  } else {
    if (to == from + 1) best = Shorter(best, Plain(c.cuf1));
    best = Shorter(best, With(c.cuf, to - from));
  }
  if (to == 0) return Shorter(best, Plain(c.cr));
  Expanded ahead = to == 1 ? Shorter(Plain(c.cuf1), With(c.cuf, 1)) : With(c.cuf, to);
  return Shorter(best, Joined(Plain(c.cr), ahead));
}

Expanded Motion(const Painter* p, int row, int column) {
  Expanded best = With(p->caps.cup, row, column);
  if (!p->cursor_known) return best;
  Expanded relative = Joined(Vertical(p->caps, p->row, row),
                             Horizontal(p->caps, p->column, column));
  return Shorter(best, relative);
}

int CellBytes(const PaintedCell& cell, char* out) {
  if (cell.style & kPaintLineDrawing) {
    out[0] = static_cast<char>(cell.character);
    return 1;
  }
  return EncodeUtf8(cell.character, out);
}

void PutCell(Painter* p, const PaintedCell& cell, int width) {
  PaintStyle(p, cell.style);
  char bytes[4];
  PaintBytes(p, bytes, static_cast<size_t>(CellBytes(cell, bytes)));
  p->column += width;
  // In the last column the terminal waits to wrap: where the next
  // character goes depends on the terminal.
  if (p->column >= p->columns) p->cursor_known = false;
}

// Standout ends reverse only where standout is reverse.
bool CanEndReverse(const TerminalCapabilities& c) {
  return c.rmso != nullptr && c.smso != nullptr && c.rev != nullptr &&
         strcmp(c.smso, c.rev) == 0;
}

// The older colour numbering has blue and red the other way round.
int OldColour(int ansi) { return (ansi & 2) | (ansi & 1) << 2 | (ansi & 4) >> 2; }

void PaintColour(Painter* p, uint8_t style, bool background_known) {
  const TerminalCapabilities& c = p->caps;
  int colour = style & kPaintColourMask;
  if (c.setaf != nullptr) {
    Expanded e = With(c.setaf, colour);
    if (e.size != kNoWay) PaintBytes(p, e.text, e.size);
    if (!background_known) {
      e = With(c.setab, 0);
      if (e.size != kNoWay) PaintBytes(p, e.text, e.size);
    }
    return;
  }
  Expanded e = With(c.setf, OldColour(colour));
  if (e.size != kNoWay) PaintBytes(p, e.text, e.size);
  if (!background_known) {
    e = With(c.setb, 0);
    if (e.size != kNoWay) PaintBytes(p, e.text, e.size);
  }
}

// Marks the cells that must be sent: those that differ, and those whose
// neighbour is half of the same wide character as a cell that does.
void FindChanges(const PaintedCell* wanted, const PaintedCell* shown, int count, bool* dirty) {
  for (int c = 0; c < count; c++) {
    dirty[c] = wanted[c].character != shown[c].character || wanted[c].style != shown[c].style;
  }
  bool more = true;
  while (more) {
    more = false;
    for (int c = 0; c + 1 < count; c++) {
      bool joined = wanted[c + 1].character == 0 || shown[c + 1].character == 0;
      if (joined && dirty[c] != dirty[c + 1]) {
        dirty[c] = dirty[c + 1] = true;
        more = true;
      }
    }
  }
}

// Going right over cells the terminal already shows, by writing them again,
// is cheaper than a cursor motion when they are few and in the style of the
// pen or of the cell that comes after them.
bool RewriteGap(Painter* p, int left, const PaintedCell* shown, const bool* dirty, int from,
                int to, uint8_t next_style, size_t motion_size) {
  if (from < 0 || from >= to || left + to > p->columns) return false;
  uint8_t style = shown[from].style;
  if (style != next_style && !(p->pen_known && p->pen == style)) return false;
  size_t size = 0;
  for (int c = from; c < to; c++) {
    if (dirty[c] || shown[c].character == 0 || shown[c].style != style) return false;
    if (shown[c + 1].character == 0) return false;
    char bytes[4];
    size += static_cast<size_t>(CellBytes(shown[c], bytes));
    if (size >= motion_size) return false;
  }
  PaintStyle(p, style);
  for (int c = from; c < to; c++) PutCell(p, shown[c], 1);
  return true;
}

}  // namespace

void StartPainter(Painter* p, const TerminalCapabilities& caps, int lines, int columns) {
  p->caps = caps;
  p->lines = lines;
  p->columns = columns;
  p->cursor_known = false;
  p->pen_known = false;
  p->size = 0;
}

void PaintBytes(Painter* p, const char* bytes, size_t size) {
  if (p->size + size > sizeof p->out) SendPainted(p);
  if (size > sizeof p->out) return;
  memcpy(p->out + p->size, bytes, size);
  p->size += size;
}

void PaintCapability(Painter* p, const char* capability) {
  if (capability != nullptr) PaintBytes(p, capability, strlen(capability));
}

void PaintMoveCursor(Painter* p, int row, int column) {
  if (p->cursor_known && p->row == row && p->column == column) return;
  Expanded e = Motion(p, row, column);
  if (e.size == kNoWay) return;
  PaintBytes(p, e.text, e.size);
  p->cursor_known = true;
  p->row = row;
  p->column = column;
}

void PaintStyle(Painter* p, uint8_t style) {
  if (p->pen_known && p->pen == style) return;
  const TerminalCapabilities& c = p->caps;
  uint8_t have = p->pen;
  bool reset = !p->pen_known;
  if (!reset) {
    uint8_t ending = static_cast<uint8_t>(have & ~style);
    if ((ending & kPaintReverse) && !CanEndReverse(c)) reset = true;
    if ((ending & kPaintUnderline) && c.rmul == nullptr) reset = true;
    if (ending & (kPaintBlink | kPaintColoured)) reset = true;
  }
  if (reset) {
    // Also ends the line-drawing set and the colours.
    PaintCapability(p, c.sgr0);
    have = 0;
  }
  uint8_t ending = static_cast<uint8_t>(have & ~style);
  uint8_t starting = static_cast<uint8_t>(style & ~have);
  if (ending & kPaintReverse) PaintCapability(p, c.rmso);
  if (ending & kPaintUnderline) PaintCapability(p, c.rmul);
  if (starting & kPaintReverse) PaintCapability(p, c.rev != nullptr ? c.rev : c.smso);
  if (starting & kPaintBlink) PaintCapability(p, c.blink);
  if (starting & kPaintUnderline) PaintCapability(p, c.smul);
  bool coloured = (style & kPaintColoured) != 0;
  bool had_colour = (have & kPaintColoured) != 0;
  if (coloured && (!had_colour || (have & kPaintColourMask) != (style & kPaintColourMask))) {
    PaintColour(p, style, had_colour);
  }
  if (starting & kPaintLineDrawing) PaintCapability(p, c.smacs);
  if (ending & kPaintLineDrawing) PaintCapability(p, c.rmacs);
  p->pen = style;
  p->pen_known = true;
}

uint8_t PaintClear(Painter* p, uint8_t blank_style) {
  PaintStyle(p, static_cast<uint8_t>(blank_style & ~kPaintLineDrawing));
  PaintCapability(p, p->caps.clear);
  p->cursor_known = true;
  p->row = 0;
  p->column = 0;
  // Without bce the cleared cells have the terminal's own colours.
  return p->caps.clear_takes_background ? p->pen : static_cast<uint8_t>(p->pen & ~(kPaintColoured | kPaintColourMask));
}

void PaintRow(Painter* p, int row, int left, const PaintedCell* wanted, PaintedCell* shown,
              int count) {
  if (count > kMostPaintedColumns) count = kMostPaintedColumns;
  bool dirty[kMostPaintedColumns];
  FindChanges(wanted, shown, count, dirty);
  for (int c = 0; c < count; c++) {
    if (!dirty[c] || wanted[c].character == 0) continue;
    int column = left + c;
    if (row >= p->lines || column >= p->columns) continue;
    PaintedCell cell = wanted[c];
    int width = c + 1 < count && wanted[c + 1].character == 0 ? 2 : 1;
    if (width == 2 && column + 1 >= p->columns) {
      // Half a wide character does not fit a terminal cut off here.
      cell.character = U' ';
      cell.style = static_cast<uint8_t>(cell.style & ~kPaintLineDrawing);
      width = 1;
    }
    // There the terminal would scroll its whole screen up.
    if (p->caps.wraps_at_last_column && row == p->lines - 1 &&
        column + width == p->columns) {
      continue;
    }
    if (!(p->cursor_known && p->row == row && p->column == column)) {
      bool gap_done = false;
      if (p->cursor_known && p->row == row && p->column < column) {
        size_t motion = Motion(p, row, column).size;
        gap_done = RewriteGap(p, left, shown, dirty, p->column - left, c, cell.style, motion);
      }
      if (!gap_done) PaintMoveCursor(p, row, column);
    }
    PutCell(p, cell, width);
  }
  for (int c = 0; c < count; c++) shown[c] = wanted[c];
}

char LineDrawingByte(const TerminalCapabilities& caps, char code) {
  if (caps.smacs == nullptr || caps.acsc == nullptr || caps.no_line_drawing_in_utf8) return 0;
  for (const char* a = caps.acsc; a[0] != '\0' && a[1] != '\0'; a += 2) {
    if (a[0] == code) return a[1];
  }
  return 0;
}

void SendPainted(Painter* p) {
  if (p->size > 0) WriteTerminal(p->out, p->size);
  p->size = 0;
}
