// SPDX-License-Identifier: MIT
#include "platform/host/base/locale_codeset.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// The Japanese locales are those scripts/install-deps generates.
TEST(LocaleCodeset, OfTheLocaleTheEnvironmentNames) {
  struct Case {
    const char* lc_all;
    const char* codeset;
  } cases[] = {
      {"C", "UTF-8"},          {"POSIX", "UTF-8"},           {"C.UTF-8", "UTF-8"},
      {"xx_NO.SUCH", "UTF-8"}, {"ja_JP.eucJP", "EUC-JP"}, {"ja_JP.SJIS", "SHIFT_JIS"},
  };
  const char* old = getenv("LC_ALL");
  // A copy is needed because the setenv calls below may invalidate the string getenv returned.
  std::string kept = old != nullptr ? old : "";
  for (const Case& c : cases) {
    // LC_ALL outranks LC_CTYPE and LANG, so the codeset comes from this value whatever else the
    // environment holds.
    setenv("LC_ALL", c.lc_all, 1);
    EXPECT_EQ(LocaleCodeset(), c.codeset) << c.lc_all;
  }
  // An LC_ALL that was unset is removed again, not left as an empty string.
  if (old != nullptr) {
    setenv("LC_ALL", kept.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(SameCodesetName, LettersAndDigitsInAnyCase) {
  EXPECT_TRUE(SameCodesetName("eucJP", "EUCJP"));
  EXPECT_TRUE(SameCodesetName("EUC-JP", "EUCJP"));
  EXPECT_TRUE(SameCodesetName("utf8", "UTF8"));
  // A matching beginning is not enough: this name reduces to "EUCJPMS".
  EXPECT_FALSE(SameCodesetName("EUC-JP-MS", "EUCJP"));
  EXPECT_FALSE(SameCodesetName("UTF-16", "UTF8"));
}

}  // namespace
