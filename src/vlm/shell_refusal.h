// SPDX-License-Identifier: MIT
// Why a value may not go to the shell where a line puts it. Two rules
// hold wherever a value stands: a value that bash would run as code when
// it evaluates it (evaluated_text.h) is never handed to a shell, nor
// stored by set or export for the lines after; and in arithmetic the line
// writes itself a value must be a plain integer. The rest are places
// where a value could only be code or where the shells read the line
// apart (shell_scan.h).
#ifndef VELMORA_VLM_SHELL_REFUSAL_H_
#define VELMORA_VLM_SHELL_REFUSAL_H_

#include <string>
#include <string_view>

#include "vlm/batch_environment.h"
#include "vlm/batch_expand.h"
#include "vlm/evaluated_text.h"
#include "vlm/shell_scan.h"

// Why the value, written as `name` (%1, %HOME%), cannot stand where the
// context puts it, joining the word text `around`; empty when it can.
std::string RefusalOfValue(const ShellContext& context, const EvaluatedText& around,
                           std::string_view name, std::string_view value);

// Why set or export must not store `stored`, which the line `written`
// made with the values of its percent forms; empty when it may.
std::string RefusalOfStoredText(std::string_view written, std::string_view stored,
                                const BatchArguments& args, const BatchEnvironment& env);

// A decimal or hexadecimal integer with its sign, or nothing.
bool IsPlainInteger(std::string_view value);

#endif  // VELMORA_VLM_SHELL_REFUSAL_H_
