// SPDX-License-Identifier: MIT
#include "vlm/batch_expand.h"

#include <string>

#include <gtest/gtest.h>

namespace {

BatchArguments Arguments() {
  BatchArguments args;
  args.values = {"vlm", "MAIN.MNU", "report.txt", "c", "d", "e", "f", "g", "h", "i", "tenth"};
  return args;
}

BatchEnvironment Environment() {
  BatchEnvironment env;
  env.entries = {"HOME=/home/u", "velmpath=/menus", "EMPTY=", "A B=spaced"};
  return env;
}

TEST(ExpandBatchLine, PercentForms) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"velmora %1", "velmora MAIN.MNU"},
      {"%0 %2 %9", "vlm report.txt i"},
      {"100%% done", "100% done"},
      {"%%1", "%1"},
      {"%%%1", "%MAIN.MNU"},
      {"cd %HOME%/src", "cd /home/u/src"},
      {"%home% %Home%", "/home/u /home/u"},
      {"%VELMPATH%", "/menus"},  // found whatever the case on either side
      {"[%UNSET%]", "[]"},
      {"[%EMPTY%]", "[]"},
      {"%A B%", "spaced"},
      {"50%", "50%"},            // a lone % at the end stays
      {"%", "%"},
      {"50% off", "50% off"},    // no closing %: the rest stays as written
      {"a%b%c%d", "ac%d"},
      {"no percent", "no percent"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandBatchLine(c.line, Arguments(), Environment()), c.expected) << c.line;
  }
}

TEST(ExpandBatchLine, ShiftMovesTheArgumentsDown) {
  BatchArguments args = Arguments();
  ShiftArguments(&args);
  EXPECT_EQ(ExpandBatchLine("%0|%1|%9", args, Environment()), "MAIN.MNU|report.txt|tenth");
  ShiftArguments(&args);
  EXPECT_EQ(ExpandBatchLine("%0|%1|%9", args, Environment()), "report.txt|c|");

  BatchArguments few;
  few.values = {"t.bat", "one"};
  ShiftArguments(&few);
  ShiftArguments(&few);
  ShiftArguments(&few);  // past the last: everything is empty, nothing breaks
  EXPECT_EQ(ExpandBatchLine("[%0%1]", few, Environment()), "[]");
}

TEST(ExpandBatchLine, InsertedValuesAreNotExpandedAgain) {
  BatchArguments args;
  args.values = {"t.bat", "%HOME%", "%2"};
  EXPECT_EQ(ExpandBatchLine("echo %1 %2", args, Environment()), "echo %HOME% %2");
}

TEST(ConvertShiftJis, ConvertsAndKeepsWhatDoesNotConvert) {
  struct Case {
    std::string sjis;
    std::string utf8;
  } cases[] = {
      {"echo abc", "echo abc"},
      {"\x93\xfa\x96\x7b", "日本"},
      {"\xb1\xb2", "ｱｲ"},                       // half-width katakana
      {"c:\\dir~", "c:\\dir~"},                // 5Ch and 7Eh stay ASCII
      {"\x95\x5c", "表"},                      // 5Ch as a second byte
      {"a\x85\x40z", "a\x85\x40z"},            // an unassigned pair
      {"ok\x81", "ok\x81"},                    // a lead byte cut off
      {"\xff\x93\xfa", "\xff日"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertShiftJis(c.sjis), c.utf8) << testing::PrintToString(c.sjis);
  }
  std::string long_line;
  for (int i = 0; i < 1000; ++i) long_line += "\x93\xfa";
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "日";
  EXPECT_EQ(ConvertShiftJis(long_line), expected);
}

// The order a batch line goes through: the line is converted, the
// arguments from the host command line go in unconverted.
TEST(ConvertShiftJis, ArgumentsGoInUnconverted) {
  BatchArguments args;
  args.values = {"vlm", "レポート.txt"};
  std::string line = ConvertShiftJis("\x95\xd2\x8f\x57 %1");  // "編集 %1"
  EXPECT_EQ(ExpandBatchLine(line, args, Environment()), "編集 レポート.txt");
}

}  // namespace
