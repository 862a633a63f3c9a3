// SPDX-License-Identifier: MIT
#include "vlm/shell_form.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vlm/generated_shell_lines.h"

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  return names;
}

class ShellFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vlm-shell-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // Something for a stray glob to find.
    FILE* f = fopen((dir_ + "/present").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    for (const char* shell : kRealShells) {
      ASSERT_EQ(access(shell, X_OK), 0) << shell << " (scripts/install-deps installs it)";
    }
  }
  void TearDown() override {
    for (const std::string& name : Names(dir_)) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }

  std::string Run(std::string_view line, const std::vector<std::string>& values,
                  const char* shell = "/bin/sh") {
    BatchArguments args;
    args.values = {"vlm"};
    args.values.insert(args.values.end(), values.begin(), values.end());
    BatchEnvironment env;
    env.entries = {"HOME=/home/my user", "TRICK=$(touch X); echo *"};
    ShellLine form = ShellFormOfLine(line, args, env);
    if (!form.refused.empty()) return "<refused: " + form.refused + ">";
    return RunShellForm(shell, form, dir_.c_str());
  }

  std::string dir_;
};

// Every hostile text, in every place a %1 can stand, reaches the command
// as exactly that text, and nothing runs, under every shell.
TEST_F(ShellFormTest, ValuesStayExactlyTheirTextInEveryShellContext) {
  const std::string hostile[] = {
      "$(touch X)", "`touch X`", "; touch X", "&& touch X", "| touch X", "> X",
      "'", "\"", "\\", "*", "p*", "GLOB*  two   spaces", "  two  spaces ", "line1\nline2",
      "", "'\\''", "\"$(touch X)\"", "${HOME}", "$1", "%2", "-n", "a'b\"c\\d`e$f",
      "x) touch X;; esac", ";; *) touch X", "esac", "}", ")", "`", "a[1]",
  };
  // bash runs the $(...) of these where it evaluates a text (arithmetic,
  // a NAME, an array assignment), so they go to no shell at all.
  const std::string code[] = {"a[$(touch X)]", "a[`touch X`]", "x=($(touch X))",
                              "x=(<(touch X))"};
  struct Context {
    const char* line;
    const char* before;  // what the line puts around the value
    const char* after;
  } contexts[] = {
      {"printf '[%%s]' %1", "", ""},
      {"printf '[%%s]' \"%1\"", "", ""},
      {"printf '[%%s]' '%1'", "", ""},
      {"printf '[%%s]' x%1y", "x", "y"},
      {"printf '[%%s]' \"x %1 y\"", "x ", " y"},
      {"printf '[%%s]' 'x %1 y'", "x ", " y"},
      {"printf '[%%s]' \"a\"%1'b'", "a", "b"},
      // Commands inside "...": each starts unquoted again.
      {"printf '[%%s]' \"`printf '%%s' %1`\"", "", ""},
      {"printf '[%%s]' \"`printf '%%s' '%1'`\"", "", ""},
      {"printf '[%%s]' \"`printf '%%s' \\\"%1\\\"`\"", "", ""},
      {"printf '[%%s]' \"`printf '%%s' \\\\\\$1 %1`\"", "$1", ""},
      {"printf '[%%s]' \"$(printf '%%s' '%1')\"", "", ""},
      {"printf '[%%s]' \"$(printf '<%%s>' \"$(printf '%%s' %1)\")\"", "<", ">"},
      {"printf '[%%s]' \"$( (printf '%%s' %1) )\"", "", ""},
      {"printf '[%%s]' \"$(for w in %1; do printf '%%s' \"$w\"; done)\"", "", ""},
      {"f() { printf '[%%s]' %1; }; f", "", ""},
      {"x=%1; printf '[%%s]' \"$x\"", "", ""},
      {"printf '[%%s]' \"$(echo $((1+2)) >/dev/null; printf '%%s' %1)\"", "", ""},
      // case: its subject, and commands after its patterns' ")".
      {"printf '[%%s]' \"$(case x in x) printf '%%s' %1;; esac)\"", "", ""},
      {"printf '[%%s]' \"$(case x in (x) printf '%%s' %1;; esac)\"", "", ""},
      {"printf '[%%s]' \"$(case x in y|x) printf '%%s' \"%1\";; esac)\"", "", ""},
      {"printf '[%%s]' \"$(case x in y) :;; x) printf '%%s' %1;; esac)\"", "", ""},
      {"case %1 in *) printf '[%%s]' \"$(case y in y) printf '%%s' %1;; esac)\";; esac", "", ""},
      {"printf '[%%s]' \"$(case x in x) case y in y) :;; esac; printf '%%s' %1;; esac)\"", "", ""},
      // Parameter expansions: the word after the operator.
      {"printf '[%%s]' \"${UNSET:-%1}\"", "", ""},
      {"printf '[%%s]' \"$(printf '%%s' \"${UNSET-%1}\")\"", "", ""},
      {"v=ab; printf '[%%s]' \"${v:+x%1y}\"", "x", "y"},
      {"printf '[%%s]' x${UNSET:-%1}y", "x", "y"},
  };
  for (const char* shell : kRealShells) {
    for (const Context& c : contexts) {
      for (const std::string& value : hostile) {
        std::string expected = "[" + std::string(c.before) + value + c.after + "]";
        EXPECT_EQ(Run(c.line, {value, "second"}, shell), expected)
            << shell << ": " << c.line << " with " << testing::PrintToString(value);
      }
      for (const std::string& value : code) {
        EXPECT_EQ(Run(c.line, {value, "second"}, shell).rfind("<refused: ", 0), 0u)
            << shell << ": " << c.line << " with " << value;
      }
    }
  }
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"present"});
}

