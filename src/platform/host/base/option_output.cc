// SPDX-License-Identifier: MIT
#include "platform/host/base/option_output.h"

#include <errno.h>
#include <signal.h>
#include <string.h>

void StartOptionOutput() {
  signal(SIGPIPE, SIG_IGN);
  errno = 0;  // so that a failed write is told by its own error
}

int FinishOptionOutput(const char* program) {
  int error = 0;
  if (fflush(stdout) != 0 || ferror(stdout)) error = errno != 0 ? errno : EIO;
  if (error == 0) return 0;
  fprintf(stderr, "%s: cannot write to standard output: %s\n", program, strerror(error));
  return 1;
}
