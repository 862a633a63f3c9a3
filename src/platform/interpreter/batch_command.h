// What one expanded batch line asks for: one of the few things the
// interpreter does itself, as the DOS one does, or a command for the host
// shell.
#ifndef VELMORA_PLATFORM_INTERPRETER_BATCH_COMMAND_H_
#define VELMORA_PLATFORM_INTERPRETER_BATCH_COMMAND_H_

#include <stdint.h>

#include <string>
#include <string_view>

enum BatchCommandKind : uint8_t {
  kBatchNothing,        // empty line, "@" alone, a label, "rem"
  kBatchEchoOff,
  kBatchEchoOn,
  kBatchEchoState,      // "echo" alone: tells whether echo is on
  kBatchEchoText,       // "echo text", "echo." (text is what to print)
  kBatchShift,
  kBatchChangeDirectory,
  kBatchShowDirectory,  // "cd" alone
  kBatchSetVariable,    // name and value; an empty value unsets
  kBatchListVariables,  // "set" alone
  kBatchSetSyntaxError, // "set" with no "=" or no name
  kBatchGoto,           // text is the label
  kBatchHostCommand,    // text is the line for /bin/sh
};

struct BatchCommand {
  BatchCommandKind kind;
  // Shown before it runs while echo is on: not after "@", not for an
  // empty line or a label.
  bool shown;
  std::string text;
  std::string name;
  std::string value;
};

BatchCommand ParseBatchLine(std::string_view line);

// The label a line defines (":name" gives "name"), or "" when the line is
// not a label.
std::string_view LabelOfLine(std::string_view line);

// Labels are matched without regard to ASCII case.
bool SameLabel(std::string_view a, std::string_view b);

#endif  // VELMORA_PLATFORM_INTERPRETER_BATCH_COMMAND_H_
