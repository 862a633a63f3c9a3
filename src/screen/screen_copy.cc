// SPDX-License-Identifier: MIT
#include "screen/screen_copy.h"

#include <string.h>

#include "platform/display.h"
#include "platform/machine.h"

// A PC-9801 keeps its text memory at A000h, or at E000h in high-resolution
// mode. The emulated machine has one text memory in either mode, so the
// copies below have nothing to choose between.
bool IsHighResolution() {
  return (WorkByte(kWorkModeFlags) & kHighResolutionBit) != 0;
}

void SaveTextScreen(uint8_t* buffer) {
  memcpy(buffer, g_machine.text_memory, kScreenBufferSize);
}

void RestoreTextScreen(const uint8_t* buffer) {
  memcpy(g_machine.text_memory, buffer, kScreenBufferSize);
  DisplayRefresh();
}
