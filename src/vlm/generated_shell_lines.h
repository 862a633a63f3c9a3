// SPDX-License-Identifier: MIT
// Shell lines made from a small grammar of the places a value can stand
// (quotes, "$(...)", backquotes, functions, case, subshells, groups,
// assignments, redirections, arithmetic, "${...}", here-documents,
// comments), each printing its values as "<%s>", together with what it
// must print; and a run of a line under a real shell. For the tests that
// hold the shell form against the shells themselves: the unit test with a
// fixed seed and the fuzz target with the fuzzer's bytes. Only tests
// include this.
#ifndef VELMORA_VLM_GENERATED_SHELL_LINES_H_
#define VELMORA_VLM_GENERATED_SHELL_LINES_H_

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "vlm/shell_form.h"

// Where the choices come from: the given bytes first, then a generator
// seeded with `state`.
struct GrammarChoices {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint64_t state = 1;
};

inline unsigned Choose(GrammarChoices* c, unsigned n) {
  if (c->size > 0) {
    --c->size;
    return *c->data++ % n;
  }
  // xorshift64*
  c->state ^= c->state >> 12;
  c->state ^= c->state << 25;
  c->state ^= c->state >> 27;
  return static_cast<unsigned>((c->state * 0x2545F4914F6CDD1DULL) >> 33) % n;
}

// A line as written in a batch file, and what it prints: '\1' and '\2'
// stand for the values of %1 and %2.
struct GeneratedLine {
  std::string line;
  std::string prints;
};

// One argument word holding a value, and what printf's "%s" makes of it.
inline GeneratedLine GenerateArgument(GrammarChoices* c) {
  static const GeneratedLine kArguments[] = {
      {"%1", "\1"},
      {"\"%1\"", "\1"},
      {"'%1'", "\1"},
      {"\"a %1 b\"", "a \1 b"},
      {"'a'%1\"b\"", "a\1b"},
      {"x%2", "x\2"},
      {"%1%2", "\1\2"},
      {"\"%1\"'%2'", "\1\2"},
      {"${UNSET:-%1}", "\1"},
      {"\"${UNSET:-%1}\"", "\1"},
      {"\"${UNSET-\"%1\"}\"", "\1"},
      {"${UNSET:+x}%1", "\1"},
      {"\"${UNSET_ONCE:=%1}\"", "\1"},
      {"\"$(printf '%%s' %1)\"", "\1"},
      {"\"`printf '%%s' %1`\"", "\1"},
      {"\"$((1))%1\"", "1\1"},
      {"$((%1))", "\1"},
      {"\\%1", "\1"},
  };
  return kArguments[Choose(c, sizeof kArguments / sizeof kArguments[0])];
}

inline GeneratedLine GenerateCommand(GrammarChoices* c, int depth);

// A command that prints what the inner one prints, around it.
inline GeneratedLine Wrap(GrammarChoices* c, int depth) {
  GeneratedLine in = GenerateCommand(c, depth - 1);
  const std::string& l = in.line;
  switch (Choose(c, 16)) {
    case 0: return {"printf '%%s' \"$( " + l + ")\"", in.prints};
    case 1: return {"v=$( " + l + "); printf '%%s' \"$v\"", in.prints};
    case 2: return {"f() { " + l + "; }; f", in.prints};
    case 3: return {"f() ( " + l + " ); f", in.prints};
    case 4: return {"f() case x in x) " + l + ";; esac; f", in.prints};
    case 5: return {"f () if true; then " + l + "; fi; f", in.prints};
    case 6: return {"case x in x) " + l + ";; esac", in.prints};
    case 7: return {"case x in (y) :;; x) " + l + ";; esac", in.prints};
    case 8: return {"case %1 in *) " + l + ";; esac", in.prints};
    case 9: return {"( " + l + " )", in.prints};
    case 10: return {"{ " + l + "; }", in.prints};
    case 11: return {"x=1; " + l, in.prints};
    case 12: return {": $((1 + 2)); " + l, in.prints};
    case 13: return {"true && " + l, in.prints};
    // One line has no room for a here-document's text: only where its
    // delimiter is a value, which is refused.
    case 14: return {": <<E%2; " + l, in.prints};
    default: return {"{ " + l + "; } 2>/dev/null", in.prints};
  }
}

// A simple command that prints one value, or a wrapped one.
inline GeneratedLine GenerateCommand(GrammarChoices* c, int depth) {
  if (depth > 0 && Choose(c, 3) != 0) return Wrap(c, depth);
  GeneratedLine a = GenerateArgument(c);
  std::string printf = "printf '<%%s>' " + a.line;
  std::string prints = "<" + a.prints + ">";
  switch (Choose(c, 5)) {
    case 0: return {"2>/dev/null " + printf, prints};
    case 1: return {"X=%1 " + printf, prints};
    case 2: return {"v=" + a.line + "; printf '<%%s>' \"$v\"", prints};
    case 3: return {printf + " </dev/null", prints};
    default: return {printf, prints};
  }
}

inline GeneratedLine GenerateShellLine(GrammarChoices* c) {
  GeneratedLine line = GenerateCommand(c, 3);
  if (Choose(c, 4) == 0) line.line += " # %1 ' ( `";  // nothing of a comment runs
  return line;
}

// What the line must print with these values.
inline std::string ExpectedOutput(const std::string& prints, const std::string& first,
                                  const std::string& second) {
  std::string out;
  for (char ch : prints) {
    if (ch == '\1') {
      out += first;
    } else if (ch == '\2') {
      out += second;
    } else {
      out += ch;
    }
  }
  return out;
}

// Runs the shell form under the shell (as "sh", the way /bin/sh runs it)
// in `dir`, with no environment and no input; gives what it printed.
inline std::string RunShellForm(const char* shell, const ShellLine& line, const char* dir) {
  int fds[2];
  if (pipe(fds) != 0) return "<no pipe>";
  std::string script = line.prelude + line.script;
  std::vector<const char*> argv = {"sh", "-c", script.c_str(), "sh"};
  for (const std::string& value : line.values) argv.push_back(value.c_str());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addchdir_np(&actions, dir);
  char path[] = "PATH=/usr/bin:/bin";
  char* environment[] = {path, nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, shell, &actions, nullptr, const_cast<char* const*>(argv.data()),
                            environment);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (spawned != 0) return "<not started>";
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return out;
}

// The shells a line may meet as /bin/sh: dash (Debian, Ubuntu), bash
// (Fedora, Arch and most others), busybox (Alpine), mksh and ksh93.
constexpr const char* kRealShells[] = {"/usr/bin/dash", "/usr/bin/bash", "/usr/bin/busybox",
                                       "/usr/bin/mksh", "/usr/bin/ksh93"};

// Values that would be split, globbed, or run, were they code.
inline const std::vector<std::string>& HostileValues() {
  static const std::vector<std::string> values = {
      "a  b *", "x[$(touch M)]", "$(touch M)", "`touch M`", "'", "\"", "\\", "a\\\\b",
      "line1\nline2", "x) touch M;; esac", "-n", "a[1]", "$((1))", "x=($(touch M))", "}", "%1"};
  return values;
}

#endif  // VELMORA_VLM_GENERATED_SHELL_LINES_H_
