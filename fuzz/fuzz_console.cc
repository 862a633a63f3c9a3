// SPDX-License-Identifier: MIT
// Console operations decoded from the input, on a screen whose mode bytes,
// DOS cursor and attribute also come from it, between a save and a restore
// of the text screen. After every operation the cursor lies in the window,
// the DOS cursor follows it and nothing outside the window has changed;
// after a write, every byte of text memory and the cursor are where a model
// of the window (its rows scrolled up, the top one dropped) puts them; at
// the end the restore brings back every byte the save took, the 31 bytes
// above it were never touched, and of the rest of the machine only the DOS
// cursor bytes differ. One operation types keys, as many as the key buffer
// holds and more, reads them and takes a change of the screen mode after
// them, as the terminal reports one, calling whoever lays the screen out
// again; another ends the run, as STOP or a request from outside does at
// the next write, or as the program does, normally or with a run-time
// error, while a message line goes out from an exit handler ahead of the
// console's and the program's own: the echo, the messages, the exit code,
// the report and what the console gives back are checked then, and nothing
// from outside ends the run a second time.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "errors/messages.h"
#include "errors/termination_handler.h"
#include "platform/events.h"
#include "platform/machine.h"
#include "platform/memory/memory_host.h"
#include "platform/shift_jis.h"
#include "platform/termination.h"
#include "screen/console.h"
#include "screen/screen_copy.h"

