// SPDX-License-Identifier: MIT
#include "vlm/shell_reading.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// In Shift_JIS: ソ is 83h 5Ch, マ 83h 7Dh ("}"), 表 95h 5Ch; さ is 82h B3h
// and holds nothing ASCII. The Japanese locales are those scripts/install-deps
// generates.
const std::string kSo = "\x83\x5C";
const std::string kMa = "\x83\x7D";
const std::string kSa = "\x82\xB3";

BatchEnvironment Environment(std::vector<std::string> entries) {
  BatchEnvironment env;
  env.entries = std::move(entries);
  return env;
}

TEST(ShellFormReadAlike, ALineWithAValueThatTheShellsReadOtherwiseIsRefused) {
  BatchArguments args;
  // Not a value the arithmetic rule refuses in any locale: what tells here
  // is the reading alone.
  args.values = {"t.bat", "$(touch M) *"};
  const std::vector<std::string> sjis = {"LANG=ja_JP.SJIS"};
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::string line;
    const char* refused_for;  // the character named, or nullptr: run
  } cases[] = {
      // A reader of bytes sees the value in quotes, bash sees (( ... )).
      {"a backslash in a character", sjis, "echo \"" + kSo + "\"; (( %1 )); echo \"" + kSo + "\"",
       "\x83\x5C"},
      {"the one that tells is named", sjis,
       "echo " + kMa + " \"" + kSo + "\"; (( %1 )); echo \"" + kSo + "\"", "\x83\x5C"},
      // UTF-8 bytes read as Shift_JIS: the last byte of さ takes the "\".
      {"UTF-8 under Shift_JIS", sjis, "echo \"\xE3\x81\x95\\\"; (( %1 )); echo \"\xE3\x81\x95\\\"",
       "\x95\x5C"},
      // dash ends the ${...} at マ's "}", bash at the last one: the value is
      // in double quotes to both, and its reference the same.
      {"values placed alike: a } that ends ${...} for dash alone", sjis,
       "echo \"${UNSET:-" + kMa + "%1}\"", nullptr},
      {"values placed alike: a } outside ${...}", sjis, "echo " + kMa + "nyuaru %1", nullptr},
      {"values placed alike: a \\ in a word", sjis, "cat " + kSo + "-%1.txt", nullptr},
      {"no hidden byte", sjis, "echo \"" + kSa + "\\\"; (( %1 )); echo \"" + kSa + "\\\"", nullptr},
      {"no value", sjis, "echo \"" + kSo + "\"; (( 1 )); echo \"" + kSo + "\"", nullptr},
      {"EUC-JP holds no ASCII", {"LANG=ja_JP.eucJP"},
       "echo \"" + kSo + "\"; (( %1 )); echo \"" + kSo + "\"", nullptr},
      {"LC_ALL first", {"LC_ALL=C", "LANG=ja_JP.SJIS"},
       "echo \"" + kSo + "\"; (( %1 )); echo \"" + kSo + "\"", nullptr},
      {"LC_CTYPE before LANG", {"LC_CTYPE=ja_JP.SJIS", "LANG=C"},
       "echo \"" + kSo + "\"; (( %1 )); echo \"" + kSo + "\"", "\x83\x5C"},
      {"a name the shell does not see", {"lang=ja_JP.SJIS"},
       "echo \"" + kSo + "\"; (( %1 )); echo \"" + kSo + "\"", nullptr},
      {"a locale the system lacks", {"LANG=xx_NO.SUCH"},
       "echo \"" + kSo + "\"; (( %1 )); echo \"" + kSo + "\"", nullptr},
  };
  for (const Case& c : cases) {
    BatchEnvironment env = Environment(c.env);
    ShellLine got = ShellFormReadAlike(c.line, args, env);
    ShellLine plain = ShellFormOfLine(c.line, args, env);
    if (c.refused_for == nullptr) {
      EXPECT_EQ(got.refused, plain.refused) << c.name;
      EXPECT_EQ(got.script, plain.script) << c.name;
      EXPECT_EQ(got.values, plain.values) << c.name;
      continue;
    }
    EXPECT_TRUE(plain.refused.empty()) << c.name;
    EXPECT_EQ(got.refused.rfind(std::string(c.refused_for) + " holds the byte", 0), 0u)
        << c.name << ": " << got.refused;
    EXPECT_TRUE(got.script.empty() && got.values.empty()) << c.name;
  }
}

TEST(MaskHiddenAscii, CharactersThatHoldAnAsciiByteBecomeWordBytes) {
  locale_t sjis = ShellInputLocale(Environment({"LANG=ja_JP.SJIS"}));
  ASSERT_NE(sjis, static_cast<locale_t>(nullptr));
  struct Case {
    std::string text, masked;
  } cases[] = {
      {"a" + kSo + "b", "a\x80\x80" "b"},
      {kSa + kMa + "\\", kSa + "\x80\x80\\"},
      {"\x95\x5C\x95", "\x80\x80\x95"},  // a lead byte at the end stays
      {"\x81\x22", "\x81\x22"},          // no character: both bytes alone
      {"\xB1\x5C", "\xB1\x5C"},          // half-width ｱ, then a backslash
  };
  for (const Case& c : cases) EXPECT_EQ(MaskHiddenAscii(c.text, sjis), c.masked) << c.text;
  locale_t utf8 = ShellInputLocale(Environment({"LANG=C.UTF-8"}));
  EXPECT_EQ(MaskHiddenAscii("\xE3\x81\x95\\", utf8), "\xE3\x81\x95\\");
  EXPECT_EQ(ShellInputLocale(Environment({})), static_cast<locale_t>(nullptr));
}

}  // namespace
