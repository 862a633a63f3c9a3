// SPDX-License-Identifier: MIT
// The program's own path as the emulated DOS reports it, which decides
// where velmora writes vlm.bat (the directory of that path, or BATPATH
// before DOS 3).
//
// Started by vlm, which hands it the session directory as a descriptor
// named in VELMORA_SESSION (session_batch.h), the program is shown as lying
// in that directory, reached through a drive letter of its own whose root
// is the descriptor itself (/proc/self/fd/N): nobody can swap the
// directory under it by a rename, the path is short and pure Shift-JIS
// whatever the host's directories look like, and before DOS 3 BATPATH
// names the same directory. Run by hand, it is shown where it lies, as DOS would show it;
// but a directory whose DOS form does not hold it (longer than 67 bytes, a
// path longer than 79, a character with no Shift-JIS form, a "\" in a name)
// is reached through a drive letter of its own too, so that vlm.bat is
// written beside the program and never into a directory cut short.
#ifndef VELMORA_PLATFORM_HOST_PROGRAM_DRIVE_H_
#define VELMORA_PLATFORM_HOST_PROGRAM_DRIVE_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/host/mapping/settings.h"

struct ProgramPlace {
  std::string dos_path;  // the program's own path, in Shift-JIS
  std::string session_root;  // the host root of the session's drive, or ""
  std::string batpath;   // the BATPATH the program sees instead of the
                         // user's, or "" to leave the user's alone
  std::string trouble;   // why the program cannot be placed, or ""
  // Run by hand from a directory that is not the user's own
  // (installation.h): why vlm.bat is not written there, or "".
  std::string refusal;
};

// The name the program is shown by on a drive of its own.
constexpr const char* kDriveProgramName = "VELMORA.EXE";

// The last letter, from Z down, that the map leaves free; 0 when none is.
char FreeDriveLetter(const DriveMap& drives);

// True when the DOS form of the host path names the program's directory
// again, whole.
bool DosFormFits(std::string_view host_path, const DriveMap& drives);

// `session` is VELMORA_SESSION's value (null: unset). A drive taken is
// added to `drives`.
ProgramPlace PlaceProgram(std::string_view host_path, const char* session,
                          uint8_t dos_major, DriveMap* drives);

// True for a host path in the session's directory (g_session_root).
bool InSessionDirectory(std::string_view host_path);

// Run by hand: refuses files in the program's directory for this reason
// from now on; "" refuses none.
void RefuseProgramDirectory(std::string_view host_path, const std::string& reason);

// Why a file is not to be created at the host path, or null: it lies in
// the program's directory, which RefuseProgramDirectory refused.
const char* CreateRefusal(const std::string& host_path);

#endif  // VELMORA_PLATFORM_HOST_PROGRAM_DRIVE_H_
