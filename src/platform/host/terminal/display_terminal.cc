// SPDX-License-Identifier: MIT
// The display on a real terminal: plain text while the console only adds
// lines below the prompt (terminal_stream.h), then the whole emulated
// screen (screen_rows.h), drawn through the terminal's terminfo
// capabilities. The display keeps its own copy of what the terminal shows,
// so that each picture sends only what changed, in one write, and decides
// when the terminal switches between its own screen and ours
// (screen_switch.h).
#include <stdio.h>
#include <string.h>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/host/terminal/character_width.h"
#include "platform/host/terminal/display_terminal.h"
#include "platform/host/terminal/pc98_charset.h"
#include "platform/host/terminal/screen_rows.h"
#include "platform/host/terminal/screen_switch.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_capabilities.h"
#include "platform/host/terminal/terminal_painter.h"
#include "platform/host/terminal/terminal_stream.h"
#include "platform/machine.h"

namespace {

// The rows text memory holds; the console may write below the rows shown.
constexpr int kMaxRows = kAttributeArea / kBytesPerRow;
constexpr int kLeastRows = kLeastTerminalRows;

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

void WriteToTerminal(const char* text, size_t size, void*) { WriteTerminal(text, size); }

void StreamText(const uint8_t* bytes, size_t size, bool double_byte) {
  // A STOP typed in the shell's mode: the terminal has echoed the ^C that
  // the console's break writes first.
  if (g_display.ending && size >= 2 && bytes[0] == '^' && bytes[1] == 'C' &&
      TakeEchoedBreak()) {
    bytes += 2;
    size -= 2;
  }
  StreamForTerminal(&g_display.stream, bytes, size, double_byte, WriteToTerminal, nullptr);
}

void KeepForEnd(const char* text, size_t size, void*) {
  size_t room = sizeof g_display.kept - g_display.kept_size;
  if (size > room) size = room;
  memcpy(g_display.kept + g_display.kept_size, text, size);
  g_display.kept_size += size;
}

void KeepText(const uint8_t* bytes, size_t size, bool double_byte) {
  StreamForTerminal(&g_display.kept_stream, bytes, size, double_byte, KeepForEnd, nullptr);
}

int ScreenRows() {
  int rows = WorkByte(kWorkTextRowsMinusOne) + 1;
  return rows > kMaxRows ? kMaxRows : rows;
}

CellLook Look() {
  return CellLook{g_display.colours, g_display.ambiguous_width, &g_painter.caps};
}

SwitchedTerminal Switched() {
  return SwitchedTerminal{&g_painter.caps, g_display.alternate_screen, g_display.lines};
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

// For the fatal-signal handlers, which cannot compose anything.
void RememberScreenExit() {
  char sequence[160];
  ComposeFatalScreenExit(Switched(), sequence, sizeof sequence);
  SetTerminalScreenExit(sequence);
}

void EnterScreenMode() {
  CheckTerminalFits();
  // The box is about to be shown and keys read at it: from here on what is
  // typed is not echoed into the picture.
  EnterKeyMode();
  TerminalCapabilities caps;
  if (!LoadScreenCapabilities(g_terminal_type, TerminalDescriptor(), &caps)) {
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
  uint8_t cleared = PaintClear(&g_painter, BlankStyle(Look()));
  for (auto& row : g_display.shown) {
    for (PaintedCell& cell : row) cell = PaintedCell{U' ', cleared};
  }
}

void PaintSwitch(const ScreenSwitch& s) {
  for (int i = 0; i < s.count; i++) {
    PaintCapabilityFor(&g_painter, s.steps[i].capability, s.steps[i].lines);
  }
}

// The first picture also switches the terminal to the modes the box needs.
void EnterTerminalScreen() {
  // A resize since the screen mode began is not news to the first picture.
  TakeTerminalSize();
  RememberScreenExit();
  ScreenSwitch entry;
  ComposeScreenEntry(Switched(), &entry);
  PaintSwitch(entry);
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
  CellLook look = Look();
  const uint8_t* text_memory = g_machine.text_memory;
  PaintedCell cells[kScreenColumns];
  for (int r = 0; r < rows; r++) {
    ComposeRow(look, text_memory, r, cells);
    if (!ShowsReverse(g_painter.caps)) MarkReversedRuns(text_memory, r, cells);
    PlaceScrollMark(look, text_memory, g_display.above, kMarkAbove, r, cells);
    PlaceScrollMark(look, text_memory, g_display.below, kMarkBelow, r, cells);
    if (r == g_display.empty_box_hint_row) PlaceCentredLine(look, g_empty_box_hint, cells);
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
  uint8_t blank = BlankStyle(Look());
  int n = 0;
  for (; text[n] != '\0' && n < g_display.columns && n < kScreenColumns; n++) {
    cells[n] = PaintedCell{static_cast<char32_t>(text[n]), blank};
  }
  PaintRow(&g_painter, 0, 0, cells, g_display.shown[0], n);
  PaintMoveCursor(&g_painter, 0, n < g_display.columns ? n : n - 1);
  g_display.notice_shown = true;
}

bool ShowsPlainText() { return g_display.stopped || g_display.refused; }

// The last of the full screen (ComposeScreenExit).
void PaintScreenExit() {
  ScreenSwitch exit;
  ComposeScreenExit(Switched(), &exit);
  PaintSwitch(exit);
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
