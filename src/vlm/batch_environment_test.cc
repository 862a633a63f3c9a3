// SPDX-License-Identifier: MIT
#include "vlm/batch_environment.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Pins down how names match, which case is stored and where a changed entry lands. Lookup turns a
// failed search into "<unset>", so that a variable set to nothing, which gives "", can be told
// from one that is not there.
std::string Lookup(const BatchEnvironment& env, const char* name) {
  std::string_view value;
  if (!LookupBatchVariable(env, name, &value)) return "<unset>";
  return std::string(value);
}

TEST(BatchEnvironment, LookupIgnoresCaseButPrefersTheExactName) {
  BatchEnvironment env;
  // "path" equals neither stored spelling exactly, so it must give the earlier entry, "/mixed".
  // "A=b=c" splits at its first "=" alone.
  env.entries = {"Path=/mixed", "PATH=/upper", "home=/h", "EMPTY=", "NOEQUALS", "A=b=c"};
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"PATH", "/upper"}, {"Path", "/mixed"}, {"path", "/mixed"},
      {"HOME", "/h"},     {"EMPTY", ""},      {"NOEQUALS", "<unset>"},
      {"A", "b=c"},       {"MISSING", "<unset>"}, {"", "<unset>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(env, c.name), c.value) << c.name;
}

TEST(BatchEnvironment, SetStoresCapitalsAndReplacesInPlace) {
  BatchEnvironment env;
  env.entries = {"A=1", "velmpath=/old", "B=2", "VelmPath=/older"};
  // Entries 1 and 3 both match and go; the new one is put in at 1, so "B=2" still follows it.
  SetBatchVariable(&env, "velmpath", "/menus");
  EXPECT_EQ(env.entries, (std::vector<std::string>{"A=1", "VELMPATH=/menus", "B=2"}));
  SetBatchVariable(&env, "new", "x y ");
  EXPECT_EQ(env.entries.back(), "NEW=x y ");
  SetBatchVariable(&env, "a", "");  // an empty value unsets
  EXPECT_EQ(env.entries, (std::vector<std::string>{"VELMPATH=/menus", "B=2", "NEW=x y "}));
  // Removing a name that is not there must not add an entry with an empty value.
  SetBatchVariable(&env, "unknown", "");
  EXPECT_EQ(env.entries.size(), 3u);
}

TEST(BatchEnvironment, BlockPointsAtTheEntries) {
  char a[] = "A=1";
  char b[] = "B=2";
  char* strings[] = {a, b, nullptr};
  BatchEnvironment env = EnvironmentFromStrings(strings);
  std::vector<char*> block = EnvironmentBlock(&env);
  ASSERT_EQ(block.size(), 3u);
  EXPECT_STREQ(block[0], "A=1");
  EXPECT_STREQ(block[1], "B=2");
  EXPECT_EQ(block[2], nullptr);
}

}  // namespace

namespace {

TEST(ExportBatchVariable, KeepsTheCaseAndAnEmptyValue) {
  BatchEnvironment env;
  env.entries = {"PATH=/bin", "Path=/other", "A=1"};
  // "PATH" differs only in case and comes first, yet it must stay as it is.
  ExportBatchVariable(&env, "Path", "/new");
  ExportBatchVariable(&env, "fresh", "");
  EXPECT_EQ(env.entries,
            (std::vector<std::string>{"PATH=/bin", "Path=/new", "A=1", "fresh="}));
}

}  // namespace
