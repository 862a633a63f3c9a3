// SPDX-License-Identifier: MIT
#include "vlm/shell_refusal.h"

namespace {

const char* ShapeOf(const EvaluatedText& text) { return text.element ? "x[...]" : "x=(...)"; }

const char* WhereItRuns(const EvaluatedText& text) {
  return text.element ? "arithmetic" : "an array assignment";
}

// The expansion a value holds, as the message names it.
std::string ExpansionIn(std::string_view value) {
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '$' || c == '`') return std::string(1, c);
    if ((c == '<' || c == '>') && i + 1 < value.size() && value[i + 1] == '(') {
      return std::string(1, c) + "(";
    }
  }
  return "$";
}

EvaluatedText TextOf(std::string_view bytes) {
  EvaluatedText text;
  AddEvaluatedText(&text, bytes);
  return text;
}

bool SameFlags(const EvaluatedText& a, const EvaluatedText& b) {
  return a.element == b.element && a.assignment == b.assignment && a.expansion == b.expansion;
}

std::string ValueHolds(std::string_view name, const EvaluatedText& text, std::string_view value) {
  return std::string(name) + " holds " + ShapeOf(text) + " with " + ExpansionIn(value) +
         ", which bash runs as code in " + WhereItRuns(text);
}

// The rule on the value itself, then on the word it joins: a "[" of the
// line's and a "$" of the value's make code as well as a value holding
// both, and so do two values side by side.
std::string RefusalOfText(const EvaluatedText& around, std::string_view name,
                          std::string_view value) {
  EvaluatedText alone = TextOf(value);
  if (RunsAsCode(alone)) return ValueHolds(name, alone, value);
  EvaluatedText joined = around;
  AddEvaluatedText(&joined, value);
  if (RunsAsCode(joined) && (HoldsAnyOf(alone) || !SameFlags(joined, around))) {
    return std::string(name) + " makes a word of " + ShapeOf(joined) + " with " +
           ExpansionIn(value) + ", which bash runs as code in " + WhereItRuns(joined);
  }
  return std::string();
}

const char* RefusalOfPlace(const ShellContext& context, std::string_view value) {
  switch (context.place) {
    case kPlaceNumbers:
      return IsPlainInteger(value) ? nullptr : "a value in arithmetic is not a number";
    case kPlaceNumbersInSingleQuotes:
      return "a value stands in '...' inside arithmetic";
    case kPlaceParameterName:
      return "a value stands as a name in ${...}";
    case kPlaceSplitParameterWord:
      return "a value stands in a bare ${x=...} or ${x/.../...}, whose result the shell "
             "splits and globs";
    case kPlaceHereDocumentDelimiter:
      return "a value stands as a here-document's delimiter";
    case kPlaceAfterDollar:
      return "a value stands right after a $";
    case kPlaceAfterBackquoteBackslash:
      return "a value stands right after a backslash inside backquotes";
    case kPlaceWord:
    case kPlaceDoubleQuotes:
    case kPlaceSingleQuotes:
    case kPlaceParameterWord:
    case kPlaceParameterWordInDoubleQuotes:
    case kPlaceParameterPatternInDoubleQuotes:
    case kPlaceComment:
    case kPlaceUnsure:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

std::string RefusalOfValue(const ShellContext& context, const EvaluatedText& around,
                           std::string_view name, std::string_view value) {
  if (context.place == kPlaceComment) return std::string();  // nothing of it runs
  if (context.place == kPlaceUnsure) return std::string("a value in a line with ") + context.unsure;
  std::string why = RefusalOfText(around, name, value);
  if (!why.empty()) return why;
  // A backslash before a reference would quote its first byte; it can be
  // taken back or doubled only in a plain word or "..." outside
  // backquotes (shell_reference.h).
  bool plain = context.place == kPlaceWord || context.place == kPlaceDoubleQuotes;
  if (context.escaped && (!plain || context.in_backquotes)) {
    return "a value stands right after a backslash";
  }
  const char* place = RefusalOfPlace(context, value);
  return place == nullptr ? std::string() : std::string(place);
}

std::string RefusalOfStoredText(std::string_view written, std::string_view stored,
                                const BatchArguments& args, const BatchEnvironment& env) {
  EvaluatedText whole = TextOf(stored);
  size_t i = 0;
  while (i < written.size()) {
    if (written[i] != '%') {
      ++i;
      continue;
    }
    PercentForm form = ReadPercentForm(written, i, args, env);
    std::string_view name = written.substr(i, form.length);
    i += form.length;
    if (!form.is_value) continue;
    EvaluatedText alone = TextOf(form.text);
    if (RunsAsCode(alone)) return ValueHolds(name, alone, form.text);
    if (RunsAsCode(whole) && HoldsAnyOf(alone)) {
      return std::string(name) + " makes the value stored " + ShapeOf(whole) + " with " +
             ExpansionIn(stored) + ", which bash runs as code in " + WhereItRuns(whole);
    }
  }
  return std::string();
}

// The shell evaluates anything else in arithmetic as an expression: a
// name there is a variable, whose value is evaluated in turn.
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