namespace {

constexpr int kStoredRows = kAttributeArea / kBytesPerRow;  // rows kept in text memory
constexpr uint8_t kGuard = 0xA5;

// The screen buffer with guard bytes on both sides, which no sanitizer
// watches inside one object.
struct GuardedBuffer {
  uint8_t before[64];
  uint8_t buffer[kScreenBufferSize];
  uint8_t after[64];
};
GuardedBuffer g_saved;

bool GuardsIntact() {
  for (size_t i = 0; i < sizeof g_saved.before; i++) {
    if (g_saved.before[i] != kGuard || g_saved.after[i] != kGuard) return false;
  }
  return true;
}

// What the console should be doing, as far as it shows from outside.
struct Model {
  int x1, y1, x2, y2;  // the window, screen columns and rows from 1
  int row_limit;
  uint8_t colour;
  bool blink, reverse, underline;
  bool double_byte;
  // A lead byte at the end of one write joins the first byte of the next.
  bool lead_waiting;
  uint8_t lead;
  // The run has ended (STOP, or a request from outside), with this code.
  bool ended;
  uint16_t exit_code;
  // The screen mode a change put in force, and the keys read since.
  bool mode_changed;
  uint8_t mode_flags, rows_minus_one;
  bool keys_read;
};

int Width(const Model& m) { return m.x2 - m.x1 + 1; }
int Height(const Model& m) { return m.y2 - m.y1 + 1; }

uint8_t Attribute(const Model& m) {
  uint8_t a = kAttrVisible;
  if (m.colour & 1) a |= kAttrBlue;
  if (m.colour & 2) a |= kAttrGreen;
  if (m.colour & 4) a |= kAttrRed;
  if (m.blink) a |= kAttrBlink;
  if (m.reverse) a |= kAttrReverse;
  if (m.underline) a |= kAttrUnderline;
  return a;
}

void CheckCursor(const Model& m) {
  int column = ConsoleCursorColumn();
  int row = ConsoleCursorRow();
  Require(column >= 1 && column <= Width(m), "cursor column in the window");
  Require(row >= 1 && row <= Height(m), "cursor row in the window");
  Require(WorkByte(kWorkCursorColumn) == m.x1 - 1 + column - 1, "DOS cursor column follows");
  Require(WorkByte(kWorkCursorRow) == m.y1 - 1 + row - 1, "DOS cursor row follows");
}

// Bytes of text memory that lie outside the window's cells are as before.
void CheckOutsideWindow(const Model& m, const uint8_t* before) {
  const uint8_t* now = g_machine.text_memory;
  for (int area = 0; area < kTextMemorySize; area += kAttributeArea) {
    for (int r = 0; r < kStoredRows; r++) {
      int row = area + r * kBytesPerRow;
      bool in_window = r + 1 >= m.y1 && r + 1 <= m.y2;
      if (!in_window) {
        Require(memcmp(now + row, before + row, kBytesPerRow) == 0, "row outside the window");
        continue;
      }
      int left = 2 * (m.x1 - 1);
      int right = 2 * m.x2;
      Require(memcmp(now + row, before + row, left) == 0, "left of the window");
      Require(memcmp(now + row + right, before + row + right, kBytesPerRow - right) == 0,
              "right of the window");
    }
    int rest = area + kStoredRows * kBytesPerRow;
    Require(memcmp(now + rest, before + rest, area + kAttributeArea - rest) == 0,
            "bytes below the last stored row");
  }
}

// ---- What runs while the run ends, and when the mode changes ----

// An exit handler ahead of the console's, as the program's message line is:
// it writes while the run is ending, with an event from outside arriving
// just then, which must not end the run a second time.
struct MessageLine {
  ExitHandler next;
  std::string text;
  char late_event;  // 0: none
  bool written;
};
MessageLine g_message;

void WriteMessageLine() {
  g_exit_handler = g_message.next;
  g_message.written = true;
  if (g_message.late_event != 0) {
    g_memory_host.pending_input_events = std::string(1, g_message.late_event);
  }
  ConsoleWrite(g_message.text.data(), g_message.text.size());
}

// What lays the screen out again for a new mode, as the selection's redraw
// does: it runs once the mode is in force.
struct ModeFollower {
  uint8_t mode_flags, rows_minus_one;
  int calls;
  bool saw_mode;
};
ModeFollower g_follower;

void FollowMode() {
  g_follower.calls++;
  g_follower.saw_mode = WorkByte(kWorkModeFlags) == g_follower.mode_flags &&
                        WorkByte(kWorkTextRowsMinusOne) == g_follower.rows_minus_one;
}

// ---- What a write draws ----

// One step of a write, the bytes decoded once: a cell, a double-byte
// character's two halves, or a cursor movement.
enum StepKind { kStepCell, kStepPair, kStepReturn, kStepLineFeed, kStepBackspace };

struct Step {
  StepKind kind;
  uint16_t word;   // the cell, or the pair's left half
  uint16_t right;  // the pair's right half
};

// A double-byte character keeps its JIS code in both halves' words: the
// first JIS byte minus 20h low, the second high; the right half has bit 7
// of the low byte set. NEC's half-width range 8540h-869Eh takes one cell.
Step DoubleByteStep(uint8_t lead, uint8_t trail) {
  uint8_t j1, j2;
  SjisToJis(lead, trail, &j1, &j2);
  uint16_t left = static_cast<uint16_t>(j2 << 8 | static_cast<uint8_t>(j1 - 0x20));
  unsigned code = lead << 8 | trail;
  if (code >= 0x8540 && code <= 0x869E) return {kStepCell, left, 0};
  return {kStepPair, left, static_cast<uint16_t>(left | 0x80)};
}

std::vector<Step> DecodeWrite(Model& m, const uint8_t* bytes, int n) {
  std::vector<Step> steps;
  for (int i = 0; i < n; i++) {
    uint8_t b = bytes[i];
    if (m.lead_waiting) {
      m.lead_waiting = false;
      steps.push_back(DoubleByteStep(m.lead, b));
    } else if (m.double_byte && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) {
      m.lead_waiting = true;
      m.lead = b;
    } else if (b == '\r') {
      steps.push_back({kStepReturn, 0, 0});
    } else if (b == '\n') {
      steps.push_back({kStepLineFeed, 0, 0});
    } else if (b == 0x08) {
      steps.push_back({kStepBackspace, 0, 0});
    } else if (b != 0x07) {  // the bell sounds nowhere
      steps.push_back({kStepCell, b, 0});
    }
  }
  return steps;
}

// A cell as text memory keeps it: the character word, then the attribute
// word 0x2000 bytes on.
struct Cell {
  uint8_t bytes[4];
};

// The window as the write sees it, drawn on a copy of text memory: rows
// counted from the window's top. A row past what text memory keeps reads
// as a blank in the current style and keeps nothing written to it.
struct WindowModel {
  const Model* m;
  uint8_t* memory;
  int column, row;  // the cursor, window-relative from 1
};

Cell Blank(const Model& m) { return {{' ', 0, Attribute(m), 0}}; }

bool Stored(const WindowModel& w, int index) { return w.m->y1 - 1 + index < kStoredRows; }

uint8_t* CellAt(const WindowModel& w, int index, int c) {
  return w.memory + kBytesPerRow * (w.m->y1 - 1 + index) + 2 * (w.m->x1 - 1 + c);
}

Cell CellOf(const WindowModel& w, int index, int c) {
  if (!Stored(w, index)) return Blank(*w.m);
  const uint8_t* at = CellAt(w, index, c);
  return {{at[0], at[1], at[kAttributeArea], at[kAttributeArea + 1]}};
}

void SetCell(const WindowModel& w, int index, int c, const Cell& cell) {
  if (!Stored(w, index)) return;
  uint8_t* at = CellAt(w, index, c);
  at[0] = cell.bytes[0], at[1] = cell.bytes[1];
  at[kAttributeArea] = cell.bytes[2], at[kAttributeArea + 1] = cell.bytes[3];
}

// Below the last row the window scrolls: every row takes the one below it
// and is stored anew (its attribute's second byte 0), the top one is gone
// and a blank row comes in at the bottom.
void ModelNextRow(WindowModel& w) {
  const Model& m = *w.m;
  if (w.row < Height(m)) {
    w.row++;
    return;
  }
  for (int i = 0; i + 1 < Height(m); i++) {
    for (int c = 0; c < Width(m); c++) {
      Cell below = CellOf(w, i + 1, c);
      below.bytes[3] = 0;
      SetCell(w, i, c, below);
    }
  }
  for (int c = 0; c < Width(m); c++) SetCell(w, Height(m) - 1, c, Blank(m));
}

void ModelPut(WindowModel& w, uint16_t word) {
  SetCell(w, w.row - 1, w.column - 1,
          {{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), Attribute(*w.m), 0}});
  if (w.column < Width(*w.m)) {
    w.column++;
  } else {
    w.column = 1;
    ModelNextRow(w);
  }
}

