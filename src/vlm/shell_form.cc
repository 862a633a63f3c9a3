// SPDX-License-Identifier: MIT
#include "vlm/shell_form.h"

#include <stdint.h>
#include <string.h>

namespace {

// What a byte of the line stands in. The line is read the way /bin/sh reads
// it, one nested context on top of another, as far as it decides how a
// value put in at that point is read.
enum FrameKind : uint8_t {
  kFrameCommand,       // the line itself
  kFrameSubshell,      // "( ... )"
  kFrameSubstitution,  // "$( ... )"
  kFrameBackquote,     // "` ... `"
  kFrameDouble,        // "..."
  kFrameSingle,        // '...'
  kFrameArithmetic,    // "$(( ... ))", and bash's "$[ ... ]"
  kFrameParameter,     // "${ ... }"
};

// Where a "case" command is: its ")" ends a pattern, not a "$(".
enum CaseStep : uint8_t { kCaseSubject, kCaseIn, kCasePattern, kCaseBody };

enum ParameterPart : uint8_t {
  kParameterName,       // just after "${"
  kParameterOperator,   // after the name
  kParameterColon,      // after "name:": an operator, or bash's offset
  kParameterWord,       // the word after the operator
  kParameterNumber,     // bash's ${name:offset:length}: arithmetic
  kParameterSubscript,  // bash's ${name[subscript]}: arithmetic
};

constexpr size_t kKeywordSize = 9;  // no word we look for is longer ("readarray")

struct Frame {
  explicit Frame(FrameKind k) : kind(k) {}
  FrameKind kind;
  // Backquote, parameter: it stands within "...".
  bool in_double = false;
  // Command, subshell, substitution, backquote: the words.
  bool word_start = true;
  bool command_position = true;
  bool plain_word = true;  // no quote or expansion in it: it may be a keyword
  bool assignment = true;  // name bytes so far: "NAME=..." is a word before the command
  bool assigned = false;   // and its "=" has come
  std::string word;
  // The simple command's name, when plain, and whether a "-v" or "-R" (an
  // option whose argument is a NAME) stood among its words.
  std::string command;
  bool name_option = false;
  std::vector<CaseStep> cases;
  uint8_t here_document = 0;   // 1: its delimiter comes next; 2: in the delimiter
  bool numbers_only = false;   // bash's "(( ... ))"
  bool test_brackets = false;  // bash's "[[ ... ]]"
  bool fresh = true;           // nothing read in it yet
  char previous = 0;
  // Arithmetic, parameter.
  char close = ')';
  int depth = 0;
  bool closing = false;  // the first ")" of "))"
  ParameterPart part = kParameterName;
  size_t name_size = 0;
};

struct ShellScan {
  std::vector<Frame> frames{Frame(kFrameCommand)};
  bool escaped = false;  // the byte before was a backslash that quotes this one
  bool dollar = false;   // the byte before was a "$" that can start an expansion
  bool backquote_backslash = false;  // inside `...`: a backslash, to see what follows
  bool comment = false;
  // Why what follows cannot be read with certainty; a value after it is
  // refused.
  const char* lost = nullptr;
};

bool IsCommandFrame(FrameKind kind) {
  return kind == kFrameCommand || kind == kFrameSubshell || kind == kFrameSubstitution ||
         kind == kFrameBackquote;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

Frame& Top(ShellScan* scan) { return scan->frames.back(); }

void Lose(ShellScan* scan, const char* why) {
  if (scan->lost == nullptr) scan->lost = why;
}

bool InDoubleQuotes(const Frame& f) {
  return f.kind == kFrameDouble || (f.kind == kFrameParameter && f.in_double);
}

void Push(ShellScan* scan, FrameKind kind) {
  Frame frame(kind);
  frame.in_double = InDoubleQuotes(Top(scan));
  scan->frames.push_back(frame);
}

int BackquoteLevel(const ShellScan& scan) {
  int level = 0;
  for (const Frame& f : scan.frames) level += f.kind == kFrameBackquote;
  return level;
}

CaseStep* CurrentCase(Frame& f) { return f.cases.empty() ? nullptr : &f.cases.back(); }

void WordByte(Frame& f, char c, bool plain) {
  if (f.here_document == 1) f.here_document = 2;
  bool first = f.word_start;
  f.word_start = false;
  if (f.assignment && !f.assigned) {
    if (plain && c == '=' && !first) {
      f.assigned = true;
    } else if (!plain || !IsNameByte(c) || (first && c >= '0' && c <= '9')) {
      f.assignment = false;
    }
  }
  if (!plain || f.word.size() == kKeywordSize) {
    f.plain_word = false;
  } else {
    f.word += c;
  }
}

bool LeadsACommand(std::string_view w) {
  static const char* const kWords[] = {"then", "do", "else", "elif", "if", "while",
                                       "until", "!", "{", "time"};
  for (const char* k : kWords) {
    if (w == k) return true;
  }
  return false;
}

// A word has ended: it may be a keyword that changes how ")" reads.
void EndWord(Frame& f) {
  if (f.word_start) return;
  std::string_view w = f.plain_word ? std::string_view(f.word) : std::string_view();
  CaseStep* step = CurrentCase(f);
  if (f.here_document == 2) {
    f.here_document = 0;
  } else if (step != nullptr && *step == kCaseSubject) {
    *step = kCaseIn;
  } else if (step != nullptr && *step == kCaseIn) {
    if (w == "in") *step = kCasePattern;
  } else if (step != nullptr && *step == kCasePattern) {
    if (w == "esac") f.cases.pop_back();
  } else if (f.command_position) {
    if (w == "case") {
      f.cases.push_back(kCaseSubject);
      f.command_position = false;
    } else if (w == "esac" && step != nullptr) {
      f.cases.pop_back();
    } else if (w == "[[") {
      f.test_brackets = true;
      f.command_position = false;
    } else if (!LeadsACommand(w) && !(f.assignment && f.assigned)) {
      f.command_position = false;
      f.command = std::string(w);
      f.name_option = false;
    }
  } else if (w.rfind("-v", 0) == 0 || w == "-R") {
    f.name_option = true;
  }
  if (w == "]]") f.test_brackets = false;
  f.word.clear();
  f.plain_word = true;
  f.assignment = true;
  f.assigned = false;
  f.word_start = true;
}

// bash's builtins that take a NAME, or evaluate their words as arithmetic
// (let, declare -i): a subscript in a name is arithmetic, and bash runs
// any $(...) in it, so a "[" in a value given them could run code. Under
// dash most of them are not there at all; /bin/sh is bash elsewhere.
bool TakesNames(const Frame& f) {
  static const char* const kAlways[] = {"let",   "declare",   "typeset", "local",
                                        "readonly", "export", "read",    "readarray",
                                        "mapfile",  "unset",  "getopts", "builtin",
                                        "command"};
  for (const char* k : kAlways) {
    if (f.command == k) return true;
  }
  // printf -v NAME, test -v NAME and [ -R NAME ].
  return f.name_option && (f.command == "printf" || f.command == "test" || f.command == "[");
}

// "$(", "$((", "${", "$[" and "`": true when c opened one.
bool ScanExpansionStart(ShellScan* scan, char c, bool dollar) {
  if (c == '`') {
    Push(scan, kFrameBackquote);
    return true;
  }
  if (!dollar) return false;
  if (c == '(') {
    Push(scan, kFrameSubstitution);
    return true;
  }
  if (c == '{') {
    Push(scan, kFrameParameter);
    return true;
  }
  if (c == '[') {
    Push(scan, kFrameArithmetic);
    Top(scan).close = ']';
    return true;
  }
  return false;
}

void ScanCommand(ShellScan* scan, char c, bool dollar) {
  Frame& f = Top(scan);
  bool fresh = f.fresh;
  f.fresh = false;
  if (f.kind == kFrameSubstitution && fresh && c == '(') {
    f.kind = kFrameArithmetic;  // "$((": arithmetic, as dash always takes it
    return;
  }
  if (IsBlank(c)) {
    EndWord(f);
    f.previous = c;
    return;
  }
  char previous = f.previous;
  f.previous = c;
  if (dollar && c == '\'') {
    Lose(scan, "$'...' quoting, which shells read differently");
    return;
  }
  if (c == '$' || c == '\\' || c == '"' || c == '\'' || c == '`' ||
      (dollar && (c == '{' || c == '[' || c == '('))) {
    WordByte(f, c, false);  // f is not used after a push: the push may move it
    if (c == '$') {
      scan->dollar = true;
    } else if (c == '\\') {
      scan->escaped = true;
    } else if (c == '"') {
      Push(scan, kFrameDouble);
    } else if (c == '\'') {
      Push(scan, kFrameSingle);
    } else {
      ScanExpansionStart(scan, c, dollar);
    }
    return;
  }
  CaseStep* step = CurrentCase(f);
  switch (c) {
    case '(': {
      EndWord(f);
      if (step != nullptr && *step == kCasePattern) return;  // "(pattern)"
      // "((" is bash's arithmetic command (two subshells to dash).
      bool arithmetic = f.kind == kFrameSubshell && fresh;
      Push(scan, kFrameSubshell);
      Top(scan).numbers_only = arithmetic;
      return;
    }
    case ')':
      EndWord(f);
      if (step != nullptr && *step == kCasePattern) {
        *step = kCaseBody;
        f.command_position = true;
        f.command.clear();
      } else if (f.kind == kFrameSubshell || f.kind == kFrameSubstitution) {
        scan->frames.pop_back();
        Top(scan).command_position = false;
      }
      return;
    case ';':
    case '&':
    case '|':
      EndWord(f);
      if (step != nullptr && *step == kCaseBody && previous == ';' && c != '|') {
        *step = kCasePattern;  // ";;", ";&": the next pattern
      } else if (step == nullptr || *step != kCasePattern) {
        f.command_position = true;
        f.command.clear();
      }
      return;
    case '<':
      EndWord(f);
      if (previous == '<') f.here_document = f.here_document == 1 ? 0 : 1;  // "<<<" is none
      return;
    case '>':
      EndWord(f);
      return;
    case '-':
      if (f.here_document == 1 && previous == '<') return;  // "<<-"
      break;
    case '#':
      if (f.word_start) {
        scan->comment = true;
        return;
      }
      break;
    default:
      break;
  }
  WordByte(f, c, true);
}

void ScanDouble(ShellScan* scan, char c, bool dollar) {
  if (c == '"') {
    scan->frames.pop_back();
    return;
  }
  if (c == '\\') scan->escaped = true;
  if (c == '$') scan->dollar = true;
  ScanExpansionStart(scan, c, dollar);
}

// Arithmetic, and bash's offsets and subscripts: numbers, parentheses,
// expansions and quotes.
void ScanNumbers(ShellScan* scan, char c, bool dollar) {
  if (ScanExpansionStart(scan, c, dollar)) return;
  if (c == '\\') scan->escaped = true;
  if (c == '$') scan->dollar = true;
  if (c == '"') Push(scan, kFrameDouble);
  if (c == '\'') Push(scan, kFrameSingle);
}

void ScanArithmetic(ShellScan* scan, char c, bool dollar) {
  Frame& f = Top(scan);
  if (f.closing) {
    if (c == ')') {
      scan->frames.pop_back();
    } else {
      Lose(scan, "a $((...)) that does not end in \"))\"");
    }
    return;
  }
  char open = f.close == ')' ? '(' : '[';
  if (c == open && !dollar) {
    ++f.depth;
  } else if (c == f.close && f.depth > 0) {
    --f.depth;
  } else if (c == f.close) {
    if (f.close == ']') {
      scan->frames.pop_back();
    } else {
      f.closing = true;
    }
  } else {
    ScanNumbers(scan, c, dollar);
  }
}

void ScanParameter(ShellScan* scan, char c, bool dollar) {
  Frame& f = Top(scan);
  switch (f.part) {
    case kParameterName:
      if (IsNameByte(c) || (f.name_size == 0 && strchr("#!@*?-$", c) != nullptr)) {
        ++f.name_size;
        return;
      }
      [[fallthrough]];
    case kParameterOperator:
      if (c == '}') {
        scan->frames.pop_back();
      } else if (c == ':') {
        f.part = kParameterColon;
      } else if (c == '[') {
        f.part = kParameterSubscript;
      } else {
        f.part = kParameterWord;
      }
      return;
    case kParameterColon:
      if (strchr("-=?+", c) != nullptr) {
        f.part = kParameterWord;
        return;
      }
      f.part = kParameterNumber;
      [[fallthrough]];
    case kParameterNumber:
      if (c == '}') {
        scan->frames.pop_back();
      } else {
        ScanNumbers(scan, c, dollar);
      }
      return;
    case kParameterSubscript:
      if (c == ']' && f.depth == 0) {
        f.part = kParameterOperator;
      } else if (c == '[' && !dollar) {
        ++f.depth;
      } else if (c == ']') {
        --f.depth;
      } else {
        ScanNumbers(scan, c, dollar);
      }
      return;
    case kParameterWord:
      break;
  }
  if (c == '}') {
    scan->frames.pop_back();
    return;
  }
  bool in_double = f.in_double;
  if (ScanExpansionStart(scan, c, dollar)) return;
  if (c == '\\') scan->escaped = true;
  if (c == '$') scan->dollar = true;
  if (c == '"') Push(scan, kFrameDouble);
  if (c == '\'') {
    // Inside "${...}" a single quote is a quote to some shells and an
    // ordinary byte to others, depending on the operator.
    if (in_double) {
      Lose(scan, "'...' inside \"${...}\", which shells read differently");
    } else {
      Push(scan, kFrameSingle);
    }
  }
}

// A backquote inside backquotes ends them, whatever stands open inside.
void CloseBackquote(ShellScan* scan) {
  while (Top(scan).kind != kFrameBackquote) {
    scan->frames.pop_back();
    Lose(scan, "a quote or expansion left open inside backquotes");
  }
  scan->frames.pop_back();
}

// One byte as the shell reads it after the backquotes' own backslashes.
void ScanInner(ShellScan* scan, char c) {
  bool dollar = scan->dollar;
  scan->dollar = false;
  Frame& f = Top(scan);
  if (scan->escaped) {
    scan->escaped = false;
    if (IsCommandFrame(f.kind)) {
      f.fresh = false;
      f.previous = c;
      WordByte(f, c, false);
    }
    return;
  }
  switch (f.kind) {
    case kFrameSingle:
      if (c == '\'') scan->frames.pop_back();
      return;
    case kFrameDouble:
      ScanDouble(scan, c, dollar);
      return;
    case kFrameArithmetic:
      ScanArithmetic(scan, c, dollar);
      return;
    case kFrameParameter:
      ScanParameter(scan, c, dollar);
      return;
    default:
      ScanCommand(scan, c, dollar);
      return;
  }
}

void ScanByte(ShellScan* scan, char c) {
  if (scan->comment || scan->lost != nullptr) return;
  if (BackquoteLevel(*scan) == 0) {
    ScanInner(scan, c);
    return;
  }
  // Inside backquotes "\\", "\`" and "\$" stand for the byte after the
  // backslash (and "\"" too within "..."); then the text is read as a
  // line of its own. Any other backslash stays.
  if (scan->backquote_backslash) {
    scan->backquote_backslash = false;
    bool in_double = false;
    for (const Frame& f : scan->frames) {
      if (f.kind == kFrameBackquote) in_double = f.in_double;
    }
    if (c == '`') {
      Lose(scan, "backquotes inside backquotes");
    } else if (c == '\\' || c == '$' || (c == '"' && in_double)) {
      ScanInner(scan, c);
    } else {
      ScanInner(scan, '\\');
      ScanInner(scan, c);
    }
    return;
  }
  if (c == '\\') {
    scan->backquote_backslash = true;
  } else if (c == '`') {
    scan->escaped = false;
    scan->dollar = false;
    CloseBackquote(scan);
  } else {
    ScanInner(scan, c);
  }
}

// Where nothing but a number can stand: arithmetic, bash's offsets,
// subscripts and "(( ))", up to the command they stand in.
bool InNumbers(const ShellScan& scan) {
  for (size_t i = scan.frames.size(); i-- > 0;) {
    const Frame& f = scan.frames[i];
    if (f.kind == kFrameArithmetic || f.numbers_only) return true;
    if (f.kind == kFrameParameter &&
        (f.part == kParameterColon || f.part == kParameterNumber || f.part == kParameterSubscript)) {
      return true;
    }
    if (IsCommandFrame(f.kind)) return false;
  }
  return false;
}

// The simple command the byte being read is a word of.
const Frame* EnclosingCommand(const ShellScan& scan) {
  for (size_t i = scan.frames.size(); i-- > 0;) {
    if (IsCommandFrame(scan.frames[i].kind)) return &scan.frames[i];
  }
  return nullptr;
}

bool InTestBrackets(const ShellScan& scan) {
  for (size_t i = scan.frames.size(); i-- > 0;) {
    if (IsCommandFrame(scan.frames[i].kind)) return scan.frames[i].test_brackets;
  }
  return false;
}

// A decimal or hexadecimal integer with its sign, or nothing: the shell
// evaluates anything else in arithmetic as an expression, and bash runs
// the command substitutions in "a[$(...)]".
bool IsPlainInteger(std::string_view v) {
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) v.remove_prefix(1);
  if (v.empty()) return true;
  bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
  if (hex) v.remove_prefix(2);
  for (char c : v) {
    bool digit = c >= '0' && c <= '9';
    bool hex_letter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit && !(hex && hex_letter)) return false;
  }
  return true;
}

