// SPDX-License-Identifier: MIT
#include "selector/selection.h"

#include "driver/screen_size.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/events.h"
#include "platform/machine.h"
#include "screen/console.h"
#include "selector/key_table.h"
#include "selector/menu_box.h"
#include "selector/text_style.h"

namespace {

// The state of the running SelectMenu, which DrawMenuItem and MoveHighlight
// work on.
struct Selection {
  MenuRecord* root;
  MenuRecord** menus;  // 1 to count; entry 0 unused
  uint16_t count;
  uint16_t current;
  uint16_t previous;
  MenuBoxLayout box;
  uint16_t first_shown;  // the menu on the first item row
};

Selection g_selection;

uint16_t LastShown() {
  return static_cast<uint16_t>(g_selection.first_shown + g_selection.box.shown - 1);
}

// A clipped box scrolls its item rows so that menu i is on one of them.
// Lines are padded to the row there, since other titles take their rows.
bool ScrollTo(uint16_t i) {
  if (i < g_selection.first_shown) {
    g_selection.first_shown = i;
    return true;
  }
  if (i > LastShown()) {
    g_selection.first_shown = static_cast<uint16_t>(i - g_selection.box.shown + 1);
    return true;
  }
  return false;
}

// The frame of a clipped list shows whether menus are hidden above or
// below, on the right border beside the first and last item rows.
void ShowScrollMarks() {
  const MenuBoxLayout& box = g_selection.box;
  bool above = g_selection.first_shown > 1;
  bool below = LastShown() < g_selection.count;
  DisplayScrollMarks(box.right, box.top - 1, above, box.bottom - 1, below);
}

// Without menus there is nothing to pick but ESC: the pointer to the menu
// file checker shows at once, two rows below the box's bottom border (on
// screen row top, from 1; the display counts from 0).
void ShowEmptyBoxHint() {
  if (g_selection.count == 0) DisplayEmptyBoxHint(g_selection.box.top + 2 - 1);
}

void DrawShownItems() {
  for (uint16_t i = g_selection.first_shown; i <= LastShown(); i++) DrawMenuItem(i);
  ShowScrollMarks();
}

uint8_t Translate(uint8_t key_code) {
  uint8_t c = KeyTable.entries[key_code];
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  return c;
}

// The keys the loop acts on before it looks at key letters.
bool IsSelectionKey(uint8_t c) {
  return c == kKeyUp || c == kKeyDown || c == kKeyReturn || c == kKeySpace ||
         c == kKeyEscape;
}

MenuRecord* MatchKeyLetter(uint8_t c) {
  MenuRecord* match = nullptr;
  for (uint16_t i = 1; i <= g_selection.count; i++) {
    if (g_selection.menus[i]->key_letter == c) match = g_selection.menus[i];
  }
  return match;
}

void EnterMenus(MenuRecord* root) {
  int count = CountMenus(root);
  g_selection.menus =
      static_cast<MenuRecord**>(ReserveMemory(sizeof(MenuRecord*) * (count + 1u)));
  uint16_t n = 0;
  for (MenuRecord* m = root->link; m != nullptr; m = m->link) g_selection.menus[++n] = m;
  g_selection.count = n;
}

}  // namespace

bool KeyLetterReachable(uint8_t key_letter) {
  if (IsSelectionKey(key_letter)) return false;
  for (int code = 0; code < 256; code++) {
    if (Translate(static_cast<uint8_t>(code)) == key_letter) return true;
  }
  return false;
}

bool KeyLetterOnKeypadOnly(uint8_t key_letter) {
  if (!KeyLetterReachable(key_letter)) return false;
  for (int code = 0; code < 256; code++) {
    bool on_pad = code >= kKeyCodePadFirst && code <= kKeyCodePadLast;
    if (!on_pad && Translate(static_cast<uint8_t>(code)) == key_letter) return false;
  }
  return true;
}

uint8_t ReadKeyCode() { return static_cast<uint8_t>(BiosReadKey() >> 8); }

