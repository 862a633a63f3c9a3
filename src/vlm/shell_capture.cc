// SPDX-License-Identifier: MIT
#include "vlm/shell_capture.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

bool CaptureShellOutput(const ShellLine& line, BatchEnvironment* env, std::string* out) {
  if (!line.refused.empty()) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::vector<char*> block = EnvironmentBlock(env);
  std::string script = line.prelude + line.script;
  std::vector<const char*> argv = {"sh", "-c", script.c_str(), "sh"};
  for (const std::string& value : line.values) argv.push_back(value.c_str());
  argv.push_back(nullptr);
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    // Closed on exec itself, so that the shell gets 0, 1 and 2 alone, as
    // every program a batch starts does; dup2 gives the copy on 0 none of
    // that flag.
    int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (none > 0) {
      dup2(none, 0);
    } else if (none == 0) {
      fcntl(0, F_SETFD, 0);
    }
    dup2(fds[1], 1);
    execve("/bin/sh", const_cast<char* const*>(argv.data()), block.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  out->clear();
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out->append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
