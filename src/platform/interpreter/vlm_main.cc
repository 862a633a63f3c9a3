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

#include "platform/batch_file_name.h"
#include "platform/interpreter/batch_bootstrap.h"
#include "platform/interpreter/batch_environment.h"
#include "platform/interpreter/batch_location.h"
#include "platform/interpreter/batch_run.h"
#include "platform/interpreter/descriptors.h"
#include "platform/interpreter/line_contract.h"
#include "platform/interpreter/session_directory.h"
#include "platform/interpreter/shell_return.h"
#include "platform/session/session_batch.h"

extern char** environ;

namespace {

void PrintUsage(FILE* out) {
  fputs("usage: vlm MENUFILE [ARGUMENT...]\n"
        "         runs the vlm.bat of this terminal's session; when there is\n"
        "         none yet, velmora is run first to write it\n"
        "       vlm --batch FILE [ARGUMENT...]\n"
        "         runs the batch file FILE\n"
        "       vlm --shell-init bash|zsh|sh\n"
        "         prints a shell function that takes the calling shell to the\n"
        "         batch's last directory\n"
        "       vlm --help\n",
        out);
  // The whole contract for --help; a usage mistake gets the short form.
  if (out == stdout) PrintLineContract(out);
}

int PrintShellInit(int argc, char** argv) {
  const char* text = argc == 3 ? ShellInitText(argv[2]) : nullptr;
  if (text == nullptr) {
    fputs("usage: vlm --shell-init bash|zsh|sh\n", stderr);
    return 2;
  }
  fputs(text, stdout);
  return 0;
}

// For the function of --shell-init: the file it hands vlm.
int PrintDirectoryFile() {
  std::string path;
  std::string error;
  if (!MakeDirectoryFile(getenv("XDG_RUNTIME_DIR"), getenv("TMPDIR"), &path, &error)) {
    fprintf(stderr, "vlm: %s\n", error.c_str());
    return 1;
  }
  puts(path.c_str());
  return 0;
}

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
  if (argc >= 2 && strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc >= 2 && strcmp(argv[1], "--shell-init") == 0) return PrintShellInit(argc, argv);
  if (argc == 2 && strcmp(argv[1], "--directory-file") == 0) return PrintDirectoryFile();
  bool named_batch = argc >= 2 && strcmp(argv[1], "--batch") == 0;
  if (named_batch && argc < 3) {
    PrintUsage(stderr);
    return 2;
  }

  SealDescriptors();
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
    int fd = OpenBatchFile(run.file);
    if (fd < 0) {
      fprintf(stderr, "vlm: cannot open %s: %s\n", run.file.name.c_str(), strerror(errno));
      return 1;
    }
    close(fd);
    for (int i = 2; i < argc; ++i) run.args.values.emplace_back(argv[i]);
  } else {
    run.file = BatchFile{-1, kBatchFileName};
    run.args.values.emplace_back("vlm");
    for (int i = 1; i < argc; ++i) run.args.values.emplace_back(argv[i]);
  }

  // A session of this run's own, held until it ends, even for a named
  // batch: its velmora and vlm lines need one.
  Session session;
  std::string error;
  if (!OpenSession(getenv("XDG_RUNTIME_DIR"), getenv("TMPDIR"), &session, &error)) {
    fprintf(stderr, "vlm: %s\n", error.c_str());
    return 1;
  }
  run.session = &session;
  if (!named_batch) {
    run.file.dir_fd = session.fd;
    int status = PrepareSessionBatch(&run);
    if (status != 0) return status;
  }
  int status = RunBatch(&run);
  PassDirectoryBack(back);
  return status;
}