// What text memory and the cursor should be after the write.
void ModelWrite(Model& m, const uint8_t* bytes, int n, uint8_t* memory, int* column,
                int* row) {
  WindowModel w{&m, memory, *column, *row};
  for (const Step& step : DecodeWrite(m, bytes, n)) {
    switch (step.kind) {
      case kStepCell:
        ModelPut(w, step.word);
        break;
      case kStepPair:
        // Both halves on one row: at the last column a blank goes first,
        // unless the window is one column wide and no row holds both.
        if (w.column == Width(m) && Width(m) > 1) ModelPut(w, ' ');
        ModelPut(w, step.word);
        ModelPut(w, step.right);
        break;
      case kStepReturn:
        w.column = 1;
        break;
      case kStepLineFeed:
        ModelNextRow(w);
        break;
      case kStepBackspace:
        if (w.column > 1) w.column--;
        break;
    }
  }
  *column = w.column;
  *row = w.row;
}

// Every cell of the window's stored rows: a blank in the current style.
void CheckCleared(const Model& m) {
  uint8_t blanks[kBytesPerRow], styles[kBytesPerRow];
  for (int i = 0; i < kBytesPerRow; i += 2) {
    blanks[i] = ' ', blanks[i + 1] = 0;
    styles[i] = Attribute(m), styles[i + 1] = 0;
  }
  size_t width = 2 * static_cast<size_t>(Width(m));
  for (int r = m.y1; r <= m.y2 && r <= kStoredRows; r++) {
    const uint8_t* row = g_machine.text_memory + kBytesPerRow * (r - 1) + 2 * (m.x1 - 1);
    Require(memcmp(row, blanks, width) == 0, "cleared cell is a blank");
    Require(memcmp(row + kAttributeArea, styles, width) == 0, "cleared cell in the current style");
  }
}

