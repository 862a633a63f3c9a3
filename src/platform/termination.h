// SPDX-License-Identifier: MIT
// The run-time library's way of ending a run: the exit-handler chain, the
// exit code and error location, the termination report.
#ifndef VELMORA_PLATFORM_TERMINATION_H_
#define VELMORA_PLATFORM_TERMINATION_H_

#include <stdint.h>

using ExitHandler = void (*)();

// The run-time library's state is global, as the library's own is: every
// part that fails or ends the run reaches the one chain and result.
//
// The head of the exit-handler chain: one handler or none. Whoever installs
// a handler saves the head first; the handler puts the saved one back.
extern ExitHandler g_exit_handler;

struct TerminationState {
  uint16_t exit_code;
  bool error_recorded;
  uint16_t error_segment;
  uint16_t error_offset;
  bool ending;
};
extern TerminationState g_termination;

// The I/O result of the file and console operations since the last check:
// 0, or the first failure's code.
extern uint16_t g_io_result;

// Records the code if no failure is pending.
void SetIoResult(uint16_t code);
// Ends the run as a run-time error when a failure is pending.
void CheckIoResult();

// Ends the run as a run-time error: the code becomes the exit code and the
// caller's place the error location.
[[noreturn]] void RunError(uint16_t code);
// Ends the run normally with the code: no error location.
[[noreturn]] void Halt(uint16_t code);

// The termination sequence: exit handlers, the report on standard output,
// the exit. Called by RunError and Halt.
[[noreturn]] void Terminate();

// For tests: an empty chain, exit code 0, nothing recorded.
void ResetTermination();

#endif  // VELMORA_PLATFORM_TERMINATION_H_
