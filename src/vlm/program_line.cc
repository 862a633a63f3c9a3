// SPDX-License-Identifier: MIT
#include "vlm/program_line.h"

#include "vlm/ascii_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

ProgramLine ReadProgramLine(std::string_view line) {
  size_t at = line.find_first_not_of(" \t");
  // "@ @vlm x" passes both marks and gives the name "vlm" with the rest " x".
  while (at != std::string_view::npos && line[at] == '@') {
    at = line.find_first_not_of(" \t", at + 1);
  }
  if (at == std::string_view::npos) return {kShellLine, {}};
  std::string_view from_name = line.substr(at);
  size_t end = from_name.find_first_of(" \t");
  if (end == std::string_view::npos) end = from_name.size();
  std::string_view name = from_name.substr(0, end);
  std::string_view rest = from_name.substr(end);
  // The whole word must match, so "vlm;" goes to the shell.
  if (SameIgnoringAsciiCase(name, "velmora")) return {kVelmoraLine, rest};
  if (SameIgnoringAsciiCase(name, "vlm")) return {kVlmLine, rest};
  return {kShellLine, {}};
}

std::vector<std::string> ProgramLineWords(std::string_view rest, const BatchArguments& args,
                                          const BatchEnvironment& env) {
  std::vector<std::string> words;
  std::string word;
  size_t i = 0;
  // One pass beyond the last byte stores a word that no blank ends.
  while (i <= rest.size()) {
    if (i == rest.size() || IsBlank(rest[i])) {
      // A form with an empty value adds nothing, so standing alone it leaves no word.
      if (!word.empty()) words.push_back(word);
      word.clear();
      ++i;
    } else if (rest[i] == '%') {
      PercentForm form = ReadPercentForm(rest, i, args, env);
      // Blanks in the value do not split: "a%1" with "b c" gives the one word "ab c". The form's
      // length must be above zero, or the loop would not advance.
      word += form.text;
      i += form.length;
    } else {
      word += rest[i];
      ++i;
    }
  }
  return words;
}
