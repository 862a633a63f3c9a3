// SPDX-License-Identifier: MIT
// The batch interpreter's two pure steps: reading one line of a batch file
// at an offset, and turning a line into what runs (code page conversion,
// the percent forms, and the line's form for the shell). The first input byte chooses the step.
//
// Line reading: two bytes of offset, then the file's bytes; the file is
// written to a scratch file, since the reader opens it by name as the
// interpreter does. The line read and the next offset must be what the line
// rules give, and the next offset must lie in the file and move forward.
//
// Expansion: the number of arguments and the shift, then length-prefixed
// fields: the line, the arguments, the environment entries. The line's
// form for the shell keeps the values out of the line; and, for one line
// length in sixteen, a value built from the line's bytes goes through a
// table of nested shell contexts in a real shell (each value once). What
// the line asks for is decided by the line as written: the values a
// percent form puts in never change it.
//
// With the second bit of the first byte set, the lines (of the file, or the
// one line) are vlm's own: each begins with one of its command words,
// then the field's bytes.
#include <ctype.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <iterator>
#include <map>
#include <string>
#include <set>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "shell_directory.h"
#include "vlm/batch_command.h"
#include "vlm/batch_environment.h"
#include "vlm/batch_expand.h"
#include "vlm/batch_reader.h"
#include "vlm/generated_shell_lines.h"
#include "vlm/shell_form.h"

