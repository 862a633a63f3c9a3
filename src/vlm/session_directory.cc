// SPDX-License-Identifier: MIT
#include "vlm/session_directory.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "session/session_batch.h"

namespace {

// Far more runs at once in one terminal than anyone makes; beyond them
// something is wrong, and saying so beats making directories without end.
constexpr int kMostSessionsPerKey = 64;

std::string Join(const std::string& dir, std::string_view name) {
  return dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Whether a directory on the way may stand above the session: nobody but
// the user and root can rename or replace what lies in it. A sticky
// directory lets others make entries of their own, but not touch ours.
std::string WayTrouble(const struct stat& st, uid_t uid) {
  if (!S_ISDIR(st.st_mode)) return "it is not a directory";
  if (st.st_uid != uid && st.st_uid != 0) return "it belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
    return "others can write to it and it is not sticky";
  }
  return std::string();
}

// Why openat refused a name that was to be a directory.
std::string OpenTrouble(int dir_fd, const std::string& name, int error) {
  struct stat st;
  if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "it is not a directory";
  }
  return strerror(error);
}

// Makes (mode 0700) and opens a directory of the user's own in an open
// one, and checks that it is private. -1 with the message in *error.
int OpenPrivateDirectoryIn(int parent_fd, const std::string& name, const std::string& shown,
                           int flags, std::string* error) {
  if (mkdirat(parent_fd, name.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make the session directory " + shown + ": " + strerror(errno);
    return -1;
  }
  int fd = openat(parent_fd, name.c_str(), flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  std::string trouble;
  struct stat st;
  if (fd < 0) {
    int open_error = errno;
    trouble = OpenTrouble(parent_fd, name, open_error);
  } else if (fstat(fd, &st) != 0) {
    trouble = strerror(errno);
  } else {
    trouble = PrivateDirectoryTrouble(st, getuid());
  }
  if (trouble.empty()) return fd;
  if (fd >= 0) close(fd);
  *error = "refusing the session directory " + shown + ": " + trouble;
  return -1;
}

std::string TerminalName() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (!isatty(fd)) continue;
    const char* name = ttyname(fd);
    if (name != nullptr) return name;
  }
  return std::string();
}

// The first free session directory in the base, opened and locked.
bool LockSessionIn(int base_fd, const std::string& base, Session* session, std::string* error) {
  std::string key = SessionKeyFor(TerminalName());
  for (int n = 1; n <= kMostSessionsPerKey; ++n) {
    std::string name = n == 1 ? key : key + "." + std::to_string(n);
    std::string dir = Join(base, name);
    // Read access, not O_PATH: a lock needs a descriptor that is open.
    int fd = OpenPrivateDirectoryIn(base_fd, name, dir, O_RDONLY, error);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      session->dir = dir;
      session->fd = fd;
      return true;
    }
    int lock_error = errno;
    close(fd);
    if (lock_error != EWOULDBLOCK) {
      *error = "cannot lock the session directory " + dir + ": " + strerror(lock_error);
      return false;
    }
  }
  *error = "all " + std::to_string(kMostSessionsPerKey) + " session directories for " + key +
           " in " + base + " are in use";
  return false;
}

}  // namespace

SessionPlaces SessionPlacesFromEnvironment() {
  return SessionPlaces{getenv("XDG_RUNTIME_DIR"), getenv("TMPDIR"), getenv("XDG_CACHE_HOME"),
                       getenv("HOME")};
}

std::vector<SessionBase> SessionBasesFor(const SessionPlaces& places, uid_t uid) {
  auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  std::string numbered = "velmora-" + std::to_string(uid);
  std::vector<SessionBase> bases;
  if (set(places.runtime_dir)) {
    bases.push_back({"XDG_RUNTIME_DIR", WithoutTrailingSlashes(places.runtime_dir), "velmora",
                     true, false, false});
  }
  if (set(places.tmp_dir)) {
    bases.push_back({"TMPDIR", WithoutTrailingSlashes(places.tmp_dir), numbered, false, false,
                     false});
  }
  bases.push_back({"/tmp", "/tmp", numbered, false, false, false});
  // The cache directory's own rule: a relative value is to be ignored.
  if (set(places.cache_home) && places.cache_home[0] == '/') {
    bases.push_back({"XDG_CACHE_HOME", WithoutTrailingSlashes(places.cache_home), "velmora",
                     false, true, true});
  } else if (set(places.home) && places.home[0] == '/') {
    bases.push_back({"HOME", Join(WithoutTrailingSlashes(places.home), ".cache"), "velmora",
                     false, true, true});
  }
  return bases;
}

