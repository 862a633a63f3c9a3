// SPDX-License-Identifier: MIT
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/host/base/end_request.h"
#include "platform/host/base/write_all.h"
#include "platform/host/host_diagnostics.h"
#include "platform/termination.h"

void HostWriteStandardOutput(const void* bytes, size_t size) {
  // What a run writes to standard output as it ends (the termination
  // report) must follow the console's last lines on the terminal's own
  // screen: written into the full-screen display it would vanish with it.
  if (g_termination.ending) DisplayStop();
  // A reader that never reads must not keep the run from ending: a signal
  // to end it abandons the report, and the run ends as that signal asks.
  if (!WriteAll(STDOUT_FILENO, bytes, size) && RequestedEndCode() != 0) {
    HostExitProcess(static_cast<uint16_t>(RequestedEndCode()));
  }
}

void HostExitProcess(uint16_t code) {
  DisplayStop();
  // After the report, on the terminal's own screen: which host file the
  // DOS message was about.
  WriteDiagnostics(code, g_termination.error_recorded);
  exit(code & 0xFF);
}

void HostFail(const char* message) {
  // The message goes to the terminal's own screen, not into a full-screen
  // display that is about to vanish.
  DisplayStop();
  WriteAll(STDERR_FILENO, message, strlen(message));
  WriteAll(STDERR_FILENO, "\n", 1);
  Halt(1);
}
