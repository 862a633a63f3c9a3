// SPDX-License-Identifier: MIT
#include "vlm/evaluated_text.h"

void AddEvaluatedText(EvaluatedText* text, std::string_view bytes) {
  for (char c : bytes) {
    if (c == '[') text->element = true;
    if (c == '(' && text->last == '=') text->assignment = true;
    if (c == '$' || c == '`' || (c == '(' && (text->last == '<' || text->last == '>'))) {
      text->expansion = true;
    }
    text->last = c;
  }
}

void BreakEvaluatedText(EvaluatedText* text) { text->last = 0; }

bool RunsAsCode(const EvaluatedText& text) {
  return (text.element || text.assignment) && text.expansion;
}

bool HoldsAnyOf(const EvaluatedText& text) {
  return text.element || text.assignment || text.expansion;
}