// Equal values share one parameter.
size_t ParameterFor(ShellLine* line, const std::string& value) {
  for (size_t i = 0; i < line->values.size(); ++i) {
    if (line->values[i] == value) return i + 1;
  }
  line->values.push_back(value);
  return line->values.size();
}

// The values are copied from the positional parameters into variables of
// the shell's own (not exported), so that a function's parameters, a
// "set --" or a "shift" in the line leave them as they are.
std::string Variable(size_t n) { return "__vlm_" + std::to_string(n); }

std::string Name(size_t n) { return "${" + Variable(n) + "}"; }

// A value, bare: one word, or nothing when it is empty.
std::string BareReference(size_t n) {
  return "${" + Variable(n) + ":+\"" + Name(n) + "\"}";
}

// Puts the reference to a value into the script, or says why it cannot
// stand where it does.
const char* AppendValue(ShellScan* scan, const std::string& value, ShellLine* line) {
  if (scan->comment) return nullptr;  // a comment: nothing of it runs
  if (scan->dollar) return "a value stands right after a $";
  bool backquoted = BackquoteLevel(*scan) > 0;
  if (scan->backquote_backslash) return "a value stands right after a backslash inside backquotes";
  Frame& f = Top(scan);
  if (InNumbers(*scan)) {
    if (!IsPlainInteger(value)) return "a value in arithmetic is not a number";
    if (f.kind == kFrameSingle) return "a value stands in '...' inside arithmetic";
  } else if (InTestBrackets(*scan) && value.find('[') != std::string::npos) {
    return "a value inside [[ ... ]] holds a [, which bash would run as code";
  } else if (value.find('[') != std::string::npos && TakesNames(*EnclosingCommand(*scan))) {
    return "a value holding a [ is given to a command that takes names (let, declare, read, "
           "printf -v, ...), where bash would run it as code";
  }
  if (scan->escaped) {
    // A backslash before %1 would quote the reference's first byte. As
    // text it quoted the value's first character: bare, that is the
    // character itself, so the backslash goes; in double quotes it stands
    // for itself before an ordinary character, so it is doubled.
    if (backquoted || (!IsCommandFrame(f.kind) && f.kind != kFrameDouble)) {
      return "a value stands right after a backslash";
    }
    if (IsCommandFrame(f.kind)) {
      line->script.pop_back();
    } else {
      line->script += '\\';
    }
    scan->escaped = false;
  }
  size_t n = ParameterFor(line, value);
  if (InNumbers(*scan)) {
    line->script += Name(n);
    return nullptr;
  }
  switch (f.kind) {
    case kFrameDouble:
      line->script += Name(n);
      break;
    case kFrameSingle:
      // Out of the single quotes, the value in double quotes, back in.
      line->script += "'\"" + Name(n) + "\"'";
      break;
    case kFrameParameter:
      if (f.part != kParameterWord) return "a value stands as a name in ${...}";
      // Quoted even within "...": a pattern's quotes are its own.
      line->script += f.in_double ? "\"" + Name(n) + "\"" : BareReference(n);
      break;
    case kFrameArithmetic:
      break;  // in numbers, above
    default:
      if (f.here_document != 0) return "a value stands as a here-document's delimiter";
      line->script += BareReference(n);
      f.fresh = false;
      WordByte(f, '%', false);
      break;
  }
  return nullptr;
}

}  // namespace

