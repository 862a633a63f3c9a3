// SPDX-License-Identifier: MIT
#include "platform/host/mapping/path_mapping.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/dos.h"
#include "platform/host/mapping/encoding.h"
#include "platform/shift_jis.h"

namespace {

bool IsSeparator(uint8_t b) { return b == '\\' || b == '/'; }

bool IsDriveLetter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

uint8_t UpperAscii(uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 'a' + 'A') : b;
}

// The names between separators; a separator byte that is the second byte of
// a double-byte character belongs to its character. Empty names (doubled
// separators) are dropped.
void SplitDosNames(std::string_view rest, std::vector<std::string_view>* names,
                   bool* trailing_separator) {
  size_t start = 0;
  size_t at = 0;
  *trailing_separator = false;
  while (at < rest.size()) {
    uint8_t b = static_cast<uint8_t>(rest[at]);
    if (IsSjisLeadByte(b) && at + 1 < rest.size()) {
      at += 2;
      *trailing_separator = false;
    } else if (IsSeparator(b)) {
      if (at > start) names->push_back(rest.substr(start, at - start));
      at++;
      start = at;
      *trailing_separator = true;
    } else {
      at++;
      *trailing_separator = false;
    }
  }
  if (at > start) names->push_back(rest.substr(start, at - start));
}

bool IsUnder(std::string_view path, std::string_view root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  if (path.size() < root.size() || path.substr(0, root.size()) != root) {
    return false;
  }
  return path.size() == root.size() || path[root.size()] == '/';
}

std::string JoinHost(std::string_view base, std::string_view name) {
  std::string joined(base);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// Equal as DOS compares names: ASCII letters without regard to case, the
// bytes of double-byte characters exactly (their second bytes include
// letters that must not be folded).
bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t at = 0;
  while (at < a.size()) {
    uint8_t x = static_cast<uint8_t>(a[at]);
    uint8_t y = static_cast<uint8_t>(b[at]);
    if (IsSjisLeadByte(x) && at + 1 < a.size()) {
      if (x != y || a[at + 1] != b[at + 1]) return false;
      at += 2;
    } else {
      if (UpperAscii(x) != UpperAscii(y)) return false;
      at++;
    }
  }
  return true;
}

// The entry of `directory` that DOS would take for `dos_name`, or
// `host_name` when none matches. Entries are compared in their DOS form, so
// a host name that has no exact Shift-JIS spelling is found all the same.
// Of several matches the first in byte order wins, whatever order the
// directory lists them in.
std::string FindDosName(const std::string& directory,
                        const std::string& host_name,
                        std::string_view dos_name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return host_name;
  std::string found;
  bool matched = false;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    if (!SameDosName(HostToDos(name), dos_name)) continue;
    if (!matched || found.compare(name) > 0) found = name;
    matched = true;
  }
  closedir(dir);
  return matched ? found : host_name;
}

std::string HostName(const std::string& base, std::string_view dos_name) {
  std::string host_name = DosToHost(dos_name);
  struct stat st;
  if (lstat(JoinHost(base, host_name).c_str(), &st) == 0 || errno != ENOENT) {
    return host_name;
  }
  return FindDosName(base, host_name, dos_name);
}

// The root of the drive under which `path` lies (the longest), or "/".
std::string_view DriveRootHolding(std::string_view path, const DriveMap& drives) {
  std::string_view best = "/";
  for (const std::string& root : drives.roots) {
    if (!root.empty() && IsUnder(path, root) && (best == "/" || root.size() > best.size())) {
      best = root;
    }
  }
  return best;
}

// How many names `path` lies below `root`, which holds it.
size_t NamesBelow(std::string_view path, std::string_view root) {
  size_t count = 0;
  bool in_name = false;
  for (char c : path.substr(root == "/" ? 0 : root.size())) {
    if (c != '/' && !in_name) count++;
    in_name = c != '/';
  }
  return count;
}

// The directory above an absolute `path`; a relative one gains "..".
std::string ParentOf(const std::string& path) {
  if (path.empty() || path[0] != '/') return JoinHost(path, "..");
  size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

PathTrouble DirectoryTrouble(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return kPathMissingDirectory;
    if (errno == ENOTDIR) return kPathNotDirectory;
    return kPathFine;  // the open that follows reports what is wrong
  }
  return S_ISDIR(st.st_mode) ? kPathFine : kPathNotDirectory;
}

}  // namespace

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

std::string OwnExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

HostPath MapDosPath(std::string_view dos_path, const DriveMap& drives,
                    std::string_view cwd) {
  HostPath result{std::string(), true, kPathFine};
  std::string_view rest = dos_path;
  std::string base;  // empty: the current directory
  // How many ".." the start of the path can take before the drive's root.
  size_t climbable = 0;
  if (rest.size() >= 2 && rest[1] == ':' &&
      IsDriveLetter(static_cast<uint8_t>(rest[0]))) {
    const std::string* root = DriveRoot(drives, rest[0]);
    if (root == nullptr) {
      result.trouble = kPathUnmappedDrive;
      return result;
    }
    rest.remove_prefix(2);
    if (!rest.empty() && IsSeparator(static_cast<uint8_t>(rest[0]))) {
      base = *root;
    } else {
      base = IsUnder(cwd, *root) ? std::string(cwd) : *root;
    }
    climbable = NamesBelow(base, *root);
  } else if (!rest.empty() && IsSeparator(static_cast<uint8_t>(rest[0]))) {
    base = "/";
  } else if (!cwd.empty() && cwd[0] == '/') {
    climbable = NamesBelow(cwd, DriveRootHolding(cwd, drives));
  } else {
    climbable = SIZE_MAX;  // nowhere known to stop
  }

  std::vector<std::string_view> names;
  bool trailing_separator = false;
  SplitDosNames(rest, &names, &trailing_separator);
  result.names_no_file = names.empty() || trailing_separator;
  std::vector<size_t> joined;  // the size of base before each name joined
  for (size_t i = 0; i < names.size(); i++) {
    if (names[i] == ".") continue;
    if (names[i] == "..") {
      if (!joined.empty()) {
        base.resize(joined.back());
        joined.pop_back();
      } else if (climbable > 0) {
        climbable--;
        base = ParentOf(base);
      } else {
        result.trouble = kPathAboveRoot;
        break;
      }
      continue;
    }
    joined.push_back(base.size());
    base = JoinHost(base, HostName(base, names[i]));
    bool names_directory = i + 1 < names.size() || trailing_separator;
    if (names_directory) {
      result.trouble = DirectoryTrouble(base);
      if (result.trouble != kPathFine) break;
    }
  }
  result.path = base.empty() ? "." : base;
  return result;
}

uint16_t PathTroubleCode(PathTrouble trouble) {
  return trouble == kPathFine ? 0 : kDosPathNotFound;
}

std::string DosFormOfHostPath(std::string_view host_path,
                              const DriveMap& drives) {
  int best = -1;
  size_t best_size = 0;
  for (int d = 0; d < kDriveCount; d++) {
    const std::string& root = drives.roots[d];
    if (root.empty() || !IsUnder(host_path, root)) continue;
    if (best < 0 || root.size() > best_size) {
      best = d;
      best_size = root.size();
    }
  }
  std::string out;
  std::string_view rest = host_path;
  if (best >= 0) {
    out += static_cast<char>('A' + best);
    out += ":\\";
    rest.remove_prefix(best_size);
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  }
  for (char c : rest) out += c == '/' ? '\\' : c;
  return out;
}
