// SPDX-License-Identifier: MIT
// What a batch line becomes before it runs: its Shift-JIS bytes turned into
// the host's codeset (the locale's: UTF-8, EUC-JP, ...), then the percent
// forms replaced. The values put in (the arguments from the host command
// line, the environment values) are host text already and go in as they
// are.
#ifndef VELMORA_VLM_BATCH_EXPAND_H_
#define VELMORA_VLM_BATCH_EXPAND_H_

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "vlm/batch_environment.h"

struct BatchArguments {
  // values[0] is the batch name as given, then the arguments; "shift"
  // moves the window of %0 to %9 along them without dropping any.
  std::vector<std::string> values;
  size_t shift = 0;
};

// Shift-JIS (code page 932) to the host's codeset (encoding.h). A byte or
// pair that does not convert passes unchanged, so nothing of the line is
// lost.
std::string ConvertShiftJis(std::string_view sjis);

// %0 to %9 give the arguments (nothing past the last), %% a single %,
// %NAME% the variable's value (nothing when unset), and a % with no second
// % after it stays as it is.
std::string ExpandBatchLine(std::string_view line, const BatchArguments& args,
                            const BatchEnvironment& env);

// The percent form that starts at line[at] (a '%'): how many bytes it
// takes, and the text it gives. A value is what an argument or a variable
// stands for (maybe empty); the rest ("%%", a % with no second % after it)
// give their own text.
struct PercentForm {
  size_t length;
  bool is_value;
  std::string text;
};
PercentForm ReadPercentForm(std::string_view line, size_t at, const BatchArguments& args,
                            const BatchEnvironment& env);

// "shift": %1 becomes %0 and so on.
void ShiftArguments(BatchArguments* args);

#endif  // VELMORA_VLM_BATCH_EXPAND_H_
