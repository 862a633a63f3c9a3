#include "platform/interpreter/batch_bootstrap.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/interpreter/batch_run.h"
#include "platform/interpreter/velmora_protocol.h"

int PrepareSessionBatch(const Session& session, const std::string& velmora,
                        BatchEnvironment* env) {
  if (HoldsVelmoraHeader(session.batch)) return 0;
  // velmora finds names without regard to case, as DOS does: with the file
  // there under its exact name, it writes that one and no VLM.BAT beside it.
  int fd = open(session.batch.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  char name[] = "velmora";
  char* argv[] = {name, nullptr};
  ProgramEnd end = RunProgram(velmora.c_str(), argv, env, -1);
  if (end.status != 0) return end.status;
  if (!HoldsVelmoraHeader(session.batch)) {
    fprintf(stderr, "vlm: velmora wrote no batch file header into %s\n", session.batch.c_str());
    return 1;
  }
  return 0;
}
