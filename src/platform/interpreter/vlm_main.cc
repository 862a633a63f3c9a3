// vlm: the command a user types, as at the DOS prompt, to run vlm.bat from
// the batch directory (the directory of this program, where velmora lies
// and writes vlm.bat) with the given arguments.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/interpreter/batch_chain.h"
#include "platform/interpreter/batch_environment.h"
#include "platform/interpreter/batch_location.h"
#include "platform/interpreter/batch_run.h"
#include "platform/interpreter/line_contract.h"
#include "platform/interpreter/shell_return.h"

extern char** environ;

namespace {

void PrintUsage(FILE* out) {
  fputs("usage: vlm MENUFILE [ARGUMENT...]\n"
        "         runs vlm.bat from the directory of vlm and velmora; when\n"
        "         there is none yet, velmora is run first to write it\n"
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

bool Readable(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The first run of all: velmora without an argument writes vlm.bat with its
// header lines only. Gives 0 when vlm.bat is there afterwards, else the
// status to end with.
int WriteFirstBatch(const std::string& bin_dir, BatchEnvironment* env) {
  std::string velmora = bin_dir + "/velmora";
  char name[] = "velmora";
  char* argv[] = {name, nullptr};
  ProgramEnd end = RunProgram(velmora.c_str(), argv, env, -1);
  if (end.status != 0) return end.status;
  if (FindVlmBatch(bin_dir).empty()) {
    fprintf(stderr, "vlm: velmora wrote no %s in %s\n", kVlmBatchName, bin_dir.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc >= 2 && strcmp(argv[1], "--shell-init") == 0) return PrintShellInit(argc, argv);
  bool named_batch = argc >= 2 && strcmp(argv[1], "--batch") == 0;
  if (named_batch && argc < 3) {
    PrintUsage(stderr);
    return 2;
  }

  std::string own = OwnExecutablePath();
  if (own.empty() && strchr(argv[0], '/') != nullptr) own = AbsolutePath(argv[0]);
  if (own.empty()) {
    fputs("vlm: cannot tell the directory this program lies in\n", stderr);
    return 1;
  }
  std::string bin_dir = DirectoryOfPath(own);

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
  } else {
    run.path = FindVlmBatch(bin_dir);
    if (run.path.empty()) {
      int status = WriteFirstBatch(bin_dir, &run.env);
      if (status != 0) return status;
      run.path = FindVlmBatch(bin_dir);
    }
    run.args.values.emplace_back("vlm");
    for (int i = 1; i < argc; ++i) run.args.values.emplace_back(argv[i]);
  }
  if (!Readable(run.path)) {
    fprintf(stderr, "vlm: cannot open %s: %s\n", run.path.c_str(), strerror(errno));
    return 1;
  }

  // Started from a line of a running batch: that batch goes on with this
  // one, as under DOS, instead of running it nested.
  if (SendChainRequest(run.path, run.args)) return 0;
  int status = RunBatch(&run);
  PassDirectoryBack(back);
  return status;
}
