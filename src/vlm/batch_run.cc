// SPDX-License-Identifier: MIT
#include "vlm/batch_run.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/mapping/path_mapping.h"
#include "session/batch_file_name.h"
#include "vlm/batch_bootstrap.h"
#include "vlm/batch_command.h"
#include "vlm/batch_directory.h"
#include "vlm/batch_expand.h"
#include "vlm/batch_location.h"
#include "vlm/program_line.h"
#include "vlm/run_program.h"
#include "vlm/shell_capture.h"
#include "vlm/shell_form.h"
#include "vlm/shell_reading.h"
#include "vlm/shell_refusal.h"
#include "vlm/velmora_protocol.h"

namespace {

void PrintLine(std::string_view text) {
  fwrite(text.data(), 1, text.size(), stdout);
  fputc('\n', stdout);
  fflush(stdout);
}

void ReportFailure(BatchRun* run, const char* message) {
  fflush(stdout);
  fprintf(stderr, "%s\n", message);
  run->status = 1;
}

// Run otherwise, the line would do something else than it says.
void ReportLineNotRun(BatchRun* run, const std::string& why) {
  ReportFailure(run, ("Line not run: " + why).c_str());
}

void ChangeDirectory(BatchRun* run, const BatchCommand& command) {
  std::string dir;
  if (!ResolveBatchDirectory(command, run, &dir) || chdir(dir.c_str()) != 0) {
    ReportFailure(run, "Invalid directory");
    return;
  }
  // The shells we start trust PWD when it names the current directory.
  std::string cwd = CurrentDirectory();
  if (!cwd.empty()) SetBatchVariable(&run->env, "PWD", cwd);
}

// A variable that set or export stores is in the reach of every later
// line's shell, by its name: one that bash would run as code when a line
// names it in arithmetic is not stored when a value made it so.
bool StoresSafely(BatchRun* run, std::string_view written, std::string_view value) {
  std::string why = RefusalOfStoredText(written, value, run->args, run->env);
  if (why.empty()) return true;
  ReportLineNotRun(run, why);
  return false;
}

void SetVariable(BatchRun* run, const BatchCommand& command, std::string_view written) {
  if (StoresSafely(run, written, command.value)) {
    SetBatchVariable(&run->env, command.name, command.value);
  }
}

// "export NAME=value" lasts, as "set" does; a value in shell syntax is
// what the shell makes of it. Unlike "set" the name keeps its case, and an
// empty value is a value.
void ExportVariable(BatchRun* run, const BatchCommand& command) {
  std::string value = command.value;
  if (HasShellExpansion(command.written)) {
    ShellLine line = ShellFormReadAlike(command.written, run->args, run->env);
    if (!line.refused.empty()) {
      ReportLineNotRun(run, line.refused);
      return;
    }
    line.script = "export __vlm_value=" + line.script + " && printf '%s' \"$__vlm_value\"";
    if (!CaptureShellOutput(line, &run->env, &value)) {
      ReportFailure(run, "Syntax error");
      return;
    }
  }
  if (StoresSafely(run, command.written, value)) ExportBatchVariable(&run->env, command.name, value);
}

// Put before every shell line. dash, unlike bash, dies of a Ctrl-C even
// while it waits for a program that handles the Ctrl-C itself (an editor,
// a REPL) and goes on normally; the batch would end under it. With a trap
// the shell waits for the program, and the trap then decides as bash does:
// the program died of the Ctrl-C (or exited 130), so the shell dies of it
// too; it handled the Ctrl-C, so the line goes on. A trapped signal is
// back to its default in the programs the shell starts. A second Ctrl-C
// ends a line that runs only the shell's own commands (a loop of builtins
// gives no program to decide).
constexpr const char* kInterruptTrap =
    "trap 'case $?:${__vlm_interrupted-} in 130:*|*:1) trap - INT; kill -INT $$;; "
    "esac; __vlm_interrupted=1' INT; ";

void RunHostLine(BatchRun* run, const ShellLine& line, bool* interrupted) {
  if (!line.refused.empty()) {
    ReportLineNotRun(run, line.refused);
    return;
  }
  std::string script = kInterruptTrap + line.prelude + line.script;
  std::vector<const char*> argv = {"sh", "-c", script.c_str(), "sh"};
  for (const std::string& value : line.values) argv.push_back(value.c_str());
  argv.push_back(nullptr);
  ProgramEnd end = RunProgram("/bin/sh", const_cast<char* const*>(argv.data()), run->env, -1);
  run->status = end.status;
  *interrupted = end.interrupted;
}

// A velmora that failed has not written the lines that follow for this
// run: what the file holds after its line is an earlier run's pick, or
// nothing sound. Under DOS the batch would go on; here it ends. After one
// that did its job the batch reads on after the header it has written.
bool EndsAfterVelmora(BatchRun* run) {
  if (run->status != 0) return true;
  run->offset = OffsetAfterVelmora(run->file, run->offset);
  return false;
}

// A "vlm" line: the batch goes on from the first line of the session's
// vlm.bat, or of the FILE of "vlm --batch FILE", with the line's words as
// its arguments. True when the batch ends here instead: the session's file
// could not be made fit to run.
bool HandOverBatch(BatchRun* run, const std::vector<std::string>& words) {
  BatchArguments args;
  BatchFile file{run->session->fd, kBatchFileName};
  if (!words.empty() && words[0] == "--batch") {
    if (words.size() < 2) {
      ReportFailure(run, "vlm: --batch needs a FILE");
      return false;
    }
    file = BatchFile{AT_FDCWD, AbsolutePath(words[1])};
    if (!CheckBatchFile(file)) {
      run->status = 1;
      return false;
    }
    args.values.assign(words.begin() + 1, words.end());
  } else {
    int status = PrepareSessionBatch(run);
    if (status != 0) {
      run->status = status;
      return true;
    }
    args.values.push_back("vlm");
    args.values.insert(args.values.end(), words.begin(), words.end());
  }
  run->file = file;
  run->args = args;
  run->offset = 0;
  run->status = 0;
  return false;
}

// The first word of the rest of a program line begins with a %1 or %NAME%.
bool BeginsWithValue(const BatchRun& run, std::string_view rest) {
  size_t at = rest.find_first_not_of(" \t");
  return at != std::string_view::npos && rest[at] == '%' &&
         ReadPercentForm(rest, at, run.args, run.env).is_value;
}

// A line that is not one of our own commands. True when the batch ends
// with it.
bool RunCommandLine(BatchRun* run, const BatchCommand& command) {
  ProgramLine program = ReadProgramLine(command.text);
  std::vector<std::string> words;
  if (program.kind != kShellLine) words = ProgramLineWords(program.rest, run->args, run->env);
  // "vlm --help" and the like are for the user's own vlm, through PATH.
  bool option = !words.empty() && words[0][0] == '-' && words[0] != "--batch";
  if (program.kind == kVlmLine && !option) return HandOverBatch(run, words);
  if (program.kind == kVelmoraLine) {
    // A value is text, never an option: "velmora %1" for a menu file named
    // "-x.MNU" (vlm -- -x.MNU) reads that file.
    if (!words.empty() && words[0][0] == '-' && BeginsWithValue(*run, program.rest)) {
      words.insert(words.begin(), "--");
    }
    ProgramEnd end = RunVelmora(run, words);
    run->status = end.status;
    return end.interrupted || EndsAfterVelmora(run);
  }
  bool interrupted = false;
  RunHostLine(run, ShellFormReadAlike(command.text, run->args, run->env), &interrupted);
  return interrupted;
}

}  // namespace

