// SPDX-License-Identifier: MIT
#include "vlm/batch_command.h"

#include <gtest/gtest.h>

namespace {

// Tables of batch lines fix how the parser sorts and cuts them. This first one, like those for
// shown and for set, uses the form with a single argument, where the line serves as its own
// expansion. The export test and the table after it pass written and expanded text apart, to show
// which of the two each field comes from. Labels come last, as they are read by a function of
// their own.
TEST(ParseBatchLine, KindsAndTheirText) {
  struct Case {
    const char* line;
    BatchCommandKind kind;
    // Empty for "set" and "export" rows too: their result is in name and value, which this table
    // does not compare.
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
      // echo with text is the shell's.
      {"echo hello  world ", kBatchHostCommand, "echo hello  world "},
      {"Echo $HOME", kBatchHostCommand, "Echo $HOME"},
      {"echo offside", kBatchHostCommand, "echo offside"},
      {"echo.", kBatchEchoText, ""},
      {"ECHO.text", kBatchEchoText, "text"},
      {"echo hi > out.txt", kBatchHostCommand, "echo hi > out.txt"},
      {"echo.>empty.txt", kBatchHostCommand, "echo >empty.txt"},
      {"shift", kBatchShift, ""},
      {"  SHIFT", kBatchShift, ""},
      {"cd /tmp", kBatchChangeDirectory, "/tmp"},
      {"chdir  sub dir  ", kBatchChangeDirectory, "sub dir"},
      {"cd \"my dir\"", kBatchChangeDirectory, "my dir"},
      {"cd \"a;b\"", kBatchChangeDirectory, "a;b"},
      {"cd C:\\TOOLS", kBatchChangeDirectory, "C:\\TOOLS"},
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
      {"export A=1", kBatchExport, ""},
      {"export A=1 && make", kBatchHostCommand, "export A=1 && make"},
      {"export -p", kBatchHostCommand, "export -p"},
      {"export 1A=x", kBatchHostCommand, "export 1A=x"},
      {"EXPORT A=1", kBatchHostCommand, "EXPORT A=1"},
  };
  for (const Case& c : cases) {
    BatchCommand command = ParseBatchLine(c.line);
    EXPECT_EQ(command.kind, c.kind) << c.line;
    // Compared exactly, so blanks count: "echo hello  world " must keep the one at its end, while
    // "chdir  sub dir  " must lose both.
    EXPECT_EQ(command.text, c.text) << c.line;
  }
}

// Being shown does not follow from the kind: "rem note" and ":label" both give kBatchNothing, yet
// the first is shown and the second is not.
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

// With "SET  A=b=c" the search stops at the first sign, so the name is "A" and the second sign
// stays in the value "b=c".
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
    // Name and value mean nothing for another kind, so a wrong kind ends the test here, with the
    // rows after it untried.
    ASSERT_EQ(command.kind, kBatchSetVariable) << c.line;
    EXPECT_EQ(command.name, c.name) << c.line;
    EXPECT_EQ(command.value, c.value) << c.line;
  }
}

TEST(ParseBatchLine, ExportKeepsTheNameAndTheValueAsWritten) {
  // The two texts differ in %X% alone; $HOME stands in both, since expanding it is not the
  // parser's work. The blank at the end must go from both results.
  BatchCommand command = ParseBatchLine("export Path_2=$HOME/bin:%X% ", "export Path_2=$HOME/bin:/x ");
  ASSERT_EQ(command.kind, kBatchExport);
  EXPECT_EQ(command.name, "Path_2");
  EXPECT_EQ(command.value, "$HOME/bin:/x");
  // Comes from the first parse, so it still holds %X% where value has /x.
  EXPECT_EQ(command.written, "$HOME/bin:%X%");
}

// The line as written decides what runs; what a percent form puts in
// cannot make one of our commands a shell line, nor the other way round.
TEST(ParseBatchLine, TheWrittenLineDecidesTheKind) {
  struct Case {
    const char* written;
    const char* expanded;
    BatchCommandKind kind;
    const char* text;
    // What the command's written field must hold: the operand before expansion for "cd", and empty
    // for the other kinds in this table.
    const char* as_written;
  } cases[] = {
      {"cd %1", "cd a && touch X", kBatchChangeDirectory, "a && touch X", "%1"},
      {"cd %1", "cd ", kBatchShowDirectory, "", "%1"},
      {"cd \"%1\"", "cd \"my dir\"", kBatchChangeDirectory, "my dir", "\"%1\""},
      {"echo.%1", "echo.> X", kBatchEchoText, "> X", ""},
      {"echo %1", "echo off", kBatchHostCommand, "echo %1", ""},
      {"%1", "cd /", kBatchHostCommand, "%1", ""},
      {"set A=%1", "set A=x; touch X", kBatchSetVariable, "", ""},
      {"goto %1", "goto end", kBatchGoto, "end", ""},
      {"@rem %1", "@rem x", kBatchNothing, "", ""},
  };
  for (const Case& c : cases) {
    // For "cd %1" the written line has no operator and is ours; the second parse does not look for
    // one, so "a && touch X" becomes a directory name and touch is not run.
    BatchCommand command = ParseBatchLine(c.written, c.expanded);
    EXPECT_EQ(command.kind, c.kind) << c.written;
    // For a shell line this is the written text with %1 still in it, as the values are put in by
    // the caller.
    EXPECT_EQ(command.text, c.text) << c.written;
    EXPECT_EQ(command.written, c.as_written) << c.written;
  }
}

// The name starts after blanks on either side of the colon and ends at the next separator, so "  :
// again here" gives "again".
TEST(LabelOfLine, NamesTheLabel) {
  EXPECT_EQ(LabelOfLine(":end"), "end");
  EXPECT_EQ(LabelOfLine("  : again here"), "again");
  // A colon makes a label as the first character after blanks, not further along the line.
  EXPECT_EQ(LabelOfLine("echo :end"), "");
  EXPECT_EQ(LabelOfLine(""), "");
  EXPECT_TRUE(SameLabel("End", "eND"));
  // Whole names are compared: a label that merely begins with the wanted one must not be taken for
  // it.
  EXPECT_FALSE(SameLabel("end", "ending"));
}

}  // namespace
