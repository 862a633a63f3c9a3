// SPDX-License-Identifier: MIT
#include "vlm/batch_location.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the cutting and joining of paths with names that need not exist.
TEST(BatchLocation, DirectoryOfPath) {
  EXPECT_EQ(DirectoryOfPath("/opt/velmora/bin/vlm"), "/opt/velmora/bin");
  EXPECT_EQ(DirectoryOfPath("/vlm"), "/");
  EXPECT_EQ(DirectoryOfPath("vlm"), ".");
  EXPECT_EQ(DirectoryOfPath("bin/vlm"), "bin");
}

TEST(BatchLocation, AbsolutePathKeepsAbsoluteOnes) {
  EXPECT_EQ(AbsolutePath("/a/b.bat"), "/a/b.bat");
  std::string made = AbsolutePath("b.bat");
  EXPECT_EQ(made.front(), '/');
  // The last six characters show the name joined by a separator, whatever directory the test runs
  // in.
  EXPECT_EQ(made.substr(made.size() - 6), "/b.bat");
}

}  // namespace
