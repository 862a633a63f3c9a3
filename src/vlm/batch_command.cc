// SPDX-License-Identifier: MIT
#include "vlm/batch_command.h"

#include <stddef.h>

#include "vlm/ascii_case.h"
#include "vlm/shell_form.h"

namespace {

// Sorts a batch line into one of the interpreter's own commands or a line for the shell, running
// one parser up to twice. ParseWrittenLine parses the line as written and settles whose it is;
// ParseExpandedLine parses the expanded text with the shell tests off, to get the values.
// ParseLine strips "@", cuts out the command word and leaves operands to helpers. No state is kept
// between calls, and a command owns copies of its text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// What ends a command word at a DOS prompt.
bool IsSeparator(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

// A bare prefix test: what follows is not looked at, so "echo.text" matches "echo.".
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

// "Path_2" passes; "1A" and an empty name do not, and ParseExport then leaves the line to the
// shell.
bool IsShellName(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '_' && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

BatchCommand Make(BatchCommandKind kind, std::string_view text = {}) {
  BatchCommand command;
  command.kind = kind;
  // Provisional: ParseLine sets the final value once it knows about "@".
  command.shown = true;
  command.text = std::string(text);
  return command;
}

// "echo" with text is the shell's echo, so that it treats $HOME, $(...),
// quotes and globs as every other shell line does. Only the forms the batch
// protocol and DOS menus need stay ours.
BatchCommand ParseEcho(std::string_view line, std::string_view rest) {
  std::string_view word = TrimBlanks(rest);
  if (word.empty()) return Make(kBatchEchoState);
  if (SameIgnoringAsciiCase(word, "off")) return Make(kBatchEchoOff);
  if (SameIgnoringAsciiCase(word, "on")) return Make(kBatchEchoOn);
  // The whole line goes on, not the trimmed word, so the blanks at its end survive.
  return Make(kBatchHostCommand, line);
}

// "echo." prints the rest as it stands, an empty line when there is none;
// with a redirection it is the shell's echo.
BatchCommand ParseEchoDot(std::string_view text, bool as_written) {
  if (as_written && HasShellOperator(text)) {
    // The dot is dropped, as the shell's command is plain echo: "echo.>empty.txt" becomes "echo
    // >empty.txt".
    return Make(kBatchHostCommand, "echo " + std::string(text));
  }
  return Make(kBatchEchoText, text);
}

BatchCommand ParseChangeDirectory(std::string_view line, std::string_view rest,
                                  bool as_written) {
  std::string_view dir = TrimBlanks(rest);
  if (dir.empty()) return Make(kBatchShowDirectory);
  // "cd src && make" is a shell line; its cd lasts for that line only.
  if (as_written && HasShellOperator(dir)) return Make(kBatchHostCommand, line);
  BatchCommand command = Make(kBatchChangeDirectory);
  command.written = std::string(dir);
  // Without the size test a lone quote mark would count as both ends of a pair.
  if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') {
    dir = dir.substr(1, dir.size() - 2);
  }
  command.text = std::string(dir);
  return command;
}

BatchCommand ParseExport(std::string_view line, std::string_view rest, bool as_written) {
  std::string_view assignment = SkipBlanks(rest);
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || !IsShellName(assignment.substr(0, eq)) ||
      (as_written && HasShellOperator(assignment))) {
    return Make(kBatchHostCommand, line);
  }
  BatchCommand command = Make(kBatchExport);
  command.name = std::string(assignment.substr(0, eq));
  // Blanks at the end are cut here, while ParseSet keeps them as part of the value.
  command.value = std::string(TrimBlanks(assignment.substr(eq + 1)));
  command.written = command.value;
  return command;
}

// Takes no as_written, since shell operators are never looked for: "set PATH=/x;/y|z" stays a
// variable with all of that as its value.
BatchCommand ParseSet(std::string_view rest) {
  std::string_view assignment = SkipBlanks(rest);
  // Trimmed for this test alone; the value below is cut from the untrimmed text.
  if (TrimBlanks(assignment).empty()) return Make(kBatchListVariables);
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) return Make(kBatchSetSyntaxError);
  BatchCommand command = Make(kBatchSetVariable);
  command.name = std::string(assignment.substr(0, eq));
  command.value = std::string(assignment.substr(eq + 1));
  return command;
}

