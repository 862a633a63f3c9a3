// SPDX-License-Identifier: MIT
// Starting a program from a batch and waiting for it: what the shell lines
// and velmora have in common. Every program started gets descriptors 0, 1
// and 2 alone, velmora the session's directory too.
#ifndef VELMORA_VLM_RUN_PROGRAM_H_
#define VELMORA_VLM_RUN_PROGRAM_H_

#include <string>
#include <vector>

#include "vlm/batch_environment.h"
#include "vlm/batch_state.h"

struct ProgramEnd {
  int status;        // the exit code, or 128 + n after signal n
  bool interrupted;  // ended by Ctrl-C: died of SIGINT or exited 130
};

// Runs a program with the terminal and waits for it. While it runs we
// ignore SIGINT and SIGQUIT, as shells do, so that Ctrl-C stops the program
// and leaves us to decide; a Ctrl-Z is the program's too, and we stop
// only once it has stopped. The program gets the dispositions we started
// with. With session_fd >= 0 the program gets that directory as
// kSessionDescriptor, named in VELMORA_SESSION: for velmora alone.
ProgramEnd RunProgram(const char* program, char* const* argv,
                      const BatchEnvironment& env, int session_fd);

// Runs the run's velmora with these arguments and the session.
ProgramEnd RunVelmora(BatchRun* run, const std::vector<std::string>& words);

#endif  // VELMORA_VLM_RUN_PROGRAM_H_
