/*
 * Turns Shift-JIS bytes into UTF-8 and replaces the % forms in a batch line. Expansion is one pass
 * from left to right, and inserted text is not scanned again, so a % inside an argument or a
 * variable's value stays literal.
 */
#include "platform/interpreter/batch_expand.h"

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
  // The converter is shared between calls, so state left by an earlier one is cleared first.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    size_t done = iconv(converter, &in, &in_left, &to, &to_left);
    out.append(buffer, static_cast<size_t>(to - buffer));
    if (done != static_cast<size_t>(-1)) break;
    // The buffer is full, not the input bad: its bytes are already appended and in has moved on.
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

std::string ExpandBatchLine(std::string_view line, const BatchArguments& args,
                            const BatchEnvironment& env) {
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c != '%' || i + 1 == line.size()) {
      out += c;
      ++i;
      continue;
    }
    char next = line[i + 1];
    if (next == '%') {
      out += '%';
      i += 2;
    } else if (next >= '0' && next <= '9') {
      // With shift 2, %1 reads values[3]; past the end it expands to nothing.
      size_t n = args.shift + static_cast<size_t>(next - '0');
      if (n < args.values.size()) out += args.values[n];
      i += 2;
    } else {
      size_t close = line.find('%', i + 1);
      if (close == std::string_view::npos) {
        // Without a closing % the rest of the line is kept as written.
        out.append(line.substr(i));
        break;
      }
      std::string_view value;
      if (LookupBatchVariable(env, line.substr(i + 1, close - i - 1), &value)) {
        out.append(value);
      }
      i = close + 1;
    }
  }
  return out;
}

void ShiftArguments(BatchArguments* args) {
  // Stops at the size, where every %0 to %9 is empty.
  if (args->shift < args->values.size()) ++args->shift;
}
