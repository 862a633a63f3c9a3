// Sets the emulated machine and DOS up from the host process.
#ifndef VELMORA_PLATFORM_HOST_HOST_START_H_
#define VELMORA_PLATFORM_HOST_HOST_START_H_

// The settings of the emulated machine from the environment, the command
// tail from the arguments, the environment strings and the program's own
// path in Shift-JIS, then the terminal (OpenTerminal).
void StartHost(int argc, char** argv);

// All of StartHost but the terminal, for a run that shows nothing on the
// emulated screen: the terminal and its mode stay untouched.
void StartHostWithoutTerminal(int argc, char** argv);

#endif  // VELMORA_PLATFORM_HOST_HOST_START_H_
