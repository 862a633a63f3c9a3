// SPDX-License-Identifier: MIT
// PC-9801 key code to character. The table stands in the program file
// behind the marker "KEYTABLE", so that it can be found and changed there;
// the program reads it through that very block and never reads the marker.
#ifndef VELMORA_SELECTOR_KEY_TABLE_H_
#define VELMORA_SELECTOR_KEY_TABLE_H_

#include <stdint.h>

#include "platform/short_string.h"

struct KeyTableBlock {
  ShortString<9> marker;  // 08h "KEYTABLE" 00h
  uint8_t entries[256];   // letters in lower case; FFh: the key stands for nothing
};

static_assert(sizeof(KeyTableBlock) == 266, "marker and table are one block");

// Global by the system's own design: one block in the program file.
extern KeyTableBlock KeyTable;

// The key codes of the numeric pad.
constexpr uint8_t kKeyCodePadFirst = 0x40;
constexpr uint8_t kKeyCodePadLast = 0x50;

// The values with a meaning of their own in the selection loop.
constexpr uint8_t kKeyUp = 0x05;
constexpr uint8_t kKeyDown = 0x18;
constexpr uint8_t kKeyReturn = 0x0D;
constexpr uint8_t kKeySpace = 0x20;
constexpr uint8_t kKeyEscape = 0x1B;

#endif  // VELMORA_SELECTOR_KEY_TABLE_H_
