// SPDX-License-Identifier: MIT
#include "vlm/batch_directory.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/host/mapping/encoding.h"

namespace {

TEST(IsDosDirectory, DriveOrBackslash) {
  struct Case {
    const char* dir;
    bool dos;
  } cases[] = {
      {"C:\\TOOLS", true}, {"c:", true},      {"\\TOOLS", true}, {"..\\X", true},
      {"/tmp", false},     {"sub dir", false}, {"~/src", false}, {"1:x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDosDirectory(c.dir), c.dos) << c.dir;
}

// A drive C with Sub/Deep and Other below its root; the mapping runs in a
// current directory of the test's choosing, as vlm's cd runs in the
// batch's.
class MapDosDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vlm-dosdir-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(dir, resolved), nullptr);
    root_ = std::string(resolved) + "/c";
    ASSERT_EQ(mkdir(root_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/Sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/Sub/Deep").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/Other").c_str(), 0755), 0);
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    std::string top = root_.substr(0, root_.size() - 2);
    rmdir((root_ + "/Sub/Deep").c_str());
    rmdir((root_ + "/Sub").c_str());
    rmdir((root_ + "/Other").c_str());
    rmdir(root_.c_str());
    rmdir(top.c_str());
  }

  // Where the DOS path leads from `cwd`, or "<none>".
  std::string Map(const std::string& dos, const std::string& cwd) {
    EXPECT_EQ(chdir(cwd.c_str()), 0);
    std::string host;
    if (!MapDosDirectory(dos, "C=" + root_, cwd, &host)) return "<none>";
    char resolved[PATH_MAX];
    if (realpath(host.c_str(), resolved) == nullptr) return "<missing> " + host;
    return resolved;
  }

  std::string root_;
  char old_cwd_[PATH_MAX];
};

TEST_F(MapDosDirectoryTest, DrivePathsAndNamesInAnyCase) {
  const std::string elsewhere = "/tmp";
  EXPECT_EQ(Map("C:\\SUB\\deep", elsewhere), root_ + "/Sub/Deep");
  EXPECT_EQ(Map("c:/sub/", elsewhere), root_ + "/Sub");
  EXPECT_EQ(Map("C:\\", elsewhere), root_);
  EXPECT_EQ(Map("C:\\Sub\\..\\OTHER", elsewhere), root_ + "/Other");
  EXPECT_EQ(Map("Q:\\X", elsewhere), "<none>");
  EXPECT_EQ(Map("C:\\NONE\\Deep", elsewhere), "<none>");
}

TEST_F(MapDosDirectoryTest, PathsWithoutADriveStartWhereTheBatchStands) {
  const std::string sub = root_ + "/Sub";
  EXPECT_EQ(Map("\\OTHER", sub), root_ + "/Other");  // the drive we stand on
  EXPECT_EQ(Map("\\", sub), root_);
  EXPECT_EQ(Map("..\\other", sub), root_ + "/Other");
  EXPECT_EQ(Map("DEEP\\", sub), root_ + "/Sub/Deep");
  EXPECT_EQ(Map("C:DEEP", sub), root_ + "/Sub/Deep");  // C's current directory
  // Off every drive, "\" is C's root: DOS starts on C.
  EXPECT_EQ(Map("\\SUB", "/tmp"), root_ + "/Sub");
  EXPECT_EQ(Map("..\\SUB", root_ + "/Other"), root_ + "/Sub");
}

TEST_F(MapDosDirectoryTest, DotDotStopsAtTheDrivesRoot) {
  const std::string sub = root_ + "/Sub";
  EXPECT_EQ(Map("C:\\..\\..", sub), "<none>");
  EXPECT_EQ(Map("C:\\..\\..\\..\\etc", "/tmp"), "<none>");
  EXPECT_EQ(Map("\\..\\..", sub), "<none>");
  EXPECT_EQ(Map("..\\..", sub), "<none>");
  EXPECT_EQ(Map("..\\..\\SUB", root_ + "/Sub/Deep"), root_ + "/Sub");
}

// Under a locale of another codeset the line, and so the path, comes in
// that codeset, as the host's names are. 日 in EUC-JP read as Shift-JIS
// bytes would take the "\" after it for its second byte; 表 in Shift_JIS
// has a second byte 5Ch that is no separator.
TEST_F(MapDosDirectoryTest, NamesInTheLocalesCodeset) {
  struct Case {
    const char* codeset;
    std::string name;
  } cases[] = {{"EUC-JP", "\xC6\xFC"}, {"SHIFT_JIS", "\x95\x5C"}};
  for (const Case& c : cases) {
    std::string dir = root_ + "/Sub/" + c.name;
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    ASSERT_TRUE(UseHostCodeset(c.codeset));
    EXPECT_EQ(Map("C:\\sub\\" + c.name, "/tmp"), dir) << c.codeset;
    EXPECT_EQ(Map(c.name + "\\..\\" + c.name + "\\", root_ + "/Sub"), dir) << c.codeset;
    ASSERT_TRUE(UseHostCodeset("UTF-8"));
    rmdir(dir.c_str());
  }
}

TEST_F(MapDosDirectoryTest, WithoutDriveCABackslashPathIsOnTheHost) {
  ASSERT_EQ(chdir("/tmp"), 0);
  std::string host;
  ASSERT_TRUE(MapDosDirectory("\\TMP", "D=" + root_, "/tmp", &host));
  EXPECT_EQ(host, "/tmp");
}

}  // namespace
