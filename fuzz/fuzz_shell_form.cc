// SPDX-License-Identifier: MIT
// The shell form against the shells themselves, for longer than the unit
// test's fixed seed: the input's bytes choose a line from the grammar of
// generated_shell_lines.h and its two values, the first bytes from a list
// of hostile values, the rest made of pieces that mean something to a
// shell. The line is refused, or every shell prints what the grammar says
// and creates nothing.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <iterator>
#include <string>

#include "fuzz_input.h"
#include "vlm/generated_shell_lines.h"
#include "vlm/shell_form.h"

namespace {

const char* const kPieces[] = {
    "*", "?", "[", "]", " ", "  ", "\t", "'", "\"", "\\", "`", "$", "(", ")", "{", "}", ";",
    "&", "|", ">", "<", "~", "#", "-", "=", "a", "\n", "%", "$(touch M)", "x[", "esac", ";;",
};

std::string g_directory;

void RemoveDirectory() {
  std::string present = g_directory + "/present";
  unlink(present.c_str());
  rmdir(g_directory.c_str());
}

// A directory of its own to run the shells in, with one file for a stray
// glob to find.
const char* Directory() {
  if (!g_directory.empty()) return g_directory.c_str();
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-form-XXXXXX";
  Require(mkdtemp(&pattern[0]) != nullptr, "directory created");
  g_directory = pattern;
  FILE* f = fopen((g_directory + "/present").c_str(), "w");
  Require(f != nullptr, "file created");
  fclose(f);
  atexit(RemoveDirectory);
  return g_directory.c_str();
}

int EntriesOf(const char* dir) {
  DIR* d = opendir(dir);
  Require(d != nullptr, "directory there");
  int entries = 0;
  while (readdir(d) != nullptr) entries++;
  closedir(d);
  return entries;
}

std::string ValueFrom(GrammarChoices* choices) {
  const std::vector<std::string>& hostile = HostileValues();
  unsigned pick = Choose(choices, static_cast<unsigned>(hostile.size() + 1));
  if (pick < hostile.size()) return hostile[pick];
  std::string value;
  unsigned pieces = 1 + Choose(choices, 6);
  for (unsigned i = 0; i < pieces; i++) value += kPieces[Choose(choices, std::size(kPieces))];
  if (value.back() == '\n') value += 'a';  // $(...) drops a last newline
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GrammarChoices choices;
  choices.data = data;
  choices.size = size;
  GeneratedLine generated = GenerateShellLine(&choices);
  std::string first = ValueFrom(&choices);
  std::string second = ValueFrom(&choices);
  BatchArguments args;
  args.values = {"vlm", first, second};
  ShellLine line = ShellFormOfLine(generated.line, args, BatchEnvironment());
  if (!line.refused.empty()) return 0;
  std::string expected = ExpectedOutput(generated.prints, first, second);
  for (const char* shell : kRealShells) {
    if (RunShellForm(shell, line, Directory()) != expected) {
      fprintf(stderr, "%s: %s\n", shell, generated.line.c_str());
      Require(false, "every shell prints the values whole");
    }
  }
  Require(EntriesOf(Directory()) == 3, "nothing created by a value");
  return 0;
}
