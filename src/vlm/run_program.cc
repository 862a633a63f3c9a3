// SPDX-License-Identifier: MIT
#include "vlm/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "session/session_batch.h"

namespace {

ProgramEnd EndOf(int wait_status) {
  ProgramEnd end;
  if (WIFSIGNALED(wait_status)) {
    end.status = 128 + WTERMSIG(wait_status);
    end.interrupted = WTERMSIG(wait_status) == SIGINT;
  } else {
    end.status = WEXITSTATUS(wait_status);
    // A shell that caught the Ctrl-C itself exits 130 rather than dying.
    end.interrupted = end.status == 128 + SIGINT;
  }
  return end;
}

void LeaveToTheProgram(int) {}

// The program has stopped (Ctrl-Z, once it has given the terminal back):
// now we stop too, so that the shell takes the terminal only when the
// program is done with it. Had we stopped at the Ctrl-Z itself, the
// shell's prompt could come while the program still puts the terminal
// back, and be lost with its alternate screen. Without a job-control
// shell above us the kernel drops the SIGTSTP, and we wait on.
void StopWithTheProgram(const struct sigaction& leave) {
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &leave, nullptr);
}

}  // namespace

ProgramEnd RunProgram(const char* program, char* const* argv,
                      const BatchEnvironment& env, int session_fd) {
  BatchEnvironment program_env = env;
  if (session_fd >= 0) {
    SetBatchVariable(&program_env, kSessionVariable, std::to_string(kSessionDescriptor));
  }
  std::vector<char*> block = EnvironmentBlock(&program_env);
  struct sigaction ignore = {};
  struct sigaction old_int = {};
  struct sigaction old_quit = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  // A Ctrl-Z is the program's to act on; one that we were started with
  // ignored stays ignored.
  struct sigaction leave = {};
  struct sigaction old_tstp = {};
  leave.sa_handler = LeaveToTheProgram;
  sigemptyset(&leave.sa_mask);
  sigaction(SIGTSTP, nullptr, &old_tstp);
  bool passing = old_tstp.sa_handler != SIG_IGN;
  if (passing) sigaction(SIGTSTP, &leave, nullptr);
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigaction(SIGTSTP, &old_tstp, nullptr);
    // Every other descriptor of ours is closed on exec.
    if (session_fd == kSessionDescriptor) {
      fcntl(session_fd, F_SETFD, 0);
    } else if (session_fd >= 0 && dup2(session_fd, kSessionDescriptor) < 0) {
      _exit(127);
    }
    execve(program, argv, block.data());
    fprintf(stderr, "vlm: %s: %s\n", program, strerror(errno));
    _exit(127);
  }
  ProgramEnd end = {127, false};
  if (pid < 0) {
    fprintf(stderr, "vlm: cannot start %s: %s\n", program, strerror(errno));
  } else {
    int wait_status = 0;
    pid_t got;
    for (;;) {
      got = waitpid(pid, &wait_status, passing ? WUNTRACED : 0);
      if (got < 0 && errno == EINTR) continue;
      if (got == pid && WIFSTOPPED(wait_status)) {
        StopWithTheProgram(leave);
        continue;
      }
      break;
    }
    if (got == pid) end = EndOf(wait_status);
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGTSTP, &old_tstp, nullptr);
  return end;
}

ProgramEnd RunVelmora(BatchRun* run, const std::vector<std::string>& words) {
  std::vector<const char*> argv = {"velmora"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  return RunProgram(run->velmora.c_str(), const_cast<char* const*>(argv.data()), run->env,
                    run->session->fd);
}