// A pattern made of a value matches the value's bytes alone.
TEST_F(ShellFormTest, PatternsMadeOfValuesAreLiteral) {
  struct Case {
    const char* line;
    std::vector<std::string> values;
    const char* expected;
  } cases[] = {
      {"case '*' in %1) printf hit;; *) printf miss;; esac", {"*"}, "hit"},
      {"case 'a' in %1) printf hit;; *) printf miss;; esac", {"*"}, "miss"},
      {"case 'a' in %1) printf hit;; *) printf miss;; esac", {"?"}, "miss"},
      {"case 'a' in x|%1) printf hit;; *) printf miss;; esac", {"a"}, "hit"},
      {"v='a*b'; printf '[%%s]' \"${v#%1}\" ${v#%1}", {"a*"}, "[b][b]"},
      {"v='a*b'; printf '[%%s]' \"${v#%1}\" ${v#%1}", {"*"}, "[a*b][a*b]"},
      {"v='a*b'; printf '[%%s]' \"${v%%%1}\"", {"*b"}, "[a]"},
      {"v='a*b'; printf '[%%s]' \"${v%%%1}\"", {"?"}, "[a*b]"},
  };
  for (const char* shell : kRealShells) {
    for (const Case& c : cases) {
      EXPECT_EQ(Run(c.line, c.values, shell), c.expected) << shell << ": " << c.line;
    }
  }
}

