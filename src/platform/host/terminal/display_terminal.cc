// SPDX-License-Identifier: MIT
// The display on a real terminal: plain text while the console only adds
// lines below the prompt, then the whole emulated screen, drawn through the
// terminal's terminfo capabilities. The display keeps its own copy of what
// the terminal shows, so that each picture sends only what changed, in one
// write.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/host/base/write_all.h"
#include "platform/host/terminal/character_width.h"
#include "platform/host/terminal/display_terminal.h"
#include "platform/host/terminal/pc98_charset.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_capabilities.h"
#include "platform/host/terminal/terminal_codeset.h"
#include "platform/host/terminal/terminal_painter.h"
#include "platform/machine.h"
#include "platform/text_cell.h"

namespace {

// The rows text memory holds; the console may write below the rows shown.
constexpr int kMaxRows = kAttributeArea / kBytesPerRow;
constexpr int kLeastRows = kLeastTerminalRows;

// The placeholder for a character the terminal cannot give one cell.
constexpr char32_t kNarrowPlaceholder = 0x00B7;  // ·

// The marks of a clipped list.
constexpr char32_t kMarkAbove = 0x25B2;  // ▲
constexpr char32_t kMarkBelow = 0x25BC;  // ▼

// A blank as DOS leaves the screen: white on black.
constexpr uint8_t kPlainWhite = kPaintColoured | 7;

struct ScrollMark {
  bool shown;
  int row, column;
};

struct Display {
  bool screen_mode;
  bool stopped;
  // The terminal cannot show the screen: output stays plain text.
  bool refused;
  bool ending;
  // Where the streamed text has left the DOS cursor.
  int stream_row;
  int stream_column;
  SjisStreamDecoder stream;
  // What the console writes once the run is ending, for the terminal's own
  // screen after the full screen has gone.
  SjisStreamDecoder kept_stream;
  char kept[4096];
  size_t kept_size;

