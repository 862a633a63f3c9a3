// SPDX-License-Identifier: MIT
// The shell form against the shells themselves, for longer than the unit
// test's fixed seed: the input's bytes choose a line from the grammar of
// generated_shell_lines.h and its two values, the first bytes from a list
// of hostile values, the rest made of pieces that mean something to a
// shell. The line is refused, or every shell prints what the grammar says
// and creates nothing.
#include <iterator>
#include <string>

#include "fuzz_input.h"
#include "shell_directory.h"
#include "vlm/generated_shell_lines.h"
#include "vlm/shell_form.h"

namespace {

const char* const kPieces[] = {
    "*", "?", "[", "]", " ", "  ", "\t", "'", "\"", "\\", "`", "$", "(", ")", "{", "}", ";",
    "&", "|", ">", "<", "~", "#", "-", "=", "a", "\n", "%", "$(touch M)", "x[", "esac", ";;",
};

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
  const char* dir = ShellDirectory("present");  // a file for a stray glob to find
  for (const char* shell : kRealShells) {
    if (RunShellForm(shell, line, dir) != expected) {
      fprintf(stderr, "%s: %s\n", shell, generated.line.c_str());
      Require(false, "every shell prints the values whole");
    }
  }
  Require(EntriesOf(dir) == 3, "nothing created by a value");
  return 0;
}
