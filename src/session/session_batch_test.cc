// SPDX-License-Identifier: MIT
#include "session/session_batch.h"

#include <gtest/gtest.h>

namespace {

// Pins down both session checks with plain values, so no real directory or descriptor is needed:
// the stat record is filled in by hand and the user is 1000 throughout.
TEST(SessionBatch, OnlyAPrivateDirectoryOfTheUsersOwn) {
  struct Case {
    mode_t mode;
    uid_t owner;
    const char* trouble;
  } cases[] = {
      {S_IFDIR | 0700, 1000, ""},
      {S_IFDIR | 0755, 1000, ""},
      {S_IFDIR | 0720, 1000, "others can write to it"},
      {S_IFDIR | 0702, 1000, "others can write to it"},
      {S_IFDIR | 01777, 1000, "others can write to it"},  // sticky is not private
      {S_IFDIR | 0700, 0, "it belongs to another user"},
      {S_IFREG | 0600, 1000, "it is not a directory"},
      {S_IFIFO | 0600, 1000, "it is not a directory"},
  };
  for (const Case& c : cases) {
    struct stat st = {};
    st.st_mode = c.mode;
    st.st_uid = c.owner;
    // Octal output lets a failing row be matched with the modes in the table.
    EXPECT_EQ(PrivateDirectoryTrouble(st, 1000), c.trouble) << std::oct << c.mode;
  }
}

TEST(SessionBatch, TheVariableNamesADescriptorByItsNumberAlone) {
  EXPECT_EQ(SessionDescriptorOf("3"), 3);
  EXPECT_EQ(SessionDescriptorOf("17"), 17);
  // strtol would read "+3", " 3" and "3x" as 3; here they must fail, and so must a number too
  // large for an int.
  for (const char* value : {"", "-3", "+3", " 3", "3 ", "3x", "/run/user/1000/velmora/pts-3",
                            "99999999999999999999"}) {
    EXPECT_EQ(SessionDescriptorOf(value), -1) << value;
  }
  EXPECT_EQ(SessionDescriptorOf(nullptr), -1);
}

}  // namespace
