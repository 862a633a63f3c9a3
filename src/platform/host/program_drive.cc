// SPDX-License-Identifier: MIT
#include "platform/host/program_drive.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/installation.h"
#include "platform/host/mapping/encoding.h"
#include "platform/host/mapping/path_mapping.h"
#include "platform/host/run_settings.h"
#include "platform/host/start_values.h"
#include "session/session_batch.h"

namespace {

// The refused directory, known by its identity: the path a create names
// may spell it another way.
struct RefusedDirectory {
  // The fields below mean something only while this is true.
  bool set;
  // Needed beside the inode, since inode numbers are unique only within one device.
  dev_t device;
  ino_t inode;
  std::string reason;
};

// Written by RefuseProgramDirectory. CreateRefusal hands out a pointer into `reason`, which is
// good only until the next such write.
RefusedDirectory g_refused;

// Why the value names no directory that vlm handed over, or "".
std::string SessionTrouble(const char* value) {
  int fd = SessionDescriptorOf(value);
  if (fd < 0) return "it is not the number of a descriptor";
  struct stat st;
  // fstat asks about the open descriptor itself, so no path is looked up that could lead elsewhere
  // by then.
  if (fstat(fd, &st) != 0) return "descriptor " + std::to_string(fd) + " is not open";
  return PrivateDirectoryTrouble(st, getuid());
}

// Maps a free drive to the directory; the DOS form of its root, "X:\", or
// "" when every letter is taken.
std::string MapOwnDrive(const std::string& directory, DriveMap* drives) {
  char letter = FreeDriveLetter(*drives);
  // Has to come before the index below, which would be -65 for letter 0.
  if (letter == 0) return std::string();
  drives->roots[letter - 'A'] = directory;
  return std::string(1, letter) + ":\\";
}

}  // namespace

char FreeDriveLetter(const DriveMap& drives) {
  for (int d = kDriveCount - 1; d >= 0; d--) {
    if (drives.roots[d].empty()) return static_cast<char>('A' + d);
  }
  return 0;
}

bool DosFormFits(std::string_view host_path, const DriveMap& drives) {
  // A "\" in a host name would be a separator to DOS.
  if (host_path.find('\\') != std::string_view::npos) return false;
  // Put into DOS form first and encoded second, so the lengths below count Shift-JIS bytes: "日本語"
  // is 9 bytes in UTF-8 but 6 there.
  std::string shown = DosFormOfHostPath(host_path, drives);
  std::string dos = HostToDos(shown);
  // A character with no Shift-JIS form passes HostToDos unchanged, and
  // comes back from DosToHost as something else.
  if (DosToHost(dos) != shown) return false;
  // Without a "/", rfind gives npos, and npos + 1 is 0: the whole path is the name.
  std::string name = HostToDos(host_path.substr(host_path.rfind('/') + 1));
  // Taking the name off leaves the directory with its last "\". A directory of 67 bytes and a name
  // of 12 make 79 and fit; a name of 13 makes 80 and does not.
  return dos.size() <= kDosPathLimit && dos.size() - name.size() <= kDosDirectoryLimit;
}

bool InSessionDirectory(std::string_view host_path) {
  // The byte after the root must be "/", or the root /proc/self/fd/5 would also claim
  // /proc/self/fd/51/x. The size test keeps that index in range and leaves out the root itself.
  return !g_session_root.empty() && host_path.size() > g_session_root.size() &&
         host_path.substr(0, g_session_root.size()) == g_session_root &&
         host_path[g_session_root.size()] == '/';
}

ProgramPlace PlaceProgram(std::string_view host_path, const char* session,
                          uint8_t dos_major, DriveMap* drives) {
  ProgramPlace place;
  if (session != nullptr && session[0] != '\0') {
    std::string trouble = SessionTrouble(session);
    if (!trouble.empty()) {
      place.trouble = std::string("velmora: ") + kSessionVariable +
                      " names no session directory (" + session + "): " + trouble +
                      "; vlm sets it for the velmora it starts";
      return place;
    }
    place.session_root = "/proc/self/fd/" + std::to_string(SessionDescriptorOf(session));
    // Taken only after the session has passed its check, so a refused session leaves `drives`
    // unchanged.
    std::string root = MapOwnDrive(place.session_root, drives);
    if (root.empty()) {
      place.trouble =
          "velmora: VELMORA_DRIVES maps every drive letter; none is left for the session";
      return place;
    }
    place.dos_path = root + kDriveProgramName;
    if (dos_major < 3) place.batpath = root;
    return place;
  }
  // A refusal does not stop the placing: the DOS path is still worked out below.
  if (!host_path.empty()) place.refusal = HandWriteTroubleOf(HostDirectoryOf(host_path), geteuid());
  // An empty host path takes this way too, so it never costs a drive letter.
  if (host_path.empty() || DosFormFits(host_path, *drives)) {
    place.dos_path = DosProgramPathFor(host_path, *drives);
    return place;
  }
  std::string root = MapOwnDrive(HostDirectoryOf(host_path), drives);
  if (root.empty()) {
    place.trouble = "velmora: the program's directory does not fit a DOS path, and "
                    "VELMORA_DRIVES maps every drive letter; none is left to reach it";
    return place;
  }
  place.dos_path = root + kDriveProgramName;
  return place;
}

void RefuseProgramDirectory(std::string_view host_path, const std::string& reason) {
  // Cleared first, so an empty reason or a failed stat also lifts an earlier refusal.
  g_refused = RefusedDirectory{};
  struct stat st;
  if (reason.empty() || stat(HostDirectoryOf(host_path).c_str(), &st) != 0) return;
  g_refused = RefusedDirectory{true, st.st_dev, st.st_ino, reason};
}

const char* CreateRefusal(const std::string& host_path) {
  if (!g_refused.set) return nullptr;
  size_t slash = host_path.rfind('/');
  // A bare file name lies in the current directory.
  std::string directory = slash == std::string::npos ? "." : HostDirectoryOf(host_path);
  struct stat st;
  if (stat(directory.c_str(), &st) != 0) return nullptr;
  // Both must match. stat follows links, so a path through a link to the directory is refused as
  // well.
  if (st.st_dev != g_refused.device || st.st_ino != g_refused.inode) return nullptr;
  return g_refused.reason.c_str();
}
