// SPDX-License-Identifier: MIT
#include "platform/host/command_options.h"

#include <string.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(ReadCommandOptions, OnlyTheExactWordsAsFirstArgumentAreOptions) {
  struct Case {
    std::vector<const char*> argv;
    CommandAction action;
    const char* file;
  } cases[] = {
      {{"velmora"}, kActionRun, nullptr},
      {{"velmora", "MAIN.MNU"}, kActionRun, nullptr},
      {{"velmora", "--help"}, kActionHelp, nullptr},
      {{"velmora", "-h"}, kActionHelp, nullptr},
      {{"velmora", "--help", "MAIN.MNU"}, kActionHelp, nullptr},
      {{"velmora", "--version"}, kActionVersion, nullptr},
      {{"velmora", "--check", "MAIN.MNU"}, kActionCheck, "MAIN.MNU"},
      {{"velmora", "--check"}, kActionMistake, nullptr},
      {{"velmora", "--check", "A.MNU", "B.MNU"}, kActionMistake, nullptr},
      // DOS's switch is a path here, as any other name is a menu file.
      {{"velmora", "/?"}, kActionRun, nullptr},
      {{"velmora", "-x"}, kActionRun, nullptr},
      {{"velmora", "--HELP"}, kActionRun, nullptr},
      {{"velmora", "MAIN.MNU", "--help"}, kActionRun, nullptr},
  };
  for (const Case& c : cases) {
    CommandOptions options = ReadCommandOptions(static_cast<int>(c.argv.size()), c.argv.data());
    std::string shown = c.argv.size() > 1 ? c.argv[1] : "(none)";
    EXPECT_EQ(options.action, c.action) << shown;
    if (c.file == nullptr) {
      EXPECT_EQ(options.file, nullptr) << shown;
    } else {
      ASSERT_NE(options.file, nullptr) << shown;
      EXPECT_STREQ(options.file, c.file) << shown;
    }
  }
}

}  // namespace
