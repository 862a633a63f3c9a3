// SPDX-License-Identifier: MIT
#include "platform/host/mapping/path_mapping.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/base/scratch_directory.h"

namespace {

// The DOS form of a host path: "/" becomes "\".
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

class PathMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDirectory();
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(WriteHostFile(dir_ + "/main.mnu", "m"));
    ASSERT_EQ(mkdir((dir_ + "/Sub").c_str(), 0755), 0);
    ASSERT_TRUE(WriteHostFile(dir_ + "/Sub/File.TXT", "f"));
    ASSERT_TRUE(WriteHostFile(dir_ + "/plain", "p"));
    ASSERT_EQ(mkdir((dir_ + "/表").c_str(), 0755), 0);  // Shift-JIS 95h 5Ch
    ASSERT_TRUE(WriteHostFile(dir_ + "/表/a.txt", "a"));
    drives_.roots['C' - 'A'] = dir_;
  }
  void TearDown() override { RemoveTree(dir_); }

  HostPath Map(const std::string& dos_path, const std::string& cwd = "/") {
    return MapDosPath(dos_path, drives_, cwd);
  }

  std::string dir_;
  DriveMap drives_;
};

TEST_F(PathMappingTest, MapsDrivePathsFindingNamesWithoutRegardToCase) {
  struct Case {
    const char* dos;
    const char* host;  // below the drive's root
    bool names_no_file;
  };
  const Case cases[] = {
      {"C:\\MAIN.MNU", "/main.mnu", false},
      {"c:\\main.mnu", "/main.mnu", false},
      {"C:\\sub\\file.txt", "/Sub/File.TXT", false},
      {"C:/SUB/FILE.TXT", "/Sub/File.TXT", false},
      {"C:\\\\Sub\\\\File.TXT", "/Sub/File.TXT", false},
      {"C:\\NEW.TXT", "/NEW.TXT", false},  // no match: as given
      {"C:\\sub\\new.txt", "/Sub/new.txt", false},
      {"C:\\\x95\x5C\\A.TXT", "/表/a.txt", false},  // 5Ch inside a character
      {"C:\\.\\MAIN.MNU", "/main.mnu", false},
      {"C:\\sub\\..\\MAIN.MNU", "/main.mnu", false},
      {"C:\\sub\\", "/Sub", true},
      {"C:\\", "", true},
      {"C:", "", true},
  };
  for (const Case& c : cases) {
    HostPath host = Map(c.dos);
    EXPECT_EQ(host.trouble, kPathFine) << c.dos;
    EXPECT_EQ(host.path, dir_ + c.host) << c.dos;
    EXPECT_EQ(host.names_no_file, c.names_no_file) << c.dos;
  }
}

TEST_F(PathMappingTest, ReportsWhyAPathLeadsNowhere) {
  struct Case {
    const char* dos;
    PathTrouble trouble;
  };
  const Case cases[] = {
      {"Q:\\MAIN.MNU", kPathUnmappedDrive},
      {"q:main.mnu", kPathUnmappedDrive},
      {"C:\\missing\\x.txt", kPathMissingDirectory},
      {"C:\\missing\\", kPathMissingDirectory},
      {"C:\\sub\\deeper\\x.txt", kPathMissingDirectory},
      {"C:\\plain\\x.txt", kPathNotDirectory},
      {"C:\\PLAIN\\", kPathNotDirectory},
      {"C:\\MAIN.MNU\\x", kPathNotDirectory},
  };
  for (const Case& c : cases) {
    HostPath host = Map(c.dos);
    EXPECT_EQ(host.trouble, c.trouble) << c.dos;
    EXPECT_EQ(PathTroubleCode(host.trouble), 3) << c.dos;
  }
  EXPECT_EQ(PathTroubleCode(kPathFine), 0);
}

// ".." takes the name before it off, as DOS does, whatever a host link
// behind that name points to, and stops at the root of the path's drive.
TEST_F(PathMappingTest, DotDotNeverClimbsAboveTheDrivesRoot) {
  ASSERT_EQ(symlink("/tmp", (dir_ + "/link").c_str()), 0);
  const std::string sub = dir_ + "/Sub";
  struct Case {
    const char* dos;
    std::string cwd;
    const char* host;  // nullptr: above the root
  } cases[] = {
      {"C:\\SUB\\..\\MAIN.MNU", "/", "/main.mnu"},
      {"C:\\link\\..\\MAIN.MNU", "/", "/main.mnu"},
      {"C:..", sub, ""},
      {"C:..\\SUB\\FILE.TXT", sub, "/Sub/File.TXT"},
      {"C:\\..", "/", nullptr},
      {"C:\\..\\..\\..\\etc", "/", nullptr},
      {"C:\\SUB\\..\\..\\MAIN.MNU", "/", nullptr},
      {"C:..\\..", sub, nullptr},
      {"..\\..", sub, nullptr},
  };
  for (const Case& c : cases) {
    HostPath host = Map(c.dos, c.cwd);
    if (c.host == nullptr) {
      EXPECT_EQ(host.trouble, kPathAboveRoot) << c.dos;
      EXPECT_EQ(PathTroubleCode(host.trouble), 3) << c.dos;
    } else {
      EXPECT_EQ(host.trouble, kPathFine) << c.dos;
      EXPECT_EQ(host.path, dir_ + c.host) << c.dos;
    }
  }
  // Relative paths stay relative; off every drive the host's root stops them.
  EXPECT_EQ(Map("..\\Sub", sub).path, "../Sub");
  EXPECT_EQ(Map("..", "/usr").path, "..");
  EXPECT_EQ(Map("..\\..", "/usr").trouble, kPathAboveRoot);
  EXPECT_EQ(Map("\\..", sub).trouble, kPathAboveRoot);
}

