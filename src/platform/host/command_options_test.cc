// SPDX-License-Identifier: MIT
#include "platform/host/command_options.h"

#include <string.h>

#include <vector>

#include <gtest/gtest.h>

namespace {

// Runs a table of whole command lines through ReadCommandOptions and compares all three result
// fields with the expected ones. The rows pair each option with its near misses: wrong case, a
// missing or second FILE, a lone "-", and an option word after "--" or after a menu file. Operands
// stays 1 in every row but those that begin with "--", where it is 2.
TEST(ReadCommandOptions, OnlyTheFirstArgumentIsAnOptionAndDashDashEndsThem) {
  struct Case {
    std::vector<const char*> argv;
    CommandAction action;
    const char* file;
    int operands;
  } cases[] = {
      {{"velmora"}, kActionRun, nullptr, 1},
      {{"velmora", "MAIN.MNU"}, kActionRun, nullptr, 1},
      {{"velmora", "--help"}, kActionHelp, nullptr, 1},
      {{"velmora", "-h"}, kActionHelp, nullptr, 1},
      {{"velmora", "--help", "MAIN.MNU"}, kActionHelp, nullptr, 1},
      {{"velmora", "--version"}, kActionVersion, nullptr, 1},
      {{"velmora", "--check", "MAIN.MNU"}, kActionCheck, "MAIN.MNU", 1},
      {{"velmora", "--check", "--", "-x.MNU"}, kActionCheck, "-x.MNU", 1},
      {{"velmora", "--check"}, kActionMistake, nullptr, 1},
      {{"velmora", "--check", "--"}, kActionMistake, nullptr, 1},
      {{"velmora", "--check", "A.MNU", "B.MNU"}, kActionMistake, nullptr, 1},
      {{"velmora", "-x"}, kActionUnknown, "-x", 1},
      {{"velmora", "--bogus", "MAIN.MNU"}, kActionUnknown, "--bogus", 1},
      {{"velmora", "--HELP"}, kActionUnknown, "--HELP", 1},
      {{"velmora", "--"}, kActionRun, nullptr, 2},
      {{"velmora", "--", "-x.MNU"}, kActionRun, nullptr, 2},
      {{"velmora", "--", "--help"}, kActionRun, nullptr, 2},
      // DOS's switch is a path here, as any other name is a menu file.
      {{"velmora", "/?"}, kActionRun, nullptr, 1},
      {{"velmora", "-"}, kActionRun, nullptr, 1},
      {{"velmora", "MAIN.MNU", "--help"}, kActionRun, nullptr, 1},
  };
  for (const Case& c : cases) {
    // The vectors have no null pointer at their end as a real argv has, so argc alone bounds what
    // may be read.
    CommandOptions options = ReadCommandOptions(static_cast<int>(c.argv.size()), c.argv.data());
    // The command line joined into one string, so that a failure tells which row it came from.
    std::string shown;
    for (const char* word : c.argv) shown += std::string(" ") + word;
    EXPECT_EQ(options.action, c.action) << shown;
    EXPECT_EQ(options.operands, c.operands) << shown;
    if (c.file == nullptr) {
      EXPECT_EQ(options.file, nullptr) << shown;
    } else {
      // Ends the whole test when the pointer is null, so later rows do not run.
      ASSERT_NE(options.file, nullptr) << shown;
      EXPECT_STREQ(options.file, c.file) << shown;
    }
  }
}

}  // namespace
