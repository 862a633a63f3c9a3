// SPDX-License-Identifier: MIT
// A shell line read as the shells read it, a byte at a time, as far as it
// decides what a value put in at some point would be: a word of a
// command, text in quotes, a number in arithmetic, a name, a
// here-document's delimiter, or nothing sure at all. The line is read as
// nested frames: the line itself, subshells, command substitutions and
// backquotes hold commands; quotes, "${...}" and arithmetic hold what
// their kind holds.
//
// Where dash, bash, busybox sh, mksh and ksh93 would read a line apart,
// or the reading cannot be sure, the scan says so: a value after that
// point is refused, not guessed at.
#ifndef VELMORA_VLM_SHELL_SCAN_H_
#define VELMORA_VLM_SHELL_SCAN_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vlm/evaluated_text.h"

// Where a value would stand.
enum ShellPlace : uint8_t {
  kPlaceWord,                     // a word of a command, unquoted
  kPlaceDoubleQuotes,             // "..."
  kPlaceSingleQuotes,             // '...'
  kPlaceNumbers,                  // arithmetic: $((...)), ((...)), ${x:offset}, ${x[i]}
  kPlaceNumbersInSingleQuotes,    // '...' inside arithmetic, which shells read apart
  kPlaceParameterName,            // the name or operator of "${...}"
  kPlaceParameterWord,            // the word of a bare ${x-word}, ${x#word}, ...
  kPlaceParameterWordInDoubleQuotes,     // "${x-word}": the word is in the quotes
  kPlaceParameterPatternInDoubleQuotes,  // "${x#word}": the pattern is not
  kPlaceSplitParameterWord,       // bare ${x=word}, ${x/p/word}: the result is split
  kPlaceHereDocumentDelimiter,
  kPlaceAfterDollar,              // right after a "$" that starts an expansion
  kPlaceAfterBackquoteBackslash,  // right after a backslash inside backquotes
  kPlaceComment,
  kPlaceUnsure,
};

struct ShellContext {
  ShellPlace place;
  bool escaped;        // right after a backslash that quotes the next byte
  bool in_backquotes;
  const char* unsure;  // why, for kPlaceUnsure
};

// Where the next word of a command stands.
enum CommandStep : uint8_t {
  kStepKeyword,         // first: a reserved word counts ("case", "if", "{")
  kStepName,            // after assignments or redirections: never a reserved word
  kStepAfterName,       // the name came and nothing else: "NAME(" defines a function
  kStepArgument,        // the arguments
  kStepLoopName,        // after "for" or "select": a name, or bash's "(("
  kStepFunctionParens,  // inside the "()" of "NAME()"
};

// What the word being read is for.
enum WordRole : uint8_t {
  kRoleOrdinary,
  kRoleRedirectTarget,          // after "<", ">", "<<<", ...
  kRoleHereDocumentDelimiter,   // after "<<" or "<<-"
};

// Where a "case" command is: its ")" ends a pattern, not a "$(".
enum CaseStep : uint8_t { kCaseSubject, kCaseIn, kCasePattern, kCaseBody };

enum CommandKind : uint8_t {
  kCommandLine,
  kCommandSubshell,      // "( ... )"
  kCommandSubstitution,  // "$( ... )"
  kCommandBackquote,     // "` ... `"
};

// How far a word is an assignment, "NAME=..." or "NAME+=...".
enum AssignmentStep : uint8_t {
  kAssignName,  // name bytes so far
  kAssignPlus,  // "NAME+"
  kAssignDone,  // "NAME=" came: it is one
  kAssignNone,  // it is not one
};

struct ShellWord {
  bool started = false;
  bool plain = true;  // no quote or expansion in it: it may be a reserved word
  AssignmentStep assignment = kAssignName;
  std::string text;       // its bytes while plain, as far as a reserved word is long
  EvaluatedText evaluated;  // its text, where known, for bash's evaluation
};

struct CommandFrame {
  CommandKind kind = kCommandLine;
  CommandStep step = kStepKeyword;
  WordRole role = kRoleOrdinary;
  ShellWord word;
  std::vector<CaseStep> cases;
  bool conditional = false;  // within bash's "[[ ... ]]"
  // The word before was then, else, elif or time, after which ksh93
  // does not know "case" inside "$(...)".
  bool after_then = false;
  bool fresh = true;         // nothing read in it yet: "$((" and "((" are arithmetic
  char previous = 0;         // the byte before, at this level
};

// bash's "NAME=( ... )": words.
struct ArrayFrame {
  ShellWord word;
};

struct DoubleQuoteFrame {};
struct SingleQuoteFrame {};

enum ArithmeticEnd : uint8_t {
  kEndParentheses,       // "$((...))", "((...))"
  kEndFirstParenthesis,  // the first ")" of "))" has come
  kEndBracket,           // bash's "$[...]"
};

struct ArithmeticFrame {
  ArithmeticEnd end;
  int depth = 0;  // parentheses or brackets open inside
};

enum ParameterPart : uint8_t {
  kParameterName,       // just after "${"
  kParameterOperator,   // after the name
  kParameterColon,      // after "name:": an operator, or bash's offset
  kParameterWord,       // the word after the operator
  kParameterNumber,     // bash's ${name:offset:length}: arithmetic
  kParameterSubscript,  // ${name[subscript]}: arithmetic
};

// What the word after the operator is.
enum ParameterWord : uint8_t {
  kWordDefault,    // "-", "+", "?": the word is the result, with its quotes
  kWordAssigning,  // "=": the word is assigned, and the result is the variable's
  kWordPattern,    // "#", "%", bash's "^", ",", "@": a pattern, never the result
  kWordReplacing,  // bash's "/": a pattern, then a replacement within the result
};

struct ParameterFrame {
  bool in_double;  // it stands within "..."
  ParameterPart part = kParameterName;
  size_t name_size = 0;
  int depth = 0;  // brackets open in a subscript
  ParameterWord word = kWordDefault;
};

using ShellFrame = std::variant<CommandFrame, ArrayFrame, DoubleQuoteFrame, SingleQuoteFrame,
                                ArithmeticFrame, ParameterFrame>;

struct ShellScan {
  std::vector<ShellFrame> frames{CommandFrame()};
  bool escaped = false;  // the byte before was a backslash that quotes this one
  bool dollar = false;   // the byte before was a "$" that can start an expansion
  bool backquote_backslash = false;  // inside `...`: a backslash, to see what follows
  bool comment = false;
  // A "`" is open: there is never more than one, since a backquote inside
  // backquotes ends them.
  bool in_backquotes = false;
  // Why what follows cannot be read with certainty.
  const char* lost = nullptr;
};

// The line goes on with this byte.
void ScanShellByte(ShellScan* scan, char c);

// A value stands here, as part of a word: the word is no reserved word,
// and its text goes on with the value's.
void ScanShellValue(ShellScan* scan, std::string_view value);

// Where a value would stand after what was scanned.
ShellContext ShellContextOf(const ShellScan& scan);

// Where a value would stand at line[offset].
ShellContext ShellContextAt(std::string_view line, size_t offset);

// The text, as far as it is known, that a value put in here joins: its
// own word, and the words that a command substitution around it stands
// in, since the substitution's output becomes part of them.
EvaluatedText WordTextAround(const ShellScan& scan);

// An operator here (|, &, ;, <, >) would act: it is outside quotes,
// expansions and command substitutions.
bool AtCommandLevel(const ShellScan& scan);

#endif  // VELMORA_VLM_SHELL_SCAN_H_
