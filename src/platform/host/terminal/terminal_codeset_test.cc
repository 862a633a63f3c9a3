// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_codeset.h"

#include <locale.h>

#include <string>

#include "gtest/gtest.h"

namespace {

class TerminalCodesetTest : public ::testing::Test {
 protected:
  void SetUp() override { setlocale(LC_CTYPE, "C.UTF-8"); }
  void TearDown() override { UseTerminalCodeset("UTF-8"); }
};

std::string Form(char32_t c) {
  char out[kMostTerminalCharacterBytes];
  return std::string(out, static_cast<size_t>(EncodeTerminalCharacter(c, out)));
}

TEST_F(TerminalCodesetTest, EachCharacterInItsFormAndCells) {
  struct Case {
    const char* codeset;
    char32_t character;
    const char* form;
    int cells;
  } cases[] = {
      {"EUC-JP", U'A', "A", 1},
      {"EUC-JP", U'\u3042', "\xa4\xa2", 2},          // あ
      {"EUC-JP", U'\uff71', "\x8e\xb1", 1},          // half-width ｱ
      {"EUC-JP", U'\u2500', "\xa8\xa1", 2},          // ─, two cells there
      {"EUC-JP", U'\u256d', "", 0},                   // ╭ has no form
      {"EUC-JP", U'\u2460', "", 0},                   // ① neither
      {"eucJP", U'\u3042', "\xa4\xa2", 2},
      {"SHIFT_JIS", U'\u3042', "\x82\xa0", 2},
      {"SHIFT_JIS", U'\uff71', "\xb1", 1},
      {"ISO-8859-1", U'\u00e9', "\xe9", 1},
      {"ISO-8859-1", U'\u3042', "", 0},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(UseTerminalCodeset(k.codeset)) << k.codeset;
    EXPECT_FALSE(TerminalTakesUtf8());
    EXPECT_EQ(Form(k.character), k.form) << k.codeset << " U+" << std::hex << k.character;
    EXPECT_EQ(CodesetCharacterWidth(k.character), k.cells) << k.codeset;
    // Asked again, from what was remembered.
    EXPECT_EQ(Form(k.character), k.form);
  }
}

TEST_F(TerminalCodesetTest, Utf8AndUnknownCodesetsWriteUtf8) {
  ASSERT_TRUE(UseTerminalCodeset("UTF-8"));
  EXPECT_TRUE(TerminalTakesUtf8());
  EXPECT_EQ(Form(U'\u3042'), "\xe3\x81\x82");
  EXPECT_FALSE(UseTerminalCodeset("NO-SUCH-CODESET"));
  EXPECT_TRUE(TerminalTakesUtf8());
}

TEST_F(TerminalCodesetTest, StreamedTextGetsStandInsOfItsWidth) {
  ASSERT_TRUE(UseTerminalCodeset("EUC-JP"));
  // あ, ☃ (one cell, no form), 𠮷 (two cells, no form), a byte that is not
  // UTF-8, CR LF.
  std::string in = "a\u3042\u2603\U00020BB7\xff\r\n";
  char out[2 * 64 + 8];
  size_t n = ConvertForTerminal(in.data(), in.size(), out);
  EXPECT_EQ(std::string(out, n), "a\xa4\xa2?\xa2\xae?\r\n");  // 〓 is A2AE
  ASSERT_TRUE(UseTerminalCodeset("ISO-8859-1"));
  n = ConvertForTerminal(in.data(), in.size(), out);
  // Nothing of it there but the a: two stand-ins for each wide character.
  EXPECT_EQ(std::string(out, n), "a" + std::string(6, '?') + "\r\n");
}

}  // namespace
