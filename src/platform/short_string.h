// SPDX-License-Identifier: MIT
// A short string: a length byte and up to kCapacity bytes, as the DOS-era
// language runtime keeps them. Assigning a longer value keeps its first
// bytes up to the capacity; nothing here ever writes past the record.
#ifndef VELMORA_PLATFORM_SHORT_STRING_H_
#define VELMORA_PLATFORM_SHORT_STRING_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <string_view>

template <int kCapacity>
struct ShortString {
  static_assert(kCapacity >= 1 && kCapacity <= 255, "length is one byte");
  static constexpr int capacity = kCapacity;
  uint8_t length = 0;
  uint8_t bytes[kCapacity] = {};
};

template <int N>
void AssignShort(ShortString<N>& s, const void* data, size_t size) {
  size_t n = size < static_cast<size_t>(N) ? size : static_cast<size_t>(N);
  if (n > 0) memmove(s.bytes, data, n);
  s.length = static_cast<uint8_t>(n);
}

template <int N>
void AssignShort(ShortString<N>& s, std::string_view text) {
  AssignShort(s, text.data(), text.size());
}

// Copies between short strings of any capacities, cutting to the target's.
template <int N, int M>
void AssignShort(ShortString<N>& s, const ShortString<M>& from) {
  AssignShort(s, from.bytes, from.length);
}

// Appends, keeping what fits.
template <int N>
void AppendShort(ShortString<N>& s, const void* data, size_t size) {
  size_t room = static_cast<size_t>(N) - s.length;
  size_t n = size < room ? size : room;
  if (n > 0) memmove(s.bytes + s.length, data, n);
  s.length = static_cast<uint8_t>(s.length + n);
}

template <int N>
void AppendShort(ShortString<N>& s, std::string_view text) {
  AppendShort(s, text.data(), text.size());
}

template <int N, int M>
void AppendShort(ShortString<N>& s, const ShortString<M>& from) {
  AppendShort(s, from.bytes, from.length);
}

template <int N>
std::string_view ShortView(const ShortString<N>& s) {
  return std::string_view(reinterpret_cast<const char*>(s.bytes), s.length);
}

template <int N>
std::string ShortText(const ShortString<N>& s) {
  return std::string(ShortView(s));
}

template <int N>
ShortString<N> MakeShort(std::string_view text) {
  ShortString<N> s;
  AssignShort(s, text);
  return s;
}

#endif  // VELMORA_PLATFORM_SHORT_STRING_H_
