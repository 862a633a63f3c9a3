// SPDX-License-Identifier: MIT
// A batch line as /bin/sh gets it. Under DOS a %1 is plain text that goes
// into the line as it stands; pasted into a shell line, the same text would
// be parsed as shell code ("$(rm ...)", "; ...", "> file", spaces, "*").
// So the values of the percent forms are not pasted in: they go to the
// shell as its positional parameters, and the line refers to them in the
// way that keeps them exactly one text where they stand (shell_scan.h
// reads where that is, shell_reference.h writes the reference). The
// parameters' values are never parsed by the shell, so no quoting mistake
// in a value can turn it into code. Where a value could only stand as
// code, or the shells read the line apart, the line is refused
// (shell_refusal.h).
#ifndef VELMORA_VLM_SHELL_FORM_H_
#define VELMORA_VLM_SHELL_FORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "vlm/batch_environment.h"
#include "vlm/batch_expand.h"

struct ShellLine {
  // What runs is prelude, then script: the prelude keeps the values where
  // the line cannot change them, the script is the line with each value
  // replaced by a reference.
  std::string prelude;
  std::string script;
  std::vector<std::string> values;  // what $1, $2, ... hold
  // Why the line cannot go to the shell (script and values are then
  // empty); empty when it can.
  std::string refused;
};

// The line (UTF-8, percent forms not yet expanded) for `/bin/sh -c script
// sh values...`. The line's own shell syntax stays as written; "%%" gives %.
// Bare, a value is one word, or nothing at all when it is empty (as an
// empty %1 vanishes under DOS); inside quotes it is text.
ShellLine ShellFormOfLine(std::string_view line, const BatchArguments& args,
                          const BatchEnvironment& env);

// The line holds |, &, ;, < or > outside quotes and command substitutions:
// it is more than one command, or redirects one.
bool HasShellOperator(std::string_view line);

// The text holds something the shell would expand or take away: $, a
// backquote, quotes, a backslash, glob characters, or a leading ~.
bool HasShellExpansion(std::string_view text);

#endif  // VELMORA_VLM_SHELL_FORM_H_
