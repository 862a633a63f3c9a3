// SPDX-License-Identifier: MIT
// Where velmora run by hand may write vlm.bat beside itself. Under DOS the
// program's directory was the user's own disk; here it may be a system
// directory, or an installation every user of the machine shares, and a
// vlm.bat left there (by root, who may write anywhere) stays behind after
// the package is gone and is what the next user's hand run finds. A
// directory is the user's own, and keeps the DOS rule, when
//   - it belongs to the user (a build tree, a prefix of the user's home),
//   - it lies outside /usr, /bin and /sbin, where the system's programs are,
//   - and it is not an installation that root owns: a directory whose
//     parent holds share/doc/velmora, as the package and cmake --install
//     leave a prefix.
// Anything else is refused before a byte is written, as a directory the
// user may not write is.
#ifndef VELMORA_PLATFORM_HOST_INSTALLATION_H_
#define VELMORA_PLATFORM_HOST_INSTALLATION_H_

#include <sys/types.h>

#include <string>
#include <string_view>

// The directory an absolute host path lies in: the program's, and the
// prefix above that; "/" above the root.
std::string HostDirectoryOf(std::string_view host_path);

// What the rule looks at, for one directory.
struct DirectoryFacts {
  std::string_view path;  // absolute and resolved, as the program's own path is
  uid_t owner;
  bool beside_documents;  // its parent holds share/doc/velmora
};

// Why velmora run by `user` must not write into the directory, in English
// ("/usr/bin is a system directory"), or "" when it is the user's own.
std::string HandWriteTrouble(const DirectoryFacts& directory, uid_t user);

// The facts of the directory on the host as it stands (`directory` is
// the path they hold); false when it cannot be looked at.
bool LookAtDirectory(const std::string& directory, DirectoryFacts* facts);

// The trouble of the directory on the host as it stands; one that cannot be
// looked at is left to the create, which then reports why.
std::string HandWriteTroubleOf(const std::string& directory, uid_t user);

#endif  // VELMORA_PLATFORM_HOST_INSTALLATION_H_
