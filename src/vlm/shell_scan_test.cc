// SPDX-License-Identifier: MIT
#include "vlm/shell_scan.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The place at the "@" of each line, the line read as far as there.
TEST(ShellContextAt, ReadsTheLineAsTheShellsDo) {
  // In `echo "$(echo ")" @` the quoted ")" does not close the "$(", so the "@" is still in the
  // substitution's commands and the row expects kPlaceWord. In `echo "$( (echo) ) @` the first ")"
  // ends the subshell and the second the substitution, which leaves the outer quotes:
  // kPlaceDoubleQuotes.
  struct Case {
    // The first "@" is the marker, so a row cannot have an "@" of its own before the place it
    // tests.
    const char* line;
    // The one field of ShellContext compared here; escaped and in_backquotes have their own test
    // below.
    ShellPlace place;
  } cases[] = {
      // Quotes and the words of commands.
      {"printf %s @", kPlaceWord},
      {"printf %s \"a @", kPlaceDoubleQuotes},
      {"printf %s 'a \" @", kPlaceSingleQuotes},
      {"printf %s \"it's @", kPlaceDoubleQuotes},
      {"printf %s 'say \"' @", kPlaceWord},
      {"printf %s \\'@", kPlaceWord},
      {"true # '@", kPlaceComment},
      {"true a#@", kPlaceWord},
      // Command substitutions are commands again, also within "...".
      {"echo \"$(printf %s @", kPlaceWord},
      {"echo \"`printf %s @", kPlaceWord},
      {"echo \"$(echo \")\" @", kPlaceWord},
      {"echo \"$( (echo) ) @", kPlaceDoubleQuotes},
      {"echo '$(' @", kPlaceWord},
      {"echo `echo \\@", kPlaceAfterBackquoteBackslash},
      // case: subject, patterns, bodies, wherever a command may start.
      {"case @", kPlaceWord},
      {"echo \"$(case x in x) echo @", kPlaceWord},
      {"echo \"$(case x in (x) echo \"@", kPlaceDoubleQuotes},
      {"echo \"$(case x in y) :;; x) echo @", kPlaceWord},
      {"echo \"$(case x in x) case y in y) :;; esac; echo @", kPlaceWord},
      {"echo \"$(f() case x in x) echo @", kPlaceWord},
      {"echo \"$(f () if case x in x) echo @", kPlaceWord},
      {"echo \"$(true && case x in x) echo @", kPlaceWord},
      {"echo \"$(! case x in x) echo @", kPlaceWord},
      {"echo \"$({ case x in x) echo @", kPlaceWord},
      {"echo \"$(case x in x) echo a;;& y) echo \"@", kPlaceDoubleQuotes},
      // After an assignment or a redirection "case" is a command's name,
      // and the ")" ends the substitution.
      {"echo \"$(x=1 case x in x) @", kPlaceDoubleQuotes},
      {"echo \"$(>/dev/null case x in x) @", kPlaceDoubleQuotes},
      {"echo \"$(2>/dev/null case x in x) @", kPlaceDoubleQuotes},
      {"echo \"$(echo case x in x) @", kPlaceDoubleQuotes},
      // Arithmetic.
      {"echo $((@", kPlaceNumbers},
      {"echo $(( (1) + @", kPlaceNumbers},
      {"echo \"$(( \"@", kPlaceNumbers},
      {"echo $(( '@", kPlaceNumbersInSingleQuotes},
      {"(( @", kPlaceNumbers},
      {"f() (( @", kPlaceNumbers},
      {"echo $[@", kPlaceNumbers},
      {"echo ${x:@", kPlaceNumbers},
      {"echo ${x[@", kPlaceNumbers},
      {"echo $((1)) @", kPlaceWord},
      {"for ((i = 0; i < @", kPlaceNumbers},
      {"for ((i = 0; i < 3; i++)) do case x in x) echo @", kPlaceWord},
      {"for x in @", kPlaceWord},
      {"for x in a; do echo \"$(case x in x) @", kPlaceWord},
      // "${...}".
      {"echo ${@", kPlaceParameterName},
      {"echo ${x@", kPlaceParameterName},
      {"echo ${x:-@", kPlaceParameterWord},
      {"echo \"${x#@", kPlaceParameterPatternInDoubleQuotes},
      {"echo \"${x:-@", kPlaceParameterWordInDoubleQuotes},
      {"echo ${x/a/@", kPlaceSplitParameterWord},
      {"echo \"${x/a/@", kPlaceParameterPatternInDoubleQuotes},
      {"echo \"${x#\"@", kPlaceDoubleQuotes},
      {"echo \"${x-\"@", kPlaceUnsure},
      {"echo ${x:-\"@", kPlaceDoubleQuotes},
      {"echo ${x:=@", kPlaceSplitParameterWord},
      {"echo ${x=\"@", kPlaceSplitParameterWord},
      {"echo ${y:-${x=@", kPlaceSplitParameterWord},
      {"echo \"${x:=@", kPlaceParameterWordInDoubleQuotes},
      {"echo $@", kPlaceAfterDollar},
      // Here-documents, and here-strings.
      {"cat <<@", kPlaceHereDocumentDelimiter},
      {"cat <<- \"@", kPlaceHereDocumentDelimiter},
      {"cat <<<@", kPlaceWord},
      {"cat <<EOF @", kPlaceWord},
      // bash's arrays and conditionals.
      {"a=(x @", kPlaceWord},
      {"a+=([1]=\"@", kPlaceDoubleQuotes},
      {"[[ ( x == @", kPlaceWord},
      // Where the shells part ways, or the reading cannot be sure.
      {"echo $'a' @", kPlaceUnsure},
      {"function f { echo @", kPlaceUnsure},
      {"echo ${x:-\"'\"} \"${x:-'@", kPlaceUnsure},
      {"echo `echo \\`x\\`` @", kPlaceUnsure},
      {"echo $((1)x @", kPlaceUnsure},
      {"echo ( @", kPlaceUnsure},
      {"f(x) @", kPlaceUnsure},
      {"echo \"$(if true; then case x in x) echo @", kPlaceUnsure},
      {"echo `if true; then case x in x) echo @", kPlaceWord},
      {"echo \"$(while :; do case x in x) echo @", kPlaceWord},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    size_t at = line.find('@');
    // Without its marker a row has no offset to ask for: find gives npos, and the ASSERT ends the
    // whole test there. A wrong place is only an EXPECT, so the rows after it still run.
    ASSERT_NE(at, std::string::npos) << c.line;
    // As ints, a mismatch prints as positions in ShellPlace, counted from 0: 0 is kPlaceWord, 14
    // is kPlaceUnsure. A new enumerator put in the middle shifts these numbers.
    EXPECT_EQ(static_cast<int>(ShellContextAt(line, at).place), static_cast<int>(c.place)) << c.line;
  }
}

