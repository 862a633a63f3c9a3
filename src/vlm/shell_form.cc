// SPDX-License-Identifier: MIT
#include "vlm/shell_form.h"

#include "vlm/shell_reference.h"
#include "vlm/shell_refusal.h"
#include "vlm/shell_scan.h"

namespace {

// Equal values share one parameter.
size_t ParameterFor(ShellLine* line, const std::string& value) {
  for (size_t i = 0; i < line->values.size(); ++i) {
    if (line->values[i] == value) return i + 1;
  }
  line->values.push_back(value);
  return line->values.size();
}

ShellLine Refused(std::string why) {
  ShellLine shell;
  shell.refused = std::move(why);
  return shell;
}

}  // namespace

ShellLine ShellFormOfLine(std::string_view line, const BatchArguments& args,
                          const BatchEnvironment& env) {
  ShellLine shell;
  shell.script.reserve(line.size());  // a line's bytes, as it grows, would move it each time
  ShellScan scan;
  bool has_value = false;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '%') {
      shell.script += line[i];
      ScanShellByte(&scan, line[i]);
      ++i;
      continue;
    }
    PercentForm form = ReadPercentForm(line, i, args, env);
    if (!form.is_value) {
      // "%%" gives a plain %. A % with no second % after it stays, and what
      // follows it is the line's own text, scanned as such.
      shell.script += '%';
      ScanShellByte(&scan, '%');
      bool doubled = i + 1 < line.size() && line[i + 1] == '%';
      i += doubled ? 2 : 1;
      continue;
    }
    std::string_view name = line.substr(i, form.length);
    i += form.length;
    has_value = true;
    if (scan.lost != nullptr) break;
    ShellContext context = ShellContextOf(scan);
    std::string why = RefusalOfValue(context, WordTextAround(scan), name, form.text);
    if (!why.empty()) return Refused(why);
    if (context.place == kPlaceComment) continue;  // nothing of it runs
    PlaceValue(context, ParameterFor(&shell, form.text), &shell.script);
    ScanShellValue(&scan, form.text);
  }
  if (scan.lost != nullptr && has_value) {
    // Read unsure past a value, the line may have put it elsewhere too.
    return Refused(std::string("a value in a line with ") + scan.lost);
  }
  for (size_t n = 1; n <= shell.values.size(); ++n) {
    shell.prelude += ValueVariable(n) + "=${" + std::to_string(n) + "} ";
  }
  if (!shell.values.empty()) shell.prelude.back() = ';';
  return shell;
}

bool HasShellOperator(std::string_view line) {
  ShellScan scan;
  for (char c : line) {
    if (scan.lost != nullptr) return true;  // unsure: take it for a shell line
    if ((c == '|' || c == '&' || c == ';' || c == '<' || c == '>') && AtCommandLevel(scan)) {
      return true;
    }
    ScanShellByte(&scan, c);
  }
  return scan.lost != nullptr;
}

bool HasShellExpansion(std::string_view text) {
  if (!text.empty() && text.front() == '~') return true;
  return text.find_first_of("$`'\"\\*?[") != std::string_view::npos;
}
