// SPDX-License-Identifier: MIT
#include "vlm/batch_expand.h"

#include <errno.h>
#include <iconv.h>

namespace {

iconv_t ShiftJisConverter() {
  // Opened once: the tables are loaded on the first open.
  static iconv_t converter = iconv_open("UTF-8", "CP932");
  return converter;
}

}  // namespace

std::string ConvertShiftJis(std::string_view sjis) {
  iconv_t converter = ShiftJisConverter();
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(sjis);
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(sjis.data());
  size_t in_left = sjis.size();
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    size_t done = iconv(converter, &in, &in_left, &to, &to_left);
    out.append(buffer, static_cast<size_t>(to - buffer));
    if (done != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // A byte that does not start a convertible character (or a lead byte
    // cut off at the end of the line) goes over unchanged.
    out += *in;
    ++in;
    --in_left;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

PercentForm ReadPercentForm(std::string_view line, size_t at, const BatchArguments& args,
                            const BatchEnvironment& env) {
  if (at + 1 == line.size()) return {1, false, "%"};
  char next = line[at + 1];
  if (next == '%') return {2, false, "%"};
  if (next >= '0' && next <= '9') {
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
