// SPDX-License-Identifier: MIT
#include "vlm/batch_directory.h"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <vector>

#include "platform/host/mapping/encoding.h"
#include "platform/host/mapping/path_mapping.h"
#include "platform/host/mapping/settings.h"
#include "vlm/shell_capture.h"
#include "vlm/shell_form.h"
#include "vlm/shell_reading.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(std::string_view dir) { return dir.size() >= 2 && IsLetter(dir[0]) && dir[1] == ':'; }

// The shell's own cd, told to say where it landed. What the shell makes of
// the words is one directory name: "-", "-P" or "--" are names here, not
// the previous directory or options, as under DOS.
constexpr const char* kNameOnlyCd =
    "__vlm_cd() { [ $# -eq 1 ] || return 1; case $1 in -*) set -- \"./$1\";; esac; "
    "cd \"$1\"; }; __vlm_cd ";

bool ResolveInShell(const BatchCommand& command, BatchRun* run, std::string* host) {
  ShellLine line = ShellFormReadAlike(command.written, run->args, run->env);
  if (!line.refused.empty()) return false;
  line.script = kNameOnlyCd + line.script + " >/dev/null 2>&1 && printf '%s' \"$PWD\"";
  return CaptureShellOutput(line, &run->env, host) && !host->empty();
}

}  // namespace

bool IsDosDirectory(std::string_view dir) {
  return HasDrive(dir) || dir.find('\\') != std::string_view::npos;
}

bool MapDosDirectory(std::string_view dir, std::string_view drives_value,
                     std::string_view cwd, std::string* host) {
  OpenEncodings();
  DriveMap drives;
  ParseDriveMap(drives_value, &drives);
  ResolveDriveRoots(&drives, cwd);
  std::string dos = HostToDos(dir);
  if (!HasDrive(dos) && !dos.empty() && (dos[0] == '\\' || dos[0] == '/')) {
    // "\TOOLS" is on the current drive: the one we stand on, else C, where
    // DOS starts and where a menu written for it means.
    std::string here = DosFormOfHostPath(cwd, drives);
    if (HasDrive(here)) {
      dos = here.substr(0, 2) + dos;
    } else if (DriveRoot(drives, 'C') != nullptr) {
      dos = "C:" + dos;
    }
  }
  HostPath mapped = MapDosPath(dos, drives, cwd);
  if (mapped.trouble != kPathFine) return false;
  *host = mapped.path;
  return true;
}

bool ResolveBatchDirectory(const BatchCommand& command, BatchRun* run, std::string* host) {
  if (IsDosDirectory(command.text)) {
    std::string_view drives;
    LookupBatchVariable(run->env, "VELMORA_DRIVES", &drives);
    return MapDosDirectory(command.text, drives, CurrentDirectory(), host);
  }
  if (HasShellExpansion(command.written)) return ResolveInShell(command, run, host);
  *host = command.text;
  return true;
}
