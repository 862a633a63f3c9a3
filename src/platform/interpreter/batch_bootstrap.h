// Makes a session's vlm.bat fit to run before vlm runs it. The file is
// rebuilt, by velmora run alone (which writes its banner and the header),
// when it is missing, empty, or does not begin byte for byte with a header
// velmora writes (velmora_protocol.h): a file cut short by a full disk, or
// one that was never velmora's, would otherwise run nothing, or something
// nobody picked, on every run from then on.
#ifndef VELMORA_PLATFORM_INTERPRETER_BATCH_BOOTSTRAP_H_
#define VELMORA_PLATFORM_INTERPRETER_BATCH_BOOTSTRAP_H_

#include <string>

#include "platform/interpreter/batch_environment.h"
#include "platform/interpreter/session_directory.h"

// `velmora` is the program's path; it runs with `env`, which names the
// session. Gives 0 when the file is fit to run, else the status to end
// with: velmora's own when it failed, 1 when it wrote no header.
int PrepareSessionBatch(const Session& session, const std::string& velmora,
                        BatchEnvironment* env);

#endif  // VELMORA_PLATFORM_INTERPRETER_BATCH_BOOTSTRAP_H_
