// SPDX-License-Identifier: MIT
// Runs a batch file line by line: the interpreter's own commands here, a
// velmora or vlm line as program_line.h says, every other line through
// /bin/sh with the terminal, in the batch's current directory and
// environment. Every program started gets descriptors 0, 1 and 2 alone,
// velmora the session's directory too; no other gets anything of the
// session.
#ifndef VELMORA_VLM_BATCH_RUN_H_
#define VELMORA_VLM_BATCH_RUN_H_

#include <string_view>

#include "vlm/batch_reader.h"
#include "vlm/batch_state.h"

// Runs to the end of the batch, a Ctrl-C, a missing label or the loss of
// the file, and gives the exit status.
int RunBatch(BatchRun* run);

// Where the line after ":label" begins, searching from the top; false when
// no line defines the label.
bool FindBatchLabel(const BatchFile& file, std::string_view label, uint64_t* offset);

#endif  // VELMORA_VLM_BATCH_RUN_H_