// A coordinate that is a small number, in or just outside the range, when
// the operation asks for that; raw otherwise, to reach every byte value.
uint8_t Coordinate(uint8_t b, bool near, int limit) {
  return near ? static_cast<uint8_t>(b % (limit + 2)) : b;
}

void RunOperation(Input& in, Model& m) {
  static uint8_t before[kTextMemorySize];
  memcpy(before, g_machine.text_memory, kTextMemorySize);
  int column = ConsoleCursorColumn();
  int row = ConsoleCursorRow();

  uint8_t op = in.Byte();
  bool near = (op & 0x80) != 0;
  int kind = op % 11;
  switch (kind) {
    case 0: {
      uint8_t x1 = Coordinate(in.Byte(), near, kScreenColumns);
      uint8_t y1 = Coordinate(in.Byte(), near, m.row_limit);
      uint8_t x2 = Coordinate(in.Byte(), near, kScreenColumns);
      uint8_t y2 = Coordinate(in.Byte(), near, m.row_limit);
      ConsoleSetWindow(x1, y1, x2, y2);
      if (x1 >= 1 && x1 <= x2 && x2 <= kScreenColumns && y1 >= 1 && y1 <= y2 &&
          y2 <= m.row_limit) {
        m.x1 = x1, m.y1 = y1, m.x2 = x2, m.y2 = y2;
        column = row = 1;
      }
      break;
    }
    case 1: {
      uint8_t c = Coordinate(in.Byte(), near, Width(m));
      uint8_t r = Coordinate(in.Byte(), near, Height(m));
      ConsoleMoveCursor(c, r);
      if (c >= 1 && c <= Width(m) && r >= 1 && r <= Height(m)) column = c, row = r;
      break;
    }
    case 2:
      ConsoleClearWindow();
      CheckCleared(m);
      column = row = 1;
      break;
    case 3: {
      uint16_t n = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
      if (near) n = static_cast<uint16_t>((n & 0x100) | (n & 0xFF) % 20);
      ConsoleSetColour(n);
      if (n <= 15) m.colour = static_cast<uint8_t>(n), m.blink = false;
      if (n >= 256 && n <= 271) m.colour = static_cast<uint8_t>(n - 256), m.blink = true;
      break;
    }
    case 4: {
      uint8_t flag = in.Byte();
      ConsoleSetBlink(flag);
      m.blink = flag != 0;
      break;
    }
    case 5: {
      uint8_t flag = in.Byte();
      ConsoleSetReverse(flag);
      m.reverse = flag != 0;
      break;
    }
    case 6: {
      uint8_t flag = in.Byte();
      ConsoleSetUnderline(flag);
      m.underline = flag != 0;
      break;
    }
    case 7:
      m.double_byte = (in.Byte() & 1) != 0;
      ConsoleDoubleByteOutput = m.double_byte;
      break;
    case 8: {
      uint8_t bytes[255];
      uint8_t n = in.Byte();
      for (int i = 0; i < n; i++) bytes[i] = in.Byte();
      static uint8_t expected[kTextMemorySize];
      memcpy(expected, before, kTextMemorySize);
      ModelWrite(m, bytes, n, expected, &column, &row);
      ConsoleWrite(bytes, n);
      Require(memcmp(expected, g_machine.text_memory, kTextMemorySize) == 0,
              "the write draws each character, in the current style, wrapping and scrolling");
      Require(ConsoleCursorColumn() == column && ConsoleCursorRow() == row,
              "the write leaves the cursor after what it drew");
      break;
    }
    case 9: {
      // The run ends: STOP, or a request to end from outside, taken at the
      // next write, which is then not drawn (STOP echoes "^C" and a line
      // end at the cursor, a lead byte left waiting dropped, and ends the
      // run with 255, SIGTERM and SIGHUP with 143 and 129); or the program
      // ends it, normally or with a run-time error, which is reported on
      // standard output. The message line is drawn after all that, a lead
      // byte still waiting joining its first byte, and kept for after the
      // screen.
      static const char kEvents[3] = {'S', 'T', 'H'};
      static const uint16_t kCodes[3] = {255, 143, 129};
      static const char kLateEvents[4] = {0, 'S', 'T', 'H'};
      int how = in.Byte() % 5;
      uint8_t code = in.Byte();
      g_message.late_event = kLateEvents[in.Byte() % 4];
      g_message.text = in.Field();
      g_message.next = g_exit_handler;
      g_message.written = false;
      g_exit_handler = WriteMessageLine;
      static uint8_t expected[kTextMemorySize];
      memcpy(expected, before, kTextMemorySize);
      if (how == 0) {
        m.lead_waiting = false;
        static const uint8_t kEcho[] = {'^', 'C', '\r', '\n'};
        ModelWrite(m, kEcho, sizeof kEcho, expected, &column, &row);
      }
      // After the message line the program's own says what the run-time
      // error was.
      std::string said = g_message.text;
      if (how == 4) said += ShortText(ErrorMessageText(code)) + "\r\n";
      const uint8_t* message = reinterpret_cast<const uint8_t*>(said.data());
      ModelWrite(m, message, static_cast<int>(said.size()), expected, &column, &row);
      if (how < 3) g_memory_host.pending_input_events = std::string(1, kEvents[how]);
      m.exit_code = RunAsProcess([&]() {
        if (how < 3) ConsoleWrite(std::string_view("never drawn"));
        if (how == 3) Halt(code);
        RunError(code);
      });
      m.ended = true;
      Require(m.exit_code == (how < 3 ? kCodes[how] : code),
              "the run ends with the code of what ended it");
      Require(g_message.written, "the handlers ahead of the console's run");
      Require(memcmp(expected, g_machine.text_memory, kTextMemorySize) == 0,
              "STOP echoes ^C, an end from outside draws nothing, the message line follows");
      Require(ConsoleCursorColumn() == column && ConsoleCursorRow() == row,
              "the cursor after the message line");
      Require(g_machine.key_count == 0, "STOP is not left among the keys");
      Require(g_memory_host.pending_input_events ==
                  std::string(g_message.late_event != 0 ? 1 : 0, g_message.late_event),
              "nothing from outside is taken once the run is ending");
      const std::string& kept = g_memory_host.kept_output;
      Require(kept.size() >= said.size() &&
                  kept.compare(kept.size() - said.size(), std::string::npos, said) == 0,
              "what is written while the run ends is kept");
      char report[40];
      snprintf(report, sizeof report, "Runtime error %03u at ", code);
      const std::string& out = g_memory_host.standard_output;
      Require(how == 4 ? out.size() == strlen(report) + 12 && out.rfind(report, 0) == 0 &&
                             out.compare(out.size() - 3, 3, ".\r\n") == 0
                       : out.empty(),
              "a run-time error, and only that, is reported with its code and place");
      break;
    }
    case 10: {
      // Keys typed, as many as the key buffer holds and more, then the
      // terminal changes to a screen of 20, 25 or 31 rows (high
      // resolution): the keys are read first, in order, those past the
      // buffer lost; the change is taken at the next wait for a key, puts
      // its mode in force and then calls whoever lays the screen out
      // again; the console keeps its window, now within the new row limit
      // or not.
      static const char kModes[3] = {'0', '5', '1'};
      static const uint8_t kRowsMinusOne[3] = {19, 24, 30};
      uint8_t how = in.Byte();
      int mode = how % 3;
      bool follow = (how & 0x80) != 0;
      int typed = in.Byte() % (kKeyBufferSize + 3);
      uint8_t key_code = in.Byte();
      uint8_t character = in.Byte();
      Require(g_machine.key_count == 0, "no key waits before one is typed");
      for (int i = 0; i < typed; i++) {
        bool kept = PushKey(static_cast<uint8_t>(key_code + i), static_cast<uint8_t>(character ^ i));
        Require(kept == (i < kKeyBufferSize), "the key buffer holds its size");
      }
      m.mode_flags = static_cast<uint8_t>(mode == 2 ? m.mode_flags | kHighResolutionBit
                                                    : m.mode_flags & ~kHighResolutionBit);
      m.rows_minus_one = kRowsMinusOne[mode];
      g_follower = ModeFollower{m.mode_flags, m.rows_minus_one, 0, false};
      g_machine.screen_change_handler = follow ? FollowMode : nullptr;
      g_memory_host.pending_input_events = std::string(1, kModes[mode]);
      for (int i = 0; i < typed && i < kKeyBufferSize; i++) {
        uint16_t key = static_cast<uint16_t>(static_cast<uint8_t>(key_code + i) << 8 |
                                             static_cast<uint8_t>(character ^ i));
        Require(BiosReadKey() == key, "the keys typed before the change, in order");
      }
      Require(g_follower.calls == 0, "the change waits for the keys typed before it");
      bool waited = false;
      try {
        BiosReadKey();
      } catch (const KeysExhausted&) {
        waited = true;
      }
      Require(waited, "no key after the change");
      g_machine.screen_change_handler = nullptr;
      Require(g_follower.calls == (follow ? 1 : 0) && (!follow || g_follower.saw_mode),
              "the screen is laid out again once, in the new mode");
      m.keys_read = true;
      m.mode_changed = true;
      Require(WorkByte(kWorkTextRowsMinusOne) == m.rows_minus_one &&
                  WorkByte(kWorkModeFlags) == m.mode_flags,
              "the change puts its mode in force");
      Require(g_memory_host.pending_input_events.empty(), "the change is taken once");
      int limit = m.rows_minus_one == 19 ? 20 : mode == 2 ? 31 : 56;
      if (WorkByte(kWorkFunctionKeyLine) != 0) limit--;
      m.row_limit = ConsoleRowLimit();
      Require(m.row_limit == limit, "the row limit of the new mode");
      break;
    }
  }

  // A write and an ending were compared whole; every other operation but
  // the clearing changes no byte of text memory.
  if (kind == 2) {
    Require(ConsoleCursorColumn() == 1 && ConsoleCursorRow() == 1, "clearing homes the cursor");
    CheckOutsideWindow(m, before);
  } else if (kind != 8 && kind != 9) {
    Require(memcmp(before, g_machine.text_memory, kTextMemorySize) == 0,
            "only writes and clearing change text memory");
    Require(ConsoleCursorColumn() == column && ConsoleCursorRow() == row, "cursor placed");
  }
  CheckCursor(m);
}

