// SPDX-License-Identifier: MIT
#include "platform/termination.h"

#include <stdio.h>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/machine.h"

ExitHandler g_exit_handler;
TerminationState g_termination;
uint16_t g_io_result;

extern "C" char __executable_start;  // from the linker: where the program begins

namespace {

// The error location is the failing call's place in the program, as
// segment:offset of its distance from the program's start.
void RecordLocation(void* place) {
  // A distance of 12345h is recorded as 0001:2345.
  uintptr_t distance = reinterpret_cast<uintptr_t>(place) -
                       reinterpret_cast<uintptr_t>(&__executable_start);
  g_termination.error_recorded = true;
  g_termination.error_segment = static_cast<uint16_t>(distance >> 16);
  g_termination.error_offset = static_cast<uint16_t>(distance);
}

// A failure inside an exit handler ends the process at once: the first exit code stands, and the
// handlers left and the report are skipped.
[[noreturn]] void RunErrorAt(uint16_t code, void* place) {
  if (g_termination.ending) HostExitProcess(g_termination.exit_code);
  g_termination.exit_code = code;
  RecordLocation(place);
  Terminate();
}

void WriteReport() {
  char report[64];
  int n = snprintf(report, sizeof report, "Runtime error %03u at %04X:%04X.\r\n",
                   g_termination.exit_code, g_termination.error_segment,
                   g_termination.error_offset);
  HostWriteStandardOutput(report, static_cast<size_t>(n));
}

}  // namespace

void SetIoResult(uint16_t code) {
  if (g_io_result == 0) g_io_result = code;
}

void CheckIoResult() {
  if (g_io_result == 0) return;
  uint16_t code = g_io_result;
  g_io_result = 0;
  // The return address must be taken here, not in RunErrorAt, to name the place that called
  // CheckIoResult.
  RunErrorAt(code, __builtin_return_address(0));
}

void RunError(uint16_t code) { RunErrorAt(code, __builtin_return_address(0)); }

void Halt(uint16_t code) {
  if (g_termination.ending) HostExitProcess(g_termination.exit_code);
  g_termination.exit_code = code;
  g_termination.error_recorded = false;
  Terminate();
}

void Terminate() {
  // Set before the handlers run, so that a Halt or RunError in one of them cannot start the
  // sequence again.
  g_termination.ending = true;
  DisplayMarkEnding();
  while (g_exit_handler != nullptr) {
    ExitHandler handler = g_exit_handler;
    // The head is emptied before the call, so the loop goes on only if the handler puts its saved
    // one back. Clearing the I/O result keeps an old failure from ending the run at the handler's
    // first CheckIoResult.
    g_exit_handler = nullptr;
    g_io_result = 0;
    handler();
  }
  // The vectors the run-time took over at start go back.
  g_machine.break_handler = nullptr;
  // Comes after the handlers, so the report follows whatever they wrote.
  if (g_termination.error_recorded) WriteReport();
  HostExitProcess(g_termination.exit_code);
}

void ResetTermination() {
  g_exit_handler = nullptr;
  g_termination = TerminationState{};
  g_io_result = 0;
}
