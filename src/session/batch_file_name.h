// SPDX-License-Identifier: MIT
// The name of the batch file velmora writes and vlm runs, in one place for
// both: velmora puts it after the batch directory, vlm after the session
// directory that velmora is shown as its own.
#ifndef VELMORA_SESSION_BATCH_FILE_NAME_H_
#define VELMORA_SESSION_BATCH_FILE_NAME_H_

constexpr char kBatchFileName[] = "vlm.bat";

#endif  // VELMORA_SESSION_BATCH_FILE_NAME_H_