BatchCommand ParseGoto(std::string_view rest) {
  std::string_view label = SkipBlanks(rest);
  if (!label.empty() && label.front() == ':') label.remove_prefix(1);
  size_t end = 0;
  while (end < label.size() && !IsSeparator(label[end])) ++end;
  return Make(kBatchGoto, label.substr(0, end));
}

// With as_written false the line is the expanded one of a line already
// found to be one of ours: what the values put in cannot make it a shell
// line.
BatchCommand ParseLine(std::string_view line, bool as_written) {
  std::string_view rest = SkipBlanks(line);
  bool quiet = false;
  while (!rest.empty() && rest.front() == '@') {
    quiet = true;
    rest = SkipBlanks(rest.substr(1));
  }
  BatchCommand command;
  if (rest.empty() || rest.front() == ':') {
    command = Make(kBatchNothing);
    // Returns before the assignment at the end, which would otherwise mark an empty line or a
    // label as shown.
    command.shown = false;
    return command;
  }
  size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  std::string_view after = rest.substr(end);
  if (StartsWithWord(word, "echo.")) {
    // Five is the length of "echo.". The cut is made in rest, because a dot ends no word and the
    // command word already holds the start of the text.
    command = ParseEchoDot(rest.substr(5), as_written);
  } else if (SameIgnoringAsciiCase(word, "echo")) {
    command = ParseEcho(rest, after);
  } else if (SameIgnoringAsciiCase(word, "rem")) {
    command = Make(kBatchNothing);
  } else if (SameIgnoringAsciiCase(word, "shift")) {
    command = Make(kBatchShift);
  } else if (SameIgnoringAsciiCase(word, "cd") || SameIgnoringAsciiCase(word, "chdir")) {
    command = ParseChangeDirectory(rest, after, as_written);
  } else if (SameIgnoringAsciiCase(word, "set")) {
    command = ParseSet(after);
  } else if (SameIgnoringAsciiCase(word, "goto")) {
    command = ParseGoto(after);
  } else if (word == "export") {  // a shell word: its case counts
    command = ParseExport(rest, after, as_written);
  } else {
    // Taken from rest, so "@  ls -l" reaches the shell as "ls -l".
    command = Make(kBatchHostCommand, rest);
  }
  command.shown = !quiet;
  return command;
}

}  // namespace

BatchCommand ParseWrittenLine(std::string_view written) { return ParseLine(written, true); }

BatchCommand ParseExpandedLine(const BatchCommand& as_written, std::string_view expanded) {
  // Returning the first parse keeps a value from changing the owner: "echo %1" given "off" stays a
  // shell line and does not switch echo off.
  if (as_written.kind == kBatchHostCommand || as_written.kind == kBatchNothing) {
    return as_written;
  }
  // The kind may still change among our own commands: "cd %1" with an empty value becomes a plain
  // "cd", which shows the directory.
  BatchCommand own = ParseLine(expanded, false);
  // The second parse saw the values already put in, so the form before expansion has to come from
  // the first.
  own.written = as_written.written;
  return own;
}

BatchCommand ParseBatchLine(std::string_view written, std::string_view expanded) {
  return ParseExpandedLine(ParseWrittenLine(written), expanded);
}

BatchCommand ParseBatchLine(std::string_view line) { return ParseBatchLine(line, line); }

// Gives "again" for "  : again here". The result is a view into line and lasts no longer than the
// text behind it. A colon with no name after it gives "" too, the same as no label.
std::string_view LabelOfLine(std::string_view line) {
  std::string_view rest = SkipBlanks(line);
  if (rest.empty() || rest.front() != ':') return {};
  rest = SkipBlanks(rest.substr(1));
  size_t end = 0;
  while (end < rest.size() && !IsSeparator(rest[end])) ++end;
  return rest.substr(0, end);
}

bool SameLabel(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }
