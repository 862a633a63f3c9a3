// SPDX-License-Identifier: MIT
#include "platform/host/start_values.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/mapping/encoding.h"
#include "platform/host/mapping/path_mapping.h"

namespace {

std::string JoinHost(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  // An empty directory adds no slash, so the name stays relative; "/" and "prog" give "/prog", not
  // "//prog".
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// stat follows symbolic links, so a link to a program counts, while a directory fails S_ISREG
// despite its execute bits.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// The way a shell finds a bare command name; an empty entry of PATH is the
// current directory.
std::string SearchPath(std::string_view name, std::string_view cwd,
                       std::string_view path_list) {
  while (true) {
    size_t colon = path_list.find(':');
    std::string_view directory = path_list.substr(0, colon);
    std::string candidate = JoinHost(directory.empty() ? cwd : directory, name);
    // A relative entry such as "bin" is taken from cwd.
    if (candidate[0] != '/') candidate = JoinHost(cwd, candidate);
    if (IsExecutableFile(candidate)) return candidate;
    // This must come before the prefix is removed: npos + 1 wraps to 0, and the last entry would
    // be tried forever.
    if (colon == std::string_view::npos) return std::string();
    path_list.remove_prefix(colon + 1);
  }
}

}  // namespace

std::string BuildCommandTail(int argc, const char* const* argv) {
  std::string joined;
  for (int i = 1; i < argc; i++) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  // In UTF-8 a "/" byte is never part of a longer character, so swapping single bytes here cannot
  // damage one.
  for (char& c : joined) {
    if (c == '/') c = '\\';
  }
  std::string tail = HostToDos(joined);
  // The limit counts converted bytes, so the cut has to follow HostToDos.
  if (tail.size() > kCommandTailCapacity) tail.resize(kCommandTailCapacity);
  return tail;
}

std::string DosProgramPathFor(std::string_view host_path,
                              const DriveMap& drives) {
  // The drive map is applied first, while the path is still in the host's encoding.
  return HostToDos(DosFormOfHostPath(host_path, drives));
}

std::string AbsoluteProgramPath(const char* argv0, std::string_view cwd,
                                const char* path_list) {
  if (argv0 == nullptr || argv0[0] == '\0') return std::string();
  std::string path;
  if (argv0[0] == '/') {
    path = argv0;
  } else if (strchr(argv0, '/') != nullptr) {
    path = JoinHost(cwd, argv0);
  } else if (path_list != nullptr) {
    path = SearchPath(argv0, cwd, path_list);
  }
  if (path.empty()) return path;
  char resolved[PATH_MAX];
  // Resolves links and ".."; when it fails, as for a missing file, the joined path is kept.
  if (realpath(path.c_str(), resolved) != nullptr) path = resolved;
  return path;
}

std::string FindOwnHostPath(const char* argv0, std::string_view cwd, const char* path_list) {
  std::string own = OwnExecutablePath();
  // argv[0] is whatever the caller passed, so it serves only as the fallback.
  if (!own.empty()) return own;
  return AbsoluteProgramPath(argv0, cwd, path_list);
}
