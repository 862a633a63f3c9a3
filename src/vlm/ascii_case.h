// SPDX-License-Identifier: MIT
// DOS compares names and command words without regard to the case of ASCII
// letters; bytes above 7Fh are compared as they are.
#ifndef VELMORA_VLM_ASCII_CASE_H_
#define VELMORA_VLM_ASCII_CASE_H_

#include <stddef.h>

#include <string_view>

inline char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

#endif  // VELMORA_VLM_ASCII_CASE_H_