// Where a value could only be read as code, or where shells read the line
// differently, the line is refused; a number stands where numbers do.
TEST_F(ShellFormTest, UnsureContextsRefuseTheLine) {
  struct Case {
    const char* line;
    std::string value;
    const char* expected;  // "" when the line is refused, "<run>" when it runs
  } cases[] = {
      {"printf '[%%s]' $((%1 + 1)) \"$((%1 * 2))\"", "5", "[6][10]"},
      {"printf '[%%s]' $((%1 + 1))", "-3", "[-2]"},
      {"printf '[%%s]' $((%1 + 1))", "0x10", "[17]"},
      {"printf '[%%s]' $((1 %1))", "", "[1]"},
      {"printf '[%%s]' $((%1 + 1))", "a[$(touch X)]", ""},
      {"printf '[%%s]' $((%1 + 1))", "2*3", ""},
      {"printf '[%%s]' $(( (%1) ))", "x", ""},
      {"(( %1 ))", "a[$(touch X)]", ""},
      {"[[ %1 -eq 1 ]]", "a[$(touch X)]", ""},
      {"v=abc; printf '[%%s]' \"${v:%1}\"", "a[$(touch X)]", ""},
      {"printf '[%%s]' \"${%1}\"", "HOME", ""},
      {"printf '[%%s]' $%1", "HOME", ""},
      {"cat <<%1", "EOF", ""},
      {"printf '[%%s]' $'a' %1", "v", ""},
      {"printf '[%%s]' %1 $'b'", "v", ""},
      {"printf '[%%s]' \"${UNSET:-'%1'}\"", "v", ""},
      {"printf '[%%s]' \"${UNSET:-\"%1\"}\"", "v", ""},
      {"printf '[%%s]' ${x:=%1}", "v", ""},
      {"printf '[%%s]' \"`printf \\`printf %1\\``\"", "v", ""},
      {"printf '[%%s]' \"`printf '%1`\"", "v", ""},
      {"printf '[%%s]' $((1)x %1", "v", ""},
      {"printf '[%%s]' %1 # $'", "v", "[v]"},
      // bash evaluates a subscript in a NAME, running its $(...).
      {"let x=%1", "a[$(touch X)]", ""},
      {"X=1 declare -i \"y=%1\"", "a[$(touch X)]", ""},
      {"read %1 </dev/null", "a[$(touch X)]", ""},
      {"printf -v %1 %%s 1", "a[$(touch X)]", ""},
      {"[ -v %1 ]", "a[$(touch X)]", ""},
      {"printf '[%%s]' \"$(unset '%1')\"", "a[$(touch X)]", ""},
      {"printf '[%%s]' %1", "a[1]", "[a[1]]"},
      // A value with $ in a word that holds [ or =( is code to bash too.
      {"read x[%1] </dev/null", "$(touch X)", ""},
      {"a=([%1]=1)", "$(touch X)", ""},
      {"declare -a \"x=(%1)\"", "$(touch X)", ""},
      {"declare -a x=\\(%1\\)", "<(touch X)", ""},
      {"read \"x[$(printf %%s %1)]\" </dev/null", "$(touch X)", ""},
      {"printf '[%%s]' x[ %1", "$(touch X)", "[x[][$(touch X)]"},
      {"printf '[%%s]' [%1]", "$(touch X)", "[[$(touch X)]]"},
      {"export Y=1; printf '[%%s]' %1", "a[1]", "[a[1]]"},
      {"let x=%1 2>/dev/null", "7", "<run>"},
  };
  for (const Case& c : cases) {
    std::string shown = Run(c.line, {c.value});
    if (strcmp(c.expected, "<run>") == 0) {
      EXPECT_EQ(shown.rfind("<refused: ", 0), std::string::npos) << c.line;
    } else if (*c.expected == '\0') {
      EXPECT_EQ(shown.rfind("<refused: ", 0), 0u) << c.line << " gave " << shown;
    } else {
      EXPECT_EQ(shown, c.expected) << c.line;
    }
  }
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"present"});
}

TEST_F(ShellFormTest, TheLinesOwnSyntaxKeepsWorking) {
  struct Case {
    const char* line;
    std::vector<std::string> values;
    const char* expected;
  } cases[] = {
      {"printf '[%%s]' $(echo own words) %1", {"a b"}, "[own][words][a b]"},
      {"echo %1 | tr a-z A-Z", {"x;y"}, "X;Y\n"},
      {"for f in %1 p*; do printf '[%%s]' \"$f\"; done", {"a b"}, "[a b][present]"},
      {"printf '[%%s]' %1*", {"pre"}, "[present]"},  // the author's glob
      {"printf '[%%s]' %1*", {"*"}, "[**]"},         // not the value's
      {"printf '[%%s]' %1 %2 %1", {"one", ""}, "[one][one]"},  // empty vanishes bare
      {"printf '[%%s]' \"%2\"", {"one"}, "[]"},
      {"printf '[%%s]' %HOME% \"%home%\"", {}, "[/home/my user][/home/my user]"},
      {"printf '[%%s]' %TRICK%", {}, "[$(touch X); echo *]"},
      {"printf '[%%s]' %NOT_SET%x", {}, "[x]"},
      {"printf '[%%s]' \\%1", {"$v"}, "[$v]"},
      {"printf '[%%s]' \"\\%1\"", {"$v"}, "[\\$v]"},
      {"printf '[%%s]' \\\\%1", {"v"}, "[\\v]"},
      {"printf '[%%s]' %%1 50%", {"v"}, "[%1][50%]"},
      {"printf '[%%s]' 100%% 'it''s' %1", {"v"}, "[100%][its][v]"},
      {"printf '[%%s]' \"it's %1\"", {"v"}, "[it's v]"},
      {"printf '[%%s]' 'say \"%1\"'", {"v"}, "[say \"v\"]"},
      {"printf '[%%s]' %0", {}, "[vlm]"},
      {"true # %1", {"$(touch X)"}, ""},
      // A command substitution is unquoted inside, even within "...".
      {"printf '[%%s]' \"$(printf '<%%s>' %1)\"", {"a  b"}, "[<a  b>]"},
      {"printf '[%%s]' \"$(echo \"(%1)\") %1\"", {"a  b"}, "[(a  b) a  b]"},
      {"printf '[%%s]' \"$( (printf %1) ) '%1'\"", {"x"}, "[x 'x']"},
      {"printf '[%%s]' '$(' %1 ')'", {"a b"}, "[$(][a b][)]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line, c.values), c.expected) << c.line;
  }
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"present"});
}

