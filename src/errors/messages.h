// SPDX-License-Identifier: MIT
// The message line shown when a run ends on an error: one text per error
// code, Japanese for the DOS and run-time codes, English for the file-state
// codes. The texts are Shift-JIS bytes, as the screen shows them.
#ifndef VELMORA_ERRORS_MESSAGES_H_
#define VELMORA_ERRORS_MESSAGES_H_

#include <stdint.h>

#include "platform/short_string.h"

constexpr int kMessageCount = 39;

struct MessageEntry {
  uint16_t code;
  const char* text;  // Shift-JIS, NUL-terminated
};

extern const MessageEntry kMessageTable[kMessageCount];

// The code's text, or the empty string for 0, 1 and codes not in the table.
ShortString<255> ErrorMessageText(uint16_t code);

#endif  // VELMORA_ERRORS_MESSAGES_H_
