// SPDX-License-Identifier: MIT
#include "vlm/velmora_protocol.h"

#include <unistd.h>

#include <string>

namespace {

constexpr std::string_view kHeaders[] = {
    "@echo off\r\nvelmora %1\r\nshift\r\n",
    "echo off\r\nvelmora %1\r\nshift\r\n",
};
constexpr std::string_view kShift = "shift\r\n";

bool BeginsWith(std::string_view bytes, std::string_view prefix) {
  // Bytes shorter than the prefix give a shorter view, which compares unequal.
  return bytes.substr(0, prefix.size()) == prefix;
}

// The first bytes of the file, at most `size`; "" when it cannot be read.
std::string FirstBytes(const BatchFile& file, size_t size) {
  int fd = OpenBatchFile(file);
  if (fd < 0) return std::string();
  std::string bytes(size, '\0');
  size_t got = 0;
  // One read may return less than asked; end of file or an error keeps what came.
  while (got < size) {
    ssize_t n = read(fd, &bytes[got], size - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

}  // namespace

bool BeginsWithVelmoraHeader(std::string_view bytes) {
  for (std::string_view header : kHeaders) {
    if (BeginsWith(bytes, header)) return true;
  }
  return false;
}

bool HoldsVelmoraHeader(const BatchFile& file) {
  return BeginsWithVelmoraHeader(FirstBytes(file, kLongestVelmoraHeader));
}

uint64_t OffsetAfterVelmora(const BatchFile& file, uint64_t offset) {
  bool after_a_line_2 = false;
  for (std::string_view header : kHeaders) {
    // 30 - 7 = 23 with the "@", 29 - 7 = 22 without.
    if (offset == header.size() - kShift.size()) after_a_line_2 = true;
  }
  if (!after_a_line_2) return offset;
  std::string bytes = FirstBytes(file, kLongestVelmoraHeader);
  for (std::string_view header : kHeaders) {
    if (BeginsWith(bytes, header)) return header.size() - kShift.size();
  }
  return offset;
}