int OpenTrustedDirectory(const std::string& path, uid_t uid, bool private_end,
                         std::string* trouble) {
  if (path.empty() || path[0] != '/') {
    *trouble = "it is not an absolute path";
    return -1;
  }
  std::vector<std::string> names;
  for (size_t from = 1; from <= path.size();) {
    size_t end = std::min(path.find('/', from), path.size());
    std::string name = path.substr(from, end - from);
    from = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // It would lead back up past what was checked, to wherever the
      // directory below has been moved meanwhile.
      *trouble = "it names \"..\"";
      return -1;
    }
    names.push_back(name);
  }
  // O_PATH: a directory on the way may let us through without letting us
  // read it.
  const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = open("/", flags);
  std::string at = "/";
  for (size_t i = 0;; ++i) {
    struct stat st;
    std::string wrong;
    if (fd < 0 || fstat(fd, &st) != 0) {
      wrong = strerror(errno);
    } else {
      wrong = WayTrouble(st, uid);
      if (wrong.empty() && private_end && i == names.size()) {
        wrong = PrivateDirectoryTrouble(st, uid);
      }
    }
    if (!wrong.empty()) {
      *trouble = at + ": " + wrong;
      if (fd >= 0) close(fd);
      return -1;
    }
    if (i == names.size()) return fd;
    int next = openat(fd, names[i].c_str(), flags);
    if (next < 0) {
      int error = errno;
      *trouble = Join(at, names[i]) + ": " + OpenTrouble(fd, names[i], error);
      close(fd);
      return -1;
    }
    close(fd);
    fd = next;
    at = Join(at, names[i]);
  }
}

std::string SessionKeyFor(std::string_view terminal_name) {
  if (terminal_name.empty()) return "no-terminal";
  std::string_view name = terminal_name;
  if (name.substr(0, 5) == "/dev/") name.remove_prefix(5);
  std::string key;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 (c >= '0' && c <= '9') || c == '.' || c == '-';
    key += c == '/' ? '-' : plain ? c : '_';
  }
  // "." and ".." would name other directories than a session's own.
  if (key.find_first_not_of('.') == std::string::npos) key = "_" + key;
  return key;
}

namespace {

// The parent of a base, opened as OpenTrustedDirectory does; made first
// when the base says so and it is missing, in a directory that passes.
int OpenBaseParent(const SessionBase& base, uid_t uid, std::string* trouble) {
  if (base.make_parent) {
    size_t slash = base.parent.rfind('/');
    std::string above = slash == 0 ? "/" : base.parent.substr(0, slash);
    std::string ignored;
    int above_fd = OpenTrustedDirectory(above, uid, false, &ignored);
    if (above_fd >= 0) {
      mkdirat(above_fd, base.parent.substr(slash + 1).c_str(), 0700);
      close(above_fd);
    }
  }
  return OpenTrustedDirectory(base.parent, uid, base.private_parent, trouble);
}

}  // namespace

int OpenSessionBase(const SessionPlaces& places, std::string* shown, std::string* error,
                    std::string* notice) {
  std::string passed_over;
  std::string refused;
  for (const SessionBase& base : SessionBasesFor(places, getuid())) {
    // Once a base was refused, the shared places left are no better.
    if (!refused.empty() && !base.own) continue;
    std::string trouble;
    int parent = OpenBaseParent(base, getuid(), &trouble);
    if (parent < 0) {
      if (!passed_over.empty()) passed_over += "; ";
      passed_over += base.from == base.parent ? base.from + ": " + trouble
                                              : base.from + " (" + base.parent + "): " + trouble;
      continue;
    }
    *shown = Join(base.parent, base.name);
    std::string why;
    int base_fd = OpenPrivateDirectoryIn(parent, base.name, *shown, O_PATH, &why);
    close(parent);
    if (base_fd < 0 && base.private_parent) {
      // A private place holds only what the user put there: no one else's
      // doing to go around.
      *error = why;
      return -1;
    }
    if (base_fd < 0) {
      refused = why;
      continue;
    }
    if (base.own && !refused.empty()) {
      *notice = refused + "; the session directory is in " + *shown + " instead";
    } else if (base.own) {
      *notice = "no shared place for the session directory (" + passed_over + "); it is in " +
                *shown;
    }
    return base_fd;
  }
  *error = !refused.empty() ? refused : "no place for the session directory: " + passed_over;
  if (!refused.empty() && !passed_over.empty()) *error += "; " + passed_over;
  return -1;
}

bool OpenSession(const SessionPlaces& places, Session* session, std::string* error,
                 std::string* notice) {
  std::string base;
  int base_fd = OpenSessionBase(places, &base, error, notice);
  if (base_fd < 0) return false;
  bool locked = LockSessionIn(base_fd, base, session, error);
  close(base_fd);
  return locked;
}
