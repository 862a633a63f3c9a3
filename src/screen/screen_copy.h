// SPDX-License-Identifier: MIT
// The copy of the text screen taken before anything is drawn and put back
// at a normal end.
#ifndef VELMORA_SCREEN_SCREEN_COPY_H_
#define VELMORA_SCREEN_SCREEN_COPY_H_

#include <stdint.h>

// Text memory offsets 0000h-3FE0h: 3FE1h-3FFFh are never copied.
constexpr int kScreenBufferSize = 0x3FE1;

bool IsHighResolution();
void SaveTextScreen(uint8_t* buffer);
void RestoreTextScreen(const uint8_t* buffer);

#endif  // VELMORA_SCREEN_SCREEN_COPY_H_
