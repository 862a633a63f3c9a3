// SPDX-License-Identifier: MIT
#include "vlm/shell_scan.h"

#include <string.h>

namespace {

constexpr size_t kKeywordSize = 8;  // no reserved word we look for is longer ("function")

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// What kind a frame is. std::holds_alternative looks the kind up among
// the alternatives every time it runs once the coverage of a fuzzing build
// keeps it from being folded, a cost on every byte; get_if looks it up
// when compiling.
template <typename Frame>
bool Holds(const ShellFrame& f) {
  return std::get_if<Frame>(&f) != nullptr;
}

ShellFrame& Top(ShellScan* scan) { return scan->frames.back(); }

void Lose(ShellScan* scan, const char* why) {
  if (scan->lost == nullptr) scan->lost = why;
}

bool InDoubleQuotes(const ShellFrame& f) {
  if (Holds<DoubleQuoteFrame>(f)) return true;
  const ParameterFrame* p = std::get_if<ParameterFrame>(&f);
  return p != nullptr && p->in_double;
}

// The word the byte being read belongs to: the one of the nearest frame
// that holds words.
ShellWord* CurrentWord(ShellScan* scan) {
  for (size_t i = scan->frames.size(); i-- > 0;) {
    if (auto* c = std::get_if<CommandFrame>(&scan->frames[i])) return &c->word;
    if (auto* a = std::get_if<ArrayFrame>(&scan->frames[i])) return &a->word;
  }
  return nullptr;  // the line's frame is never taken off
}

// A byte of the word's text as the command will get it.
void AddLiteral(ShellScan* scan, char c) {
  AddEvaluatedText(&CurrentWord(scan)->evaluated, std::string_view(&c, 1));
}

// Something of the line's own goes into the word: its text is not known.
void AddExpansion(ShellScan* scan) { BreakEvaluatedText(&CurrentWord(scan)->evaluated); }

void PushQuote(ShellScan* scan, ShellFrame frame) { scan->frames.push_back(frame); }

void PushParameter(ShellScan* scan) {
  ParameterFrame p;
  p.in_double = InDoubleQuotes(Top(scan));
  scan->frames.push_back(p);
}

void PushCommand(ShellScan* scan, CommandKind kind) {
  CommandFrame frame;
  frame.kind = kind;
  scan->frames.push_back(frame);
}

void PushArithmetic(ShellScan* scan, ArithmeticEnd end) {
  scan->frames.push_back(ArithmeticFrame{end});
}

// A frame of an expansion ends: what it gave is part of the word.
void PopExpansion(ShellScan* scan) {
  scan->frames.pop_back();
  AddExpansion(scan);
}

// The innermost backquotes stand within "...": there \" is a quote too.
bool BackquotesInDoubleQuotes(const ShellScan& scan) {
  bool in_double = false;
  for (size_t i = 1; i < scan.frames.size(); ++i) {
    const CommandFrame* c = std::get_if<CommandFrame>(&scan.frames[i]);
    if (c != nullptr && c->kind == kCommandBackquote) in_double = InDoubleQuotes(scan.frames[i - 1]);
  }
  return in_double;
}

CaseStep* CurrentCase(CommandFrame& f) { return f.cases.empty() ? nullptr : &f.cases.back(); }

void WordByte(ShellWord& w, char c, bool plain) {
  bool first = !w.started;
  w.started = true;
  if (!plain) {
    if (w.assignment != kAssignDone) w.assignment = kAssignNone;
  } else if (w.assignment == kAssignName) {
    if (c == '=' && !first) {
      w.assignment = kAssignDone;
    } else if (c == '+' && !first) {
      w.assignment = kAssignPlus;
    } else if (!IsNameByte(c) || (first && c >= '0' && c <= '9')) {
      w.assignment = kAssignNone;
    }
  } else if (w.assignment == kAssignPlus) {
    w.assignment = c == '=' ? kAssignDone : kAssignNone;
  }
  if (!plain || w.text.size() == kKeywordSize) {
    w.plain = false;
  } else {
    w.text += c;
  }
}

void ClearWord(ShellWord& w) { w = ShellWord(); }

bool LeadsACommand(std::string_view w) {
  static const char* const kWords[] = {"then", "do",    "else", "elif", "if",
                                       "while", "until", "!",    "{",    "time"};
  for (const char* k : kWords) {
    if (w == k) return true;
  }
  return false;
}

// The first word of a command: a reserved word changes how what follows
// reads.
void EndFirstWord(ShellScan* scan, CommandFrame& f, std::string_view w) {
  CaseStep* step = CurrentCase(f);
  bool after_then = f.after_then;
  f.after_then = w == "then" || w == "else" || w == "elif" || w == "time";
  if (w == "case" && after_then && f.kind == kCommandSubstitution) {
    Lose(scan, "case after then, else, elif or time inside $(...), which ksh93 reads apart");
  } else if (w == "case") {
    f.cases.push_back(kCaseSubject);
    f.step = kStepArgument;
  } else if (w == "esac" && step != nullptr) {
    f.cases.pop_back();
    f.step = kStepArgument;
  } else if (w == "[[") {
    f.conditional = true;
    f.step = kStepArgument;
  } else if (w == "function") {
    // A reserved word to bash, busybox, mksh and ksh93, a command to dash.
    Lose(scan, "the word function, which shells read differently");
  } else if (w == "for" || w == "select") {
    f.step = kStepLoopName;
  } else if (LeadsACommand(w)) {
    f.step = kStepKeyword;
  } else if (f.word.assignment == kAssignDone) {
    f.step = kStepName;
  } else {
    f.step = kStepAfterName;
  }
}

// A word has ended.
void EndWord(ShellScan* scan, CommandFrame& f) {
  if (!f.word.started) return;
  std::string_view w = f.word.plain ? std::string_view(f.word.text) : std::string_view();
  CaseStep* step = CurrentCase(f);
  if (f.role != kRoleOrdinary) {
    f.role = kRoleOrdinary;
    // After a redirection no word is a reserved word.
    if (f.step == kStepKeyword) f.step = kStepName;
  } else if (step != nullptr && *step == kCaseSubject) {
    *step = kCaseIn;
  } else if (step != nullptr && *step == kCaseIn) {
    if (w == "in") *step = kCasePattern;
  } else if (step != nullptr && *step == kCasePattern) {
    if (w == "esac") f.cases.pop_back();
  } else if (f.step == kStepKeyword) {
    EndFirstWord(scan, f, w);
  } else if (f.step == kStepName) {
    if (f.word.assignment != kAssignDone) f.step = kStepAfterName;
  } else {
    f.step = kStepArgument;
  }
  if (f.conditional && w == "]]") f.conditional = false;
  ClearWord(f.word);
}

// "$(", "$((", "${", "$[" and "`": true when c opened one.
bool ScanExpansionStart(ShellScan* scan, char c, bool dollar) {
  if (c == '`') {
    PushCommand(scan, kCommandBackquote);
    scan->in_backquotes = true;
    return true;
  }
  if (!dollar) return false;
  if (c == '(') {
    PushCommand(scan, kCommandSubstitution);
    return true;
  }
  if (c == '{') {
    PushParameter(scan);
    return true;
  }
  if (c == '[') {
    PushArithmetic(scan, kEndBracket);
    return true;
  }
  return false;
}

// What starts a quote or an expansion in a word: true when c did.
bool ScanWordSyntax(ShellScan* scan, char c, bool dollar) {
  if (c == '$') {
    scan->dollar = true;
    AddExpansion(scan);
  } else if (c == '\\') {
    scan->escaped = true;
  } else if (c == '"') {
    PushQuote(scan, DoubleQuoteFrame{});
  } else if (c == '\'') {
    PushQuote(scan, SingleQuoteFrame{});
  } else if (!ScanExpansionStart(scan, c, dollar)) {
    return false;
  }
  return true;
}

// "(" in a command, as the shells take it where it stands.
void ScanOpenParenthesis(ShellScan* scan, CommandFrame& f, bool fresh) {
  if (f.word.started && f.word.assignment == kAssignDone && f.word.evaluated.last == '=') {
    // bash's array assignment (a syntax error to dash).
    WordByte(f.word, '(', false);
    scan->frames.push_back(ArrayFrame{});
    return;
  }
  EndWord(scan, f);
  CaseStep* step = CurrentCase(f);
  if (step != nullptr && *step == kCasePattern) return;  // "(pattern)"
  if (f.conditional) return;                            // grouping in "[[ ]]"
  if (f.kind == kCommandSubshell && fresh) {
    // "((": bash's arithmetic command (two subshells to dash).
    scan->frames.back() = ArithmeticFrame{kEndParentheses};
    return;
  }
  if (f.step == kStepKeyword || f.step == kStepLoopName) {
    // After "for", the first "(" of bash's "for ((...))".
    PushCommand(scan, kCommandSubshell);
  } else if (f.step == kStepAfterName) {
    f.step = kStepFunctionParens;
  } else {
    Lose(scan, "a ( where no shell takes one");
  }
}

void ScanCloseParenthesis(ShellScan* scan, CommandFrame& f) {
  EndWord(scan, f);
  CaseStep* step = CurrentCase(f);
  if (step != nullptr && *step == kCasePattern) {
    *step = kCaseBody;
    f.step = kStepKeyword;
  } else if (f.step == kStepFunctionParens) {
    f.step = kStepKeyword;  // the body: any compound command
  } else if (f.conditional) {
    return;
  } else if (f.kind == kCommandSubshell) {
    scan->frames.pop_back();
    std::get<CommandFrame>(Top(scan)).step = kStepArgument;
  } else if (f.kind == kCommandSubstitution) {
    PopExpansion(scan);
  } else {
    Lose(scan, "a ) that closes nothing");
  }
}

void ScanOperator(ShellScan* scan, CommandFrame& f, char c, char previous) {
  EndWord(scan, f);
  CaseStep* step = CurrentCase(f);
  if (c == '&' && (previous == '<' || previous == '>')) {
    f.role = kRoleRedirectTarget;  // "<&", ">&"
  } else if (c == '|' && previous == '>') {
    f.role = kRoleRedirectTarget;  // ">|"
  } else if (step != nullptr && *step == kCaseBody && previous == ';' && c != '|') {
    *step = kCasePattern;  // ";;", ";&": the next pattern
  } else if (step == nullptr || *step != kCasePattern) {
    f.step = kStepKeyword;
  }
}

void ScanRedirection(ShellScan* scan, CommandFrame& f, char c, char previous) {
  if (f.conditional) {
    EndWord(scan, f);  // a comparison in "[[ ]]"
    return;
  }
  // "2>": a descriptor's number, not a word.
  if (f.word.started && f.word.plain && IsDigits(f.word.text) && IsDigits(std::string_view(&previous, 1))) {
    CommandStep before = f.step;
    ClearWord(f.word);
    f.step = before;
  }
  EndWord(scan, f);
  if (c == '<' && previous == '<') {
    // "<<" is a here-document; "<<<" is bash's here-string, a word.
    f.role = f.role == kRoleHereDocumentDelimiter ? kRoleRedirectTarget : kRoleHereDocumentDelimiter;
  } else {
    f.role = kRoleRedirectTarget;
  }
}

// A quote or an expansion starts in the command's word.
void StartWordSyntax(ShellScan* scan, CommandFrame& f, char c, bool dollar) {
  WordByte(f.word, c, false);  // f is not used after a push: the push may move it
  ScanWordSyntax(scan, c, dollar);
}

void ScanCommand(ShellScan* scan, char c, bool dollar) {
  CommandFrame& f = std::get<CommandFrame>(Top(scan));
  bool fresh = f.fresh;
  f.fresh = false;
  if (f.kind == kCommandSubstitution && fresh && c == '(') {
    scan->frames.back() = ArithmeticFrame{kEndParentheses};  // "$((", as dash always takes it
    return;
  }
  char previous = f.previous;
  f.previous = c;
  if (IsBlank(c)) {
    EndWord(scan, f);
    return;
  }
  if (f.step == kStepFunctionParens && c != ')') {
    Lose(scan, "a ( where no shell takes one");
    return;
  }
  if (dollar && c == '\'') {
    Lose(scan, "$'...' quoting, which shells read differently");
    return;
  }
  // One switch for every byte that means something here: a chain of
  // tests would cost on each byte of a word.
  switch (c) {
    case '$':
    case '\\':
    case '"':
    case '\'':
    case '`':
      StartWordSyntax(scan, f, c, dollar);
      return;
    case '{':
    case '[':
      if (dollar) {
        StartWordSyntax(scan, f, c, dollar);
        return;
      }
      break;
    case '(':
      if (dollar) {
        StartWordSyntax(scan, f, c, dollar);
        return;
      }
      ScanOpenParenthesis(scan, f, fresh);
      return;
    case ')':
      ScanCloseParenthesis(scan, f);
      return;
    case ';':
    case '&':
    case '|':
      ScanOperator(scan, f, c, previous);
      return;
    case '<':
    case '>':
      ScanRedirection(scan, f, c, previous);
      return;
    case '-':
      if (f.role == kRoleHereDocumentDelimiter && !f.word.started && previous == '<') return;  // "<<-"
      break;
    case '#':
      if (!f.word.started) {
        scan->comment = true;
        return;
      }
      break;
    default:
      break;
  }
  WordByte(f.word, c, true);
  AddLiteral(scan, c);
}

// The words of "NAME=( ... )".
void ScanArray(ShellScan* scan, char c, bool dollar) {
  ArrayFrame& a = std::get<ArrayFrame>(Top(scan));
  if (dollar && c == '\'') {
    Lose(scan, "$'...' quoting, which shells read differently");
    return;
  }
  if (IsBlank(c)) {
    ClearWord(a.word);
    return;
  }
  if (c == ')') {
    scan->frames.pop_back();
    AddExpansion(scan);
    return;
  }
  if (c == '#' && !a.word.started) {
    scan->comment = true;
    return;
  }
  if (strchr("(;&|<>", c) != nullptr && !dollar) {
    Lose(scan, "an operator inside ( ... ) of an array");
    return;
  }
  bool syntax = c == '$' || c == '\\' || c == '"' || c == '\'' || c == '`' ||
                (dollar && (c == '{' || c == '[' || c == '('));
  // "[i]=value": a subscript, arithmetic to bash, with no name before it.
  if (c == '[' && !a.word.started) a.word.evaluated.element = true;
  WordByte(a.word, c, !syntax);
  if (!syntax || !ScanWordSyntax(scan, c, dollar)) AddLiteral(scan, c);
}

void ScanDouble(ShellScan* scan, char c, bool dollar) {
  if (c == '"') {
    scan->frames.pop_back();
  } else if (c == '\\') {
    scan->escaped = true;
  } else if (c == '$') {
    scan->dollar = true;
    AddExpansion(scan);
  } else if (!ScanExpansionStart(scan, c, dollar)) {
    AddLiteral(scan, c);
  }
}

// Arithmetic, and bash's offsets and subscripts: numbers, parentheses,
// expansions and quotes.
void ScanNumbers(ShellScan* scan, char c, bool dollar) {
  if (ScanExpansionStart(scan, c, dollar)) return;
  if (c == '\\') scan->escaped = true;
  if (c == '$') scan->dollar = true;
  if (c == '"') PushQuote(scan, DoubleQuoteFrame{});
  if (c == '\'') PushQuote(scan, SingleQuoteFrame{});
}

void ScanArithmetic(ShellScan* scan, char c, bool dollar) {
  ArithmeticFrame& f = std::get<ArithmeticFrame>(Top(scan));
  if (f.end == kEndFirstParenthesis) {
    if (c == ')') {
      PopExpansion(scan);
      // After "for ((...))" the body may follow: "do" is a reserved word.
      CommandFrame* loop = std::get_if<CommandFrame>(&Top(scan));
      if (loop != nullptr && loop->step == kStepLoopName) loop->step = kStepKeyword;
    } else {
      Lose(scan, "a ((...)) that does not end in \"))\"");
    }
    return;
  }
  char open = f.end == kEndBracket ? '[' : '(';
  char close = f.end == kEndBracket ? ']' : ')';
  if (c == open && !dollar) {
    ++f.depth;
  } else if (c == close && f.depth > 0) {
    --f.depth;
  } else if (c == close) {
    if (f.end == kEndBracket) {
      PopExpansion(scan);
    } else {
      f.end = kEndFirstParenthesis;
    }
  } else {
    ScanNumbers(scan, c, dollar);
  }
}

void ScanParameterWord(ShellScan* scan, char c, bool dollar) {
  ParameterFrame& f = std::get<ParameterFrame>(Top(scan));
  if (c == '}') {
    PopExpansion(scan);
    return;
  }
  bool in_double = f.in_double;
  bool result = f.word == kWordDefault || f.word == kWordAssigning;
  if (ScanExpansionStart(scan, c, dollar)) return;
  if (c == '\\') {
    scan->escaped = true;
  } else if (c == '$') {
    scan->dollar = true;
    AddExpansion(scan);
  } else if (c == '"') {
    // Inside "${x-...}" ksh93 takes a double quote for the end of the
    // outer ones, the others for a quote of its own.
    if (in_double && result) {
      Lose(scan, "\"...\" inside \"${x-...}\", which shells read differently");
    } else {
      PushQuote(scan, DoubleQuoteFrame{});
    }
  } else if (c == '\'') {
    // Inside "${...}" a single quote is a quote to some shells and an
    // ordinary byte to others, depending on the operator.
    if (in_double) {
      Lose(scan, "'...' inside \"${...}\", which shells read differently");
    } else {
      PushQuote(scan, SingleQuoteFrame{});
    }
  } else {
    AddLiteral(scan, c);
  }
}

ParameterWord WordAfterOperator(char c) {
  if (c == '=') return kWordAssigning;
  if (c == '-' || c == '+' || c == '?') return kWordDefault;
  if (c == '/') return kWordReplacing;
  return kWordPattern;
}

void ScanParameter(ShellScan* scan, char c, bool dollar) {
  ParameterFrame& f = std::get<ParameterFrame>(Top(scan));
  switch (f.part) {
    case kParameterName:
      if (IsNameByte(c) || (f.name_size == 0 && strchr("#!@*?-$", c) != nullptr)) {
        ++f.name_size;
        return;
      }
      [[fallthrough]];
    case kParameterOperator:
      if (c == '}') {
        PopExpansion(scan);
      } else if (c == ':') {
        f.part = kParameterColon;
      } else if (c == '[') {
        f.part = kParameterSubscript;
      } else {
        f.word = WordAfterOperator(c);
        f.part = kParameterWord;
      }
      return;
    case kParameterColon:
      if (strchr("-=?+", c) != nullptr) {
        f.word = WordAfterOperator(c);
        f.part = kParameterWord;
        return;
      }
      f.part = kParameterNumber;
      [[fallthrough]];
    case kParameterNumber:
      if (c == '}') {
        PopExpansion(scan);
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
      ScanParameterWord(scan, c, dollar);
      return;
  }
}

// A backquote inside backquotes ends them, whatever stands open inside.
void CloseBackquote(ShellScan* scan) {
  for (;;) {
    const CommandFrame* c = std::get_if<CommandFrame>(&Top(scan));
    if (c != nullptr && c->kind == kCommandBackquote) break;
    scan->frames.pop_back();
    Lose(scan, "a quote or expansion left open inside backquotes");
  }
  scan->in_backquotes = false;
  PopExpansion(scan);
}

// A quoted byte, or a value's place, goes on the word of the command or
// array on top: that word is then no reserved word.
void AddQuotedByte(ShellScan* scan, char c) {
  ShellFrame& top = Top(scan);
  if (auto* f = std::get_if<CommandFrame>(&top)) {
    f->fresh = false;
    f->previous = c;
    WordByte(f->word, c, false);
  } else if (auto* a = std::get_if<ArrayFrame>(&top)) {
    WordByte(a->word, c, false);
  }
}

// One byte as the shell reads it after the backquotes' own backslashes.
void ScanInner(ShellScan* scan, char c) {
  bool dollar = scan->dollar;
  scan->dollar = false;
  ShellFrame& top = Top(scan);
  if (scan->escaped) {
    scan->escaped = false;
    AddQuotedByte(scan, c);
    AddLiteral(scan, c);
    return;
  }
  // The kinds most bytes are read in first: each test costs on every byte.
  if (Holds<CommandFrame>(top)) {
    ScanCommand(scan, c, dollar);
  } else if (Holds<DoubleQuoteFrame>(top)) {
    ScanDouble(scan, c, dollar);
  } else if (Holds<SingleQuoteFrame>(top)) {
    if (c == '\'') {
      scan->frames.pop_back();
    } else {
      AddLiteral(scan, c);
    }
  } else if (Holds<ParameterFrame>(top)) {
    ScanParameter(scan, c, dollar);
  } else if (Holds<ArithmeticFrame>(top)) {
    ScanArithmetic(scan, c, dollar);
  } else {
    ScanArray(scan, c, dollar);
  }
}

// Where nothing but a number can stand: arithmetic, bash's offsets and
// subscripts, up to the command they stand in.
bool InNumbers(const ShellScan& scan) {
  for (size_t i = scan.frames.size(); i-- > 0;) {
    const ShellFrame& f = scan.frames[i];
    if (Holds<ArithmeticFrame>(f)) return true;
    if (const auto* p = std::get_if<ParameterFrame>(&f)) {
      if (p->part == kParameterColon || p->part == kParameterNumber ||
          p->part == kParameterSubscript) {
        return true;
      }
    }
    if (Holds<CommandFrame>(f) || Holds<ArrayFrame>(f)) {
      return false;
    }
  }
  return false;
}

// Within the word of a bare "${x=...}", "${x:=...}" or "${x/.../...}":
// the shell splits and globs its result, quotes inside or not.
bool InSplitParameter(const ShellScan& scan) {
  for (size_t i = scan.frames.size(); i-- > 0;) {
    const ShellFrame& f = scan.frames[i];
    if (const auto* p = std::get_if<ParameterFrame>(&f)) {
      bool split = p->word == kWordAssigning || p->word == kWordReplacing;
      if (p->part == kParameterWord && split && !p->in_double) return true;
    }
    if (Holds<CommandFrame>(f) || Holds<ArrayFrame>(f)) {
      return false;
    }
  }
  return false;
}

// Quoted or not: the delimiter decides where the here-document ends.
bool InHereDocumentDelimiter(const ShellScan& scan) {
  for (size_t i = scan.frames.size(); i-- > 0;) {
    if (const auto* c = std::get_if<CommandFrame>(&scan.frames[i])) {
      return c->role == kRoleHereDocumentDelimiter;
    }
    if (Holds<ArrayFrame>(scan.frames[i])) return false;
  }
  return false;
}

// Why a value here could not be read with certainty, or null.
const char* UnsureAt(const ShellScan& scan) {
  if (scan.lost != nullptr) return scan.lost;
  const auto* c = std::get_if<CommandFrame>(&scan.frames.back());
  if (c != nullptr && c->step == kStepFunctionParens) return "a ( where no shell takes one";
  return nullptr;
}

ShellPlace PlaceOf(const ShellScan& scan) {
  if (scan.comment) return kPlaceComment;
  if (UnsureAt(scan) != nullptr) return kPlaceUnsure;
  if (scan.dollar) return kPlaceAfterDollar;
  if (scan.backquote_backslash) return kPlaceAfterBackquoteBackslash;
  const ShellFrame& top = scan.frames.back();
  bool single = Holds<SingleQuoteFrame>(top);
  if (InNumbers(scan)) return single ? kPlaceNumbersInSingleQuotes : kPlaceNumbers;
  if (InSplitParameter(scan)) return kPlaceSplitParameterWord;
  if (InHereDocumentDelimiter(scan)) return kPlaceHereDocumentDelimiter;
  if (single) return kPlaceSingleQuotes;
  if (Holds<DoubleQuoteFrame>(top)) return kPlaceDoubleQuotes;
  if (const auto* p = std::get_if<ParameterFrame>(&top)) {
    if (p->part != kParameterWord) return kPlaceParameterName;
    if (!p->in_double) return kPlaceParameterWord;
    bool result = p->word == kWordDefault || p->word == kWordAssigning;
    return result ? kPlaceParameterWordInDoubleQuotes : kPlaceParameterPatternInDoubleQuotes;
  }
  return kPlaceWord;
}

}  // namespace

void ScanShellByte(ShellScan* scan, char c) {
  if (scan->comment || scan->lost != nullptr) return;
  if (!scan->in_backquotes) {
    ScanInner(scan, c);
    return;
  }
  // Inside backquotes "\\", "\`" and "\$" stand for the byte after the
  // backslash (and "\"" too within "..."); then the text is read as a
  // line of its own. Any other backslash stays.
  if (scan->backquote_backslash) {
    scan->backquote_backslash = false;
    if (c == '`') {
      Lose(scan, "backquotes inside backquotes");
    } else if (c == '\\' || c == '$' || (c == '"' && BackquotesInDoubleQuotes(*scan))) {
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

void ScanShellValue(ShellScan* scan, std::string_view value) {
  if (scan->comment || scan->lost != nullptr) return;
  AddQuotedByte(scan, '%');
  if (InNumbers(*scan)) {
    AddExpansion(scan);
  } else {
    AddEvaluatedText(&CurrentWord(scan)->evaluated, value);
  }
}

ShellContext ShellContextOf(const ShellScan& scan) {
  ShellContext context;
  context.place = PlaceOf(scan);
  context.escaped = scan.escaped;
  context.in_backquotes = scan.in_backquotes;
  context.unsure = UnsureAt(scan);
  return context;
}

ShellContext ShellContextAt(std::string_view line, size_t offset) {
  ShellScan scan;
  for (size_t i = 0; i < offset && i < line.size(); ++i) ScanShellByte(&scan, line[i]);
  return ShellContextOf(scan);
}

EvaluatedText WordTextAround(const ShellScan& scan) {
  EvaluatedText around;
  bool innermost = true;
  for (size_t i = scan.frames.size(); i-- > 0;) {
    const ShellWord* word = nullptr;
    bool goes_on = false;  // the word stands in a larger one
    if (const auto* c = std::get_if<CommandFrame>(&scan.frames[i])) {
      word = &c->word;
      goes_on = c->kind == kCommandSubstitution || c->kind == kCommandBackquote;
    } else if (const auto* a = std::get_if<ArrayFrame>(&scan.frames[i])) {
      word = &a->word;
    }
    if (word == nullptr) continue;
    around.element = around.element || word->evaluated.element;
    around.assignment = around.assignment || word->evaluated.assignment;
    around.expansion = around.expansion || word->evaluated.expansion;
    if (innermost) around.last = word->evaluated.last;
    innermost = false;
    if (!goes_on) break;
  }
  return around;
}

bool AtCommandLevel(const ShellScan& scan) {
  if (scan.escaped || scan.comment || scan.dollar) return false;
  for (const ShellFrame& f : scan.frames) {
    const CommandFrame* c = std::get_if<CommandFrame>(&f);
    if (c == nullptr || (c->kind != kCommandLine && c->kind != kCommandSubshell)) return false;
  }
  return true;
}