void FillTextMemory(uint8_t seed) {
  for (int i = 0; i < kTextMemorySize; i++) {
    g_machine.text_memory[i] = static_cast<uint8_t>(i * 131 + seed + (i >> 8));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  ResetMemoryPlatform();
  SetWorkByte(kWorkModeFlags, in.Byte());
  SetWorkByte(kWorkFunctionKeyLine, in.Byte());
  SetWorkByte(kWorkTextRowsMinusOne, in.Byte());
  SetWorkByte(kWorkCursorRow, in.Byte());
  SetWorkByte(kWorkCursorColumn, in.Byte());
  uint8_t attribute = in.Byte();
  SetWorkByte(kWorkAttribute, attribute);
  FillTextMemory(in.Byte());

  // What DOS had, unlike the console's own, which it puts in force while
  // it runs.
  uint8_t dos_function_keys[sizeof g_machine.function_keys];
  for (size_t i = 0; i < sizeof g_machine.function_keys; i++) {
    g_machine.function_keys[i] = static_cast<uint8_t>(0x41 + i);
  }
  memcpy(dos_function_keys, g_machine.function_keys, sizeof dos_function_keys);

  uint16_t code = RunAsProcess([&]() {
    ConsoleInit();
    InstallTerminationHandler();
    Model m{};
    m.row_limit = ConsoleRowLimit();
    Require(m.row_limit == 19 || m.row_limit == 20 || m.row_limit == 30 ||
                m.row_limit == 31 || m.row_limit == 55 || m.row_limit == 56,
            "row limit is one of the modes");
    m.x1 = 1, m.y1 = 1, m.x2 = kScreenColumns, m.y2 = m.row_limit;
    m.colour = static_cast<uint8_t>(((attribute & kAttrBlue) ? 1 : 0) |
                                    ((attribute & kAttrGreen) ? 2 : 0) |
                                    ((attribute & kAttrRed) ? 4 : 0));
    m.blink = (attribute & kAttrBlink) != 0;
    m.reverse = (attribute & kAttrReverse) != 0;
    m.underline = (attribute & kAttrUnderline) != 0;
    m.double_byte = true;
    m.mode_flags = WorkByte(kWorkModeFlags);
    CheckCursor(m);

    // Everything the console may not touch, taken after it has set itself
    // up: the start-up is allowed its own changes.
    static Pc98Machine untouched;
    memcpy(&untouched, &g_machine, sizeof g_machine);
    memset(&g_saved, kGuard, sizeof g_saved);
    SaveTextScreen(g_saved.buffer);
    Require(memcmp(g_saved.buffer, g_machine.text_memory, kScreenBufferSize) == 0,
            "the save copies text memory");
    Require(GuardsIntact(), "the save stays within its buffer");

    while (in.size > 0 && !m.ended) RunOperation(in, m);
    if (m.ended) {
      // The console's exit handler ran: DOS's keys are back, the display
      // stopped, and the break goes to nobody.
      Require(memcmp(g_machine.function_keys, dos_function_keys, sizeof dos_function_keys) == 0,
              "the end gives DOS its function keys back");
      Require(g_memory_host.display_stopped, "the end stops the display");
      Require(g_machine.break_handler == nullptr, "the break vector goes back");
      return;
    }

    RestoreTextScreen(g_saved.buffer);
    Require(GuardsIntact(), "the restore stays within its buffer");
    Require(memcmp(g_machine.text_memory, untouched.text_memory, kTextMemorySize) == 0,
            "the restore brings back the screen, the bytes above it untouched");
    untouched.work_area[kWorkCursorRow] = g_machine.work_area[kWorkCursorRow];
    untouched.work_area[kWorkCursorColumn] = g_machine.work_area[kWorkCursorColumn];
    if (m.mode_changed) {
      untouched.work_area[kWorkModeFlags] = m.mode_flags;
      untouched.work_area[kWorkTextRowsMinusOne] = m.rows_minus_one;
    }
    Require(memcmp(untouched.work_area, g_machine.work_area, kWorkAreaSize) == 0,
            "work area untouched but for the DOS cursor and the screen mode");
    if (m.keys_read) {
      Require(g_machine.key_count == 0, "the keys typed were read");
    } else {
      Require(memcmp(untouched.keys, g_machine.keys, sizeof g_machine.keys) == 0 &&
                  untouched.key_first == g_machine.key_first &&
                  untouched.key_count == g_machine.key_count,
              "key buffer untouched");
    }
    Require(!g_machine.stop_pending && g_machine.break_handler == untouched.break_handler &&
                g_machine.host_end == kHostEndNone,
            "no break and no end request");
    Require(memcmp(untouched.function_keys, g_machine.function_keys,
                   sizeof g_machine.function_keys) == 0,
            "function keys untouched");
  });
  Require(code == 0xFFFF, "the console never ends the run without a break");
  ResetMemoryPlatform();
  return 0;
}
