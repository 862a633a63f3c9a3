// SPDX-License-Identifier: MIT
// The lines that start one of vlm's own programs. The DOS interpreter knew
// a batch file by its name in a line; vlm knows these two by the line's
// first word (past blanks and "@"), as written and in any case, and runs
// them itself, never through the shell:
//
//   velmora ...  runs the velmora that lies beside vlm, with the session:
//                the only program that gets it;
//   vlm ...      hands the batch over, as DOS did: the running batch is
//                replaced, and nothing after the line runs.
//
// Their words are split at blanks and tabs, as DOS splits a command tail;
// a %1 or %NAME% is one word whatever it holds, and an empty one none.
// Nothing else in them means anything: no shell reads the line.
#ifndef VELMORA_VLM_PROGRAM_LINE_H_
#define VELMORA_VLM_PROGRAM_LINE_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "vlm/batch_environment.h"
#include "vlm/batch_expand.h"

enum ProgramLineKind : uint8_t {
  kShellLine,    // every other line
  kVelmoraLine,
  kVlmLine,
};

struct ProgramLine {
  ProgramLineKind kind;
  std::string_view rest;  // the line after the program's name, as written
};

// The line as written (in the host's codeset, percent forms not expanded).
ProgramLine ReadProgramLine(std::string_view line);

// The words of `rest`, with the percent forms put in.
std::vector<std::string> ProgramLineWords(std::string_view rest, const BatchArguments& args,
                                          const BatchEnvironment& env);

#endif  // VELMORA_VLM_PROGRAM_LINE_H_
