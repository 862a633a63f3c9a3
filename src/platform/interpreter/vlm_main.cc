// vlm: the command a user types, as at the DOS prompt, to run vlm.bat with
// the given arguments: the vlm.bat of this terminal's session, in a private
// directory of its own (session_directory.h), which velmora, started by its
// second line, rewrites with the picked lines.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/interpreter/batch_bootstrap.h"
#include "platform/interpreter/batch_chain.h"
#include "platform/interpreter/batch_environment.h"
#include "platform/interpreter/batch_location.h"
#include "platform/interpreter/batch_run.h"
#include "platform/interpreter/session_directory.h"
#include "platform/session/session_batch.h"
#include "platform/interpreter/shell_return.h"
#include "platform/interpreter/vlm_options.h"

extern char** environ;

namespace {

bool Readable(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Started from a line of a running batch: that batch goes on with the
// session's vlm.bat, as under DOS, instead of running it nested. The
// session and its lock are the running interpreter's. False when there is
// no running batch of a session to hand over to; true, with the status to
// end with, when handed over or when the batch file could not be made.
bool HandOverSessionBatch(const std::string& velmora, BatchRun* run, int* status) {
  Session joined;
  if (!ChainRequested() || !JoinSession(getenv(kSessionVariable), &joined)) return false;
  SetBatchVariable(&run->env, kSessionVariable, joined.dir);
  *status = PrepareSessionBatch(joined, velmora, &run->env);
  return *status != 0 || SendChainRequest(joined.batch, run->args);
}

}  // namespace

int main(int argc, char** argv) {
  int answered = 0;
  if (AnswerVlmOptions(argc, argv, &answered)) return answered;
  bool named_batch = argc >= 2 && strcmp(argv[1], "--batch") == 0;

  std::string own = OwnExecutablePath();
  if (own.empty() && strchr(argv[0], '/') != nullptr) own = AbsolutePath(argv[0]);
  if (own.empty()) {
    fputs("vlm: cannot tell the directory this program lies in\n", stderr);
    return 1;
  }
  std::string bin_dir = DirectoryOfPath(own);
  std::string velmora = bin_dir + "/velmora";

  BatchRun run;
  run.env = EnvironmentFromStrings(environ);
  // Ours to give to each command; an inherited one is not for them.
  SetBatchVariable(&run.env, kChainVariable, "");
  // So that the line "velmora %1" finds the program by that name.
  PrependToPath(&run.env, bin_dir);
  DirectoryReturn back = TakeDirectoryReturn(&run.env);

  if (named_batch) {
    run.path = AbsolutePath(argv[2]);
    for (int i = 2; i < argc; ++i) run.args.values.emplace_back(argv[i]);
    if (!Readable(run.path)) {
      fprintf(stderr, "vlm: cannot open %s: %s\n", run.path.c_str(), strerror(errno));
      return 1;
    }
    if (SendChainRequest(run.path, run.args)) return 0;
  } else {
    run.args.values.emplace_back("vlm");
    for (int i = 1; i < argc; ++i) run.args.values.emplace_back(argv[i]);
    int status = 0;
    if (HandOverSessionBatch(velmora, &run, &status)) return status;
  }

  // A session of this run's own, held until it ends, even for a named
  // batch: a "vlm MENUFILE" line in it hands over to the session's vlm.bat.
  Session session;
  std::string error;
  if (!OpenSession(&session, &error)) {
    fprintf(stderr, "vlm: %s\n", error.c_str());
    return 1;
  }
  SetBatchVariable(&run.env, kSessionVariable, session.dir);
  if (!named_batch) {
    int status = PrepareSessionBatch(session, velmora, &run.env);
    if (status != 0) return status;
    run.path = session.batch;
  }
  int status = RunBatch(&run);
  PassDirectoryBack(back);
  return status;
}
