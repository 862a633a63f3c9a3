// SPDX-License-Identifier: MIT
#include "vlm/program_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two tables set down how a batch line is told apart as a velmora, vlm or shell line, and how what
// follows the command becomes words. The first gives raw lines to ReadProgramLine and compares
// kind and rest; the second gives such a rest to ProgramLineWords with arguments and an
// environment. The rest keeps its leading blank, so " %1" comes out of the first table and goes
// into the second unchanged.
TEST(ProgramLine, KnowsVelmoraAndVlmByTheFirstWordAsWritten) {
  struct Case {
    const char* line;
    ProgramLineKind kind;
    const char* rest;
  } cases[] = {
      {"velmora %1", kVelmoraLine, " %1"},
      {"VELMORA MAIN.MNU", kVelmoraLine, " MAIN.MNU"},
      {"@velmora", kVelmoraLine, ""},
      {"  @ \tvelmora %1", kVelmoraLine, " %1"},
      {"vlm SUB.MNU %1", kVlmLine, " SUB.MNU %1"},
      {"@Vlm\tSUB.MNU", kVlmLine, "\tSUB.MNU"},
      {"vlm", kVlmLine, ""},
      // A shell line, whatever it starts in turn.
      {"velmorax %1", kShellLine, ""},
      {"echo velmora", kShellLine, ""},
      {"/usr/bin/velmora %1", kShellLine, ""},
      {"sh -c 'vlm SUB.MNU'", kShellLine, ""},
      {"env vlm SUB.MNU", kShellLine, ""},
      {"vlm;rm x", kShellLine, ""},
      {"%PROGRAM% x", kShellLine, ""},  // a value cannot make one
      {"", kShellLine, ""},
      {"@", kShellLine, ""},
  };
  for (const Case& c : cases) {
    ProgramLine line = ReadProgramLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.rest, c.rest) << c.line;
  }
}

TEST(ProgramLine, WordsSplitAtBlanksAndAValueIsOneWord) {
  BatchArguments args;
  // Indexed from %0, so %1 is MAIN.MNU and %3 the empty value; the 5000 bytes of %4 must come
  // through whole, as one word.
  args.values = {"vlm", "MAIN.MNU", "my file.txt", "", std::string(5000, 'x')};
  BatchEnvironment env;
  env.entries = {"MENU=SUB.MNU", "SPACED=a  b"};
  struct Case {
    const char* rest;
    std::vector<std::string> words;
  } cases[] = {
      {" %1", {"MAIN.MNU"}},
      {" SUB.MNU %2", {"SUB.MNU", "my file.txt"}},
      {"\t %MENU%  x\t", {"SUB.MNU", "x"}},
      {" %SPACED%", {"a  b"}},
      {" a%2b", {"amy file.txtb"}},
      {" %3 %1", {"MAIN.MNU"}},  // an empty value is no word
      {" %3x", {"x"}},
      {" %4", {std::string(5000, 'x')}},
      {" 100%% \"a b\" $HOME;|>x", {"100%", "\"a", "b\"", "$HOME;|>x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramLineWords(c.rest, args, env), c.words) << c.rest;
}

}  // namespace
