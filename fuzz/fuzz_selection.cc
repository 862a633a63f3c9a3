// SPDX-License-Identifier: MIT
// A small menu store built from the input, then the rest of the input as
// PC-9801 key codes in the BIOS key buffer, and SelectMenu until it picks or
// the keys run out. The outcome must be the one the selection rules give
// for those keys; the box must stay on the screen; and nothing but text
// memory (and the DOS cursor bytes) may change.
//
// Input: screen mode, number of menus (0-100), heading length and bytes,
// then per menu a key letter, a title length and the title; then the keys.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <string>

#include "fuzz_input.h"
#include "driver/screen_size.h"
#include "menu/menu_store.h"
#include "platform/machine.h"
#include "platform/memory/memory_host.h"
#include "screen/console.h"
#include "selector/key_table.h"
#include "selector/selection.h"

namespace {

constexpr int kExhausted = -1;

// The screens the host sets up: 20, 25 and 31 rows (the last in high
// resolution), without the function-key line.
void SetScreenMode(uint8_t b) {
  static const uint8_t kRowsMinusOne[3] = {19, 24, 30};
  uint8_t rows_minus_one = kRowsMinusOne[b % 3];
  SetWorkByte(kWorkTextRowsMinusOne, rows_minus_one);
  SetWorkByte(kWorkModeFlags, rows_minus_one == 30 ? kHighResolutionBit : 0);
  g_screen_columns = kScreenColumns;
  g_screen_rows = static_cast<uint16_t>(rows_minus_one + 1);
}

uint8_t Translate(uint8_t key_code) {
  uint8_t c = KeyTable.entries[key_code];
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

struct Pick {
  int menu;            // from 1; 0 for ESC, or kExhausted
  size_t keys_read;    // the keys taken out of the buffer
  bool by_letter;
  uint8_t letter;      // the translated key that picked by letter
};

Pick ExpectPick(const std::vector<MenuRecord*>& menus, const std::vector<uint8_t>& keys) {
  int n = static_cast<int>(menus.size());
  int current = 1;
  for (size_t read = 1; read <= keys.size(); read++) {
    uint8_t c = Translate(keys[read - 1]);
    if (c == kKeyUp) {
      if (current > 1) current--;
    } else if (c == kKeyDown) {
      if (current < n) current++;
    } else if (c == kKeyReturn || c == kKeySpace) {
      if (n > 0) return {current, read, false, 0};
    } else if (c == kKeyEscape) {
      return {0, read, false, 0};
    } else {
      int match = 0;
      for (int i = 1; i <= n; i++) {
        if (menus[i - 1]->key_letter == c) match = i;
      }
      if (match > 0) return {match, read, true, c};
    }
  }
  return {kExhausted, keys.size(), false, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  ResetMemoryPlatform();
  SetScreenMode(in.Byte());
  int menu_count = in.Byte() % 101;

  std::vector<MenuRecord*> menus;
  std::vector<uint8_t> keys;
  MenuRecord* picked = nullptr;
  bool exhausted = false;
  static Pc98Machine untouched;

  uint16_t code = RunAsProcess([&]() {
    ConsoleInit();
    std::string heading = in.Field();
    SetMenuHeading(reinterpret_cast<const uint8_t*>(heading.data()), heading.size());
    MenuRecord* root = CreateRootRecord();
    MenuRecord* last = root;
    for (int i = 0; i < menu_count; i++) {
      uint8_t key_letter = in.Byte();
      std::string title = in.Field();
      last = AppendMenu(last, key_letter, reinterpret_cast<const uint8_t*>(title.data()),
                        title.size());
      menus.push_back(last);
    }
    while (in.size > 0 && keys.size() < kKeyBufferSize) {
      keys.push_back(in.Byte());
      PushKey(keys.back(), 0);
    }

    memcpy(&untouched, &g_machine, sizeof g_machine);
    try {
      picked = SelectMenu(root);
    } catch (const KeysExhausted&) {
      exhausted = true;
    }
  });
  Require(code == 0xFFFF, "the selection never ends the run");

  Pick expected = ExpectPick(menus, keys);
  if (expected.menu == kExhausted) {
    Require(exhausted, "waits for more keys");
  } else {
    Require(!exhausted, "picks before the keys run out");
    Require(picked == (expected.menu == 0 ? nullptr : menus[expected.menu - 1]),
            "the picked menu");
    if (expected.by_letter) Require(picked->key_letter == expected.letter, "the key's letter");
  }
  Require(g_machine.key_count == static_cast<int>(keys.size() - expected.keys_read),
          "keys after the deciding one stay in the buffer");
  if (picked != nullptr) {
    bool in_chain = false;
    for (MenuRecord* m : menus) in_chain = in_chain || m == picked;
    Require(in_chain, "the pick is one of the chain's records");
  }

  // Below the screen's last row and above the stored screen nothing is
  // drawn; outside text memory only the DOS cursor moves.
  int below = g_screen_rows * kBytesPerRow;
  for (int area = 0; area < kTextMemorySize; area += kAttributeArea) {
    Require(memcmp(g_machine.text_memory + area + below, untouched.text_memory + area + below,
                   kAttributeArea - below) == 0,
            "nothing drawn below the screen");
  }
  untouched.work_area[kWorkCursorRow] = g_machine.work_area[kWorkCursorRow];
  untouched.work_area[kWorkCursorColumn] = g_machine.work_area[kWorkCursorColumn];
  Require(memcmp(untouched.work_area, g_machine.work_area, kWorkAreaSize) == 0,
          "work area untouched but for the DOS cursor");
  Require(memcmp(untouched.function_keys, g_machine.function_keys,
                 sizeof g_machine.function_keys) == 0,
          "function keys untouched");
  Require(!g_machine.stop_pending && g_machine.host_end == kHostEndNone, "no break");

  ResetMemoryPlatform();
  return 0;
}
