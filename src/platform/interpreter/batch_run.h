// Runs a batch file line by line: the interpreter's own commands here, every
// other line through /bin/sh with the terminal, in the batch's current
// directory and environment.
#ifndef VELMORA_PLATFORM_INTERPRETER_BATCH_RUN_H_
#define VELMORA_PLATFORM_INTERPRETER_BATCH_RUN_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include "platform/interpreter/batch_environment.h"
#include "platform/interpreter/batch_expand.h"

struct BatchRun {
  std::string path;  // absolute, so that "cd" does not lose the file
  BatchArguments args;
  BatchEnvironment env;
  bool echo = true;
  uint64_t offset = 0;
  // That of the last command run through the shell (128 + n when it died
  // of signal n); 1 after one of our own commands failed.
  int status = 0;
};

// Runs to the end of the batch, a Ctrl-C, a missing label or the loss of
// the file, and gives the exit status.
int RunBatch(BatchRun* run);

// Where the line after ":label" begins, searching from the top; false when
// no line defines the label.
bool FindBatchLabel(const char* path, std::string_view label, uint64_t* offset);

struct ProgramEnd {
  int status;        // the exit code, or 128 + n after signal n
  bool interrupted;  // ended by Ctrl-C: died of SIGINT or exited 130
};

// Runs a program with the terminal and waits for it. While it runs we
// ignore SIGINT and SIGQUIT, as shells do, so that Ctrl-C stops the program
// and leaves us to decide; the program gets the dispositions we started
// with. With chain_fd >= 0 the program inherits that descriptor too.
ProgramEnd RunProgram(const char* program, char* const* argv,
                      BatchEnvironment* env, int chain_fd);

#endif  // VELMORA_PLATFORM_INTERPRETER_BATCH_RUN_H_
