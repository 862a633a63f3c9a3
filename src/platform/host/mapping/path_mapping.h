// SPDX-License-Identifier: MIT
// DOS paths (Shift-JIS bytes, "\" or "/" between names, maybe a drive
// letter) turned into host paths (UTF-8, "/"), finding names without regard
// to ASCII case the way DOS does.
#ifndef VELMORA_PLATFORM_HOST_MAPPING_PATH_MAPPING_H_
#define VELMORA_PLATFORM_HOST_MAPPING_PATH_MAPPING_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/host/mapping/settings.h"

enum PathTrouble : uint8_t {
  kPathFine,
  kPathUnmappedDrive,     // "X:" with no host directory behind X
  kPathMissingDirectory,  // a directory on the way does not exist
  kPathNotDirectory,      // a name on the way is not a directory
  kPathAboveRoot,         // a ".." above the root of the path's drive
};

struct HostPath {
  std::string path;    // relative paths stay relative to the current directory
  bool names_no_file;  // the path is empty or ends in a separator
  PathTrouble trouble;
};

// The host's current directory, or "" when it cannot tell.
std::string CurrentDirectory();

// The path of the running program with links resolved, or "" when the
// host cannot tell.
std::string OwnExecutablePath();

// `cwd` is the host's current directory; it matters for "X:name", which
// is taken from there when it lies under the drive's root, and for a
// relative path's "..". A ".." takes the name before it off, as DOS does,
// and never climbs above the root of the drive the path is on: a drive
// letter's, else the drive that holds `cwd`, else the host's root.
HostPath MapDosPath(std::string_view dos_path, const DriveMap& drives,
                    std::string_view cwd);

// The DOS error code for a path that leads nowhere (3), or 0.
uint16_t PathTroubleCode(PathTrouble trouble);

// The program's own host path as DOS shows it (still UTF-8): "X:\rest"
// under the longest drive root that holds it, else "/" turned into "\".
std::string DosFormOfHostPath(std::string_view host_path,
                              const DriveMap& drives);

#endif  // VELMORA_PLATFORM_HOST_MAPPING_PATH_MAPPING_H_