void DrawMenuItem(uint16_t i) {
  const MenuRecord* menu = g_selection.menus[i];
  const MenuBoxLayout& box = g_selection.box;
  ConsoleMoveCursor(1, static_cast<uint8_t>(i - g_selection.first_shown + 1));
  ShortString<255> line;
  AppendShort(line, " ");
  AppendShort(line, &menu->key_letter, 1);
  AppendShort(line, " ");
  uint16_t shown = menu->title.length;
  // A title cut to the box ends before a double-byte character that would
  // not fit; one that fits keeps all its bytes.
  if (shown > box.longest) shown = ShownLength(menu->title.bytes, menu->title.length, box.longest);
  AppendShort(line, menu->title.bytes, shown);
  // A lead byte left alone at the end of the title goes out single-byte,
  // as the heading's does: held back, it would take the next cell written.
  uint16_t whole = ShownLength(line.bytes, line.length, line.length);
  ConsoleWrite(line.bytes, whole);
  if (whole < line.length) {
    ConsoleDoubleByteOutput = false;
    ConsoleWrite(line.bytes + whole, line.length - whole);
    ConsoleDoubleByteOutput = true;
  }
  if (box.clipped) {
    ShortString<255> padding;
    while (line.length + padding.length < box.longest + 3) AppendShort(padding, " ");
    if (padding.length > 0) ConsoleWrite(padding);
  }
}

void MoveHighlight(uint16_t i) {
  SetTextStyle(kStyleItem);
  if (ScrollTo(i)) {
    DrawShownItems();
  } else {
    DrawMenuItem(g_selection.previous);
  }
  SetTextStyle(kStyleHighlight);
  DrawMenuItem(i);
}

namespace {

MenuRecord* RunSelection(MenuRecord* root) {
  DrawMenuBox(root);
  g_selection = Selection{};
  g_selection.root = root;
  g_selection.box = MeasureMenuBox(root, g_screen_columns, g_screen_rows);
  EnterMenus(root);
  g_selection.first_shown = 1;
  SetTextStyle(kStyleItem);
  if (g_selection.count > 0) DrawShownItems();
  ShowEmptyBoxHint();

  g_selection.current = 1;
  g_selection.previous = 1;
  MenuRecord* result = nullptr;
  if (g_selection.count > 0) MoveHighlight(1);

  for (;;) {
    uint8_t c = Translate(ReadKeyCode());
    if (c == kKeyUp) {
      if (g_selection.current > 1) {
        g_selection.previous = g_selection.current--;
        MoveHighlight(g_selection.current);
      }
    } else if (c == kKeyDown) {
      if (g_selection.current < g_selection.count) {
        g_selection.previous = g_selection.current++;
        MoveHighlight(g_selection.current);
      }
    } else if (c == kKeyReturn || c == kKeySpace) {
      if (g_selection.count > 0) return g_selection.menus[g_selection.current];
    } else if (c == kKeyEscape) {
      return result;
    } else {
      result = MatchKeyLetter(c);
      if (result != nullptr) return result;
    }
  }
}
}  // namespace

void RedrawSelection() {
  if (g_selection.menus == nullptr) return;
  // The frame window is cleared in the plain white that DOS starts with.
  SetTextStyle(kStyleItem);
  DrawMenuBox(g_selection.root);
  g_selection.box = MeasureMenuBox(g_selection.root, g_screen_columns, g_screen_rows);
  // As many menus as fit from the first one shown on, and the highlight on
  // one of the rows.
  uint16_t shown = g_selection.box.shown;
  uint16_t last_first = g_selection.count > shown
                            ? static_cast<uint16_t>(g_selection.count - shown + 1)
                            : 1;
  if (g_selection.first_shown > last_first) g_selection.first_shown = last_first;
  ScrollTo(g_selection.current);
  SetTextStyle(kStyleItem);
  ShowEmptyBoxHint();
  if (g_selection.count == 0) return;
  DrawShownItems();
  SetTextStyle(kStyleHighlight);
  DrawMenuItem(g_selection.current);
}

MenuRecord* SelectMenu(MenuRecord* root) {
  MenuRecord* picked = RunSelection(root);
  // The marks and the hint belong to the box, which the restored screen
  // takes away.
  DisplayScrollMarks(0, 0, false, 0, false);
  DisplayEmptyBoxHint(-1);
  return picked;
}
