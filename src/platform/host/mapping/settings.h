// SPDX-License-Identifier: MIT
// Settings of the emulated machine, read from the environment at start.
// Each has a default for when it is unset or empty; a value that is given
// and cannot be read ends the run before anything is drawn, with exit code
// 1 and one line on standard error naming the variable, its value and what
// it accepts.
//
//   VELMORA_DOS_VERSION  The DOS version the program is told, as "major" or
//                        "major.minor" with one or two minor digits, read
//                        the way DOS reports it: "3.30" and "3.3" are 3.30,
//                        "4.0" is 4.00, "5" is 5.00. The major number must
//                        be 1 to 255. Default 6.20. Below 5 the batch file
//                        starts with "echo off"; below 3 the program is not
//                        told its own path.
//   VELMORA_HEAP         The heap the program reserves its memory from, in
//                        bytes, 1 to 1073741824 (1 GiB), decimal digits
//                        only. Default 4194304 (4 MiB).
//   VELMORA_DRIVES       DOS drive letters mapped to host directories, as
//                        "C=/srv/dos;A=/mnt/floppy". Letters are taken
//                        without regard to case, a later entry for a letter
//                        replaces an earlier one, and empty entries (";;",
//                        a ";" at the end) are nothing; any other entry
//                        that is not a letter, "=" and a directory makes
//                        the value unreadable. A relative directory is
//                        taken from the current one at start. Default: no drives; a path with a drive
//                        letter then names no directory.
#ifndef VELMORA_PLATFORM_HOST_MAPPING_SETTINGS_H_
#define VELMORA_PLATFORM_HOST_MAPPING_SETTINGS_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

constexpr size_t kLargestHeapSize = size_t{1} << 30;
constexpr int kDriveCount = 26;

// The host directory behind each drive letter, A to Z; empty: not mapped.
// A mapped root is absolute and has no trailing "/" (except "/" itself).
struct DriveMap {
  std::string roots[kDriveCount];
};

struct HostSettings {
  uint8_t dos_major;
  uint8_t dos_minor;
  size_t heap_size;
  DriveMap drives;
};

// Each gives false, leaving its outputs alone, for text it cannot read.
bool ParseDosVersion(std::string_view text, uint8_t* major, uint8_t* minor);
bool ParseHeapSize(std::string_view text, size_t* size);

// Adds the entries of a VELMORA_DRIVES value to the map, as given; false,
// leaving the map alone, when an entry is malformed.
bool ParseDriveMap(std::string_view text, DriveMap* drives);

// Makes each root absolute against `cwd`, resolves it when it exists (so it
// compares with the host's current directory and /proc/self/exe, which have
// their links resolved), and drops trailing "/".
void ResolveDriveRoots(DriveMap* drives, std::string_view cwd);

// The settings from the three values (null or empty: unset), defaults where
// unset. The drive roots are as given, not yet resolved. False when a value
// cannot be read, with the line that says so in `problem`.
bool ReadSettings(const char* version, const char* heap, const char* drives,
                  HostSettings* settings, std::string* problem);

// The root of a drive letter (either case), or null when not mapped.
const std::string* DriveRoot(const DriveMap& drives, char letter);

#endif  // VELMORA_PLATFORM_HOST_MAPPING_SETTINGS_H_
