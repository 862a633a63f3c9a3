// SPDX-License-Identifier: MIT
// What velmora and vlm print for an option that only answers (--help,
// --version, --shell-init): written to standard output and checked, so that
// an answer that did not arrive (a full disk, a reader gone) is a failure
// the caller sees, not an exit 0.
#ifndef VELMORA_PLATFORM_HOST_BASE_OPTION_OUTPUT_H_
#define VELMORA_PLATFORM_HOST_BASE_OPTION_OUTPUT_H_

#include <stdio.h>

// Ends what was written to standard output: 0 when all of it went out,
// else 1 after a line "PROGRAM: cannot write to standard output: WHY" on
// standard error. A closed pipe is such a failure too, not a silent death.
int FinishOptionOutput(const char* program);

// Arranges for a write to a closed pipe to fail instead of ending the
// process; call it before the first write.
void StartOptionOutput();

#endif  // VELMORA_PLATFORM_HOST_BASE_OPTION_OUTPUT_H_
