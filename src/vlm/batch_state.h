// SPDX-License-Identifier: MIT
// What a batch run carries from one line to the next: the file and where
// it reads in it, the arguments, the environment, the last status, and the
// session it runs in. The commands that act on a run take it from here.
#ifndef VELMORA_VLM_BATCH_STATE_H_
#define VELMORA_VLM_BATCH_STATE_H_

#include <stdint.h>

#include <string>

#include "vlm/batch_environment.h"
#include "vlm/batch_expand.h"
#include "vlm/batch_reader.h"
#include "vlm/session_directory.h"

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

#endif  // VELMORA_VLM_BATCH_STATE_H_
