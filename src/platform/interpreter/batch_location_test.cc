/*
 * Checks how a path yields its directory, how a relative path is made absolute, and which name in
 * a list counts as the batch file.
 */
#include "platform/interpreter/batch_location.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(BatchLocation, DirectoryOfPath) {
  EXPECT_EQ(DirectoryOfPath("/opt/velmora/bin/vlm"), "/opt/velmora/bin");
  // The only slash is the root itself, so it is kept.
  EXPECT_EQ(DirectoryOfPath("/vlm"), "/");
  EXPECT_EQ(DirectoryOfPath("vlm"), ".");
  EXPECT_EQ(DirectoryOfPath("bin/vlm"), "bin");
}

TEST(BatchLocation, AbsolutePathKeepsAbsoluteOnes) {
  EXPECT_EQ(AbsolutePath("/a/b.bat"), "/a/b.bat");
  // The result depends on the working directory, so only its two ends are checked; "/b.bat" is 6
  // characters long.
  std::string made = AbsolutePath("b.bat");
  EXPECT_EQ(made.front(), '/');
  EXPECT_EQ(made.substr(made.size() - 6), "/b.bat");
}

TEST(BatchLocation, PicksVlmBatWhateverItsCase) {
  struct Case {
    std::vector<std::string> names;
    std::string picked;
  } cases[] = {
      {{"velmora", "vlm", "vlm.bat"}, "vlm.bat"},
      {{"VLM.BAT", "vlm.bat", "Vlm.Bat"}, "vlm.bat"},  // the exact name wins
      {{"Vlm.Bat", "VLM.BAT"}, "VLM.BAT"},             // else byte order decides
      {{"velmora", "vlm", "vlm.bat~", "xvlm.bat"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickVlmBatchName(c.names), c.picked) << testing::PrintToString(c.names);
  }
}

}  // namespace
