// SPDX-License-Identifier: MIT
// Polling and waiting: the machine looks at the terminal and the signals
// through HostPollInput between its steps and waits for them at the key
// wait (host.h); the typed keys are terminal_input.h's, what the signals
// ask for terminal_signals.h's.
#include "platform/host/terminal/terminal_events.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/host/base/end_request.h"
#include "platform/host/terminal/display_terminal.h"
#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/terminal.h"
#include "platform/host/terminal/terminal_input.h"
#include "platform/host/terminal/terminal_signals.h"
#include "platform/host/terminal/text_mode.h"
#include "platform/machine.h"

namespace {

void SetScreenWorkBytes(int terminal_rows) {
  ScreenChange mode = TextModeForRows(terminal_rows, WorkByte(kWorkModeFlags));
  SetWorkByte(kWorkModeFlags, mode.mode_flags);
  SetWorkByte(kWorkTextRowsMinusOne, mode.rows_minus_one);
  SetWorkByte(kWorkFunctionKeyLine, 0);
  SetWorkByte(kWorkCursorRow, 0);
  SetWorkByte(kWorkCursorColumn, 0);
  SetWorkByte(kWorkAttribute, kAttrWhite);
}

void LeaveAtExit() {
  DisplayStop();
  RestoreTerminalMode();
}

// The console looks at the terminal before each of its writes, and a box is
// drawn in some fifty writes within a fraction of a millisecond: each look
// is a poll of the terminal, where the kernel takes the terminal's locks.
// So the terminal is looked at again once the last look is a millisecond
// old, or when the key wait has returned, with something come or the
// escape delay over. Signals are taken at every call all the same.
struct timespec g_last_look;
bool g_look_due = true;

bool LookDue() {
  if (!g_look_due && MillisecondsSince(g_last_look) < 1) return false;
  g_look_due = false;
  clock_gettime(CLOCK_MONOTONIC, &g_last_look);
  return true;
}

void WaitForInput() {
  int tty = TerminalDescriptor();
  if (tty < 0) HostFail("velmora: there is no terminal to read keys from");
  EnterKeyMode();
  DisplayFlush();
  if (SignalsPending()) return;
  if (g_machine.screen_change.pending) return;
  if (g_machine.key_count > 0) return;
  int timeout = EscapeDelayLeft();
  if (timeout == 0) return;
  int wake = WakeDescriptor();
  struct pollfd p[2] = {{tty, POLLIN, 0}, {wake, POLLIN, 0}};
  int ready = poll(p, wake >= 0 ? 2 : 1, timeout);
  // Anything but a signal means the terminal itself can no longer be waited
  // on, which HostPollInput would otherwise never learn.
  if (ready < 0 && errno != EINTR) NoteTerminalGone();
}

}  // namespace

void OpenTerminal(const TerminalStart& start) {
  InstallSignalHandlers();
  atexit(LeaveAtExit);
  OpenTerminalDevice();
  SetDisplayTerminal(start.type, start.ambiguous_width, start.empty_box_hint);
  SetEscapeDelay(ParseEscapeDelay(start.escape_delay));
  OpenWakePipe();
  int lines = 25, columns = 80;  // the PC-98's own without a terminal
  TerminalSize(&lines, &columns);
  NoteTerminalSize(lines, columns);
  SetScreenWorkBytes(lines);
}

bool WaitForFileOrTerminal(int fd) {
  int tty = TerminalDescriptor();
  struct pollfd p[3] = {{fd, POLLIN, 0}, {tty, 0, 0}, {WakeDescriptor(), POLLIN, 0}};
  if (poll(p, 3, -1) <= 0) return false;
  if (tty >= 0 && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    NoteTerminalGone();
    RequestEnd(129);
    return false;
  }
  return p[0].revents != 0;
}

void HostPollInput() {
  TakeSignals();
  if (TerminalDescriptor() < 0) return;
  if (!InKeyMode()) {
    CheckTerminalEnd(TerminalDescriptor());
    return;
  }
  if (!LookDue()) return;
  ReadTypedInput();
  DecodeTypedInput();
}

void HostWaitForInput() {
  WaitForInput();
  g_look_due = true;
}
