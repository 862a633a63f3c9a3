// SPDX-License-Identifier: MIT
// What DOS hands a starting program, worked out from the host process:
// the command tail and the program's own path.
#ifndef VELMORA_PLATFORM_HOST_START_VALUES_H_
#define VELMORA_PLATFORM_HOST_START_VALUES_H_

#include <string>
#include <string_view>

#include "platform/host/mapping/settings.h"

// argv[1..] joined with single blanks, in Shift-JIS, every "/" turned into
// "\" (so host-style paths split as DOS paths), cut to the 127 bytes a DOS
// command tail holds.
std::string BuildCommandTail(int argc, const char* const* argv);

// The program's own host path in the form DOS stores it, in Shift-JIS.
std::string DosProgramPathFor(std::string_view host_path,
                              const DriveMap& drives);

// The absolute host path of the running program: /proc/self/exe, else
// argv[0] made absolute from cwd (searched along the PATH list when it has
// no "/"). Empty when neither gives one.
std::string FindOwnHostPath(const char* argv0, std::string_view cwd, const char* path_list);

// argv[0] made absolute against `cwd`, or looked up along `path_list` (the
// value of PATH, may be null) when it has no "/".
std::string AbsoluteProgramPath(const char* argv0, std::string_view cwd,
                                const char* path_list);

#endif  // VELMORA_PLATFORM_HOST_START_VALUES_H_
