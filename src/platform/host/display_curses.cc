// The display on a real terminal: plain text while the console only adds
// lines below the prompt, the whole emulated screen through ncurses once a
// program draws on it.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/host/terminal.h"
#include "platform/machine.h"
#include "platform/pc98_charset.h"
#include "platform/text_cell.h"

namespace {

// The rows text memory holds; the console may write below the rows shown.
constexpr int kMaxRows = kAttributeArea / kBytesPerRow;
constexpr int kLeastRows = 20;

// The placeholder for a character the terminal cannot give one cell.
constexpr char32_t kNarrowPlaceholder = 0x00B7;  // ·

// Colour pairs: PC-98 colour (GRB) n is pair n + 1, on black.
constexpr short kPairWhite = 8;

// One cell as curses was last given it. A cell covered by the wide
// character to its left has character 0.
struct ShownCell {
  char32_t character;
  attr_t attributes;
  short pair;
};

bool SameCell(const ShownCell& a, const ShownCell& b) {
  return a.character == b.character && a.attributes == b.attributes && a.pair == b.pair;
}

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

  SCREEN* screen;
  // The terminal as curses is given it. It shares the terminal's file
  // descriptor, which must stay open after curses is done, so it is never
  // closed; it also costs no file handle, when handles may be scarce.
  FILE* terminal;
  bool colours;
  int lines;
  int columns;
  bool shown_valid;
  // The terminal keeps its own screen while ours is shown (xterm, tmux);
  // a Linux console does not, and is left showing our last picture.
  bool alternate_screen;
  // Text memory changed since the terminal was last drawn.
  bool changed;
  ShownCell shown[kMaxRows][kScreenColumns];
};

Display g_display;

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

void StreamText(const uint8_t* bytes, size_t size, bool double_byte) {
  DecodeInPieces(&g_display.stream, bytes, size, double_byte,
                 [](const char* text, size_t n) { WriteTerminal(text, n); });
}

