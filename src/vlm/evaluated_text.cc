// SPDX-License-Identifier: MIT
#include "vlm/evaluated_text.h"

namespace {

bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The last two bytes stay in the struct between calls, so a pair split over two calls still
// counts: "x" and then "[" sets element.
void AddEvaluatedText(EvaluatedText* text, std::string_view bytes) {
  for (char c : bytes) {
    char last = text->last;
    char before = text->before_last;
    // One test for the bytes that count here, since most bytes are none.
    switch (c) {
      case '[':
        if (IsNameByte(last)) text->element = true;
        break;
      case '(':
        // In "x+=(" the byte before "=" is "+", in "x[1]=(" it is "]"; a bare "=(" matches none of
        // these.
        if (last == '=' && (IsNameByte(before) || before == ']' || before == '+')) {
          text->assignment = true;
        }
        if (last == '<' || last == '>') text->expansion = true;
        break;
      case '$':
      case '`':
        text->expansion = true;
        break;
      default:
        break;
    }
    text->before_last = last;
    text->last = c;
  }
}

// The flags already set stay; only the pairing with earlier bytes is lost.
void BreakEvaluatedText(EvaluatedText* text) {
  text->last = 0;
  text->before_last = 0;
}

bool RunsAsCode(const EvaluatedText& text) {
  // Order does not matter, since the flags add up over the whole text.
  return (text.element || text.assignment) && text.expansion;
}

bool HoldsAnyOf(const EvaluatedText& text) {
  return text.element || text.assignment || text.expansion;
}
