// SPDX-License-Identifier: MIT
#include "platform/host/terminal/text_mode.h"

#include <gtest/gtest.h>

namespace {

TEST(TextModeTest, TheLargestModeTheTerminalHolds) {
  struct Case {
    int rows;
    uint8_t flags_before;
    uint8_t flags;
    uint8_t rows_minus_one;
  } cases[] = {
      {20, 0x00, 0x00, 19},  {24, 0x00, 0x00, 19},  {25, 0x00, 0x00, 24},
      {30, 0x00, 0x00, 24},  {31, 0x00, 0x08, 30},  {60, 0x00, 0x08, 30},
      // The other bits of 0501h stay as they are; only high resolution goes.
      {25, 0x09, 0x01, 24},  {31, 0x01, 0x09, 30},  {10, 0x08, 0x00, 19},
  };
  for (const Case& k : cases) {
    ScreenChange mode = TextModeForRows(k.rows, k.flags_before);
    EXPECT_TRUE(mode.pending);
    EXPECT_EQ(mode.mode_flags, k.flags) << k.rows << " rows";
    EXPECT_EQ(mode.rows_minus_one, k.rows_minus_one) << k.rows << " rows";
  }
}

}  // namespace
