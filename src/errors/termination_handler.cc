// SPDX-License-Identifier: MIT
#include "errors/termination_handler.h"

#include "errors/messages.h"
#include "platform/termination.h"
#include "screen/console.h"

namespace {
ExitHandler g_saved_handler;
}

void InstallTerminationHandler() {
  g_saved_handler = g_exit_handler;
  g_exit_handler = TerminationHandler;
}

void TerminationHandler() {
  // The chain goes on after this handler whatever happens below.
  g_exit_handler = g_saved_handler;
  // A break or a normal end leaves no error location: nothing to say then,
  // whatever the exit code.
  if (!g_termination.error_recorded) return;
  ConsoleWrite(ErrorMessageText(g_termination.exit_code));
  ConsoleWrite("\r\n");
}
