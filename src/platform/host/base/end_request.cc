// SPDX-License-Identifier: MIT
#include "platform/host/base/end_request.h"

#include <signal.h>

namespace {

// Holds the end code in a type a signal handler can store whole.
volatile sig_atomic_t g_end_code;

}  // namespace

void RequestEnd(int code) { g_end_code = code; }

int RequestedEndCode() { return g_end_code; }
