// The program's own path as the emulated DOS reports it, which decides
// where velmora writes vlm.bat (the directory of that path, or BATPATH
// before DOS 3).
//
// Started by vlm, which names its session directory in VELMORA_SESSION,
// the program is shown as lying in that directory, reached through a drive
// letter of its own: the path is then short and pure Shift-JIS, whatever
// the host's directories look like, and before DOS 3 BATPATH names the same
// directory. Run by hand, it is shown where it lies, as DOS would show it;
// but a directory whose DOS form does not hold it (longer than 67 bytes, a
// path longer than 79, a character with no Shift-JIS form, a "\" in a name)
// is reached through a drive letter of its own too, so that vlm.bat is
// written beside the program and never into a directory cut short.
#ifndef VELMORA_PLATFORM_HOST_PROGRAM_DRIVE_H_
#define VELMORA_PLATFORM_HOST_PROGRAM_DRIVE_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/host/settings.h"

struct ProgramPlace {
  std::string dos_path;  // the program's own path, in Shift-JIS
  std::string batpath;   // the BATPATH the program sees instead of the
                         // user's, or "" to leave the user's alone
  std::string trouble;   // why the program cannot be placed, or ""
};

// The name the program is shown by on a drive of its own.
constexpr const char* kDriveProgramName = "VELMORA.EXE";

// The last letter, from Z down, that the map leaves free; 0 when none is.
char FreeDriveLetter(const DriveMap& drives);

// True when the DOS form of the host path names the program's directory
// again, whole.
bool DosFormFits(std::string_view host_path, const DriveMap& drives);

// `session_dir` is VELMORA_SESSION's value (null: unset). A drive taken is
// added to `drives`.
ProgramPlace PlaceProgram(std::string_view host_path, const char* session_dir,
                          uint8_t dos_major, DriveMap* drives);

#endif  // VELMORA_PLATFORM_HOST_PROGRAM_DRIVE_H_
