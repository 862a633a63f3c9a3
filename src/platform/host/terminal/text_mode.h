// SPDX-License-Identifier: MIT
// The text mode a PC-98 would be in to fill a terminal of so many rows:
// 20, 25 or 31 text rows (the last is the high-resolution mode), as the
// BIOS work area keeps it.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TEXT_MODE_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TEXT_MODE_H_

#include "platform/machine.h"

// The mode's work-area bytes, marked pending; `mode_flags` is what 0501h
// holds now, of which only the high-resolution bit changes.
ScreenChange TextModeForRows(int terminal_rows, uint8_t mode_flags);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TEXT_MODE_H_
