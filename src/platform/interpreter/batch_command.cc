/*
 * Sorts an already expanded batch line into a BatchCommand without running anything.
 * ParseBatchLine strips blanks and "@", cuts off the first word and passes what follows to the
 * parser for that word; a word it does not know makes the whole line a host command. The echo and
 * cd parsers also receive the full line, so that they can hand it to the shell unchanged when it
 * holds a shell operator. LabelOfLine and SameLabel serve the search for the target of a goto.
 */
#include "platform/interpreter/batch_command.h"

#include <stddef.h>

#include "platform/interpreter/ascii_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What ends a command word at a DOS prompt.
bool IsSeparator(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

// A prefix test only: the word may go on after it, as "echo.text" does after "echo.".
bool StartsWithWord(std::string_view line, std::string_view word) {
  return line.size() >= word.size() && SameIgnoringAsciiCase(line.substr(0, word.size()), word);
}

std::string_view SkipBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimBlanks(std::string_view s) {
  s = SkipBlanks(s);
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

// A line that redirects, pipes or chains commands needs the shell: the DOS
// interpreter applied redirection to its own commands too, so "echo x > f"
// must write the file, and "cd dir && make" is a shell line, not a cd.
bool NeedsShell(std::string_view s) {
  // Quotes are not looked at, so an operator inside them, as in echo "a;b", sends the line to the
  // shell as well.
  return s.find_first_of("|<>&;`") != std::string_view::npos;
}

BatchCommand Make(BatchCommandKind kind, std::string_view text = {}) {
  BatchCommand command;
  command.kind = kind;
  command.shown = true;
  command.text = std::string(text);
  return command;
}

BatchCommand ParseEcho(std::string_view line, std::string_view rest) {
  if (TrimBlanks(rest).empty()) return Make(kBatchEchoState);
  if (NeedsShell(rest)) return Make(kBatchHostCommand, line);
  std::string_view word = TrimBlanks(rest);
  if (SameIgnoringAsciiCase(word, "off")) return Make(kBatchEchoOff);
  if (SameIgnoringAsciiCase(word, "on")) return Make(kBatchEchoOn);
  // The word ended at a separator and the rest is not blank, so there is a first character to
  // drop; blanks after it and at the end are kept as text.
  return Make(kBatchEchoText, rest.substr(1));  // one separator goes
}

BatchCommand ParseChangeDirectory(std::string_view line, std::string_view rest) {
  std::string_view dir = TrimBlanks(rest);
  if (dir.empty()) return Make(kBatchShowDirectory);
  if (NeedsShell(dir)) return Make(kBatchHostCommand, line);
  // A lone quote is both front and back; asking for two characters keeps size() - 2 from wrapping
  // around.
  if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') {
    dir = dir.substr(1, dir.size() - 2);
  }
  return Make(kBatchChangeDirectory, dir);
}

BatchCommand ParseSet(std::string_view rest) {
  std::string_view assignment = SkipBlanks(rest);
  if (TrimBlanks(assignment).empty()) return Make(kBatchListVariables);
  size_t eq = assignment.find('=');
  // With "set =x" the sign is at 0 and leaves no name. Blanks before the sign are not trimmed:
  // "set A =b" names "A ".
  if (eq == std::string_view::npos || eq == 0) return Make(kBatchSetSyntaxError);
  BatchCommand command = Make(kBatchSetVariable);
  command.name = std::string(assignment.substr(0, eq));
  command.value = std::string(assignment.substr(eq + 1));
  return command;
}

BatchCommand ParseGoto(std::string_view rest) {
  std::string_view label = SkipBlanks(rest);
  // The colon is optional, so "goto :end" and "goto end" give the same label, in the form
  // LabelOfLine returns.
  if (!label.empty() && label.front() == ':') label.remove_prefix(1);
  size_t end = 0;
  while (end < label.size() && !IsSeparator(label[end])) ++end;
  return Make(kBatchGoto, label.substr(0, end));
}

}  // namespace

BatchCommand ParseBatchLine(std::string_view line) {
  std::string_view rest = SkipBlanks(line);
  bool quiet = false;
  while (!rest.empty() && rest.front() == '@') {
    quiet = true;
    rest = SkipBlanks(rest.substr(1));
  }
  BatchCommand command;
  if (rest.empty() || rest.front() == ':') {
    command = Make(kBatchNothing);
    command.shown = false;
    return command;
  }
  size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  std::string_view after = rest.substr(end);
  // A dot is no separator, so "echo.a b" has the word "echo.a" and would match none of the plain
  // names below. The text is taken from the whole rest, giving "a b".
  if (StartsWithWord(word, "echo.")) {
    std::string_view text = rest.substr(5);
    command = NeedsShell(text) ? Make(kBatchHostCommand, "echo " + std::string(text))
                               : Make(kBatchEchoText, text);
  } else if (SameIgnoringAsciiCase(word, "echo")) {
    command = ParseEcho(rest, after);
  } else if (SameIgnoringAsciiCase(word, "rem")) {
    command = Make(kBatchNothing);
  } else if (SameIgnoringAsciiCase(word, "shift")) {
    command = Make(kBatchShift);
  } else if (SameIgnoringAsciiCase(word, "cd") || SameIgnoringAsciiCase(word, "chdir")) {
    command = ParseChangeDirectory(rest, after);
  } else if (SameIgnoringAsciiCase(word, "set")) {
    command = ParseSet(after);
  } else if (SameIgnoringAsciiCase(word, "goto")) {
    command = ParseGoto(after);
  } else {
    command = Make(kBatchHostCommand, rest);
  }
  command.shown = !quiet;
  return command;
}

// The result points into the line and lives no longer than its characters. A bare ":" also gives
// "", just like a line that is no label.
std::string_view LabelOfLine(std::string_view line) {
  std::string_view rest = SkipBlanks(line);
  if (rest.empty() || rest.front() != ':') return {};
  rest = SkipBlanks(rest.substr(1));
  size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  return rest.substr(0, end);
}

bool SameLabel(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }
