// SPDX-License-Identifier: MIT
#include "platform/events.h"

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/termination.h"

void TakePendingEvents() {
  // Once the run is ending, nothing from outside can end it a second time:
  // the message line and the report still go out.
  if (g_termination.ending) return;
  HostPollInput();
  if (g_machine.host_end != kHostEndNone) {
    // A request to end from outside (SIGTERM, SIGHUP) ends the run the way
    // a signal ends a shell command: 128 plus the signal's number.
    uint16_t code = g_machine.host_end == kHostEndHangup ? 129 : 143;
    g_machine.host_end = kHostEndNone;
    Halt(code);
  }
  if (g_machine.stop_pending && g_machine.break_handler != nullptr) {
    g_machine.stop_pending = false;
    g_machine.break_handler();
  }
}

uint16_t BiosReadKey() {
  for (;;) {
    // A STOP pressed while the program waits for a key is taken here, as it
    // would be at the next console write: nothing else would take it.
    TakePendingEvents();
    if (TakeScreenChange()) continue;
    uint16_t key;
    if (TakeKey(&key)) return key;
    HostWaitForInput();
  }
}
