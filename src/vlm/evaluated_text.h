// SPDX-License-Identifier: MIT
// What makes a text code where bash (and mksh) evaluate it. bash takes a
// text as an arithmetic expression in more places than a line shows:
// the value of a variable named in arithmetic, recursively; a NAME given
// to read, printf -v, test -v, unset, declare and the like; the operands
// of [[ ... -eq ... ]] and, under mksh, of test's. Such a text may name an
// array element, and the subscript is expanded again: "x[$(cmd)]" runs
// cmd. declare, typeset, local, readonly and export take a text
// "x=(...)" as an array assignment and expand what is inside: with
// "$(cmd)", a backquote or a process substitution, that runs too. ksh93
// and dash run neither.
//
// So a text is code to them when it holds an element ("x[", a "[" after
// a name's byte) or an array assignment ("x=(", "x+=(", "x[1]=(")
// together with an expansion ("$", "`", "<(", ">("). A "[" or "=(" with
// no name before it names nothing, and nothing of it is run.
#ifndef VELMORA_VLM_EVALUATED_TEXT_H_
#define VELMORA_VLM_EVALUATED_TEXT_H_

#include <string_view>

struct EvaluatedText {
  bool element = false;     // "x["
  bool assignment = false;  // "x=("
  bool expansion = false;   // "$", "`", "<(" or ">("
  char last = 0;            // the byte before, 0 when not known
  char before_last = 0;     // and the one before that
};

// The text goes on with these bytes.
void AddEvaluatedText(EvaluatedText* text, std::string_view bytes);

// The text goes on with something whose bytes are not known here (an
// expansion of the line's own): no pair of bytes spans it.
void BreakEvaluatedText(EvaluatedText* text);

// Bash would run something of the text when it evaluates it.
bool RunsAsCode(const EvaluatedText& text);

// It holds any of the three kinds of bytes above.
bool HoldsAnyOf(const EvaluatedText& text);

#endif  // VELMORA_VLM_EVALUATED_TEXT_H_