// The offsets are counted by hand, in bytes of the line after C++ has read its escapes: `echo \@`
// has its backslash at 5 and its "@" at 6. A changed line needs its offset counted again.
TEST(ShellContextAt, BackslashesAndBackquotes) {
  ShellContext bare = ShellContextAt("echo \\@", 6);
  EXPECT_EQ(bare.place, kPlaceWord);
  EXPECT_TRUE(bare.escaped);
  ShellContext quoted = ShellContextAt("echo \"\\@", 7);
  EXPECT_EQ(quoted.place, kPlaceDoubleQuotes);
  // Within "..." a shell's backslash quotes just a few bytes, such as "$" and the quote itself,
  // and "@" is not one of them. The flag is expected all the same, since a value would stand here,
  // not the "@".
  EXPECT_TRUE(quoted.escaped);
  // The backquote opens inside "...", and the flag must hold there too.
  EXPECT_TRUE(ShellContextAt("echo \"`echo @", 12).in_backquotes);
  // Same offset as above, but the second backquote, at 10, has closed the first.
  EXPECT_FALSE(ShellContextAt("echo `echo` @", 12).in_backquotes);
}

// What a value put in at "@" joins, for bash's evaluation: the word's own
// text, and that of a word a command substitution stands in.
TEST(WordTextAround, TheWordsAValueJoins) {
  struct Case {
    const char* line;
    // A "[" that follows a name in the joined text, whether bare, quoted or escaped: `x"[` counts,
    // `"[` alone does not. Inside "a=(" a word that starts with "[" counts without a name.
    bool element;
    // The joined text starts as NAME=( or NAME+=( with the parenthesis quoted or escaped, so it is
    // part of the word; `"=(` has no name and does not count.
    bool assignment;
  } cases[] = {
      {"read x[@", true, false},
      {"read \"x[@", true, false},
      {"read 'x['@", true, false},
      {"read x\\[@", true, false},
      {"read \"x[$(printf %s @", true, false},
      {"read \"x[`printf %s @", true, false},
      {"declare -a \"x=(@", false, true},
      {"declare -a x=\\(@", false, true},
      {"declare -a x+=\\(@", false, true},
      {"a=([@", true, false},
      {"read x @", false, false},
      {"read \"${a[1]}\"@", false, false},
      {"echo [ @", false, false},
      {"echo \"[@", false, false},
      {"echo x\"[@", true, false},
      {"declare -a \"=(@", false, false},
      {"echo \"$(echo x[)\" @", false, false},
      {"(read x[); read @", false, false},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    // A new scan for each row, since open frames and word text would otherwise carry over into the
    // next line.
    ShellScan scan;
    // The bytes are fed here, without the "@", because WordTextAround needs the scan itself and
    // ShellContextAt returns only a context. For `read "x[$(printf %s @` the inner word is still
    // empty, and the "x[" comes from the word around the substitution.
    for (char ch : line.substr(0, line.find('@'))) ScanShellByte(&scan, ch);
    EvaluatedText around = WordTextAround(scan);
    EXPECT_EQ(around.element, c.element) << c.line;
    EXPECT_EQ(around.assignment, c.assignment) << c.line;
  }
}

}  // namespace
