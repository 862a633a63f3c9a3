// SPDX-License-Identifier: MIT
#include "vlm/velmora_protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// Checks header recognition on plain strings, then the resumed offset on a temporary file
// rewritten for each case. The two strings are spelled out here apart from the ones under test, so
// a change to either side shows up as a failure.
const std::string kDos6Header = "@echo off\r\nvelmora %1\r\nshift\r\n";
const std::string kDos4Header = "echo off\r\nvelmora %1\r\nshift\r\n";

TEST(VelmoraProtocol, TellsAHeaderByItsBytes) {
  struct Case {
    std::string bytes;
    bool header;
  } cases[] = {
      {kDos6Header, true},
      {kDos4Header, true},
      {kDos6Header + "echo picked\r\n", true},
      {"", false},
      {kDos6Header.substr(0, 29), false},          // cut short
      {"@echo off\nvelmora %1\nshift\n", false},   // LF alone
      {"@ECHO OFF\r\nvelmora %1\r\nshift\r\n", false},
      {"echo picked\r\n", false},
      {"\x1A" + kDos6Header, false},
  };
  // The 29-byte case lacks just the final LF of a 30-byte header, so a match needs the whole of
  // it.
  for (const Case& c : cases) EXPECT_EQ(BeginsWithVelmoraHeader(c.bytes), c.header) << c.bytes;
}

TEST(VelmoraProtocol, ReadsOnAfterLineTwoOfTheHeaderNowWritten) {
  char name[] = "/tmp/vlm-protocol-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  auto write_file = [&](const std::string& bytes) {
    // "wb" empties the file first, so no bytes of a longer earlier case remain behind a shorter
    // one.
    FILE* f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  };
  struct Case {
    std::string now;
    uint64_t offset;
    uint64_t resumed;
  } cases[] = {
      {kDos6Header + "echo a\r\n", 23, 23},
      {kDos4Header + "echo a\r\n", 23, 22},  // was DOS 6, now told DOS 4
      {kDos6Header + "echo a\r\n", 22, 23},
      {kDos4Header, 22, 22},
      {"rem a file of another kind\r\n", 23, 23},
      {kDos4Header, 40, 40},                 // not after a header's line 2
  };
  // The offset moves only when it is 22 or 23 and the file has a header: 40 stays 40, and 23 in
  // the "rem" file stays 23.
  for (const Case& c : cases) {
    write_file(c.now);
    EXPECT_EQ(OffsetAfterVelmora(BatchFile{AT_FDCWD, name}, c.offset), c.resumed)
        << c.now << c.offset;
  }
  unlink(name);
  // With the file gone the open fails, and the empty bytes that result match no header.
  EXPECT_FALSE(HoldsVelmoraHeader(BatchFile{AT_FDCWD, name}));
}

}  // namespace
