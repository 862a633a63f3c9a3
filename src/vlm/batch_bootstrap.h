// SPDX-License-Identifier: MIT
// Makes a session's vlm.bat fit to run before vlm runs it. The file is
// rebuilt, by velmora run alone (which writes its banner and the header),
// when it is missing, empty, or does not begin byte for byte with a header
// velmora writes (velmora_protocol.h): a file cut short by a full disk, or
// one that was never velmora's, would otherwise run nothing, or something
// nobody picked, on every run from then on. Something that is no regular
// file in its place (a symbolic link, a FIFO) is taken away first, and the
// user told; its target is never touched. A directory there is refused.
#ifndef VELMORA_VLM_BATCH_BOOTSTRAP_H_
#define VELMORA_VLM_BATCH_BOOTSTRAP_H_

#include "vlm/batch_state.h"

// Gives 0 when the run's session file is fit to run, else the status to
// end with: velmora's own when it failed, 1 when the file cannot be made.
// A file fit to run begins with the header's "echo off" line, which the run
// then takes with echo already off: before DOS 5 that line has no "@", and
// the header a run told another DOS version left (VELMORA_DOS_VERSION=3.3)
// would show it before the next velmora writes its own.
int PrepareSessionBatch(BatchRun* run);

#endif  // VELMORA_VLM_BATCH_BOOTSTRAP_H_
