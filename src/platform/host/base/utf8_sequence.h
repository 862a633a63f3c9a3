// SPDX-License-Identifier: MIT
// Where a multi-byte UTF-8 sequence stands whole in a text: the host's
// encoding and the terminal's codeset convert a character only then, and
// pass a byte that starts none, or a sequence cut short, on its own.
#ifndef VELMORA_PLATFORM_HOST_BASE_UTF8_SEQUENCE_H_
#define VELMORA_PLATFORM_HOST_BASE_UTF8_SEQUENCE_H_

#include <stddef.h>
#include <stdint.h>

// The length (2 to 4) of the whole UTF-8 sequence that starts at `at`, or
// 0 when the byte there is ASCII, starts no sequence, or its continuation
// bytes are missing or wrong.
inline size_t WholeUtf8SequenceAt(const char* text, size_t size, size_t at) {
  uint8_t b = static_cast<uint8_t>(text[at]);
  size_t length = 0;
  if (b >= 0xC2 && b <= 0xDF) length = 2;
  if (b >= 0xE0 && b <= 0xEF) length = 3;
  if (b >= 0xF0 && b <= 0xF4) length = 4;
  if (length == 0 || at + length > size) return 0;
  for (size_t i = 1; i < length; i++) {
    uint8_t c = static_cast<uint8_t>(text[at + i]);
    if (c < 0x80 || c > 0xBF) return 0;
  }
  return length;
}

#endif  // VELMORA_PLATFORM_HOST_BASE_UTF8_SEQUENCE_H_
