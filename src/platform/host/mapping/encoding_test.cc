// SPDX-License-Identifier: MIT
#include "platform/host/mapping/encoding.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* input;
  const char* expected;
};

TEST(HostToDosTest, ConvertsWhatShiftJisHasAndPassesTheRest) {
  const Case cases[] = {
      {"MAIN.MNU", "MAIN.MNU"},
      {"\\ ~/", "\\ ~/"},
      {"日本", "\x93\xFA\x96\x7B"},
      {"表", "\x95\x5C"},             // second byte 5Ch
      {"ｱ", "\xB1"},                  // half-width katakana: one byte
      {"a日b", "a\x93\xFA" "b"},
      {"\xFF", "\xFF"},               // no UTF-8 at all
      {"\xE6\x97", "\xE6\x97"},       // a sequence cut short
      {"\xE6\x97" "A", "\xE6\x97" "A"},
      {"\xC0\xAF", "\xC0\xAF"},       // an overlong "/" stays no "/"
      {"😀", "😀"},                   // no Shift-JIS form
      {"😀日", "😀\x93\xFA"},
      {"¥", "¥"},                     // never a backslash
      {"‾", "‾"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HostToDos(c.input), c.expected) << c.input;
  }
}

TEST(DosToHostTest, DecodesPairsByTheLeadByteRule) {
  const Case cases[] = {
      {"MAIN.MNU", "MAIN.MNU"},
      {"\x93\xFA\x96\x7B", "日本"},
      {"\x95\x5C", "表"},
      {"\x83\x61", "ヂ"},            // a letter as second byte
      {"\xB1", "ｱ"},
      {"\x93", "\x93"},              // a lead byte with nothing after it
      {"A\x93", "A\x93"},
      {"\x85\x40" "A", "\x85\x40" "A"},  // a pair with no character
      {"\x80\xA0\xFD", "\x80\xA0\xFD"},  // bytes that are no character
      {"\\/", "\\/"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosToHost(c.input), c.expected) << c.input;
  }
}

TEST(EncodingTest, NamesComeBackAsTheyWere) {
  const char* names[] = {"menu.mnu", "日本語メニュー.MNU", "ｶﾀｶﾅ", "表示\\"};
  for (const char* name : names) {
    EXPECT_EQ(DosToHost(HostToDos(name)), name);
  }
}

// A host that speaks another codeset than UTF-8 gets its names, and vlm
// its lines, in that codeset.
TEST(EncodingTest, InTheHostsCodeset) {
  // Each case: the host's text, its Shift-JIS.
  struct Codeset {
    const char* name;
    std::vector<Case> cases;
    std::vector<const char*> unconverted_host, unconverted_dos;
  } codesets[] = {
      {"EUC-JP",
       {{"MAIN.MNU", "MAIN.MNU"},
        {"\xC6\xFC\xCB\xDC", "\x93\xFA\x96\x7B"},  // 日本
        {"\xC9\xBD\\", "\x95\x5C\\"},              // 表, then a backslash
        {"\x8E\xB1", "\xB1"}},                        // half-width ｱ
       {"\xFF", "\xC6", "a\xC6"},
       {"\x87\x40"}},  // ① has no EUC-JP form
      {"SHIFT_JIS",
       {{"\x95\x5C\\", "\x95\x5C\\"}, {"\x93\xFA", "\x93\xFA"}, {"\xB1", "\xB1"}},
       {"\x93", "\x80"},
       {}},
  };
  for (const Codeset& codeset : codesets) {
    ASSERT_TRUE(UseHostCodeset(codeset.name)) << codeset.name;
    for (const Case& c : codeset.cases) {
      EXPECT_EQ(HostToDos(c.input), c.expected) << codeset.name << " " << c.input;
      EXPECT_EQ(DosToHost(c.expected), c.input) << codeset.name << " " << c.input;
    }
    for (const char* text : codeset.unconverted_host) EXPECT_EQ(HostToDos(text), text);
    for (const char* text : codeset.unconverted_dos) EXPECT_EQ(DosToHost(text), text);
  }
  ASSERT_TRUE(UseHostCodeset("EUC-JP"));
  EXPECT_FALSE(UseHostCodeset("NO-SUCH-CODESET"));
  EXPECT_EQ(HostToDos("\xC6\xFC"), "\x93\xFA");  // the codeset before stays
  ASSERT_TRUE(UseHostCodeset("UTF-8"));
  EXPECT_EQ(HostToDos("日本"), "\x93\xFA\x96\x7B");
  EXPECT_EQ(DosToHost("\x93\xFA"), "日");
}

TEST(EncodingTest, OpeningAgainChangesNothing) {
  OpenEncodings();
  OpenEncodings();
  EXPECT_EQ(HostToDos("日"), "\x93\xFA");
}

}  // namespace
