// SPDX-License-Identifier: MIT
// A small menu store built from the input, then keystrokes with changes of
// the screen mode between them (the terminal resized to 20, 25 or 31 rows),
// and SelectMenu until it picks or the keys run out. The pick must be the
// menu the keys asked for. After each redraw for a new mode, and when the
// keys have run out, the screen is read back: the box's frame shows whole
// on the screen, its item rows hold menus in order, as many as fit, the
// highlighted row is the menu the keys moved to, and the scroll marks say
// whether menus are hidden above and below. Nothing of the box is left
// below the screen, and besides text memory only the DOS cursor and the
// mode a change put in force may change.
//
// Input: screen mode, number of menus (0-100), heading length and bytes,
// then per menu a key letter, a title length and the title; then the keys,
// where FEh and a byte n is a change to the mode n % 4 (3: the key FEh).
// Each title begins with its menu's number as "{nn}", control bytes in
// titles and the heading show as dots, and the heading fits the frame's
// top edge, so that the rows read back.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "driver/screen_size.h"
#include "menu/menu_store.h"
#include "platform/machine.h"
#include "platform/memory/memory_host.h"
#include "screen/console.h"
#include "screen/screen_copy.h"
#include "selector/key_table.h"
#include "selector/selection.h"

namespace {

constexpr uint8_t kModeChange = 0xFE;
constexpr uint8_t kRowsMinusOne[3] = {19, 24, 30};
constexpr char kModeEvents[3] = {'0', '5', '1'};

// ---- What the keys mean ----

enum Meaning { kMoveUp, kMoveDown, kPickHighlighted, kPickNone, kPickByLetter };

// The character a key stands for, as the key table has it, letters in
// upper case as menu headers have them.
uint8_t CharacterOf(uint8_t key_code) {
  uint8_t c = KeyTable.entries[key_code];
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

Meaning MeaningOf(uint8_t c) {
  switch (c) {
    case kKeyUp:
      return kMoveUp;
    case kKeyDown:
      return kMoveDown;
    case kKeyReturn:
    case kKeySpace:
      return kPickHighlighted;
    case kKeyEscape:
      return kPickNone;
    default:
      return kPickByLetter;
  }
}

constexpr int kUndecided = -1;

// Where the keys have led: the highlighted menu (from 1; 0 with no menus)
// and, once a key decided, the pick (a menu from 1, or 0 for none).
struct Outcome {
  int highlighted;
  int picked = kUndecided;
};

// One key more. The highlight stays on the list's ends; a letter picks the
// last menu that has it, and no menu at all is no pick.
void PressKey(Outcome& o, const std::vector<uint8_t>& letters, uint8_t key_code) {
  int n = static_cast<int>(letters.size());
  uint8_t c = CharacterOf(key_code);
  switch (MeaningOf(c)) {
    case kMoveUp:
      o.highlighted = std::max(std::min(n, 1), o.highlighted - 1);
      break;
    case kMoveDown:
      o.highlighted = std::min(n, o.highlighted + 1);
      break;
    case kPickHighlighted:
      if (n > 0) o.picked = o.highlighted;
      break;
    case kPickNone:
      o.picked = 0;
      break;
    case kPickByLetter: {
      auto last = std::find(letters.rbegin(), letters.rend(), c);
      if (last != letters.rend()) o.picked = static_cast<int>(letters.rend() - last);
      break;
    }
  }
}

// ---- The run ----

struct Run {
  std::vector<uint8_t> letters;                // each menu's key letter
  std::vector<std::vector<uint8_t>> segments;  // the keys typed between changes
  std::vector<int> modes;                      // the mode after each segment but the last
  size_t segment;                              // the segment whose keys are typed
  std::vector<int> highlighted_after;          // the highlight after each segment
  uint8_t under_box[kScreenBufferSize];        // the screen before the box
  int redraws;
};

Run g_run;

void TypeSegment(size_t i) {
  for (uint8_t key : g_run.segments[i]) Require(PushKey(key, 0), "the segment fits the buffer");
  if (i < g_run.modes.size()) {
    g_memory_host.pending_input_events = std::string(1, kModeEvents[g_run.modes[i]]);
  }
}

// ---- The screen read back ----

uint16_t WordAt(int row, int column) {
  const uint8_t* cell = g_machine.text_memory + row * kBytesPerRow + 2 * column;
  return static_cast<uint16_t>(cell[0] | cell[1] << 8);
}

bool ReverseAt(int row, int column) {
  return (g_machine.text_memory[kAttributeArea + row * kBytesPerRow + 2 * column] &
          kAttrReverse) != 0;
}

// The menu whose "{nn}" comes first in the row between the columns, or 0.
int MenuOnRow(int row, int from, int to) {
  for (int c = from; c + 3 <= to; c++) {
    uint16_t w0 = WordAt(row, c), w1 = WordAt(row, c + 1), w2 = WordAt(row, c + 2);
    if (w0 == '{' && w1 >= '0' && w1 <= '9' && w2 >= '0' && w2 <= '9' &&
        WordAt(row, c + 3) == '}') {
      return (w1 - '0') * 10 + (w2 - '0') + 1;
    }
  }
  return 0;
}

// The frame's corners, written single-byte.
constexpr uint16_t kTopLeft = 0x9C, kTopRight = 0x9D, kBottomLeft = 0x9E, kBottomRight = 0x9F;

void CheckScreen(int highlighted) {
  int rows = g_screen_rows;
  int n = static_cast<int>(g_run.letters.size());
  int top = -1, left = -1;
  for (int r = 0; r < rows && top < 0; r++) {
    for (int c = 0; c < kScreenColumns && top < 0; c++) {
      if (WordAt(r, c) == kTopLeft) top = r, left = c;
    }
  }
  Require(top >= 0, "the frame's top edge is on the screen");
  // The rightmost: a heading that ends in a lone lead byte shows it as is.
  int right = kScreenColumns - 1;
  while (right > left && WordAt(top, right) != kTopRight) right--;
  Require(right > left, "the frame's top edge has both corners");
  int bottom = top + 1;
  while (bottom < rows && WordAt(bottom, left) != kBottomLeft) bottom++;
  Require(bottom < rows, "the frame's bottom edge is on the screen");
  Require(WordAt(bottom, right) == kBottomRight, "the bottom edge as wide as the top");

  int item_rows = bottom - top - 1;
  Require(item_rows == std::min(n, rows - 4), "as many item rows as menus that fit");
  int first = item_rows > 0 ? MenuOnRow(top + 1, left + 1, right) : 0;
  int highlighted_rows = 0;
  for (int i = 0; i < item_rows; i++) {
    int row = top + 1 + i;
    Require(first > 0 && MenuOnRow(row, left + 1, right) == first + i, "menus in order");
    bool reverse = false;
    for (int c = left + 1; c < right; c++) reverse = reverse || ReverseAt(row, c);
    if (reverse) {
      highlighted_rows++;
      Require(first + i == highlighted, "the highlight is on the menu the keys moved to");
    }
  }
  if (n == 0) return;
  Require(highlighted_rows == 1, "one highlighted row, in view");
  Require(first + item_rows - 1 <= n, "no row past the last menu");
  Require(g_memory_host.scroll_marks.above == (first > 1), "the mark for menus above");
  Require(g_memory_host.scroll_marks.below == (first + item_rows - 1 < n),
          "the mark for menus below");
}

// What the main sequence does when the mode changes under the box.
void FollowScreenChange() {
  g_screen_rows = static_cast<uint16_t>(WorkByte(kWorkTextRowsMinusOne) + 1);
  RestoreTextScreen(g_run.under_box);
  RedrawSelection();
  g_run.redraws++;
  CheckScreen(g_run.highlighted_after[g_run.segment]);
  TypeSegment(++g_run.segment);
}

// ---- The input ----

void SetScreenMode(int mode) {
  SetWorkByte(kWorkTextRowsMinusOne, kRowsMinusOne[mode]);
  SetWorkByte(kWorkModeFlags, mode == 2 ? kHighResolutionBit : 0);
  g_screen_columns = kScreenColumns;
  g_screen_rows = static_cast<uint16_t>(kRowsMinusOne[mode] + 1);
}

std::string Shown(std::string text) {
  for (char& c : text) {
    if (static_cast<uint8_t>(c) < 0x20) c = '.';
  }
  return text;
}

// The keys, cut into segments at each mode change; a segment holds what
// the key buffer holds.
void ReadKeys(Input& in) {
  g_run.segments.assign(1, {});
  while (in.size > 0) {
    uint8_t key = in.Byte();
    int mode = key == kModeChange ? in.Byte() % 4 : 3;
    if (mode < 3) {
      g_run.modes.push_back(mode);
      g_run.segments.emplace_back();
    } else if (g_run.segments.back().size() < kKeyBufferSize) {
      g_run.segments.back().push_back(key);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  ResetMemoryPlatform();
  g_run = Run{};
  SetScreenMode(in.Byte() % 3);
  int menu_count = in.Byte() % 101;

  std::vector<MenuRecord*> menus;
  MenuRecord* picked = nullptr;
  bool waited = false;
  static Pc98Machine untouched;

  uint16_t code = RunAsProcess([&]() {
    ConsoleInit();
    std::string heading = Shown(in.Field());
    MenuRecord* root = CreateRootRecord();
    MenuRecord* last = root;
    size_t longest = 0;
    for (int i = 0; i < menu_count; i++) {
      uint8_t key_letter = in.Byte();
      if (key_letter < 0x20) key_letter |= 0x40;  // a control byte would move the cursor
      char tag[8];
      snprintf(tag, sizeof tag, "{%02d}", i);
      std::string title = tag + Shown(in.Field());
      longest = std::max(longest, title.size());
      last = AppendMenu(last, key_letter, reinterpret_cast<const uint8_t*>(title.data()),
                        title.size());
      menus.push_back(last);
      g_run.letters.push_back(key_letter);
    }
    // A heading that fits the frame's top edge: a longer one wraps into
    // the rows below it.
    heading.resize(std::min(heading.size(), std::min<size_t>(longest, 72) + 3));
    SetMenuHeading(reinterpret_cast<const uint8_t*>(heading.data()), heading.size());
    ReadKeys(in);

    // The highlight after each segment's keys, while no key has decided.
    Outcome o{menu_count > 0 ? 1 : 0};
    for (const std::vector<uint8_t>& keys : g_run.segments) {
      for (uint8_t key : keys) {
        if (o.picked == kUndecided) PressKey(o, g_run.letters, key);
      }
      g_run.highlighted_after.push_back(o.highlighted);
    }

    memcpy(&untouched, &g_machine, sizeof g_machine);
    SaveTextScreen(g_run.under_box);
    g_machine.screen_change_handler = FollowScreenChange;
    TypeSegment(0);
    try {
      picked = SelectMenu(root);
    } catch (const KeysExhausted&) {
      waited = true;
      CheckScreen(g_run.highlighted_after.back());
    }
  });
  Require(code == 0xFFFF, "the selection never ends the run");

  // The pick the keys ask for, and where it was decided.
  Outcome o{menu_count > 0 ? 1 : 0};
  size_t segment = 0, read = 0;
  for (; segment < g_run.segments.size() && o.picked == kUndecided; segment++) {
    for (read = 0; read < g_run.segments[segment].size() && o.picked == kUndecided; read++) {
      PressKey(o, g_run.letters, g_run.segments[segment][read]);
    }
  }
  if (o.picked == kUndecided) {
    Require(waited, "waits for more keys");
    Require(g_run.redraws == static_cast<int>(g_run.modes.size()), "every change redrawn");
  } else {
    Require(!waited, "picks once a key decides");
    Require(picked == (o.picked == 0 ? nullptr : menus[o.picked - 1]), "the picked menu");
    Require(g_run.redraws == static_cast<int>(segment) - 1, "changes before the pick redrawn");
    Require(g_machine.key_count == static_cast<int>(g_run.segments[segment - 1].size() - read),
            "keys after the deciding one stay in the buffer");
    Require(!g_memory_host.scroll_marks.above && !g_memory_host.scroll_marks.below,
            "the marks go with the box");
  }

  // Below the screen's last row, and above the stored screen, nothing is
  // drawn; outside text memory only the DOS cursor and the mode in force
  // change.
  int below = g_screen_rows * kBytesPerRow;
  for (int area = 0; area < kTextMemorySize; area += kAttributeArea) {
    Require(memcmp(g_machine.text_memory + area + below, untouched.text_memory + area + below,
                   kAttributeArea - below) == 0,
            "nothing drawn below the screen");
  }
  untouched.work_area[kWorkCursorRow] = g_machine.work_area[kWorkCursorRow];
  untouched.work_area[kWorkCursorColumn] = g_machine.work_area[kWorkCursorColumn];
  if (g_run.redraws > 0) {
    int mode = g_run.modes[g_run.redraws - 1];
    untouched.work_area[kWorkTextRowsMinusOne] = kRowsMinusOne[mode];
    untouched.work_area[kWorkModeFlags] = static_cast<uint8_t>(
        mode == 2 ? untouched.work_area[kWorkModeFlags] | kHighResolutionBit
                  : untouched.work_area[kWorkModeFlags] & ~kHighResolutionBit);
  }
  Require(memcmp(untouched.work_area, g_machine.work_area, kWorkAreaSize) == 0,
          "work area untouched but for the DOS cursor and the mode");
  Require(memcmp(untouched.function_keys, g_machine.function_keys,
                 sizeof g_machine.function_keys) == 0,
          "function keys untouched");
  Require(!g_machine.stop_pending && g_machine.host_end == kHostEndNone, "no break");

  ResetMemoryPlatform();
  return 0;
}
