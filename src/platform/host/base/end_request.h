// SPDX-License-Identifier: MIT
// A request from outside to end the run, as the exit code it asks for (255
// for STOP, 143 for SIGTERM, 129 for SIGHUP or a terminal gone). It is set
// by signal handlers and never taken back: a write that waits once the run
// is to end gives up for it.
#ifndef VELMORA_PLATFORM_HOST_BASE_END_REQUEST_H_
#define VELMORA_PLATFORM_HOST_BASE_END_REQUEST_H_

// Records the request; the last one counts. Safe from a signal handler.
void RequestEnd(int code);

// The code of the last request, or 0 when none has arrived.
int RequestedEndCode();

#endif  // VELMORA_PLATFORM_HOST_BASE_END_REQUEST_H_