// Generated lines (generated_shell_lines.h) with hostile values: each is
// refused, or prints every value whole under every shell, and nothing else
// runs. A fixed seed and count keep the run short and the same each time;
// scripts/fuzz runs the grammar longer (fuzz_shell_form).
TEST_F(ShellFormTest, GeneratedLinesPrintTheirValuesUnderEveryShellOrAreRefused) {
  constexpr int kLines = 400;
  GrammarChoices choices;
  choices.state = 0x5eed;
  const std::vector<std::string>& values = HostileValues();
  int ran = 0;
  for (int i = 0; i < kLines; ++i) {
    GeneratedLine generated = GenerateShellLine(&choices);
    const std::string& first = values[Choose(&choices, values.size())];
    const std::string& second = values[Choose(&choices, values.size())];
    BatchArguments args;
    args.values = {"vlm", first, second};
    ShellLine line = ShellFormOfLine(generated.line, args, BatchEnvironment());
    if (!line.refused.empty()) continue;
    ++ran;
    std::string expected = ExpectedOutput(generated.prints, first, second);
    for (const char* shell : kRealShells) {
      EXPECT_EQ(RunShellForm(shell, line, dir_.c_str()), expected)
          << shell << ": " << generated.line << "\n  with %1 " << testing::PrintToString(first)
          << ", %2 " << testing::PrintToString(second);
    }
    ASSERT_EQ(Names(dir_), std::vector<std::string>{"present"}) << generated.line;
  }
  // The grammar makes lines that run, not only refusals.
  EXPECT_GT(ran, kLines / 3);
}

TEST(ShellFormOfLine, EqualValuesShareAParameter) {
  BatchArguments args;
  args.values = {"vlm", "a", "b", "a"};
  ShellLine line = ShellFormOfLine("x %1 %2 %3 %1", args, BatchEnvironment());
  EXPECT_EQ(line.values, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(line.prelude, "__vlm_1=${1} __vlm_2=${2};");
  EXPECT_EQ(line.script,
            "x ${__vlm_1:+\"${__vlm_1}\"} ${__vlm_2:+\"${__vlm_2}\"} "
            "${__vlm_1:+\"${__vlm_1}\"} ${__vlm_1:+\"${__vlm_1}\"}");
}

TEST(HasShellOperator, OnlyOutsideQuotes) {
  struct Case {
    const char* line;
    bool has;
  } cases[] = {
      {"cd dir", false},         {"cd src && make", true}, {"cd a;b", true},
      {"cd a|b", true},          {"cd a > f", true},       {"cd <f", true},
      {"cd \"a;b\"", false},     {"cd 'a&b'", false},      {"cd a\\;b", false},
      {"cd \"a\\\";b\"", false}, {"cd \"a\";b", true},     {"cd $(pwd)", false},
      {"cd \"$(ls | head -1)\"", false}, {"cd $(pwd) | x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasShellOperator(c.line), c.has) << c.line;
}

TEST(HasShellExpansion, WhatTheShellWouldChange) {
  struct Case {
    const char* text;
    bool has;
  } cases[] = {
      {"/tmp/plain dir", false}, {"sub", false},     {"~/src", true}, {"a~b", false},
      {"$HOME", true},           {"`pwd`", true},    {"\"q\"", true}, {"'q'", true},
      {"a\\b", true},            {"*", true},        {"a?", true},    {"[ab]", true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasShellExpansion(c.text), c.has) << c.text;
}

}  // namespace
