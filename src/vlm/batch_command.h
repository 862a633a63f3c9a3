// SPDX-License-Identifier: MIT
// What one batch line asks for: one of the few things the interpreter does
// itself, as the DOS one does, or a command for the host shell. The line as
// written decides which, so that no value a percent form puts in can turn
// one into the other; the expanded line gives the text our own commands
// work with.
#ifndef VELMORA_VLM_BATCH_COMMAND_H_
#define VELMORA_VLM_BATCH_COMMAND_H_

#include <stdint.h>

#include <string>
#include <string_view>

enum BatchCommandKind : uint8_t {
  kBatchNothing,        // empty line, "@" alone, a label, "rem"
  kBatchEchoOff,
  kBatchEchoOn,
  kBatchEchoState,      // "echo" alone: tells whether echo is on
  kBatchEchoText,       // "echo.", "echo.text" (text is what to print)
  kBatchShift,
  kBatchChangeDirectory,
  kBatchShowDirectory,  // "cd" alone
  kBatchSetVariable,    // name and value; an empty value unsets
  kBatchListVariables,  // "set" alone
  kBatchExport,         // "export NAME=value": name, value; written: the value
  kBatchSetSyntaxError, // "set" with no "=" or no name
  kBatchGoto,           // text is the label
  kBatchHostCommand,    // text is the line for /bin/sh, as written
};

struct BatchCommand {
  BatchCommandKind kind;
  // Shown before it runs while echo is on: not after "@", not for an
  // empty line or a label.
  bool shown;
  std::string text;
  std::string name;
  std::string value;
  // For "cd" and "export": the directory or the value as written, before
  // the percent forms were expanded.
  std::string written;
};

// `written` is the line as it stands (converted to the host's codeset),
// `expanded` the same line with its percent forms replaced. For a host
// command the text is taken from the written line: the caller puts the
// values in.
BatchCommand ParseBatchLine(std::string_view written, std::string_view expanded);

// A line without percent forms.
BatchCommand ParseBatchLine(std::string_view line);

// The two steps of ParseBatchLine, for one written line tried with
// several expansions: what the written line is (whether it is the
// shell's is decided here, by reading its shell syntax), then the command
// it gives with an expansion.
BatchCommand ParseWrittenLine(std::string_view written);
BatchCommand ParseExpandedLine(const BatchCommand& as_written, std::string_view expanded);

// The label a line defines (":name" gives "name"), or "" when the line is
// not a label.
std::string_view LabelOfLine(std::string_view line);

// Labels are matched without regard to ASCII case.
bool SameLabel(std::string_view a, std::string_view b);

#endif  // VELMORA_VLM_BATCH_COMMAND_H_
