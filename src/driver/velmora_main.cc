#include <stdio.h>

#include <string>

#include "batch/batch_writer.h"
#include "driver/main_sequence.h"
#include "driver/version.h"
#include "menu/menu_check.h"
#include "platform/host/command_options.h"
#include "platform/host/host_diagnostics.h"
#include "platform/host/host_start.h"
#include "screen/screen_copy.h"

namespace {

const char kUsage[] =
    "usage: velmora [MENUFILE]\n"
    "       velmora --check MENUFILE\n"
    "       velmora --help | --version\n"
    "\n"
    "With MENUFILE (Shift-JIS text, CR LF line ends) velmora shows its menus in\n"
    "a box; pick one with the cursor keys and RETURN or SPACE, or with its key\n"
    "letter (ESC picks none). The picked menu's command lines are written to\n"
    "vlm.bat, for the batch interpreter vlm to run once velmora has ended.\n"
    "Without MENUFILE velmora writes its banner and vlm.bat with its header\n"
    "lines only. It is usually started through vlm: vlm MAIN.MNU [ARGUMENT...]\n"
    "\n"
    "  --check MENUFILE  read MENUFILE by the same rules and report, one line\n"
    "                    per finding, what a run would not take as its writer\n"
    "                    meant; exit 0 when clean, 1 with findings, 2 when the\n"
    "                    file cannot be read. Draws nothing, writes nothing.\n"
    "  --help, -h        show this text\n"
    "  --version         show the version\n"
    "\n"
    "MENUFILE without a directory is looked for in VELMPATH, else here.\n"
    "See velmora(1) and, for the menu file format, velmora(5).\n";

// A vlm.bat that a running vlm reads on in must not hold the last pick: an
// option run from its line "velmora %1" writes the header alone, as a run
// that fails does.
void KeepBatchFromRunningAgain(int argc, char** argv) {
  if (!RunFromBatchLine()) return;
  char* program_only[] = {argv[0], nullptr};
  StartHostWithoutTerminal(argc > 0 ? 1 : 0, program_only);
  WriteBatchFile(nullptr);
}

int CheckMenuFileCommand(char* program, char* file) {
  char* check_argv[] = {program, file, nullptr};
  StartHostWithoutTerminal(2, check_argv);
  static MenuCheck check;
  CheckMenuFile(check, kScreenBufferSize);
  if (check.io_result != 0) {
    std::string why = DescribeFileTrouble(check.io_result, true);
    if (why.empty()) {
      fprintf(stderr, "velmora: cannot read %s (DOS error %u)\n", file, check.io_result);
    } else {
      fprintf(stderr, "%s\n", why.c_str());
    }
    return 2;
  }
  int findings = check.count;
  if (check.path_limit != 0) {
    ShortString<255> text = DescribePathLimit(check.path_limit);
    std::string shown = ShownHostPath(std::string(ShortView(check.path)));
    printf("%s: %.*s, %s\n", file, text.length, reinterpret_cast<const char*>(text.bytes),
           shown.c_str());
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
  CommandOptions options = ReadCommandOptions(argc, argv);
  switch (options.action) {
    case kActionRun:
      break;
    case kActionHelp:
      KeepBatchFromRunningAgain(argc, argv);
      fputs(kUsage, stdout);
      return 0;
    case kActionVersion:
      KeepBatchFromRunningAgain(argc, argv);
      printf("velmora %s\n", VELMORA_VERSION);
      return 0;
    case kActionCheck:
      return CheckMenuFileCommand(argv[0], const_cast<char*>(options.file));
    case kActionMistake:
      KeepBatchFromRunningAgain(argc, argv);
      fputs("velmora: --check takes one menu file\n", stderr);
      fputs(kUsage, stderr);
      return 2;
  }
  StartHost(argc, argv);
  RunMainSequence();
}
