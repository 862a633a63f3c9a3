// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_stream.h"

#include <locale.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/terminal/terminal_codeset.h"

namespace {

// The sink is called once per converted piece, so a long write arrives in several calls; appending
// joins them in the string passed as context.
void Collect(const char* text, size_t size, void* context) {
  static_cast<std::string*>(context)->append(text, size);
}

// Two hundred pairs are enough to cross the 256-byte pieces. After "a", the first 256 Shift-JIS
// bytes hold 127 pairs and a lone lead byte. After "ab" they end on a whole pair, but byte 256 of
// the decoded UTF-8 falls inside a three-byte character, so that piece is shortened to 254.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

class TerminalStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { setlocale(LC_CTYPE, "C.UTF-8"); }
  // The codeset outlives a test, and the last case leaves it at EUC-JP.
  void TearDown() override { UseTerminalCodeset("UTF-8"); }
};

TEST_F(TerminalStreamTest, ConsoleWritesBecomeTheTerminalsText) {
  const std::string a_sjis = "\x82\xa0";   // あ
  const std::string a_euc = "\xa4\xa2";
  struct Case {
    const char* what;
    const char* codeset;
    std::vector<std::string> writes;
    bool double_byte;
    std::string shown;
  } cases[] = {
      {"ASCII and line ends pass", "UTF-8", {"dir\r\n", "A>"}, true, "dir\r\nA>"},
      {"a kanji", "UTF-8", {a_sjis}, true, "\u3042"},
      {"a lead byte waits for the next write", "UTF-8", {"x\x82", "\xa0y"}, true, "x\u3042y"},
      {"without double-byte output a byte is a character", "UTF-8", {"\xb1\x95"}, false,
       "\uff71\u2500"},
      {"in the locale's codeset", "EUC-JP", {"a" + a_sjis}, true, "a" + a_euc},
      // Long writes go in pieces: a pair cut where a piece of the
      // Shift-JIS ends, and a character cut where one of the text ends.
      {"a pair across the pieces", "EUC-JP", {"a" + Repeat(a_sjis, 200)}, true,
       "a" + Repeat(a_euc, 200)},
      {"a character across the pieces", "EUC-JP", {"ab" + Repeat(a_sjis, 200)}, true,
       "ab" + Repeat(a_euc, 200)},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(UseTerminalCodeset(k.codeset)) << k.codeset;
    // One decoder serves all writes of a case, so the 0x82 ending one write can pair with the 0xA0
    // opening the next; a new one per case carries nothing over.
    SjisStreamDecoder decoder{};
    std::string shown;
    for (const std::string& w : k.writes) {
      StreamForTerminal(&decoder, reinterpret_cast<const uint8_t*>(w.data()), w.size(),
                        k.double_byte, Collect, &shown);
    }
    EXPECT_EQ(shown, k.shown) << k.what;
  }
}

}  // namespace
