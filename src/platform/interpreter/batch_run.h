// Runs a batch file line by line: the interpreter's own commands here, a
// velmora or vlm line as program_line.h says, every other line through
// /bin/sh with the terminal, in the batch's current directory and
// environment. Every program started gets descriptors 0, 1 and 2 alone,
// velmora the session's directory too; no other gets anything of the
// session.
#ifndef VELMORA_PLATFORM_INTERPRETER_BATCH_RUN_H_
#define VELMORA_PLATFORM_INTERPRETER_BATCH_RUN_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/interpreter/batch_environment.h"
#include "platform/interpreter/batch_expand.h"
#include "platform/interpreter/batch_reader.h"
#include "platform/interpreter/session_directory.h"

struct BatchRun {
  // The session's vlm.bat, or a file the user named (its path absolute,
  // so that "cd" does not lose it).
  BatchFile file;
  BatchArguments args;
  BatchEnvironment env;
  bool echo = true;
  uint64_t offset = 0;
  // That of the last command run through the shell (128 + n when it died
  // of signal n); 1 after one of our own commands failed.
  int status = 0;
  const Session* session = nullptr;  // held for the whole run
  std::string velmora;               // the absolute path of the one beside vlm
};

// Runs to the end of the batch, a Ctrl-C, a missing label or the loss of
// the file, and gives the exit status.
int RunBatch(BatchRun* run);

// Where the line after ":label" begins, searching from the top; false when
// no line defines the label.
bool FindBatchLabel(const BatchFile& file, std::string_view label, uint64_t* offset);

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

#endif  // VELMORA_PLATFORM_INTERPRETER_BATCH_RUN_H_
