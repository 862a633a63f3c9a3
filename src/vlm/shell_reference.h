// SPDX-License-Identifier: MIT
// What stands in a shell line for a value, where the scan found it. The
// values are kept in the shell's own variables __vlm_1, __vlm_2, ...
// (copied from its positional parameters before the line, so that a
// function's parameters, "set --" or "shift" in the line leave them as
// they are) and the line refers to them in the way that keeps each one
// text where it stands: one word bare, or nothing when it is empty; text
// within quotes.
#ifndef VELMORA_VLM_SHELL_REFERENCE_H_
#define VELMORA_VLM_SHELL_REFERENCE_H_

#include <stddef.h>

#include <string>

#include "vlm/shell_scan.h"

// Appends to the script what stands for the n-th value (from 1) in the
// context, one the refusals let through.
void PlaceValue(const ShellContext& context, size_t n, std::string* script);

// The variable that holds the n-th value.
std::string ValueVariable(size_t n);

#endif  // VELMORA_VLM_SHELL_REFERENCE_H_
