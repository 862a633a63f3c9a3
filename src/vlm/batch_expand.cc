// SPDX-License-Identifier: MIT
#include "vlm/batch_expand.h"

#include "platform/host/mapping/encoding.h"

// Expands a line in one pass from left to right. ReadPercentForm tells how many bytes a form takes
// and what text it gives; ExpandBatchLine appends that text and steps over those bytes, so a "%"
// inside an inserted value is not read as a form. The codeset conversion is a separate call.
std::string ConvertShiftJis(std::string_view sjis) { return DosToHost(sjis); }

PercentForm ReadPercentForm(std::string_view line, size_t at, const BatchArguments& args,
                            const BatchEnvironment& env) {
  if (at + 1 == line.size()) return {1, false, "%"};
  char next = line[at + 1];
  if (next == '%') return {2, false, "%"};
  if (next >= '0' && next <= '9') {
    // With a shift of 2 and three values, %1 asks for index 3, past the last, and gives nothing.
    size_t n = args.shift + static_cast<size_t>(next - '0');
    return {2, true, n < args.values.size() ? args.values[n] : std::string()};
  }
  size_t close = line.find('%', at + 1);
  if (close == std::string_view::npos) {
    return {line.size() - at, false, std::string(line.substr(at))};
  }
  std::string_view value;
  bool set = LookupBatchVariable(env, line.substr(at + 1, close - at - 1), &value);
  return {close + 1 - at, true, set ? std::string(value) : std::string()};
}

std::string ExpandBatchLine(std::string_view line, const BatchArguments& args,
                            const BatchEnvironment& env) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '%') {
      out += line[i];
      ++i;
      continue;
    }
    PercentForm form = ReadPercentForm(line, i, args, env);
    out += form.text;
    i += form.length;
  }
  return out;
}

void ShiftArguments(BatchArguments* args) {
  if (args->shift < args->values.size()) ++args->shift;
}