namespace {

constexpr char kEndOfFileMark = 0x1A;
constexpr int kLinesWalked = 64;  // each read opens the file afresh

// ---- vlm's lines ----

// The words vlm reads for itself, in the cases and with the separators a
// batch file may give them, and a few it hands to the shell.
const char* const kCommandWords[] = {
    "", "@", "echo", "ECHO ", "@echo off", "echo on", "echo.", "echo ", "rem ", "REM",
    "shift", "Shift ", "cd", "cd ", "CD\\", "cd..", "chdir ", "set", "set ", "SET ",
    "set=", "export ", "export", "goto ", "goto:", "GOTO ", ":", ":label", "velmora ",
    "velmora", "if ", "for ", "call ", "echo,", "set;", "cd=",
};

// One of vlm's lines: a command word, then bytes of the input.
std::string CommandLine(Input& in) {
  std::string line = kCommandWords[in.Byte() % std::size(kCommandWords)];
  return line + in.Field();
}

// A batch file of vlm's lines, each with its end: CR LF, LF, CR, or none
// (the next runs on), now and then a 1Ah.
std::string CommandFile(Input& in) {
  static const char* const kEnds[5] = {"\r\n", "\n", "\r", "", "\x1A"};
  std::string file;
  while (in.size > 0) {
    uint8_t end = in.Byte();
    file += CommandLine(in) + kEnds[end % 5];
  }
  return file;
}

// ---- Line reading ----

BatchFile g_scratch_file;  // opened by name, as the interpreter opens its batch file
int g_scratch_fd = -1;      // held open for writing each input's bytes

void RemoveScratchFile() { unlink(g_scratch_file.name.c_str()); }

// One scratch file for the whole fuzzing process, outside the source tree.
const BatchFile& ScratchFile() {
  if (g_scratch_fd >= 0) return g_scratch_file;
  const char* dir = getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/velmora-fuzz-XXXXXX";
  g_scratch_fd = mkstemp(&pattern[0]);
  Require(g_scratch_fd >= 0, "scratch file created");
  g_scratch_file = BatchFile{AT_FDCWD, pattern};
  atexit(RemoveScratchFile);
  return g_scratch_file;
}

// The bytes over the old ones, then the file cut to their length: cheaper
// than emptying it first, which frees and takes its blocks for every input.
void WriteScratchFile(const std::string& bytes) {
  ScratchFile();
  Require(pwrite(g_scratch_fd, bytes.data(), bytes.size(), 0) ==
              static_cast<ssize_t>(bytes.size()),
          "scratch file written");
  Require(ftruncate(g_scratch_fd, static_cast<off_t>(bytes.size())) == 0, "scratch file cut");
}

struct ExpectedLine {
  BatchRead read;
  std::string bytes;
  bool cut;
  uint64_t next_offset;
};

// A line ends at CR LF, a lone CR or a lone LF; a 1Ah byte or the end of
// the file ends it too and stays where it is.
ExpectedLine ExpectLine(const std::string& file, uint64_t offset) {
  ExpectedLine e{kBatchEnded, "", false, offset};
  uint64_t at = offset;
  bool line_end = false;
  while (at < file.size() && file[at] != kEndOfFileMark) {
    char c = file[at++];
    if (c == '\n' || c == '\r') {
      line_end = true;
      if (c == '\r' && at < file.size() && file[at] == '\n') at++;
      break;
    }
    if (e.bytes.size() < kMaxBatchLine) {
      e.bytes += c;
    } else {
      e.cut = true;
    }
  }
  e.next_offset = at;
  if (line_end || at > offset) e.read = kBatchLineRead;
  return e;
}

void CheckLine(const std::string& file, uint64_t offset, const BatchLine& line, BatchRead read) {
  Require(read != kBatchMissing, "the file is there");
  Require(line.length <= kMaxBatchLine, "line within its capacity");
  if (read == kBatchLineRead) {
    Require(line.next_offset > offset, "the next offset moves forward");
    Require(line.next_offset <= file.size(), "the next offset lies in the file");
  }
  ExpectedLine e = ExpectLine(file, offset);
  Require(read == e.read, "line read or batch ended");
  Require(line.next_offset == e.next_offset, "next offset");
  Require(std::string_view(line.bytes, line.length) == e.bytes, "line bytes");
  Require(line.cut == e.cut, "cut flag");
}

void FuzzLineReading(Input& in, bool commands) {
  uint64_t offset = in.Byte();
  offset |= static_cast<uint64_t>(in.Byte()) << 8;
  std::string file = commands ? CommandFile(in) : in.Bytes(in.size);
  // Mostly within the file, sometimes at or past its end.
  offset %= file.size() + 2;
  WriteScratchFile(file);

  static BatchLine line;
  CheckLine(file, offset, line, ReadBatchLine(ScratchFile(), offset, &line));

  // From the start, line after line, as the interpreter goes through it.
  uint64_t at = 0;
  for (int n = 0; n < kLinesWalked; n++) {
    BatchRead read = ReadBatchLine(ScratchFile(), at, &line);
    CheckLine(file, at, line, read);
    if (read != kBatchLineRead) break;
    at = line.next_offset;
  }
}

// ---- Expansion ----

// The variables as the model finds them, looked up in maps of its own: a
// name stored in exactly that case first, else the first entry whose name
// differs only in ASCII case; entries without "=" are no variables.
struct ModelVariables {
  std::map<std::string, std::string> exact;
  std::map<std::string, std::string> folded;
};

std::string FoldCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

ModelVariables ModelVariablesOf(const BatchEnvironment& env) {
  ModelVariables v;
  for (const std::string& entry : env.entries) {
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    v.exact.emplace(entry.substr(0, eq), entry.substr(eq + 1));   // the first one stays
    v.folded.emplace(FoldCase(entry.substr(0, eq)), entry.substr(eq + 1));
  }
  return v;
}

std::string ModelValue(const ModelVariables& v, const std::string& name) {
  auto found = v.exact.find(name);
  if (found != v.exact.end()) return found->second;
  found = v.folded.find(FoldCase(name));
  return found == v.folded.end() ? std::string() : found->second;
}

// What a line expands to, worked out on the pieces between its % signs
// rather than byte by byte: each % opens the piece after it. An empty
// piece is "%%" (or a lone % at the end), one that begins with a digit is
// an argument followed by text, any other is a name up to the next % (or,
// with no % after it, text as written).
std::string ExpectExpansion(std::string_view line, const BatchArguments& args,
                            const BatchEnvironment& env) {
  std::vector<std::string> pieces(1);
  for (char c : line) {
    if (c == '%') {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  ModelVariables variables = ModelVariablesOf(env);
  size_t last = pieces.size() - 1;
  std::string out = pieces[0];
  for (size_t j = 1; j <= last;) {
    const std::string& piece = pieces[j];
    bool closed = j < last;
    if (piece.empty()) {
      out += '%';
      if (closed) out += pieces[j + 1];
      j += 2;
    } else if (piece[0] >= '0' && piece[0] <= '9') {
      size_t n = args.shift + static_cast<size_t>(piece[0] - '0');
      if (n < args.values.size()) out += args.values[n];
      out += piece.substr(1);
      j += 1;
    } else if (closed) {
      out += ModelValue(variables, piece) + pieces[j + 1];
      j += 2;
    } else {
      out += '%' + piece;
      j += 1;
    }
  }
  return out;
}

// ---- Shell form ----

// For the shell the values stay out of the line: it only gains
// references, and each value it passes is one a percent form gave. A
// refused line gives nothing to run.
void CheckShellFormShape(const std::string& converted, const BatchArguments& args,
                         const BatchEnvironment& env, size_t percents) {
  ShellLine shell = ShellFormOfLine(converted, args, env);
  if (!shell.refused.empty()) {
    Require(percents > 0, "only a line with a percent form is refused");
    Require(shell.script.empty() && shell.prelude.empty() && shell.values.empty(),
            "a refused line gives nothing to run");
    return;
  }
  if (percents == 0) {
    Require(shell.script == converted && shell.values.empty() && shell.prelude.empty(),
            "no % stays");
  }
  Require(shell.script.size() <= converted.size() + percents * 40, "references bounded");
  Require(shell.values.size() <= percents, "one value at most per form");
  for (const std::string& value : shell.values) {
    bool given = value.empty();
    for (size_t i = args.shift; i < args.values.size() && !given; i++) given = args.values[i] == value;
    for (const std::string& entry : env.entries) {
      size_t eq = entry.find('=');
      given = given || (eq != std::string::npos && entry.substr(eq + 1) == value);
    }
    Require(given, "values come from the arguments and the environment");
  }
}

// A value made of pieces that mean something to a shell, and that could
// only ever run printf, should it run at all.
const char* const kShellPieces[] = {
    "*", "?", "[a]", " ", "  ", "\t", "'", "\"", "\\", "`", "$", "$(printf X)", "`printf X`",
    ";", "&", "|", ">", "<", "(", ")", "{", "}", "~", "#", "a", "-", "-P", "esac", ";;",
    "*)", "x)", "${HOME}", "$1", "a[$(printf X)]", "\n", "!", "=", "%", "}\"", "')",
};

// Lines that print the value between brackets, in nested contexts: what
// the line puts around the value, then the line.
struct ShellContext {
  const char* before;
  const char* after;
  const char* line;
};
const ShellContext kShellContexts[] = {
    {"", "", "printf '[%%s]' %1"},
    {"", "", "printf '[%%s]' \"%1\""},
    {"x", "y", "printf '[%%s]' 'x'%1\"y\""},
    {"", "", "printf '[%%s]' \"`printf '%%s' %1`\""},
    {"", "", "printf '[%%s]' \"`printf '%%s' '%1'`\""},
    {"", "", "printf '[%%s]' \"$(printf '%%s' \"$(printf '%%s' %1)\")\""},
    {"", "", "printf '[%%s]' \"$(case x in x) printf '%%s' %1;; esac)\""},
    {"", "", "case %1 in *) printf '[%%s]' \"$(case y in (y) printf '%%s' '%1';; esac)\";; esac"},
    {"", "", "printf '[%%s]' \"${UNSET:-%1}\""},
    {"<", ">", "printf '[%%s]' \"<${UNSET:-%1}>\""},
    {"", "", "f() { printf '[%%s]' %1; }; set -- no; f none"},
};

// A word bash evaluates runs the expansions of an element "x[...]" or of
// an array assignment "x=(...)": such a value goes to no shell.
bool BashWouldRun(const std::string& word) {
  auto name_byte = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  bool shape = false;
  for (size_t i = 1; i < word.size(); i++) {
    if (word[i] == '[' && name_byte(word[i - 1])) shape = true;
    if (word[i] == '(' && word[i - 1] == '=' && i >= 2 &&
        (name_byte(word[i - 2]) || word[i - 2] == ']' || word[i - 2] == '+')) {
      shape = true;
    }
  }
  bool expansion = word.find_first_of("$`") != std::string::npos ||
                   word.find("<(") != std::string::npos || word.find(">(") != std::string::npos;
  return shape && expansion;
}

// What a real shell was already given: each context, shell and value
// runs once, since a run is slow and the inputs that lead to one often
// differ only where the value does not come from.
bool RanBefore(size_t context, const char* shell, const std::string& value) {
  static std::set<std::string> ran;
  if (ran.size() > 1000000) ran.clear();
  return !ran.insert(std::to_string(context) + shell + '|' + value).second;
}

// One context, one value built from the line's bytes, run by a real shell
// (for one line length in sixteen: a shell takes longer than all the rest
// of an input): the value comes out as exactly its bytes, and nothing else
// runs.
void RunShellContext(const std::string& converted) {
  if (converted.size() % 16 != 0) return;
  size_t context_index = converted.size() / 16 % std::size(kShellContexts);
  const ShellContext& context = kShellContexts[context_index];
  std::string value;
  for (size_t i = 0; i < converted.size() && i < 12; i++) {
    value += kShellPieces[static_cast<uint8_t>(converted[i]) % std::size(kShellPieces)];
  }
  if (!value.empty() && value.back() == '\n') value += 'a';  // $(...) drops it
  const char* shell = converted.size() % 32 == 0 ? "/bin/bash" : "/bin/sh";
  if (RanBefore(context_index, shell, value)) return;
  BatchArguments args;
  args.values = {"vlm", value};
  ShellLine line = ShellFormOfLine(context.line, args, BatchEnvironment());
  bool code = BashWouldRun(value);
  if (!line.refused.empty()) {
    // What the context puts before the value may make it code with it.
    Require(code || BashWouldRun(context.before + value), "a sure context is not refused");
    return;
  }
  Require(!code, "a value bash would run as code is refused");
  std::string expected = std::string("[") + context.before + value + context.after + "]";
  Require(RunShellForm(shell, line, ShellDirectory()) == expected,
          "a value is exactly its text in every context");
  // An empty directory: a glob finds nothing, and a stray redirection is
  // seen.
  Require(EntriesOf(ShellDirectory()) == 2, "nothing written by a value");
}

void CheckShellForm(const std::string& converted, const BatchArguments& args,
                    const BatchEnvironment& env, size_t percents) {
  CheckShellFormShape(converted, args, env, percents);
  RunShellContext(converted);
}

// ---- What a line asks for ----

bool SameCommand(const BatchCommand& a, const BatchCommand& b) {
  return a.kind == b.kind && a.shown == b.shown && a.text == b.text && a.name == b.name &&
         a.value == b.value && a.written == b.written;
}

// The line as written decides whether it is the shell's or one of vlm's
// own, whatever the values put in; a shell line's text is taken from the
// written line, for the shell form to fill. The written line, whose shell
// syntax is read, is parsed once for both expansions.
void CheckCommand(const std::string& converted, const std::string& expanded,
                  const BatchArguments& args, const BatchEnvironment& env) {
  BatchCommand written = ParseWrittenLine(converted);
  BatchCommand command = ParseExpandedLine(written, expanded);
  BatchArguments other_args = args;
  for (std::string& value : other_args.values) value = "echo off";
  BatchEnvironment other_env;
  for (const std::string& entry : env.entries) {
    size_t eq = entry.find('=');
    other_env.entries.push_back(eq == std::string::npos ? entry : entry.substr(0, eq + 1) + ":x");
  }
  BatchCommand other = ParseExpandedLine(written, ExpandBatchLine(converted, other_args, other_env));
  bool shell_line = command.kind == kBatchHostCommand;
  Require(shell_line == (other.kind == kBatchHostCommand),
          "the values a line is given never make it the shell's, nor vlm's own");
  if (shell_line) {
    Require(command.text == other.text && command.shown == other.shown,
            "a shell line's text does not come from its values");
    Require(converted.find(command.text.substr(command.text.rfind("echo ", 0) == 0 ? 5 : 0)) !=
                std::string::npos,
            "a shell line's text is the written line's");
  }
  if (expanded == converted) {
    Require(SameCommand(command, ParseBatchLine(converted)), "a line without values reads alike");
  }
  std::string_view label = LabelOfLine(converted);
  if (!label.empty()) {
    Require(command.kind == kBatchNothing, "a label runs nothing");
    Require(SameLabel(label, FoldCase(std::string(label))), "labels match in any case");
  }
}

void FuzzExpansion(Input& in, bool commands) {
  int argument_count = in.Byte() % 16;
  int shifts = in.Byte() % 16;
  std::string line = commands ? CommandLine(in) : in.Field();
  BatchArguments args;
  size_t longest = 0;
  for (int i = 0; i < argument_count; i++) {
    args.values.push_back(in.Field());
    if (args.values.back().size() > longest) longest = args.values.back().size();
  }
  BatchEnvironment env;
  while (in.size > 0) {
    env.entries.push_back(in.Field());
    if (env.entries.back().size() > longest) longest = env.entries.back().size();
  }
  for (int i = 0; i < shifts; i++) {
    ShiftArguments(&args);
    Require(args.shift <= args.values.size(), "shift stays within the arguments");
  }

  std::string converted = ConvertShiftJis(line);
  Require(converted.size() <= 3 * line.size(), "conversion output bounded");
  bool ascii = true;
  for (char c : line) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) Require(converted == line, "ASCII passes unchanged");

  std::string expanded = ExpandBatchLine(converted, args, env);
  size_t percents = 0;
  for (char c : converted) percents += c == '%';
  // Each percent form takes two bytes or more and gives one value at most.
  Require(expanded.size() <= converted.size() + percents * longest, "expansion bounded");
  if (percents == 0) Require(expanded == converted, "a line without % stays");
  Require(expanded == ExpectExpansion(converted, args, env), "percent forms");

  CheckCommand(converted, expanded, args, env);
  CheckShellForm(converted, args, env, percents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  uint8_t step = in.Byte();
  bool commands = (step & 2) != 0;
  if (step & 1) {
    FuzzLineReading(in, commands);
  } else {
    FuzzExpansion(in, commands);
  }
  return 0;
}
