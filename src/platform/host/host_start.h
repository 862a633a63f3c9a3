// Sets the emulated machine and DOS up from the host process.
#ifndef VELMORA_PLATFORM_HOST_HOST_START_H_
#define VELMORA_PLATFORM_HOST_HOST_START_H_

#include <string_view>

// The settings of the emulated machine from the environment, the command
// tail from the arguments, the environment strings and the program's own
// path in Shift-JIS, then the terminal (OpenTerminal).
void StartHost(int argc, char** argv);

// The environment strings (in Shift-JIS) and the program's own path
// (program_drive.h) of the emulated DOS, from the host's environment and
// the program's host path; a drive the program needs is added to the
// settings' map. Ends the run when the program cannot be placed.
void SetEnvironmentFromHost(char* const* environment, std::string_view own_host_path);

// All of StartHost but the terminal, for a run that shows nothing on the
// emulated screen: the terminal and its mode stay untouched.
void StartHostWithoutTerminal(int argc, char** argv);

#endif  // VELMORA_PLATFORM_HOST_HOST_START_H_
