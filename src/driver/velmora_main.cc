// SPDX-License-Identifier: MIT
#include <stdio.h>

#include <string>

#include "batch/batch_writer.h"
#include "driver/main_sequence.h"
#include "driver/version.h"
#include "menu/menu_check.h"
#include "platform/host/command_options.h"
#include "platform/host/host_diagnostics.h"
#include "platform/host/host_start.h"
#include "platform/host/option_output.h"
#include "screen/screen_copy.h"

namespace {

// Turns the command line into one action: an option is answered here and gives the exit code,
// while a plain run starts the host and passes control to the main sequence. Help, version and a
// mistaken --check first rewrite vlm.bat when the process was started from a batch line; --check
// itself leaves that out, reads the menu file and prints its findings. The usage text goes to
// stdout when asked for and to stderr after a mistake.
const char kUsage[] =
    "usage: vlm MENUFILE [ARGUMENT...]   pick a menu; its lines run here\n"
    "       velmora --check MENUFILE     report what a run would misread\n"
    "       velmora --help | -h | --version\n"
    "       velmora [MENUFILE]           by hand, as under DOS (below)\n"
    "\n"
    "Menus are run through vlm: vlm MAIN.MNU shows the menus of MAIN.MNU\n"
    "(Shift-JIS, CR LF line ends) in a box; pick one with the cursor keys and\n"
    "RETURN or SPACE, or with its key letter (ESC picks none), and its command\n"
    "lines run once the box is gone, %1 standing for the first ARGUMENT.\n"
    "\n"
    "Run by hand, velmora keeps the DOS rule and runs nothing itself: it writes\n"
    "vlm.bat beside the velmora program (the header lines only without MENUFILE,\n"
    "the pick after them with one); where that directory is not yours to write,\n"
    "the run ends with code 5.\n"
    "\n"
    "--check MENUFILE reads MENUFILE by the rules of a run and reports, one line\n"
    "per finding, what a run would not take as its writer meant; it exits with 0\n"
    "when clean, 1 with findings, 2 when the file cannot be read, and draws and\n"
    "writes nothing. MENUFILE without a directory is looked for in VELMPATH,\n"
    "else here. See vlm(1), velmora(1) and velmora(5).\n";

// A vlm.bat that a running vlm reads on in must not hold the last pick: an
// option run from its line "velmora %1" writes the header alone, as a run
// that fails does.
void KeepBatchFromRunningAgain(const HostProcess& process) {
  // Started by hand, the option leaves an existing vlm.bat as it is.
  if (!process.from_batch_line) return;
  // Only the program name is handed on, so the option is not taken for a menu file; with an argc
  // of 0 both entries are null.
  char* program_only[] = {process.argc > 0 ? process.argv[0] : nullptr, nullptr};
  StartHostWithoutTerminal(WithArguments(process, program_only));
  WriteBatchFile(nullptr);
}

int CheckMenuFileCommand(const HostProcess& process, char* file) {
  // The file moves into first place, where the menu path is taken from, instead of --check.
  char* check_argv[] = {process.argv[0], file, nullptr};
  StartHostWithoutTerminal(WithArguments(process, check_argv));
  static MenuCheck check;
  CheckMenuFile(check, kScreenBufferSize);
  // A failed read returns 2 before any finding is printed; the bare DOS code is shown only where
  // there is no text for it.
  if (check.io_result != 0) {
    std::string why = DescribeFileTrouble(check.io_result, true);
    if (why.empty()) {
      fprintf(stderr, "velmora: cannot read %s (DOS error %u)\n", file, check.io_result);
    } else {
      fprintf(stderr, "%s\n", why.c_str());
    }
    return 2;
  }
  // The path limit and the blank cut below add one each, so a file with a count of 0 and a path
  // limit still ends with 1.
  int findings = check.count;
  if (check.path_limit != 0) {
    ShortString<255> text = DescribePathLimit(check.path_limit);
    ShortString<255> remedy = DescribePathLimitRemedy(check.path_limit);
    std::string shown = ShownHostPath(std::string(ShortView(check.path)));
    printf("%s: %.*s, %s; %.*s\n", file, text.length, reinterpret_cast<const char*>(text.bytes),
           shown.c_str(), remedy.length, reinterpret_cast<const char*>(remedy.bytes));
    findings++;
  }
  std::string blank = DescribeBlankCut();
  if (!blank.empty()) {
    printf("%s: %s\n", file, blank.c_str());
    findings++;
  }
  for (int i = 0; i < check.count; i++) {
    ShortString<255> text = DescribeMenuFinding(check.findings[i]);
    printf("%s:%u: %.*s\n", file, check.findings[i].line, text.length,
           reinterpret_cast<const char*>(text.bytes));
  }
  if (check.more > 0) printf("%s: and %u more findings\n", file, check.more);
  return findings > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  HostProcess process = ReadHostProcess(argc, argv);
  CommandOptions options = ReadCommandOptions(argc, argv);
  // Only kActionRun leaves the switch; the other cases return, so StartHost is reached for a run
  // alone.
  switch (options.action) {
    case kActionRun:
      break;
    case kActionHelp:
      KeepBatchFromRunningAgain(process);
      StartOptionOutput();
      fputs(kUsage, stdout);
      return FinishOptionOutput("velmora");
    case kActionVersion:
      KeepBatchFromRunningAgain(process);
      StartOptionOutput();
      fputs(VELMORA_VERSION_TEXT, stdout);
      return FinishOptionOutput("velmora");
    case kActionCheck:
      // The cast is needed because the file goes into a char* argument array.
      return CheckMenuFileCommand(process, const_cast<char*>(options.file));
    case kActionMistake:
      KeepBatchFromRunningAgain(process);
      fputs("velmora: --check takes one menu file\n", stderr);
      fputs(kUsage, stderr);
      return 2;
  }
  StartHost(process);
  // Should this return, main ends with 0, as the language has it.
  RunMainSequence();
}
