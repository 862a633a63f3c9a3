// SPDX-License-Identifier: MIT
#include "platform/host/command_options.h"

#include <string.h>

// Starts from a plain run with operands at 1 and lets argv[1] alone change that; `file` points
// into argv, so argv must outlive the result.
CommandOptions ReadCommandOptions(int argc, const char* const* argv) {
  CommandOptions options{kActionRun, nullptr, 1};
  if (argc < 2) return options;
  const char* first = argv[1];
  if (strcmp(first, "--") == 0) {
    options.operands = 2;
  } else if (strcmp(first, "--help") == 0 || strcmp(first, "-h") == 0) {
    options.action = kActionHelp;
  } else if (strcmp(first, "--version") == 0) {
    options.action = kActionVersion;
  } else if (strcmp(first, "--check") == 0) {
    // The index where FILE must stand, as the last argument: "--check -- -x.MNU" gives argc 4 and
    // file 3.
    int file = argc > 2 && strcmp(argv[2], "--") == 0 ? 3 : 2;
    options.action = argc == file + 1 ? kActionCheck : kActionMistake;
    if (options.action == kActionCheck) options.file = argv[file];
  } else if (first[0] == '-' && first[1] != '\0') {
    options.action = kActionUnknown;
    options.file = first;
  }
  return options;
}