  // The first picture has gone out: the terminal is in the alternate
  // screen (where it has one) and its keypad in application mode.
  bool entered;
  bool colours;
  // Cells the terminal gives an East Asian ambiguous character.
  int ambiguous_width;
  // The terminal keeps its own screen while ours is shown (xterm, tmux);
  // a Linux console does not, and is left showing our last picture.
  bool alternate_screen;
  int lines;
  int columns;
  // Text memory changed since the terminal was last drawn.
  bool changed;
  // The run is suspended: the terminal is the shell's.
  bool suspended;
  // The terminal is too small for the screen and shows the notice instead.
  bool notice_shown;
  ScrollMark above, below;
  int empty_box_hint_row = -1;  // none
  // What the terminal shows of the emulated screen.
  PaintedCell shown[kMaxRows][kScreenColumns];
};

Display g_display;

// From the process's start (SetDisplayTerminal).
const char* g_terminal_type;
const char* g_ambiguous_width;
char g_empty_box_hint[kScreenColumns + 1];
Painter g_painter;

// Decodes in pieces so that the output buffer can live on the stack.
template <typename Sink>
void DecodeInPieces(SjisStreamDecoder* decoder, const uint8_t* bytes, size_t size,
                    bool double_byte, Sink sink) {
  constexpr size_t kPiece = 256;
  char text[kStreamBytesPerByte * (kPiece + 1)];
  do {
    size_t n = size < kPiece ? size : kPiece;
    size_t made = DecodeSjisStream(decoder, bytes, n, double_byte, text);
    sink(text, made);
    bytes += n;
    size -= n;
  } while (size > 0);
}

// The decoded text in the terminal's codeset. Its pieces end on whole
// characters: the decoder keeps a lead byte until its pair has come.
template <typename Sink>
void ConvertInPieces(const char* text, size_t size, Sink sink) {
  constexpr size_t kPiece = 256;
  char converted[2 * kPiece + 8];
  while (size > 0) {
    size_t n = size < kPiece ? size : kPiece;
    // A piece ends before a UTF-8 continuation byte only where the text does.
    while (n < size && n > 1 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) n--;
    sink(converted, ConvertForTerminal(text, n, converted));
    text += n;
    size -= n;
  }
}

void StreamText(const uint8_t* bytes, size_t size, bool double_byte) {
  // A STOP typed in the shell's mode: the terminal has echoed the ^C that
  // the console's break writes first.
  if (g_display.ending && size >= 2 && bytes[0] == '^' && bytes[1] == 'C' &&
      TakeEchoedBreak()) {
    bytes += 2;
    size -= 2;
  }
  DecodeInPieces(&g_display.stream, bytes, size, double_byte, [](const char* text, size_t n) {
    ConvertInPieces(text, n, [](const char* out, size_t m) { WriteTerminal(out, m); });
  });
}

void KeepText(const uint8_t* bytes, size_t size, bool double_byte) {
  DecodeInPieces(&g_display.kept_stream, bytes, size, double_byte, [](const char* text, size_t n) {
    ConvertInPieces(text, n, [](const char* out, size_t m) {
      size_t room = sizeof g_display.kept - g_display.kept_size;
      if (m > room) m = room;
      memcpy(g_display.kept + g_display.kept_size, out, m);
      g_display.kept_size += m;
    });
  });
}

int ScreenRows() {
  int rows = WorkByte(kWorkTextRowsMinusOne) + 1;
  return rows > kMaxRows ? kMaxRows : rows;
}

[[noreturn]] void Refuse(const char* message) {
  g_display.refused = true;
  HostFail(message);
}

// The screen takes 20, 25 or 31 rows, whichever fits; a terminal that
// shrinks below the rows chosen at start is shown clipped, as after any
// resize while the box is shown.
void CheckTerminalFits() {
  if (TerminalDescriptor() < 0) Refuse("velmora: no terminal to show the menu on");
  int lines = 0, columns = 0;
  // A terminal that does not tell its size is taken at its word that it
  // can show what terminfo says; curses finds out.
  if (!TerminalSize(&lines, &columns)) return;
  if (columns >= kScreenColumns && lines >= kLeastRows) return;
  static char message[160];
  snprintf(message, sizeof message,
           "velmora: the terminal is %d columns by %d rows; the menu needs at "
           "least %d columns by %d rows",
           columns, lines, kScreenColumns, kLeastRows);
  Refuse(message);
}

// Appends what the capability sends but its pad characters, which are
// NULs and would end the sequence; one that does not fit is left out.
void AppendCapability(char* to, size_t capacity, const char* value) {
  char sent[128];
  size_t n = PadCapability(g_painter.caps, value, 1, sent, sizeof sent);
  if (n > sizeof sent) return;
  size_t used = strlen(to);
  for (size_t i = 0; i < n; i++) {
    if (sent[i] == '\0') continue;
    if (used + 1 >= capacity) return;
    to[used++] = sent[i];
    to[used] = '\0';
  }
}

// What leaves the full screen, in the order it goes out.
struct ScreenExit {
  struct Step {
    const char* capability;
    int lines;  // that it affects, for its padding
  } steps[10];
  int count;
  char bottom_left[64];
};

void AddStep(ScreenExit* e, const char* capability, int lines = 1) {
  if (capability != nullptr) e->steps[e->count++] = ScreenExit::Step{capability, lines};
}

// The terminal's own pen: no attribute, no colour, the ordinary character
// set (which vt52, without sgr0, has only through rmacs).
void AddPenReset(ScreenExit* e, const TerminalCapabilities& c) {
  AddStep(e, c.rmacs);
  AddStep(e, c.sgr0);
}

// Every way out leaves the terminal alike: its own pen and keypad, and
// nothing of what was drawn. Where the terminal has its own screen it gets
// it back; where it has none, it is blanked in its own colours, which is
// what the shell had under the box once the box had cleared it, and the
// cursor goes back where the shell had it (else to the bottom left).
void ComposeScreenExit(ScreenExit* e) {
  const TerminalCapabilities& c = g_painter.caps;
  e->count = 0;
  AddPenReset(e, c);
  AddStep(e, c.rmkx);
  if (g_display.alternate_screen) {
    AddStep(e, c.rmcup);
  } else {
    AddStep(e, c.clear, g_display.lines);
    if (c.sc != nullptr && c.rc != nullptr) {
      AddStep(e, c.rc);
    } else {
      const char* motion = ExpandCapability(c.cup, g_display.lines - 1, 0);
      snprintf(e->bottom_left, sizeof e->bottom_left, "%s", motion != nullptr ? motion : "");
      AddStep(e, e->bottom_left[0] != '\0' ? e->bottom_left : nullptr);
    }
  }
  // Going back to a saved cursor (rc, rmcup) may bring back the pen and
  // the character set it was saved with.
  AddPenReset(e, c);
}

// For the fatal-signal handlers, which cannot compose anything.
void RememberScreenExit() {
  ScreenExit e;
  ComposeScreenExit(&e);
  char sequence[160] = "";
  AppendCapability(sequence, sizeof sequence, g_painter.caps.cnorm);
  for (int i = 0; i < e.count; i++) {
    AppendCapability(sequence, sizeof sequence, e.steps[i].capability);
  }
  SetTerminalScreenExit(sequence);
}

void Say(const char* line) { WriteAll(STDERR_FILENO, line, strlen(line)); }

// An unknown or unset TERM is drawn for as xterm, which says so on
// standard error, before the first picture, where it stays readable.
bool LoadCapabilities(TerminalCapabilities* caps) {
  const char* type = g_terminal_type;
  bool set = type != nullptr && type[0] != '\0';
  if (set && LoadTerminalCapabilities(type, TerminalDescriptor(), caps)) return true;
  if (!LoadTerminalCapabilities("xterm", TerminalDescriptor(), caps)) return false;
  static char line[200];
  if (set) {
    snprintf(line, sizeof line,
             "velmora: terminfo has no terminal type \"%.80s\" (TERM); drawing for xterm\n",
             type);
  } else {
    snprintf(line, sizeof line, "velmora: TERM is not set; drawing for xterm\n");
  }
  Say(line);
  return true;
}

void EnterScreenMode() {
  CheckTerminalFits();
  // The box is about to be shown and keys read at it: from here on what is
  // typed is not echoed into the picture.
  EnterKeyMode();
  TerminalCapabilities caps;
  if (!LoadCapabilities(&caps)) {
    Refuse("velmora: the terminal's type is not known, nor is xterm's");
  }
  // Without cursor addressing the box cannot be placed at all.
  if (caps.cup == nullptr) Refuse("velmora: the terminal cannot place its cursor (see TERM)");
  // A terminal that does not tell its size is taken at terminfo's word.
  int lines = caps.described_lines > 0 ? caps.described_lines : 25;
  int columns = caps.described_columns > 0 ? caps.described_columns : kScreenColumns;
  TerminalSize(&lines, &columns);
  StartPainter(&g_painter, caps, lines, columns);
  g_display.alternate_screen = caps.smcup != nullptr;
  g_display.colours = caps.colours >= 8 && (caps.setaf != nullptr || caps.setf != nullptr);
  g_display.ambiguous_width = ParseAmbiguousWidth(g_ambiguous_width);
  g_display.lines = lines;
  g_display.columns = columns;
  g_display.screen_mode = true;
}

uint8_t Styled(uint8_t attribute) {
  uint8_t style = 0;
  if (attribute & kAttrReverse) style |= kPaintReverse;
  if (attribute & kAttrBlink) style |= kPaintBlink;
  if (attribute & kAttrUnderline) style |= kPaintUnderline;
  if (g_display.colours) {
    style |= kPaintColoured;
    if (attribute & kAttrRed) style |= 1;
    if (attribute & kAttrGreen) style |= 2;
    if (attribute & kAttrBlue) style |= 4;
  }
  return style;
}

uint8_t BlankStyle() { return g_display.colours ? kPlainWhite : 0; }

// A secret cell shows nothing at all, not even its colour.
PaintedCell Secret() { return PaintedCell{U' ', BlankStyle()}; }

constexpr PaintedCell kCovered = {0, 0};

// The cells the terminal gives `c`; where it is written in another codeset
// than UTF-8, its form there decides, and 0 is a character it has no form
// for.
int Width(char32_t c, int otherwise) {
  if (c >= 0x20 && c < 0x7F) return 1;
  if (!TerminalTakesUtf8()) return CodesetCharacterWidth(c);
  return TerminalCharacterWidth(c, g_display.ambiguous_width, otherwise);
}

// What stands in for a two-cell character that the terminal's codeset
// lacks: the geta mark, or two question marks where that is missing too.
constexpr char32_t kGeta = 0x3013;  // 〓

// A character that must take exactly one cell. Where the terminal would
// give it two, it goes out as the terminal's own line-drawing character
// that looks like it, or as a plain stand-in.
PaintedCell OneCell(char32_t c, uint8_t style) {
  if (Width(c, 1) == 1) return PaintedCell{c, style};
  char code = LineDrawingCode(c);
  char drawn = code != 0 ? LineDrawingByte(g_painter.caps, code) : 0;
  if (drawn != 0) {
    return PaintedCell{static_cast<char32_t>(static_cast<uint8_t>(drawn)),
                       static_cast<uint8_t>(style | kPaintLineDrawing)};
  }
  return PaintedCell{static_cast<char32_t>(NarrowStandIn(c)), style};
}

uint16_t CellWord(int row, int column) {
  int at = row * kBytesPerRow + column * 2;
  return static_cast<uint16_t>(g_machine.text_memory[at] |
                               g_machine.text_memory[at + 1] << 8);
}

uint8_t CellAttribute(int row, int column) {
  return g_machine.text_memory[kAttributeArea + row * kBytesPerRow + column * 2];
}

// Cell c of the row holds a single-byte code; returns the cells it took.
int ComposeSingle(int row, int c, uint8_t code, uint8_t attribute, PaintedCell* cells) {
  char32_t ch = SingleByteCharacter(code);
  uint8_t style = Styled(attribute);
  // The few kanji among the single-byte codes are wide on a terminal:
  // shown whole where a plain blank beside them can give up its cell.
  if (Width(ch, 1) == 2 && !IsAmbiguousWidth(ch)) {
    if (c + 1 < kScreenColumns && CellWord(row, c + 1) == ' ' &&
        CellAttribute(row, c + 1) == attribute) {
      cells[c] = PaintedCell{ch, style};
      cells[c + 1] = kCovered;
      return 2;
    }
    ch = kNarrowPlaceholder;
  }
  cells[c] = OneCell(ch, style);
  return 1;
}

// Cell c of the row holds half of a double-byte character.
int ComposeDouble(int row, int c, const CellCharacter& content, uint8_t attribute,
                  PaintedCell* cells) {
  int wanted = 0;
  char32_t ch = DoubleByteCharacter(content.j1, content.j2, &wanted);
  uint8_t style = Styled(attribute);
  if (wanted == 1) {
    bool narrow = Width(ch, 1) == 1 || IsAmbiguousWidth(ch);
    cells[c] = OneCell(narrow ? ch : kNarrowPlaceholder, style);
    return 1;
  }
  bool paired = content.kind == kCellDoubleLeft && c + 1 < kScreenColumns &&
                CellWord(row, c + 1) == DoubleByteCellWord(content.j1, content.j2, true);
  if (!paired) {
    // Half of a character whose other half has been written over.
    cells[c] = PaintedCell{U' ', style};
    return 1;
  }
  int width = Width(ch, 2);
  if (width == 0) {
    ch = kGeta;
    width = Width(kGeta, 2);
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

// What one row of text memory looks like on the terminal, cell by cell.
void ComposeRow(int row, PaintedCell* cells) {
  int c = 0;
  while (c < kScreenColumns) {
    uint8_t attribute = CellAttribute(row, c);
    if ((attribute & kAttrVisible) == 0) {
      cells[c++] = Secret();
      continue;
    }
    CellCharacter content = DecodeCellWord(CellWord(row, c));
    if (content.kind == kCellSingle) {
      c += ComposeSingle(row, c, content.code, attribute, cells);
    } else {
      c += ComposeDouble(row, c, content, attribute, cells);
    }
  }
}

// The marks are drawn over the frame's cell, in its style.
void PlaceMark(const ScrollMark& mark, char32_t c, int row, PaintedCell* cells) {
  if (!mark.shown || mark.row != row || mark.column < 0 || mark.column >= kScreenColumns) {
    return;
  }
  int at = mark.column;
  // A wide character under the mark gives up both its cells.
  if (cells[at].character == 0 && at > 0) cells[at - 1] = PaintedCell{U' ', cells[at - 1].style};
  if (at + 1 < kScreenColumns && cells[at + 1].character == 0) {
    cells[at + 1] = PaintedCell{U' ', cells[at].style};
  }
  cells[at] = OneCell(c, Styled(CellAttribute(row, at)));
}

// A terminal that shows reverse cells no differently from others (vt52)
// gets marks beside each run of them instead: the highlighted line is
// " K Title" in reverse, so the marks take the blank before its key
// letter and the one after its title.
constexpr char32_t kMarkRunStart = '>';
constexpr char32_t kMarkRunEnd = '<';

bool Reversed(int row, int column) {
  uint8_t attribute = CellAttribute(row, column);
  return (attribute & kAttrVisible) != 0 && (attribute & kAttrReverse) != 0;
}

void MarkReversedRuns(int row, PaintedCell* cells) {
  for (int c = 0; c < kScreenColumns; c++) {
    if (!Reversed(row, c) || (c > 0 && Reversed(row, c - 1))) continue;
    if (cells[c].character == U' ') cells[c].character = kMarkRunStart;
    int end = c;
    while (end < kScreenColumns && Reversed(row, end)) end++;
    if (end < kScreenColumns && cells[end].character == U' ') cells[end].character = kMarkRunEnd;
    c = end;
  }
}

// The hint of an empty box, in the middle of its row, in plain white.
void PlaceEmptyBoxHint(int row, PaintedCell* cells) {
  if (row != g_display.empty_box_hint_row) return;
  const char* text = g_empty_box_hint;
  int size = static_cast<int>(strlen(text));
  int at = (kScreenColumns - size) / 2;
  // A wide character cut in half by the line gives up its other cell.
  if (at > 0 && cells[at].character == 0) cells[at - 1] = Secret();
  int end = at + size;
  if (end < kScreenColumns && cells[end].character == 0) cells[end] = Secret();
  for (int i = 0; i < size; i++) {
    cells[at++] = OneCell(static_cast<char32_t>(static_cast<uint8_t>(text[i])), BlankStyle());
  }
}

// Whether the terminal has a new size, which it then takes.
bool TakeTerminalSize() {
  int lines, columns;
  if (!TerminalSize(&lines, &columns)) return false;
  if (lines == g_display.lines && columns == g_display.columns) return false;
  g_display.lines = lines;
  g_display.columns = columns;
  g_painter.lines = lines;
  g_painter.columns = columns;
  return true;
}

// The terminal cleared, in the colours of a blank cell.
void ClearTerminal() {
  uint8_t cleared = PaintClear(&g_painter, BlankStyle());
  for (auto& row : g_display.shown) {
    for (PaintedCell& cell : row) cell = PaintedCell{U' ', cleared};
  }
}

// The first picture also switches the terminal to the modes the box needs.
void EnterTerminalScreen() {
  // A resize since the screen mode began is not news to the first picture.
  TakeTerminalSize();
  RememberScreenExit();
  const TerminalCapabilities& c = g_painter.caps;
  PaintCapability(&g_painter, c.smcup);
  // Without an alternate screen, the cursor goes back where the shell had
  // it at the end, where the terminal can save it.
  if (!g_display.alternate_screen && c.rc != nullptr) PaintCapability(&g_painter, c.sc);
  PaintCapability(&g_painter, c.enacs);
  PaintCapability(&g_painter, c.smkx);
  ClearTerminal();
  g_display.entered = true;
}

int ScreenTop() {
  int rows = ScreenRows();
  return g_display.lines > rows ? (g_display.lines - rows) / 2 : 0;
}

int ScreenLeft() {
  return g_display.columns > kScreenColumns ? (g_display.columns - kScreenColumns) / 2 : 0;
}

// Composes the picture into the painter's buffer; the caller sends it.
void PaintScreen() {
  int rows = ScreenRows();
  int top = ScreenTop();
  int left = ScreenLeft();
  PaintedCell cells[kScreenColumns];
  for (int r = 0; r < rows; r++) {
    ComposeRow(r, cells);
    if (!ShowsReverse(g_painter.caps)) MarkReversedRuns(r, cells);
    PlaceMark(g_display.above, kMarkAbove, r, cells);
    PlaceMark(g_display.below, kMarkBelow, r, cells);
    PlaceEmptyBoxHint(r, cells);
    PaintRow(&g_painter, top + r, left, cells, g_display.shown[r], kScreenColumns);
  }
  int cursor_row = WorkByte(kWorkCursorRow);
  int cursor_column = WorkByte(kWorkCursorColumn);
  if (cursor_row >= rows) cursor_row = rows - 1;
  if (cursor_column >= kScreenColumns) cursor_column = kScreenColumns - 1;
  if (top + cursor_row < g_display.lines && left + cursor_column < g_display.columns) {
    PaintMoveCursor(&g_painter, top + cursor_row, left + cursor_column);
  }
}

// After the terminal was resized the screen is drawn afresh in the middle.
void FollowTerminalSize() {
  if (TakeTerminalSize()) {
    ClearTerminal();
    g_display.notice_shown = false;
    // Its bottom left has moved.
    RememberScreenExit();
  }
}

// The notice in the longest wording that fits the width, so that the way
// out is always on it; cut only where not even "ESC" fits.
void ComposeTooSmallNotice(char* text, size_t size) {
  char forms[4][kScreenColumns + 1];
  snprintf(forms[0], sizeof forms[0], "The terminal is %dx%d; the menu needs %dx%d. ESC cancels.",
           g_display.columns, g_display.lines, kScreenColumns, kLeastRows);
  snprintf(forms[1], sizeof forms[1], "The menu needs %dx%d. ESC cancels.", kScreenColumns,
           kLeastRows);
  snprintf(forms[2], sizeof forms[2], "Needs %dx%d. ESC cancels.", kScreenColumns, kLeastRows);
  snprintf(forms[3], sizeof forms[3], "ESC cancels.");
  for (const char* form : forms) {
    if (static_cast<int>(strlen(form)) <= g_display.columns) {
      snprintf(text, size, "%s", form);
      return;
    }
  }
  snprintf(text, size, "ESC");
}

// Instead of a screen that does not fit: one line that asks for more room;
// it goes once the terminal is large enough.
void PaintTooSmallNotice() {
  if (g_display.notice_shown) return;
  ClearTerminal();
  char text[kScreenColumns + 1];
  ComposeTooSmallNotice(text, sizeof text);
  PaintedCell cells[kScreenColumns];
  int n = 0;
  for (; text[n] != '\0' && n < g_display.columns && n < kScreenColumns; n++) {
    cells[n] = PaintedCell{static_cast<char32_t>(text[n]), BlankStyle()};
  }
  PaintRow(&g_painter, 0, 0, cells, g_display.shown[0], n);
  PaintMoveCursor(&g_painter, 0, n < g_display.columns ? n : n - 1);
  g_display.notice_shown = true;
}

bool ShowsPlainText() { return g_display.stopped || g_display.refused; }

// The last of the full screen (ComposeScreenExit).
void PaintScreenExit() {
  ScreenExit e;
  ComposeScreenExit(&e);
  for (int i = 0; i < e.count; i++) {
    PaintCapabilityFor(&g_painter, e.steps[i].capability, e.steps[i].lines);
  }
  // What the shell does to the terminal from here is not known.
  g_painter.cursor_known = false;
  g_painter.pen_known = false;
}

}  // namespace

void SetDisplayTerminal(const char* type, const char* ambiguous_width,
                        const char* empty_box_hint) {
  g_terminal_type = type;
  g_ambiguous_width = ambiguous_width;
  snprintf(g_empty_box_hint, sizeof g_empty_box_hint, "%s",
           empty_box_hint != nullptr ? empty_box_hint : "");
}

void DisplayStart(int row, int column) {
  g_display.stream_row = row;
  g_display.stream_column = column;
}

void DisplayWritten(int row, int column, const uint8_t* bytes, size_t size,
                    bool double_byte) {
  if (ShowsPlainText()) {
    StreamText(bytes, size, double_byte);
    return;
  }
  if (g_display.ending) KeepText(bytes, size, double_byte);
  if (!g_display.screen_mode) {
    // A run that is ending has no use for a full screen it would leave at
    // once: its last lines go on below what was streamed.
    bool continues = row == g_display.stream_row && column == g_display.stream_column;
    if (continues || g_display.ending) {
      StreamText(bytes, size, double_byte);
      g_display.stream_row = WorkByte(kWorkCursorRow);
      g_display.stream_column = WorkByte(kWorkCursorColumn);
      return;
    }
    EnterScreenMode();
  }
  g_display.changed = true;
}

void DisplayCleared() {
  if (ShowsPlainText()) return;
  if (g_display.ending && !g_display.screen_mode) return;
  if (!g_display.screen_mode) EnterScreenMode();
  g_display.changed = true;
}

void DisplayRefresh() {
  if (ShowsPlainText() || !g_display.screen_mode) return;
  g_display.changed = true;
}

void DisplayScrollMarks(int column, int row_above, bool above, int row_below, bool below) {
  g_display.above = ScrollMark{above, row_above, column};
  g_display.below = ScrollMark{below, row_below, column};
  g_display.changed = true;
}

void DisplayEmptyBoxHint(int row) {
  g_display.empty_box_hint_row = row;
  g_display.changed = true;
}

void DisplayFlush() {
  if (ShowsPlainText() || !g_display.screen_mode) return;
  if (!g_display.entered) {
    EnterTerminalScreen();
  } else {
    FollowTerminalSize();
    if (!g_display.changed) return;
  }
  g_display.changed = false;
  if (TerminalTooSmall()) {
    PaintTooSmallNotice();
  } else {
    PaintScreen();
  }
  SendPainted(&g_painter);
}

void DisplaySuspend() {
  if (!g_display.entered || g_display.stopped || g_display.suspended) return;
  g_display.suspended = true;
  PaintScreenExit();
  PaintCapability(&g_painter, g_painter.caps.cnorm);
  SendPainted(&g_painter);
  SetTerminalScreenExit("");
}

void DisplayResume() {
  if (!g_display.entered || g_display.stopped) return;
  g_display.suspended = false;
  g_display.entered = false;
  g_display.changed = true;
  g_display.notice_shown = false;
  // What the shell did to the terminal meanwhile is not known.
  g_painter.cursor_known = false;
  g_painter.pen_known = false;
}

void DisplayMarkEnding() { g_display.ending = true; }

void DisplayStop() {
  if (g_display.stopped) return;
  g_display.stopped = true;
  if (g_display.entered) {
    PaintScreenExit();
    SetTerminalScreenExit("");
  }
  // The kept lines go out with the rest of this last picture. In line mode
  // they were streamed as they were written.
  if (g_display.screen_mode && g_display.kept_size > 0) {
    PaintBytes(&g_painter, g_display.kept, g_display.kept_size);
  }
  SendPainted(&g_painter);
  RestoreTerminalMode();
}
