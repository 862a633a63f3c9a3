// SPDX-License-Identifier: MIT
#include "platform/host/command_options.h"

#include <string.h>

CommandOptions ReadCommandOptions(int argc, const char* const* argv) {
  CommandOptions options{kActionRun, nullptr};
  if (argc < 2) return options;
  const char* first = argv[1];
  if (strcmp(first, "--help") == 0 || strcmp(first, "-h") == 0) {
    options.action = kActionHelp;
  } else if (strcmp(first, "--version") == 0) {
    options.action = kActionVersion;
  } else if (strcmp(first, "--check") == 0) {
    options.action = argc == 3 ? kActionCheck : kActionMistake;
    if (argc == 3) options.file = argv[2];
  }
  return options;
}
