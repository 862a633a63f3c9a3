// SPDX-License-Identifier: MIT
// vlm: the command a user types, as at the DOS prompt, to run vlm.bat with
// the given arguments: the vlm.bat of this terminal's session, in a private
// directory of its own (session_directory.h), which velmora, started by its
// second line, rewrites with the picked lines.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/host/base/locale_codeset.h"
#include "platform/host/mapping/encoding.h"
#include "platform/host/mapping/path_mapping.h"
#include "session/batch_file_name.h"
#include "session/session_batch.h"
#include "vlm/batch_bootstrap.h"
#include "vlm/batch_environment.h"
#include "vlm/batch_location.h"
#include "vlm/batch_run.h"
#include "vlm/descriptors.h"
#include "vlm/session_directory.h"
#include "vlm/shell_return.h"
#include "vlm/vlm_options.h"

extern char** environ;

namespace {

// The velmora beside this vlm, by its absolute path: PATH may hold
// anything, even a directory of someone else's, and a directory whose name
// holds ":" cannot be put on it at all.
std::string VelmoraBesideUs(const char* argv0) {
  std::string own = OwnExecutablePath();
  if (own.empty() && strchr(argv0, '/') != nullptr) own = AbsolutePath(argv0);
  if (own.empty()) return own;
  return DirectoryOfPath(own) + "/velmora";
}

}  // namespace

int main(int argc, char** argv) {
  int answered = 0;
  if (AnswerVlmOptions(argc, argv, &answered)) return answered;
  bool named_batch = argc >= 2 && strcmp(argv[1], "--batch") == 0;
  int first = named_batch ? 1 : EndOfOptions(argc, argv);

  SealDescriptors();
  // Lines, what vlm prints and the names a DOS cd maps go in the codeset
  // the user's terminal shows.
  UseHostCodeset(LocaleCodeset().c_str());
  BatchRun run;
  run.velmora = VelmoraBesideUs(argv[0]);
  if (run.velmora.empty()) {
    fputs("vlm: cannot tell the directory this program lies in\n", stderr);
    return 1;
  }
  run.env = EnvironmentFromStrings(environ);
  // Ours to give to velmora alone; an inherited one names nothing of ours.
  SetBatchVariable(&run.env, kSessionVariable, "");
  DirectoryReturn back = TakeDirectoryReturn(&run.env);

  if (named_batch) {
    run.file = BatchFile{AT_FDCWD, AbsolutePath(argv[2])};
    if (!CheckBatchFile(run.file)) return 1;
    for (int i = 2; i < argc; ++i) run.args.values.emplace_back(argv[i]);
  } else {
    run.file = BatchFile{-1, kBatchFileName};
    run.args.values.emplace_back("vlm");
    for (int i = first; i < argc; ++i) run.args.values.emplace_back(argv[i]);
  }

  // A session of this run's own, held until it ends, even for a named
  // batch: its velmora and vlm lines need one.
  Session session;
  std::string error;
  std::string notice;
  if (!OpenSession(SessionPlacesFromEnvironment(), &session, &error, &notice)) {
    fprintf(stderr, "vlm: %s\n", error.c_str());
    return 1;
  }
  if (!notice.empty()) fprintf(stderr, "vlm: %s\n", notice.c_str());
  run.session = &session;
  if (!named_batch) {
    run.file.dir_fd = session.fd;
    int status = PrepareSessionBatch(&run);
    if (status != 0) return status;
  }
  int status = RunBatch(&run);
  PassDirectoryBack(back);
  if (!named_batch && first >= argc) PrintUsageLine();
  return status;
}
