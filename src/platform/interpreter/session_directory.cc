/*
 * Finds the directory in which one run keeps its batch, and holds it by a lock. OpenSession joins
 * a base from the environment with a key from the terminal, then tries numbered names until one
 * can be locked. The lock lasts as long as lock_fd stays open, so the caller must keep that
 * descriptor until the run ends. JoinSession checks and records a directory but takes no lock.
 */
#include "platform/interpreter/session_directory.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/session/session_batch.h"

namespace {

// Far more runs at once in one terminal than anyone makes; beyond them
// something is wrong, and saying so beats making directories without end.
constexpr int kMostSessionsPerKey = 64;

bool MakePrivateDirectory(const std::string& path, std::string* error) {
  // A directory left by an earlier run is welcome, but EEXIST also covers a file or link of that
  // name, so the check below runs in either case.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make the session directory " + path + ": " + strerror(errno);
    return false;
  }
  std::string trouble = PrivateDirectoryTrouble(path, getuid());
  if (!trouble.empty()) {
    *error = "refusing the session directory " + path + ": " + trouble;
    return false;
  }
  return true;
}

// Tries descriptors 0 to 2 in turn, so a run with redirected input still finds its terminal
// through its output or errors.
std::string TerminalName() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (!isatty(fd)) continue;
    const char* name = ttyname(fd);
    if (name != nullptr) return name;
  }
  return std::string();
}

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

std::string SessionBaseFor(const char* runtime_dir, const char* tmp_dir, unsigned uid) {
  if (runtime_dir != nullptr && PrivateDirectoryTrouble(runtime_dir, uid).empty()) {
    std::string base(runtime_dir);
    if (base.back() != '/') base += '/';
    return base + "velmora";
  }
  std::string tmp = tmp_dir != nullptr && tmp_dir[0] == '/' ? tmp_dir : "/tmp";
  if (tmp.back() != '/') tmp += '/';
  return tmp + "velmora-" + std::to_string(uid);
}

std::string SessionKeyFor(std::string_view terminal_name) {
  if (terminal_name.empty()) return "no-terminal";
  std::string_view name = terminal_name;
  if (name.substr(0, 5) == "/dev/") name.remove_prefix(5);
  std::string key;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 (c >= '0' && c <= '9') || c == '.' || c == '-';
    // The key must be a single path component, so no "/" may stay. Different names can share a
    // key, as "a b" and "a*b" both give "a_b"; the lock then keeps their runs apart.
    key += c == '/' ? '-' : plain ? c : '_';
  }
  // "." and ".." would name other directories than a session's own.
  if (key.find_first_not_of('.') == std::string::npos) key = "_" + key;
  return key;
}

bool OpenSession(Session* session, std::string* error) {
  std::string base = SessionBaseFor(getenv("XDG_RUNTIME_DIR"), getenv("TMPDIR"), getuid());
  if (!MakePrivateDirectory(base, error)) return false;
  // Only now, because realpath needs the directory to exist.
  base = Resolved(base);
  std::string key = SessionKeyFor(TerminalName());
  for (int n = 1; n <= kMostSessionsPerKey; ++n) {
    std::string dir = base + "/" + key;
    if (n > 1) dir += "." + std::to_string(n);
    if (!MakePrivateDirectory(dir, error)) return false;
    // O_CLOEXEC keeps the descriptor out of programs the run executes; one that inherited it would
    // hold the lock after the run had ended.
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      *error = "cannot open the session directory " + dir + ": " + strerror(errno);
      return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      session->dir = dir;
      session->batch = SessionBatchPath(dir);
      session->lock_fd = fd;
      return true;
    }
    // Saved first, since close may change errno.
    int lock_error = errno;
    close(fd);
    // EWOULDBLOCK means another run holds this directory, so the loop goes on to the next number;
    // other errors end the search.
    if (lock_error != EWOULDBLOCK) {
      *error = "cannot lock the session directory " + dir + ": " + strerror(lock_error);
      return false;
    }
  }
  *error = "all " + std::to_string(kMostSessionsPerKey) + " session directories for " +
           key + " in " + base + " are in use";
  return false;
}

bool JoinSession(const char* dir, Session* session) {
  if (dir == nullptr || !PrivateDirectoryTrouble(dir, getuid()).empty()) return false;
  session->dir = dir;
  session->batch = SessionBatchPath(dir);
  session->lock_fd = -1;
  return true;
}
