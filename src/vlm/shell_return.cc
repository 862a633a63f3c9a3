// SPDX-License-Identifier: MIT
#include "vlm/shell_return.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/host/mapping/path_mapping.h"
#include "vlm/session_directory.h"

namespace {

// One body for the three shells. Its own values live in the function's
// positional parameters, so that no variable of the user's shell is set
// or lost; vlm itself gets the arguments as given and its exit status is
// the function's. The subshell execs vlm, so that a Ctrl-C reaches vlm and
// not a subshell that would die of it; "@EXEC@" is the shell's way of
// exec'ing the program and not this function (zsh's plain exec runs
// functions). The file comes from vlm itself (shell_return.h); if none
// can be made, vlm runs without it.
constexpr const char* kFunction =
    "vlm() {\n"
    "  set -- \"$(command vlm --directory-file 2>/dev/null)\" \"$@\"\n"
    "  if [ -z \"$1\" ]; then shift; command vlm \"$@\"; return; fi\n"
    "  (VLM_DIRECTORY_FILE=$1; export VLM_DIRECTORY_FILE; shift; @EXEC@ vlm \"$@\")\n"
    "  set -- \"$?\" \"$1\"\n"
    "  if [ -s \"$2\" ]; then\n"
    "    set -- \"$1\" \"$2\" \"$(cat -- \"$2\"; printf x)\"\n"
    "    cd -- \"${3%x}\" || :\n"
    "  fi\n"
    "  rm -f -- \"$2\"\n"
    "  return \"$1\"\n"
    "}\n";

std::string FunctionFor(const char* exec) {
  std::string text = kFunction;
  size_t at = text.find("@EXEC@");
  text.replace(at, 6, exec);
  return text;
}

}  // namespace

const char* ShellInitText(std::string_view shell) {
  static const std::string posix = FunctionFor("exec");
  static const std::string zsh = FunctionFor("exec command");
  if (shell == "bash" || shell == "sh") return posix.c_str();
  if (shell == "zsh") return zsh.c_str();
  return nullptr;
}

bool MakeDirectoryFile(const SessionPlaces& places, std::string* path, std::string* error) {
  std::string base;
  // The vlm run the file is for says where its session went; this one is
  // quiet.
  std::string notice;
  int base_fd = OpenSessionBase(places, &base, error, &notice);
  if (base_fd < 0) return false;
  // A name nobody else's run takes: several shells of the user's may ask
  // at once, and an earlier function cut short may have left a file.
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
    std::string name = "cd-";
    for (unsigned char byte : random) name += "0123456789abcdef"[byte % 16];
    int fd = openat(base_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    close(fd);
    close(base_fd);
    *path = base + "/" + name;
    return true;
  }
  *error = "cannot make a file in " + base + ": " + strerror(errno);
  close(base_fd);
  return false;
}

DirectoryReturn TakeDirectoryReturn(BatchEnvironment* env) {
  DirectoryReturn back;
  std::string_view file;
  if (LookupBatchVariable(*env, kDirectoryFileVariable, &file)) back.file = std::string(file);
  SetBatchVariable(env, kDirectoryFileVariable, "");
  if (!back.file.empty()) back.start = CurrentDirectory();
  return back;
}

void PassDirectoryBack(const DirectoryReturn& back) {
  if (back.file.empty()) return;
  std::string here = CurrentDirectory();
  if (here.empty() || here == back.start) return;
  int fd = open(back.file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      ftruncate(fd, 0) == 0) {
    const char* at = here.data();
    size_t left = here.size();
    while (left > 0) {
      ssize_t n = write(fd, at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += n;
      left -= static_cast<size_t>(n);
    }
  }
  close(fd);
}
