// SPDX-License-Identifier: MIT
#include "vlm/vlm_options.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/host/base/option_output.h"
#include "version/version.h"
#include "vlm/line_contract.h"
#include "vlm/shell_return.h"

namespace {

// Sorts a command line by its first argument into one answered here and one left to the caller as
// a run. An answer goes through a Print function, or through Mistake for standard error, and its
// return value becomes the exit status. When the line is a run, the status is left untouched and
// EndOfOptions tells where the arguments begin.
const char kUsage[] =
    "usage: vlm MENUFILE [ARGUMENT...]\n"
    "         runs the vlm.bat of this terminal's session; when there is\n"
    "         none yet, velmora is run first to write it\n"
    "       vlm --batch FILE [ARGUMENT...]\n"
    "         runs the batch file FILE\n"
    "       vlm --shell-init bash|zsh|sh\n"
    "         prints a shell function that takes the calling shell to the\n"
    "         batch's last directory\n"
    "       vlm --directory-file\n"
    "         makes the file the function of --shell-init hands vlm, and\n"
    "         names it\n"
    "       vlm --help | -h\n"
    "         shows this text and which lines vlm runs itself\n"
    "       vlm --version\n"
    "         shows the version\n"
    "       \"--\" ends the options, for a MENUFILE that begins with \"-\"\n";

// One line for a mistake, then where to look.
int Mistake(const char* what, const char* word) {
  fprintf(stderr, "vlm: %s", what);
  // A null word means the message stands alone, with nothing quoted after it.
  if (word != nullptr) fprintf(stderr, " '%s'", word);
  fputs("\nTry 'vlm --help' for more information.\n", stderr);
  return 2;
}

int PrintHelp() {
  StartOptionOutput();
  fputs(kUsage, stdout);
  PrintLineContract(stdout);
  fputs("\n" VELMORA_BUG_REPORT_LINE, stdout);
  return FinishOptionOutput("vlm");
}

int PrintVersion() {
  StartOptionOutput();
  fputs(VELMORA_VERSION_TEXT("vlm"), stdout);
  return FinishOptionOutput("vlm");
}

int PrintShellInit(int argc, const char* const* argv) {
  // argv[2] is read only after both counts are checked: program, option and shell make exactly 3.
  if (argc < 3) return Mistake("--shell-init takes the shell to write for: bash, zsh or sh", nullptr);
  if (argc > 3) return Mistake("--shell-init takes one shell, and nothing after it", nullptr);
  const char* text = ShellInitText(argv[2]);
  if (text == nullptr) {
    return Mistake("--shell-init knows bash, zsh and sh, not", argv[2]);
  }
  StartOptionOutput();
  fputs(text, stdout);
  return FinishOptionOutput("vlm");
}

// For the function of --shell-init: the file it hands vlm, made in the
// session base and named on standard output.
int PrintDirectoryFile() {
  std::string path;
  std::string error;
  if (!MakeDirectoryFile(SessionPlacesFromEnvironment(), &path, &error)) {
    fprintf(stderr, "vlm: %s\n", error.c_str());
    return 1;
  }
  StartOptionOutput();
  puts(path.c_str());
  // The status must be known before the file's fate is settled: the caller needs the file to stay
  // when its name was written.
  int status = FinishOptionOutput("vlm");
  // A file nobody was told of would only wait in the session base.
  if (status != 0) unlink(path.c_str());
  return status;
}

}  // namespace

bool AnswerVlmOptions(int argc, const char* const* argv, int* status) {
  if (argc < 2) return false;
  const char* first = argv[1];
  // Must come before the test for a leading "-", which would report "--" as an unknown option.
  if (strcmp(first, "--") == 0) return false;
  if (strcmp(first, "--help") == 0 || strcmp(first, "-h") == 0) {
    *status = PrintHelp();
  } else if (strcmp(first, "--version") == 0) {
    *status = PrintVersion();
  } else if (strcmp(first, "--shell-init") == 0) {
    *status = PrintShellInit(argc, argv);
  } else if (strcmp(first, "--directory-file") == 0) {
    *status = argc == 2 ? PrintDirectoryFile()
                        : Mistake("--directory-file takes nothing after it", nullptr);
  } else if (strcmp(first, "--batch") == 0) {
    // With a FILE this is a run, and the caller can read argv[2] without checking argc again. "vlm
    // --batch" alone has argc 2 and is a mistake.
    if (argc >= 3) return false;
    *status = Mistake("--batch takes the batch file to run", nullptr);
  } else if (first[0] == '-' && first[1] != '\0') {
    *status = Mistake("unknown option", first);
  } else {
    // A lone "-" gets here too, as does an empty argument: both count as a menu file.
    return false;
  }
  return true;
}

int EndOfOptions(int argc, const char* const* argv) {
  // "vlm -- -x" gives 2, the index of "-x"; "vlm menu" gives 1. The result can equal argc, as for
  // "vlm" (1) or "vlm --" (2), which means there are no arguments, so compare it with argc before
  // indexing.
  return argc >= 2 && strcmp(argv[1], "--") == 0 ? 2 : 1;
}

void PrintUsageLine() {
  fputs("usage: vlm MENUFILE [ARGUMENT...]; vlm --help tells more\n", stderr);
}
