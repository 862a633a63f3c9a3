/*
 * Feeds single lines to the parser through tables and compares the fields of the command that
 * comes back, printing the line when one differs. Kind and text, the shown flag, and the name and
 * value of set each have their own table, and label matching is checked last. Nothing is executed,
 * so the paths and programs in the lines need not exist.
 */
#include "platform/interpreter/batch_command.h"

#include <gtest/gtest.h>

namespace {

// Near misses stand beside the real commands: "cdrom", "setup.sh" and "echoes" begin like built-in
// words but must reach the shell whole. For commands without text the expected text is empty,
// which catches leftovers such as the argument of a rem.
TEST(ParseBatchLine, KindsAndTheirText) {
  struct Case {
    const char* line;
    BatchCommandKind kind;
    const char* text;
  } cases[] = {
      {"", kBatchNothing, ""},
      {"   ", kBatchNothing, ""},
      {"@", kBatchNothing, ""},
      {":loop", kBatchNothing, ""},
      {"rem anything > here", kBatchNothing, ""},
      {"REM", kBatchNothing, ""},
      {"echo off", kBatchEchoOff, ""},
      {"@ECHO Off", kBatchEchoOff, ""},
      {"echo  on ", kBatchEchoOn, ""},
      {"echo", kBatchEchoState, ""},
      {"echo   ", kBatchEchoState, ""},
      {"echo hello  world ", kBatchEchoText, "hello  world "},
      {"Echo  two", kBatchEchoText, " two"},  // one separator goes, no more
      {"echo offside", kBatchEchoText, "offside"},
      {"echo.", kBatchEchoText, ""},
      {"ECHO.text", kBatchEchoText, "text"},
      {"echo hi > out.txt", kBatchHostCommand, "echo hi > out.txt"},
      {"echo.>empty.txt", kBatchHostCommand, "echo >empty.txt"},
      {"shift", kBatchShift, ""},
      {"  SHIFT", kBatchShift, ""},
      {"cd /tmp", kBatchChangeDirectory, "/tmp"},
      {"chdir  sub dir  ", kBatchChangeDirectory, "sub dir"},
      {"cd \"my dir\"", kBatchChangeDirectory, "my dir"},
      {"CD", kBatchShowDirectory, ""},
      {"cd src && make", kBatchHostCommand, "cd src && make"},
      {"set", kBatchListVariables, ""},
      {"set  ", kBatchListVariables, ""},
      {"set novalue", kBatchSetSyntaxError, ""},
      {"set =x", kBatchSetSyntaxError, ""},
      {"goto end", kBatchGoto, "end"},
      {"GOTO :End now", kBatchGoto, "End"},
      {"make all", kBatchHostCommand, "make all"},
      {"@  ls -l", kBatchHostCommand, "ls -l"},
      {"cdrom", kBatchHostCommand, "cdrom"},
      {"setup.sh", kBatchHostCommand, "setup.sh"},
      {"echoes", kBatchHostCommand, "echoes"},
      {"velmora %1", kBatchHostCommand, "velmora %1"},
  };
  for (const Case& c : cases) {
    BatchCommand command = ParseBatchLine(c.line);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    EXPECT_EQ(command.text, c.text) << c.line;
  }
}

// A rem line does nothing yet is shown, while a label or an empty line is not, so the flag cannot
// be derived from the kind alone.
TEST(ParseBatchLine, AtSignEmptyLinesAndLabelsAreNotShown) {
  struct Case {
    const char* line;
    bool shown;
  } cases[] = {
      {"echo off", true}, {"@echo off", false}, {"  @ make", false},
      {"rem note", true}, {"", false},          {":label", false},
      {"make", true},     {"@", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseBatchLine(c.line).shown, c.shown) << c.line;
  }
}

// Only the first sign divides: "A=b=c" gives "A" and "b=c". Blanks after it belong to the value,
// and an empty value still counts as setting a variable.
TEST(ParseBatchLine, SetSplitsAtTheFirstEqualsSign) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"set velmpath=/menus", "velmpath", "/menus"},
      {"SET  A=b=c", "A", "b=c"},
      {"set A=", "A", ""},
      {"set A= spaced ", "A", " spaced "},
      {"set PATH=/x;/y|z", "PATH", "/x;/y|z"},  // set never goes to the shell
  };
  for (const Case& c : cases) {
    BatchCommand command = ParseBatchLine(c.line);
    // Stops at a wrong kind, since name and value are filled in only for this one.
    ASSERT_EQ(command.kind, kBatchSetVariable) << c.line;
    EXPECT_EQ(command.name, c.name) << c.line;
    EXPECT_EQ(command.value, c.value) << c.line;
  }
}

TEST(LabelOfLine, NamesTheLabel) {
  EXPECT_EQ(LabelOfLine(":end"), "end");
  // Blanks around the colon are skipped and the label ends at the next separator, so "again here"
  // defines only "again".
  EXPECT_EQ(LabelOfLine("  : again here"), "again");
  EXPECT_EQ(LabelOfLine("echo :end"), "");
  EXPECT_EQ(LabelOfLine(""), "");
  EXPECT_TRUE(SameLabel("End", "eND"));
  EXPECT_FALSE(SameLabel("end", "ending"));
}

}  // namespace
