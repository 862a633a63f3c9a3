// SPDX-License-Identifier: MIT
// The shell form held against the shells themselves: generated lines,
// hostile values, every shell a system may have as /bin/sh.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vlm/generated_shell_lines.h"
#include "vlm/shell_form.h"

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

class GeneratedLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vlm-generated-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // Something for a stray glob to find.
    FILE* f = fopen((dir_ + "/present").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    for (const char* shell : kRealShells) {
      ASSERT_EQ(access(shell, X_OK), 0) << shell << " (scripts/install-deps installs it)";
    }
  }
  void TearDown() override {
    for (const std::string& name : Names(dir_)) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

// Each line either is refused, or prints every value whole under every
// shell, and nothing else runs. A fixed seed and count keep the run short
// and the same each time; scripts/fuzz runs the grammar longer.
TEST_F(GeneratedLinesTest, ValuesAreTextUnderEveryShellOrTheLineIsRefused) {
  constexpr int kLines = 400;
  GrammarChoices choices;
  choices.state = 0x5eed;
  const std::vector<std::string>& values = HostileValues();
  int ran = 0;
  for (int i = 0; i < kLines; ++i) {
    GeneratedLine generated = GenerateShellLine(&choices);
    const std::string& first = values[Choose(&choices, values.size())];
    const std::string& second = values[Choose(&choices, values.size())];
    BatchArguments args;
    args.values = {"vlm", first, second};
    ShellLine line = ShellFormOfLine(generated.line, args, BatchEnvironment());
    if (!line.refused.empty()) continue;
    ++ran;
    std::string expected = ExpectedOutput(generated.prints, first, second);
    for (const char* shell : kRealShells) {
      EXPECT_EQ(RunShellForm(shell, line, dir_.c_str()), expected)
          << shell << ": " << generated.line << "\n  with %1 " << testing::PrintToString(first)
          << ", %2 " << testing::PrintToString(second);
    }
    ASSERT_EQ(Names(dir_), std::vector<std::string>{"present"}) << generated.line;
  }
  // The grammar makes lines that run, not only refusals.
  EXPECT_GT(ran, kLines / 3);
}

}  // namespace
