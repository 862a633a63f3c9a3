// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_painter.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_codeset.h"

namespace {

// A capability as it is sent, its parameters filled in and its padding
// made, kept apart from terminfo's own buffer, which the next expansion
// reuses.
struct Expanded {
  char text[128];
  size_t size;
};

constexpr size_t kNoWay = 1000;

void SetExpanded(Expanded* e, const TerminalCapabilities& c, const char* text) {
  e->size = kNoWay;
  if (text == nullptr) return;
  size_t n = PadCapability(c, text, 1, e->text, sizeof e->text - 1);
  if (n >= sizeof e->text) return;
  e->text[n] = '\0';
  e->size = n;
}

// What the motions of a picture expanded, since every row asks for the same
// few again: tiparm and tputs for each way to reach each cell were most of
// the time of a first picture. Forgotten when a painter starts, for the
// capabilities may then be another terminal's.
constexpr int kNoParameter = INT_MIN;
struct RememberedExpansion {
  const char* capability;
  int a, b;
  bool pads;
  uint8_t size;
  char text[26];
};
constexpr size_t kRememberedExpansions = 64;
RememberedExpansion g_remembered[kRememberedExpansions];

RememberedExpansion& RememberedSlot(const char* capability, int a, int b) {
  size_t key = reinterpret_cast<uintptr_t>(capability) >> 3;
  key ^= static_cast<size_t>(a) * 31u ^ static_cast<size_t>(b) * 131u;
  return g_remembered[key % kRememberedExpansions];
}

Expanded Expand(const TerminalCapabilities& c, const char* capability, int a, int b) {
  Expanded e;
  e.size = kNoWay;
  if (capability == nullptr) return e;
  RememberedExpansion& r = RememberedSlot(capability, a, b);
  if (r.capability == capability && r.a == a && r.b == b && r.pads == c.pads) {
    memcpy(e.text, r.text, r.size + 1u);
    e.size = r.size;
    return e;
  }
  if (a == kNoParameter) {
    SetExpanded(&e, c, capability);
  } else if (b == kNoParameter) {
    SetExpanded(&e, c, ExpandCapability(capability, a));
  } else {
    SetExpanded(&e, c, ExpandCapability(capability, a, b));
  }
  if (e.size < sizeof r.text) {
    r = RememberedExpansion{capability, a, b, c.pads, static_cast<uint8_t>(e.size), {}};
    memcpy(r.text, e.text, e.size + 1);
  }
  return e;
}

Expanded With(const TerminalCapabilities& c, const char* capability, int a) {
  return Expand(c, capability, a, kNoParameter);
}

Expanded With(const TerminalCapabilities& c, const char* capability, int a, int b) {
  return Expand(c, capability, a, b);
}

Expanded Plain(const TerminalCapabilities& c, const char* capability) {
  return Expand(c, capability, kNoParameter, kNoParameter);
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
  Expanded best = With(c, c.vpa, to);
  if (to < from) {
    if (to == from - 1) best = Shorter(best, Plain(c, c.cuu1));
    return Shorter(best, With(c, c.cuu, from - to));
  }
  // Not cud1: it is a line feed on most terminals, which output
  // processing may turn into a carriage return as well.
  return Shorter(best, With(c, c.cud, to - from));
}

// Left or right to `column` on the same row.
Expanded Horizontal(const TerminalCapabilities& c, int from, int to) {
  if (to == from) return Nothing();
  Expanded best = With(c, c.hpa, to);
  if (to < from) {
    if (to == from - 1) best = Shorter(best, Plain(c, c.cub1));
    best = Shorter(best, With(c, c.cub, from - to));
  } else {
    if (to == from + 1) best = Shorter(best, Plain(c, c.cuf1));
    best = Shorter(best, With(c, c.cuf, to - from));
  }
  if (to == 0) return Shorter(best, Plain(c, c.cr));
  Expanded ahead = to == 1 ? Shorter(Plain(c, c.cuf1), With(c, c.cuf, 1)) : With(c, c.cuf, to);
  return Shorter(best, Joined(Plain(c, c.cr), ahead));
}

Expanded Motion(const Painter* p, int row, int column) {
  Expanded best = With(p->caps, p->caps.cup, row, column);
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
  int n = EncodeTerminalCharacter(cell.character, out);
  if (n > 0) return n;
  // The display gives only characters that have a form; this is a last
  // guard against sending nothing and losing a cell.
  out[0] = '?';
  return 1;
}

void PutCell(Painter* p, const PaintedCell& cell, int width) {
  PaintStyle(p, cell.style);
  char bytes[kMostTerminalCharacterBytes];
  PaintBytes(p, bytes, static_cast<size_t>(CellBytes(cell, bytes)));
  p->column += width;
  // In the last column the terminal waits to wrap: where the next
  // character goes depends on the terminal.
  if (p->column >= p->columns) p->cursor_known = false;
}

// What a reverse cell is shown in: reverse, else standout, else what the
// terminal has that stands out from plain text (vt52 has none of them).
enum ReverseForm : uint8_t { kAsReverse, kAsStandout, kAsBold, kAsUnderline, kUnshown };

ReverseForm FormOfReverse(const TerminalCapabilities& c) {
  if (c.rev != nullptr) return kAsReverse;
  if (c.smso != nullptr) return kAsStandout;
  if (c.bold != nullptr) return kAsBold;
  if (c.smul != nullptr) return kAsUnderline;
  return kUnshown;
}

// The capability that starts reverse in that form; null for none.
const char* StartReverse(const TerminalCapabilities& c) {
  switch (FormOfReverse(c)) {
    case kAsReverse:
      return c.rev;
    case kAsStandout:
      return c.smso;
    case kAsBold:
      return c.bold;
    case kAsUnderline:
      return c.smul;
    case kUnshown:
      break;
  }
  return nullptr;
}

// A capability that changes one attribute alone: there, and not one that
// ends every attribute on the way.
bool Alone(const TerminalCapabilities& c, const char* capability) {
  return capability != nullptr && !EndsAllAttributes(c, capability);
}

// Whether the pen can go from `have` to `want` one attribute at a time.
// Blink and a colour on black have nothing that ends them alone; reverse
// ends with rmso only where standout is reverse.
bool ChangesOneByOne(const TerminalCapabilities& c, uint8_t have, uint8_t want) {
  uint8_t ending = static_cast<uint8_t>(have & ~want);
  uint8_t starting = static_cast<uint8_t>(want & ~have);
  if (ending & (kPaintBlink | kPaintColoured)) return false;
  if (ending & kPaintReverse) {
    bool standout_is_reverse = c.smso != nullptr && c.rev != nullptr && strcmp(c.smso, c.rev) == 0;
    if (!standout_is_reverse || !Alone(c, c.rmso)) return false;
  }
  if ((ending & kPaintUnderline) && !Alone(c, c.rmul)) return false;
  // Ending the underline would end a reverse shown underlined with it.
  if ((ending & kPaintUnderline) && (want & kPaintReverse) && FormOfReverse(c) == kAsUnderline) {
    return false;
  }
  if ((ending & kPaintLineDrawing) && !Alone(c, c.rmacs)) return false;
  if ((starting & kPaintReverse) && !Alone(c, StartReverse(c))) return false;
  if ((starting & kPaintBlink) && !Alone(c, c.blink)) return false;
  if ((starting & kPaintUnderline) && !Alone(c, c.smul)) return false;
  if ((starting & kPaintLineDrawing) && !Alone(c, c.smacs)) return false;
  return true;
}

void PaintExpanded(Painter* p, const Expanded& e) {
  if (e.size != kNoWay) PaintBytes(p, e.text, e.size);
}

// The older colour numbering has blue and red the other way round.
int OldColour(int ansi) { return (ansi & 2) | (ansi & 1) << 2 | (ansi & 4) >> 2; }

void PaintColour(Painter* p, uint8_t style, bool background_known) {
  const TerminalCapabilities& c = p->caps;
  int colour = style & kPaintColourMask;
  if (c.setaf != nullptr) {
    PaintExpanded(p, With(c, c.setaf, colour));
    if (!background_known) PaintExpanded(p, With(c, c.setab, 0));
    return;
  }
  PaintExpanded(p, With(c, c.setf, OldColour(colour)));
  if (!background_known) PaintExpanded(p, With(c, c.setb, 0));
}

// Every attribute of `style` from nothing: sgr where the entry has it (one
// capability, the line-drawing set included), else sgr0 and one capability
// each. Both end the colours too, which then go out again.
void PaintStyleAfresh(Painter* p, uint8_t style) {
  const TerminalCapabilities& c = p->caps;
  bool reverse = (style & kPaintReverse) != 0;
  bool drawing = (style & kPaintLineDrawing) != 0;
  if (c.sgr != nullptr && strstr(c.sgr, "%p9") != nullptr) {
    ReverseForm form = FormOfReverse(c);
    int flags[9] = {reverse && form == kAsStandout,
                    (style & kPaintUnderline) != 0 || (reverse && form == kAsUnderline),
                    reverse && form == kAsReverse,
                    (style & kPaintBlink) != 0,
                    0,
                    reverse && form == kAsBold,
                    0, 0, drawing};
    PaintExpanded(p, Plain(c, ExpandAttributes(c.sgr, flags)));
  } else {
    PaintCapability(p, c.sgr0);
    if (reverse) PaintCapability(p, StartReverse(c));
    if (style & kPaintBlink) PaintCapability(p, c.blink);
    if (style & kPaintUnderline) PaintCapability(p, c.smul);
    if (drawing) PaintCapability(p, c.smacs);
  }
  if (style & kPaintColoured) PaintColour(p, style, false);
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
// pen or of the cell that comes after them. The bytes that takes, or kNoWay
// where it cannot stand in for a motion.
size_t GapSize(const Painter* p, int left, const PaintedCell* shown, const bool* dirty,
               int from, int to, uint8_t next_style) {
  if (from < 0 || from >= to || left + to > p->columns) return kNoWay;
  uint8_t style = shown[from].style;
  if (style != next_style && !(p->pen_known && p->pen == style)) return kNoWay;
  size_t size = 0;
  for (int c = from; c < to; c++) {
    if (dirty[c] || shown[c].character == 0 || shown[c].style != style) return kNoWay;
    if (shown[c + 1].character == 0) return kNoWay;
    char bytes[kMostTerminalCharacterBytes];
    size += static_cast<size_t>(CellBytes(shown[c], bytes));
  }
  return size;
}

void RewriteGap(Painter* p, const PaintedCell* shown, int from, int to) {
  PaintStyle(p, shown[from].style);
  for (int c = from; c < to; c++) PutCell(p, shown[c], 1);
}

// No motion forward along a row is shorter than this: each way to move
// takes its parameters' least values at its shortest. So a gap that takes
// fewer bytes is written again without weighing the motions, which are
// most of a first picture's cost where titles leave blanks between words.
size_t g_least_forward_motion;

size_t LeastForwardMotion(const Painter* p) {
  if (g_least_forward_motion != 0) return g_least_forward_motion;
  const TerminalCapabilities& c = p->caps;
  Expanded step = Shorter(Plain(c, c.cuf1), With(c, c.cuf, 1));
  Expanded jump = Shorter(With(c, c.cup, 0, 0), With(c, c.hpa, 0));
  size_t least = Shorter(jump, step).size;
  Expanded cr = Plain(c, c.cr);
  if (cr.size != kNoWay && step.size != kNoWay && cr.size + step.size < least) {
    least = cr.size + step.size;
  }
  g_least_forward_motion = least;
  return least;
}

}  // namespace

void StartPainter(Painter* p, const TerminalCapabilities& caps, int lines, int columns) {
  for (RememberedExpansion& r : g_remembered) r.capability = nullptr;
  g_least_forward_motion = 0;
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

void PaintCapability(Painter* p, const char* capability) { PaintCapabilityFor(p, capability, 1); }

void PaintCapabilityFor(Painter* p, const char* capability, int lines) {
  size_t room = sizeof p->out - p->size;
  size_t n = PadCapability(p->caps, capability, lines, p->out + p->size, room);
  if (n > room) {
    SendPainted(p);
    n = PadCapability(p->caps, capability, lines, p->out, sizeof p->out);
    if (n > sizeof p->out) n = 0;
  }
  p->size += n;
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
  p->pen = style;
  if (!p->pen_known || !ChangesOneByOne(c, have, style)) {
    p->pen_known = true;
    PaintStyleAfresh(p, style);
    return;
  }
  uint8_t ending = static_cast<uint8_t>(have & ~style);
  uint8_t starting = static_cast<uint8_t>(style & ~have);
  if (ending & kPaintReverse) PaintCapability(p, c.rmso);
  if (ending & kPaintUnderline) PaintCapability(p, c.rmul);
  if (starting & kPaintReverse) PaintCapability(p, StartReverse(c));
  if (starting & kPaintBlink) PaintCapability(p, c.blink);
  if (starting & kPaintUnderline) PaintCapability(p, c.smul);
  bool coloured = (style & kPaintColoured) != 0;
  bool had_colour = (have & kPaintColoured) != 0;
  if (coloured && (!had_colour || (have & kPaintColourMask) != (style & kPaintColourMask))) {
    PaintColour(p, style, had_colour);
  }
  if (starting & kPaintLineDrawing) PaintCapability(p, c.smacs);
  if (ending & kPaintLineDrawing) PaintCapability(p, c.rmacs);
}

uint8_t PaintClear(Painter* p, uint8_t blank_style) {
  PaintStyle(p, static_cast<uint8_t>(blank_style & ~kPaintLineDrawing));
  PaintCapabilityFor(p, p->caps.clear, p->lines);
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
        int from = p->column - left;
        size_t gap = GapSize(p, left, shown, dirty, from, c, cell.style);
        if (gap != kNoWay &&
            (gap < LeastForwardMotion(p) || gap < Motion(p, row, column).size)) {
          RewriteGap(p, shown, from, c);
          gap_done = true;
        }
      }
      if (!gap_done) PaintMoveCursor(p, row, column);
    }
    PutCell(p, cell, width);
  }
  for (int c = 0; c < count; c++) shown[c] = wanted[c];
}

bool ShowsReverse(const TerminalCapabilities& caps) { return FormOfReverse(caps) != kUnshown; }

char LineDrawingByte(const TerminalCapabilities& caps, char code) {
  if (caps.smacs == nullptr || caps.acsc == nullptr) return 0;
  if (caps.no_line_drawing_in_utf8 && TerminalTakesUtf8()) return 0;
  for (const char* a = caps.acsc; a[0] != '\0' && a[1] != '\0'; a += 2) {
    if (a[0] == code) return a[1];
  }
  return 0;
}

void SendPainted(Painter* p) {
  if (p->size > 0) WriteTerminal(p->out, p->size);
  p->size = 0;
}
