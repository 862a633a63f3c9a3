// SPDX-License-Identifier: MIT
// How Velmora finds its two files: the command-line arguments, the
// program's own path, the environment, and the path formulas.
#ifndef VELMORA_DRIVER_PATHS_H_
#define VELMORA_DRIVER_PATHS_H_

#include <stddef.h>
#include <stdint.h>

#include <string_view>

#include "platform/short_string.h"

// Arguments are maximal runs of bytes above 20h in the DOS command tail.
int ArgumentCount();
ShortString<127> FirstArgument();

// Empty before DOS 3.
ShortString<255> ProgramPath();

// The path is cut to 79 bytes first; the directory keeps its backslash.
void SplitPath(const uint8_t* path, size_t size, ShortString<67>& directory,
               ShortString<12>& name);

// The name is looked up in upper case; empty when there is no such entry.
ShortString<255> LookupEnvironment(std::string_view name);

// The variable's value as a directory, with a backslash appended when it
// has none, possibly empty.
ShortString<67> DirectoryFromEnvironment(std::string_view variable);

ShortString<79> MenuFilePath();
ShortString<74> BatchFilePath();

// Which DOS limit cut the path the formula above gives, so that a failure
// to open it can say why: 0 when none did, else 79 (the path), 67 (the
// directory) or 12 (the name).
uint16_t MenuFilePathLimit();
uint16_t BatchFilePathLimit();

// Tells the host that a limit cut the path about to be opened (host.h);
// nothing when the limit is 0.
void NoteCutPath(const ShortString<79>& path, uint16_t limit);

#endif  // VELMORA_DRIVER_PATHS_H_
