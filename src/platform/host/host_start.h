// SPDX-License-Identifier: MIT
// Sets the emulated machine and DOS up from the host process. The process
// is read once, by ReadHostProcess, and every part of start-up is handed
// its values from there.
#ifndef VELMORA_PLATFORM_HOST_HOST_START_H_
#define VELMORA_PLATFORM_HOST_HOST_START_H_

#include <string>
#include <string_view>

#include "platform/host/terminal/terminal_events.h"

// What velmora takes from its process as it starts. The variables are
// null when unset.
struct HostProcess {
  int argc;
  char** argv;
  char* const* environment;
  std::string cwd;       // "/" when it cannot be had
  std::string own_path;  // the program's absolute host path (FindOwnHostPath)
  // velmora runs as a line of a batch that vlm is running (VELMORA_SESSION
  // is set): vlm reads on in vlm.bat after that line once velmora has ended.
  bool from_batch_line;
  const char* dos_version;  // VELMORA_DOS_VERSION
  const char* heap;         // VELMORA_HEAP
  const char* drives;       // VELMORA_DRIVES
  TerminalStart terminal;
};

// Reads the process: the environment, the current directory and the own
// path as they are now, and the arguments given.
HostProcess ReadHostProcess(int argc, char** argv);

// The same process with `words` (null-ended, the program's name first) as
// its arguments, for a run that stands for another command line.
HostProcess WithArguments(const HostProcess& process, char** words);

// The settings of the emulated machine from the process's variables, the
// command tail from its arguments, the environment strings and the
// program's own path in Shift-JIS, then the terminal (OpenTerminal).
void StartHost(const HostProcess& process);

// The environment strings (in Shift-JIS) and the program's own path
// (program_drive.h) of the emulated DOS, from the host's environment and
// the program's host path; a drive the program needs is added to the
// settings' map. Ends the run when the program cannot be placed.
void SetEnvironmentFromHost(char* const* environment, std::string_view own_host_path);

// All of StartHost but the terminal, for a run that shows nothing on the
// emulated screen: the terminal and its mode stay untouched.
void StartHostWithoutTerminal(const HostProcess& process);

#endif  // VELMORA_PLATFORM_HOST_HOST_START_H_
