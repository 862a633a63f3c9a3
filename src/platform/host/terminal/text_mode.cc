// SPDX-License-Identifier: MIT
#include "platform/host/terminal/text_mode.h"

ScreenChange TextModeForRows(int terminal_rows, uint8_t mode_flags) {
  // The 20-row mode is the fallback, even below 20 rows; 24 rows still give 19, and 30 give 24.
  ScreenChange mode{true, static_cast<uint8_t>(mode_flags & ~kHighResolutionBit), 19};
  if (terminal_rows >= 31) {
    mode.mode_flags = static_cast<uint8_t>(mode.mode_flags | kHighResolutionBit);
    mode.rows_minus_one = 30;
  } else if (terminal_rows >= 25) {
    mode.rows_minus_one = 24;
  }
  return mode;
}