ShellLine ShellFormOfLine(std::string_view line, const BatchArguments& args,
                          const BatchEnvironment& env) {
  ShellLine shell;
  ShellScan scan;
  bool has_value = false;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '%') {
      shell.script += line[i];
      ScanByte(&scan, line[i]);
      ++i;
      continue;
    }
    PercentForm form = ReadPercentForm(line, i, args, env);
    if (!form.is_value) {
      // "%%" gives a plain %. A % with no second % after it stays, and what
      // follows it is the line's own text, scanned as such.
      shell.script += '%';
      ScanByte(&scan, '%');
      bool doubled = i + 1 < line.size() && line[i + 1] == '%';
      i += doubled ? 2 : 1;
      continue;
    }
    i += form.length;
    has_value = true;
    if (scan.lost != nullptr) break;
    if (const char* why = AppendValue(&scan, form.text, &shell)) {
      shell = ShellLine();
      shell.refused = why;
      return shell;
    }
  }
  if (scan.lost != nullptr && has_value) {
    // Read unsure past a value, the line may have put it elsewhere too.
    shell = ShellLine();
    shell.refused = std::string("a value in a line with ") + scan.lost;
    return shell;
  }
  for (size_t n = 1; n <= shell.values.size(); ++n) {
    shell.prelude += Variable(n) + "=${" + std::to_string(n) + "} ";
  }
  if (!shell.values.empty()) shell.prelude.back() = ';';
  return shell;
}

bool HasShellOperator(std::string_view line) {
  ShellScan scan;
  for (char c : line) {
    if (scan.lost != nullptr) return true;  // unsure: take it for a shell line
    bool bare = !scan.escaped && !scan.comment && !scan.dollar;
    for (const Frame& f : scan.frames) {
      bare = bare && (f.kind == kFrameCommand || f.kind == kFrameSubshell);
    }
    if (bare && (c == '|' || c == '&' || c == ';' || c == '<' || c == '>')) return true;
    ScanByte(&scan, c);
  }
  return scan.lost != nullptr;
}

bool HasShellExpansion(std::string_view text) {
  if (!text.empty() && text.front() == '~') return true;
  return text.find_first_of("$`'\"\\*?[") != std::string_view::npos;
}
