// SPDX-License-Identifier: MIT
// What the emulated machine asks of whatever hosts it. Two bindings exist,
// chosen at link time: the POSIX one (host/) for the real program and the
// in-memory one (memory/) for the tests.
#ifndef VELMORA_PLATFORM_HOST_H_
#define VELMORA_PLATFORM_HOST_H_

#include <stddef.h>
#include <stdint.h>

// Moves whatever the host has for the machine into it without waiting:
// typed keys into the key buffer, STOP and end requests into their flags.
void HostPollInput();

// Waits until HostPollInput would find something. The in-memory host has
// nothing to wait for and ends the test run instead.
void HostWaitForInput();

// Writes to the process's standard output (DOS handle 1). Failures are
// ignored: there is nowhere left to report them.
void HostWriteStandardOutput(const void* bytes, size_t size);

// Ends the process with the exit code (DOS keeps its low byte).
[[noreturn]] void HostExitProcess(uint16_t code);

// A condition of the host that leaves Velmora nothing sensible to do (no
// terminal to show the menu on, a terminal too small): says so on standard
// error and ends the run with exit code 1 through the termination sequence.
[[noreturn]] void HostFail(const char* message);

// Notes for the user in English, beside the emulated screen: the host says
// them on standard error once the run has ended, after the termination
// report, and the DOS screen stays as it is.
//
// The DOS path about to be opened or created was cut to fit a DOS limit
// (79 bytes for a path, 67 for its directory, 12 for a name); said when
// the file operation on it ends the run.
void HostNotePathCut(const char* dos_path, uint16_t limit);
// The menu file at the DOS path reads without an error but is not what its
// writer meant (`what`, in English: "has no menus", ...); said with a
// pointer to the menu file checker.
void HostNoteMenuFileHint(const char* dos_path, const char* what);

#endif  // VELMORA_PLATFORM_HOST_H_
