// SPDX-License-Identifier: MIT
#include "vlm/shell_refusal.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What set and export would store: refused when a value made it code to
// bash, whatever the line's own text holds.
TEST(RefusalOfStoredText, AValueThatMakesCodeIsNotStored) {
  struct Case {
    const char* written;
    std::vector<std::string> values;
    bool refused;
  } cases[] = {
      {"set V=%1", {"x[$(touch X)]"}, true},
      {"set V=%1", {"x=(`touch X`)"}, true},
      {"set V=a[%1]", {"$(touch X)"}, true},
      {"set V=%1%2", {"a[", "$(touch X)]"}, true},
      {"set %1", {"V=x[$(touch X)]"}, true},
      {"set V=%1", {"$(touch X)"}, false},
      {"set V=%1", {"a[1]"}, false},
      {"set PROMPT=[%1]$ ", {"me"}, false},  // the line's own [ and $
      {"set V=[%1]", {"$(touch X)"}, false},  // no name before the [
      {"set V=x[$(date)]", {}, false},
  };
  for (const Case& c : cases) {
    BatchArguments args;
    args.values = {"vlm"};
    args.values.insert(args.values.end(), c.values.begin(), c.values.end());
    BatchEnvironment env;
    std::string stored = ExpandBatchLine(c.written, args, env);
    stored = stored.substr(stored.find('=') + 1);
    std::string why = RefusalOfStoredText(c.written, stored, args, env);
    EXPECT_EQ(!why.empty(), c.refused) << c.written << ": " << why;
  }
}

TEST(IsPlainInteger, SignsAndHex) {
  for (const char* yes : {"", "0", "-3", "+12", "0x1F", "-0XaB"}) EXPECT_TRUE(IsPlainInteger(yes)) << yes;
  for (const char* no : {"x", "1+1", "0x", "1e3", "--1", "a[1]", " 1"}) EXPECT_FALSE(IsPlainInteger(no)) << no;
}

}  // namespace
