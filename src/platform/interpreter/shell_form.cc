#include "platform/interpreter/shell_form.h"

namespace {

// Follows the quoting of a shell line byte by byte, as far as it decides
// how a text inserted at that point is read. A command substitution "$(...)"
// starts unquoted again, even inside "...", and ends at its ")".
struct Substitution {
  ShellQuote outer;  // the quote it stands in
  int depth;         // parentheses open in it, its own included
};

struct QuoteScan {
  ShellQuote quote = kShellUnquoted;
  bool escaped = false;  // the byte before was a backslash that quotes this one
  bool dollar = false;   // the byte before was a "$" that can start "$("
  std::vector<Substitution> substitutions;
};

void ScanParenthesis(QuoteScan* scan, char c, bool after_dollar) {
  if (c == '(' && after_dollar) {
    scan->substitutions.push_back({scan->quote, 1});
    scan->quote = kShellUnquoted;
    return;
  }
  if (scan->quote != kShellUnquoted || scan->substitutions.empty()) return;
  Substitution& open = scan->substitutions.back();
  if (c == '(') ++open.depth;
  if (c == ')' && --open.depth == 0) {
    scan->quote = open.outer;
    scan->substitutions.pop_back();
  }
}

void ScanByte(QuoteScan* scan, char c) {
  bool dollar = scan->dollar;
  scan->dollar = false;
  if (scan->escaped) {
    scan->escaped = false;
    return;
  }
  if (c == '(' || c == ')') {
    ScanParenthesis(scan, c, dollar);
    return;
  }
  switch (scan->quote) {
    case kShellUnquoted:
      if (c == '\\') scan->escaped = true;
      if (c == '\'') scan->quote = kShellSingleQuoted;
      if (c == '"') scan->quote = kShellDoubleQuoted;
      if (c == '$') scan->dollar = true;
      break;
    case kShellDoubleQuoted:
      if (c == '\\') scan->escaped = true;
      if (c == '"') scan->quote = kShellUnquoted;
      if (c == '$') scan->dollar = true;
      break;
    case kShellSingleQuoted:
      if (c == '\'') scan->quote = kShellUnquoted;
      break;
  }
}

// Equal values share one parameter.
size_t ParameterFor(ShellLine* line, const std::string& value) {
  for (size_t i = 0; i < line->values.size(); ++i) {
    if (line->values[i] == value) return i + 1;
  }
  line->values.push_back(value);
  return line->values.size();
}

}  // namespace

void AppendShellReference(ShellQuote quote, size_t n, std::string* script) {
  std::string name = "${" + std::to_string(n) + "}";
  switch (quote) {
    case kShellUnquoted:
      *script += "${" + std::to_string(n) + ":+\"" + name + "\"}";
      break;
    case kShellDoubleQuoted:
      *script += name;
      break;
    case kShellSingleQuoted:
      // Out of the single quotes, the value in double quotes, back in.
      *script += "'\"" + name + "\"'";
      break;
  }
}

ShellLine ShellFormOfLine(std::string_view line, const BatchArguments& args,
                          const BatchEnvironment& env) {
  ShellLine shell;
  QuoteScan scan;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '%') {
      shell.script += line[i];
      ScanByte(&scan, line[i]);
      ++i;
      continue;
    }
    PercentForm form = ReadPercentForm(line, i, args, env);
    if (!form.is_value) {
      // "%%" gives a plain %. A % with no second % after it stays, and what
      // follows it is the line's own text, scanned as such.
      shell.script += '%';
      ScanByte(&scan, '%');
      bool doubled = i + 1 < line.size() && line[i + 1] == '%';
      i += doubled ? 2 : 1;
      continue;
    }
    i += form.length;
    if (scan.escaped) {
      // A backslash before %1 would quote the reference's first byte. As
      // text it quoted the value's first character: bare, that is the
      // character itself, so the backslash goes; in double quotes it stands
      // for itself before an ordinary character, so it is doubled.
      if (scan.quote == kShellUnquoted) {
        shell.script.pop_back();
      } else {
        shell.script += '\\';
      }
      scan.escaped = false;
    }
    AppendShellReference(scan.quote, ParameterFor(&shell, form.text), &shell.script);
  }
  return shell;
}

bool HasShellOperator(std::string_view line) {
  QuoteScan scan;
  for (char c : line) {
    bool bare = scan.quote == kShellUnquoted && !scan.escaped && scan.substitutions.empty();
    if (bare && (c == '|' || c == '&' || c == ';' || c == '<' || c == '>')) return true;
    ScanByte(&scan, c);
  }
  return false;
}

bool HasShellExpansion(std::string_view text) {
  if (!text.empty() && text.front() == '~') return true;
  return text.find_first_of("$`'\"\\*?[") != std::string_view::npos;
}
