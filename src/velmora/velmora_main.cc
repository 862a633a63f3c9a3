// SPDX-License-Identifier: MIT
#include <stdio.h>

#include <string>

#include "batch/batch_writer.h"
#include "check/menu_check.h"
#include "driver/main_sequence.h"
#include "platform/host/base/option_output.h"
#include "platform/host/command_options.h"
#include "platform/host/host_diagnostics.h"
#include "platform/host/host_start.h"
#include "screen/screen_copy.h"
#include "version/version.h"

namespace {

// Turns the command line into one of three courses: an option answered with text, a menu file
// checked, or a full run. main reads the process first and the options second, and the switch
// returns for everything but the run. Help, version and mistakes first blank a batch file that is
// still being read; the check starts the host without a terminal, then reports. StartHost and
// RunMainSequence are reached by the run alone. Status 2 stands for a mistaken command line, an
// unreadable menu file or a report that did not arrive.
const char kUsage[] =
    "usage: vlm MENUFILE [ARGUMENT...]   pick a menu; its lines run here\n"
    "       velmora --check MENUFILE     report what a run would misread\n"
    "       velmora --help | -h | --version\n"
    "       velmora [--] [MENUFILE]      by hand, as under DOS (below)\n"
    "\n"
    "Menus are run through vlm: vlm MAIN.MNU shows the menus of MAIN.MNU\n"
    "(Shift-JIS, CR LF line ends) in a box; pick one with the cursor keys and\n"
    "RETURN or SPACE, or with its key letter (ESC picks none), and its command\n"
    "lines run once the box is gone, %1 standing for the first ARGUMENT.\n"
    "\n"
    "Run by hand, velmora keeps the DOS rule and runs nothing itself: it writes\n"
    "vlm.bat beside the program (the header lines only without MENUFILE, the pick\n"
    "after them with one), only in a directory of your own: in a system directory,\n"
    "another user's or root's installation the run ends with code 5 at once.\n"
    "\n"
    "--check MENUFILE reads MENUFILE by the rules of a run and reports, one line\n"
    "per finding, what a run would not take as its writer meant; it exits with 0\n"
    "when clean, 1 with findings, 2 when the file cannot be read, and draws and\n"
    "writes nothing. MENUFILE without a directory is looked for in VELMPATH, else\n"
    "here; a name that begins with \"-\" follows \"--\". See velmora(1), (5), vlm(1).\n"
    "\n" VELMORA_BUG_REPORT_LINE;

// One line for a mistake, then where to look; the exit status of a mistake.
int Mistake(const char* what, const char* word) {
  fprintf(stderr, "velmora: %s", what);
  if (word != nullptr) fprintf(stderr, " '%s'", word);
  // The line break that ends the first message leads this string, because the quoted word before
  // it is optional.
  fputs("\nTry 'velmora --help' for more information.\n", stderr);
  return 2;
}

// A vlm.bat that a running vlm reads on in must not hold the last pick: an
// option run from its line "velmora %1" writes the header alone, as a run
// that fails does.
void KeepBatchFromRunningAgain(const HostProcess& process) {
  // Started any other way, no batch file is being read on, so an option leaves the disk alone.
  if (!process.from_batch_line) return;
  // The option itself is dropped, so the host sees a run without MENUFILE. With argc 0 the array
  // holds nothing but its closing null.
  char* program_only[] = {process.argc > 0 ? process.argv[0] : nullptr, nullptr};
  StartHostWithoutTerminal(WithArguments(process, program_only));
  WriteBatchFile(nullptr);
}

// Checks the menu file and prints what was found; the exit status.
int ReportMenuFileCheck(char* file) {
  static MenuCheck check;
  // The name is not passed here: CheckMenuFileCommand has already put it among the host's
  // arguments, so the host must be started before this call.
  CheckMenuFile(check, kScreenBufferSize);
  if (check.io_result != 0) {
    std::string why = DescribeFileTrouble(check.io_result, true);
    // An error without a description of its own is still reported, by its bare DOS number.
    if (why.empty()) {
      fprintf(stderr, "velmora: cannot read %s (DOS error %u)\n", file, check.io_result);
    } else {
      fprintf(stderr, "%s\n", why.c_str());
    }
    return 2;
  }
  // Counts what decides the exit status. The path limit and the blank cut are not in check.count,
  // so a file with no listed finding but a path limit still ends with 1.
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
    // The length goes in as the precision, so printing stops by count and needs no closing zero in
    // the bytes.
    printf("%s:%u: %.*s\n", file, check.findings[i].line, text.length,
           reinterpret_cast<const char*>(text.bytes));
  }
  if (check.more > 0) printf("%s: and %u more findings\n", file, check.more);
  return findings > 0 ? 1 : 0;
}

int CheckMenuFileCommand(const HostProcess& process, char* file) {
  // The host is shown "velmora FILE", as if --check had not been typed, so the file is found as a
  // run would find it.
  char* check_argv[] = {process.argv[0], file, nullptr};
  StartHostWithoutTerminal(WithArguments(process, check_argv));
  StartOptionOutput();
  int status = ReportMenuFileCheck(file);
  // Findings that did not arrive are no report: the file is as unchecked
  // as one that could not be read.
  return FinishOptionOutput("velmora") != 0 ? 2 : status;
}

}  // namespace

int main(int argc, char** argv) {
  HostProcess process = ReadHostProcess(argc, argv);
  CommandOptions options = ReadCommandOptions(argc, argv);
  switch (options.action) {
    case kActionRun:
      break;
    case kActionUnknown:
      KeepBatchFromRunningAgain(process);
      return Mistake("unknown option", options.file);
    case kActionHelp:
      KeepBatchFromRunningAgain(process);
      StartOptionOutput();
      fputs(kUsage, stdout);
      // The status is that of delivering the text: output that could not be written must not end
      // as success.
      return FinishOptionOutput("velmora");
    case kActionVersion:
      KeepBatchFromRunningAgain(process);
      StartOptionOutput();
      fputs(VELMORA_VERSION_TEXT("velmora"), stdout);
      return FinishOptionOutput("velmora");
    case kActionCheck:
      return CheckMenuFileCommand(process, const_cast<char*>(options.file));
    case kActionMistake:
      KeepBatchFromRunningAgain(process);
      return Mistake("--check takes one menu file", nullptr);
  }
  if (options.operands > 1) {
    // The run's arguments are those after "--", as DOS would have had them.
    argv[options.operands - 1] = argv[0];
    // For "velmora -- X.MNU" operands is 2: the slot of "--" now holds the program name, and the
    // array from there on reads velmora, X.MNU, with argv's own closing null still at its end.
    process = WithArguments(process, argv + options.operands - 1);
  }
  StartHost(process);
  RunMainSequence();
}