bool FindBatchLabel(const BatchFile& file, std::string_view label, uint64_t* offset) {
  uint64_t at = 0;
  BatchLine line;
  while (ReadBatchLine(file, at, &line) == kBatchLineRead) {
    std::string text = ConvertShiftJis(std::string_view(line.bytes, line.length));
    std::string_view name = LabelOfLine(text);
    at = line.next_offset;
    if (!name.empty() && SameLabel(name, label)) {
      *offset = at;
      return true;
    }
  }
  return false;
}

int RunBatch(BatchRun* run) {
  BatchLine line;
  for (;;) {
    BatchRead read = ReadBatchLine(run->file, run->offset, &line);
    if (read == kBatchEnded) return run->status;
    if (read == kBatchMissing) {
      ReportFailure(run, "Batch file missing");
      return run->status;
    }
    run->offset = line.next_offset;
    if (line.cut) {
      // Running the first part of a command could do something quite
      // different from the whole; nothing of the line is run.
      ReportFailure(run, "Line too long, not run");
      continue;
    }
    if (memchr(line.bytes, 0, line.length) != nullptr) {
      // The shell would see the line only up to the zero byte: the same
      // danger as a cut line.
      ReportFailure(run, "Line holds a zero byte, not run");
      continue;
    }
    std::string written = ConvertShiftJis(std::string_view(line.bytes, line.length));
    std::string text = ExpandBatchLine(written, run->args, run->env);
    BatchCommand command = ParseBatchLine(written, text);
    if (run->echo && command.shown) PrintLine(text);
    switch (command.kind) {
      case kBatchNothing:
        break;
      case kBatchEchoOff:
        run->echo = false;
        break;
      case kBatchEchoOn:
        run->echo = true;
        break;
      case kBatchEchoState:
        PrintLine(run->echo ? "ECHO is on" : "ECHO is off");
        break;
      case kBatchEchoText:
        PrintLine(command.text);
        break;
      case kBatchShift:
        ShiftArguments(&run->args);
        break;
      case kBatchChangeDirectory:
        ChangeDirectory(run, command);
        break;
      case kBatchShowDirectory:
        PrintLine(CurrentDirectory());
        break;
      case kBatchSetVariable:
        SetVariable(run, command, written);
        break;
      case kBatchExport:
        ExportVariable(run, command);
        break;
      case kBatchListVariables:
        for (const std::string& entry : run->env.entries) PrintLine(entry);
        break;
      case kBatchSetSyntaxError:
        ReportFailure(run, "Syntax error");
        break;
      case kBatchGoto:
        if (!FindBatchLabel(run->file, command.text, &run->offset)) {
          ReportFailure(run, "Label not found");
          return run->status;
        }
        break;
      case kBatchHostCommand:
        if (RunCommandLine(run, command)) return run->status;
        break;
    }
  }
}