TEST_F(PathMappingTest, DriveRelativePathsStartInTheCurrentDirectoryWhenUnderTheRoot) {
  // Inside the root: from the current directory.
  EXPECT_EQ(Map("C:FILE.TXT", dir_ + "/Sub").path, dir_ + "/Sub/File.TXT");
  EXPECT_EQ(Map("C:MAIN.MNU", dir_).path, dir_ + "/main.mnu");
  // Outside it: from the root.
  EXPECT_EQ(Map("C:MAIN.MNU", "/").path, dir_ + "/main.mnu");
  EXPECT_EQ(Map("C:sub\\file.txt", "/usr").path, dir_ + "/Sub/File.TXT");
  // A directory that only begins with the root's name is not under it.
  ASSERT_EQ(mkdir((dir_ + "/Sub2").c_str(), 0755), 0);
  drives_.roots['D' - 'A'] = dir_ + "/Sub";
  EXPECT_EQ(Map("D:FILE.TXT", dir_ + "/Sub2").path, dir_ + "/Sub/File.TXT");
  // The root itself as "/".
  drives_.roots['E' - 'A'] = "/";
  EXPECT_EQ(Map("E:MAIN.MNU", dir_).path, dir_ + "/main.mnu");
  EXPECT_EQ(Map("E:" + Backslashed(dir_) + "\\sub", "/").path, dir_ + "/Sub");
}

TEST_F(PathMappingTest, PathsWithoutDriveAreHostPaths) {
  HostPath absolute = Map(Backslashed(dir_) + "\\SUB\\FILE.TXT");
  EXPECT_EQ(absolute.trouble, kPathFine);
  EXPECT_EQ(absolute.path, dir_ + "/Sub/File.TXT");

  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  HostPath relative = Map("sub\\FILE.txt");
  HostPath here = Map("MAIN.MNU");
  HostPath empty = Map("");
  HostPath missing = Map("nowhere\\x");
  ASSERT_EQ(chdir(saved), 0);

  EXPECT_EQ(relative.path, "Sub/File.TXT");
  EXPECT_EQ(here.path, "main.mnu");
  EXPECT_FALSE(here.names_no_file);
  EXPECT_EQ(empty.path, ".");
  EXPECT_TRUE(empty.names_no_file);
  EXPECT_EQ(missing.trouble, kPathMissingDirectory);
}

TEST_F(PathMappingTest, AnExactNameWinsAndOtherwiseTheFirstInByteOrder) {
  ASSERT_TRUE(WriteHostFile(dir_ + "/vlm.bat", "1"));
  ASSERT_TRUE(WriteHostFile(dir_ + "/VLM.BAT", "2"));
  EXPECT_EQ(Map("C:\\vlm.bat").path, dir_ + "/vlm.bat");
  EXPECT_EQ(Map("C:\\VLM.BAT").path, dir_ + "/VLM.BAT");
  EXPECT_EQ(Map("C:\\Vlm.Bat").path, dir_ + "/VLM.BAT");
}

TEST_F(PathMappingTest, SecondBytesOfCharactersAreNotFolded) {
  // 83h 61h has a small "a" as its second byte; 83h 41h has "A".
  std::string host_name = "ヂ";  // 83h 61h
  ASSERT_TRUE(WriteHostFile(dir_ + "/" + host_name, "x"));
  EXPECT_EQ(Map("C:\\\x83\x61").path, dir_ + "/ヂ");
  EXPECT_EQ(Map("C:\\\x83\x41").path, dir_ + "/ア");  // not the other file
}

TEST_F(PathMappingTest, FindsHostNamesWithNoExactShiftJisSpelling) {
  // U+00A2 has no Shift-JIS code of its own; iconv gives 8191h, which
  // decodes to U+FFE0. The entry is found by its DOS form all the same.
  ASSERT_TRUE(WriteHostFile(dir_ + "/¢.txt", "c"));
  EXPECT_EQ(Map("C:\\\x81\x91.TXT").path, dir_ + "/¢.txt");
}

TEST(DosFormOfHostPathTest, UsesTheLongestDriveRootThatHoldsThePath) {
  struct Case {
    const char* c_root;
    const char* d_root;
    const char* host;
    const char* dos;
  };
  const Case cases[] = {
      {"", "", "/work/bin/velmora", "\\work\\bin\\velmora"},
      {"/work", "", "/work/bin/velmora", "C:\\bin\\velmora"},
      {"/work", "/work/bin", "/work/bin/velmora", "D:\\velmora"},
      {"/work/bin", "/work", "/work/bin/velmora", "C:\\velmora"},
      {"/wo", "", "/work/bin/velmora", "\\work\\bin\\velmora"},
      {"/", "", "/work/bin/velmora", "C:\\work\\bin\\velmora"},
      {"/work", "", "/work", "C:\\"},
      {"/srv", "", "/work/日本/v", "\\work\\日本\\v"},
  };
  for (const Case& c : cases) {
    DriveMap drives;
    drives.roots[2] = c.c_root;
    drives.roots[3] = c.d_root;
    EXPECT_EQ(DosFormOfHostPath(c.host, drives), c.dos) << c.host;
  }
}

}  // namespace