void KeepText(const uint8_t* bytes, size_t size, bool double_byte) {
  DecodeInPieces(&g_display.kept_stream, bytes, size, double_byte,
                 [](const char* text, size_t n) {
                   size_t room = sizeof g_display.kept - g_display.kept_size;
                   if (n > room) n = room;
                   memcpy(g_display.kept + g_display.kept_size, text, n);
                   g_display.kept_size += n;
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

void AppendCapability(char* to, size_t capacity, const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  size_t used = strlen(to);
  if (used + strlen(value) < capacity) strcpy(to + used, value);
}

// For the fatal-signal handlers, which cannot call curses.
void RememberScreenExit() {
  char sequence[64] = "";
  AppendCapability(sequence, sizeof sequence, "sgr0");
  AppendCapability(sequence, sizeof sequence, "cnorm");
  AppendCapability(sequence, sizeof sequence, "rmcup");
  SetTerminalScreenExit(sequence);
}

void SetUpColours() {
  g_display.colours = has_colors() && start_color() == OK && COLORS >= 8 &&
                      COLOR_PAIRS > kPairWhite;
  if (!g_display.colours) return;
  for (short colour = 0; colour < 8; colour++) {
    init_pair(static_cast<short>(colour + 1), colour, COLOR_BLACK);
  }
  bkgdset(' ' | COLOR_PAIR(kPairWhite));
}

void EnterScreenMode() {
  CheckTerminalFits();
  // The box is about to be shown and keys read at it: from here on what is
  // typed is not echoed into the picture. Before curses starts, which
  // takes the terminal's mode as the one to give back.
  EnterKeyMode();
  if (g_display.terminal == nullptr) g_display.terminal = fdopen(TerminalDescriptor(), "r+");
  if (g_display.terminal == nullptr) Refuse("velmora: the terminal cannot be drawn on");
  FILE* f = g_display.terminal;
  const char* type = getenv("TERM");
  if (type != nullptr && type[0] != '\0') g_display.screen = newterm(type, f, f);
  if (g_display.screen == nullptr) g_display.screen = newterm("xterm", f, f);
  if (g_display.screen == nullptr) {
    Refuse("velmora: the terminal's type is not known, nor is xterm's");
  }
  // Without cursor addressing the box cannot be placed at all.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    Refuse("velmora: the terminal cannot place its cursor (see TERM)");
  }
  const char* smcup = tigetstr(const_cast<char*>("smcup"));
  g_display.alternate_screen = smcup != nullptr && smcup != reinterpret_cast<char*>(-1) &&
                               smcup[0] != '\0';
  g_display.screen_mode = true;
  RememberScreenExit();
  // Keys typed ahead must not hold the picture back: they are read by
  // the program in its own time, not by curses.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  SetUpColours();
  curs_set(1);
  erase();
  g_display.lines = LINES;
  g_display.columns = COLS;
  g_display.shown_valid = false;
}

// The width the terminal gives `c`, or `otherwise` when it does not know.
int TerminalWidth(char32_t c, int otherwise) {
  int w = wcwidth(static_cast<wchar_t>(c));
  return w >= 1 && w <= 2 ? w : otherwise;
}

ShownCell Styled(char32_t c, uint8_t attribute, bool colours) {
  ShownCell cell{c, A_NORMAL, 0};
  if (attribute & kAttrReverse) cell.attributes |= A_REVERSE;
  if (attribute & kAttrBlink) cell.attributes |= A_BLINK;
  if (attribute & kAttrUnderline) cell.attributes |= A_UNDERLINE;
  if (colours) {
    short colour = static_cast<short>(((attribute & kAttrRed) ? COLOR_RED : 0) |
                                      ((attribute & kAttrGreen) ? COLOR_GREEN : 0) |
                                      ((attribute & kAttrBlue) ? COLOR_BLUE : 0));
    cell.pair = static_cast<short>(colour + 1);
  }
  return cell;
}

// A secret cell shows nothing at all, not even its colour.
ShownCell Secret(bool colours) {
  return ShownCell{U' ', A_NORMAL, colours ? kPairWhite : short{0}};
}

constexpr ShownCell kCovered = {0, A_NORMAL, 0};

uint16_t CellWord(int row, int column) {
  int at = row * kBytesPerRow + column * 2;
  return static_cast<uint16_t>(g_machine.text_memory[at] |
                               g_machine.text_memory[at + 1] << 8);
}

uint8_t CellAttribute(int row, int column) {
  return g_machine.text_memory[kAttributeArea + row * kBytesPerRow + column * 2];
}

// Cell c of the row holds a single-byte code; returns the cells it took.
int ComposeSingle(int row, int c, uint8_t code, uint8_t attribute, bool colours,
                  ShownCell* cells) {
  char32_t ch = SingleByteCharacter(code);
  cells[c] = Styled(ch, attribute, colours);
  if (TerminalWidth(ch, 1) == 1) return 1;
  // The few kanji among the single-byte codes are wide on a terminal:
  // shown whole where a plain blank beside them can give up its cell.
  if (c + 1 < kScreenColumns && CellWord(row, c + 1) == ' ' &&
      CellAttribute(row, c + 1) == attribute) {
    cells[c + 1] = kCovered;
    return 2;
  }
  cells[c].character = kNarrowPlaceholder;
  return 1;
}

// Cell c of the row holds half of a double-byte character.
int ComposeDouble(int row, int c, const CellCharacter& content, uint8_t attribute,
                  bool colours, ShownCell* cells) {
  int wanted = 0;
  char32_t ch = DoubleByteCharacter(content.j1, content.j2, &wanted);
  if (wanted == 1) {
    cells[c] = Styled(TerminalWidth(ch, 1) == 1 ? ch : kNarrowPlaceholder, attribute, colours);
    return 1;
  }
  bool paired = content.kind == kCellDoubleLeft && c + 1 < kScreenColumns &&
                CellWord(row, c + 1) == DoubleByteCellWord(content.j1, content.j2, true);
  if (!paired) {
    // Half of a character whose other half has been written over.
    cells[c] = Styled(U' ', attribute, colours);
    return 1;
  }
  cells[c] = Styled(ch, attribute, colours);
  if (TerminalWidth(ch, 2) == 2) {
    cells[c + 1] = kCovered;
  } else {
    // A character the terminal shows narrow still takes both its cells.
    cells[c + 1] = Styled(U' ', attribute, colours);
  }
  return 2;
}

// What one row of text memory looks like on the terminal, cell by cell.
void ComposeRow(int row, bool colours, ShownCell* cells) {
  int c = 0;
  while (c < kScreenColumns) {
    uint8_t attribute = CellAttribute(row, c);
    if ((attribute & kAttrVisible) == 0) {
      cells[c++] = Secret(colours);
      continue;
    }
    CellCharacter content = DecodeCellWord(CellWord(row, c));
    if (content.kind == kCellSingle) {
      c += ComposeSingle(row, c, content.code, attribute, colours, cells);
    } else {
      c += ComposeDouble(row, c, content, attribute, colours, cells);
    }
  }
}

void DrawCell(int y, int x, const ShownCell& cell) {
  wchar_t text[2] = {static_cast<wchar_t>(cell.character), L'\0'};
  cchar_t c;
  setcchar(&c, text, cell.attributes, cell.pair, nullptr);
  mvadd_wch(y, x, &c);
}

// Only cells that differ from what curses was last given are sent to it,
// and curses itself sends the terminal only what changed on screen.
void DrawScreen() {
  int rows = ScreenRows();
  int top = LINES > rows ? (LINES - rows) / 2 : 0;
  int left = COLS > kScreenColumns ? (COLS - kScreenColumns) / 2 : 0;
  ShownCell cells[kScreenColumns];
  for (int r = 0; r < rows; r++) {
    ComposeRow(r, g_display.colours, cells);
    for (int c = 0; c < kScreenColumns; c++) {
      if (g_display.shown_valid && SameCell(cells[c], g_display.shown[r][c])) continue;
      g_display.shown[r][c] = cells[c];
      // A covered cell changes only with the wide character that covers it.
      if (cells[c].character == 0) continue;
      if (top + r >= LINES || left + c >= COLS) continue;
      bool wide = c + 1 < kScreenColumns && cells[c + 1].character == 0;
      if (wide && left + c + 1 >= COLS) {
        // Half a wide character does not fit a terminal cut off here.
        DrawCell(top + r, left + c, ShownCell{U' ', cells[c].attributes, cells[c].pair});
        continue;
      }
      DrawCell(top + r, left + c, cells[c]);
    }
  }
  g_display.shown_valid = true;
  int cursor_row = WorkByte(kWorkCursorRow);
  int cursor_column = WorkByte(kWorkCursorColumn);
  if (cursor_row >= rows) cursor_row = rows - 1;
  if (cursor_column >= kScreenColumns) cursor_column = kScreenColumns - 1;
  if (top + cursor_row < LINES && left + cursor_column < COLS) {
    move(top + cursor_row, left + cursor_column);
  }
  refresh();
}

// After the terminal was resized: curses learns the new size and the
// screen is drawn afresh in the middle of it.
void FollowTerminalSize() {
  int lines, columns;
  if (!TerminalSize(&lines, &columns)) return;
  if (lines == g_display.lines && columns == g_display.columns) return;
  g_display.lines = lines;
  g_display.columns = columns;
  resize_term(lines, columns);
  erase();
  clearok(curscr, TRUE);
  g_display.shown_valid = false;
}

bool ShowsPlainText() { return g_display.stopped || g_display.refused; }

}  // namespace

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

void DisplayFlush() {
  if (ShowsPlainText() || !g_display.screen_mode) return;
  FollowTerminalSize();
  if (!g_display.changed && g_display.shown_valid) return;
  g_display.changed = false;
  DrawScreen();
}

void DisplayMarkEnding() { g_display.ending = true; }

void DisplayStop() {
  if (g_display.stopped) return;
  // Without an alternate screen the terminal keeps what it shows last: the
  // restored screen, not the box, after a pick.
  if (g_display.screen != nullptr && !g_display.alternate_screen) DisplayFlush();
  g_display.stopped = true;
  bool was_screen = g_display.screen_mode;
  if (g_display.screen != nullptr) {
    endwin();
    delscreen(g_display.screen);
    g_display.screen = nullptr;
    SetTerminalScreenExit("");
  }
  RestoreTerminalMode();
  // In line mode the kept lines were streamed as they were written.
  if (was_screen && g_display.kept_size > 0) {
    WriteTerminal(g_display.kept, g_display.kept_size);
  }
}
