// SPDX-License-Identifier: MIT
#include "vlm/shell_return.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

std::string ReadFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return "<missing>";
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  fclose(f);
  return text;
}

class ShellReturnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vlm-return-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(dir, resolved), nullptr);
    dir_ = resolved;
    target_ = dir_ + "/a dir\nwith a newline";
    ASSERT_EQ(mkdir(target_.c_str(), 0755), 0);
    file_ = dir_ + "/answer";
    FILE* f = fopen(file_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("old", f);
    fclose(f);
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_), 0);
    unlink(file_.c_str());
    unlink((dir_ + "/link").c_str());
    unlink((dir_ + "/missing").c_str());
    rmdir(target_.c_str());
    rmdir(dir_.c_str());
  }

  DirectoryReturn Take(const std::string& file) {
    BatchEnvironment env;
    env.entries = {"HOME=/h", std::string(kDirectoryFileVariable) + "=" + file, "B=1"};
    DirectoryReturn back = TakeDirectoryReturn(&env);
    // The batch's commands do not get it.
    EXPECT_EQ(env.entries, (std::vector<std::string>{"HOME=/h", "B=1"}));
    return back;
  }

  std::string dir_;
  std::string target_;
  std::string file_;
  char old_cwd_[PATH_MAX];
};

TEST_F(ShellReturnTest, WritesTheDirectoryOnlyWhenItChanged) {
  DirectoryReturn back = Take(file_);
  EXPECT_EQ(back.start, dir_);
  PassDirectoryBack(back);
  EXPECT_EQ(ReadFile(file_), "old");  // still where it started: nothing
  ASSERT_EQ(chdir(target_.c_str()), 0);
  PassDirectoryBack(back);
  EXPECT_EQ(ReadFile(file_), target_);  // exactly, no line end
}

TEST_F(ShellReturnTest, CreatesNothingAndFollowsNoLink) {
  DirectoryReturn missing = Take(dir_ + "/missing");
  DirectoryReturn link = Take(dir_ + "/link");
  ASSERT_EQ(symlink(file_.c_str(), (dir_ + "/link").c_str()), 0);
  ASSERT_EQ(chdir(target_.c_str()), 0);
  PassDirectoryBack(missing);
  PassDirectoryBack(link);
  EXPECT_EQ(ReadFile(dir_ + "/missing"), "<missing>");
  EXPECT_EQ(ReadFile(file_), "old");
}

TEST_F(ShellReturnTest, NoFunctionNoFile) {
  BatchEnvironment env;
  env.entries = {"HOME=/h"};
  DirectoryReturn back = TakeDirectoryReturn(&env);
  EXPECT_TRUE(back.file.empty());
  ASSERT_EQ(chdir(target_.c_str()), 0);
  PassDirectoryBack(back);
  EXPECT_EQ(ReadFile(file_), "old");
}

// The function's file lies in the session base, a new one each time, and
// never in a TMPDIR that others could change.
TEST_F(ShellReturnTest, TheFunctionsFileLiesInTheSessionBase) {
  std::string shared = dir_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  std::string runtime = dir_ + "/run";
  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  std::string first, second, error;
  ASSERT_TRUE(MakeDirectoryFile(SessionPlaces{runtime.c_str(), shared.c_str(), nullptr, nullptr}, &first, &error)) << error;
  ASSERT_TRUE(MakeDirectoryFile(SessionPlaces{runtime.c_str(), shared.c_str(), nullptr, nullptr}, &second, &error)) << error;
  EXPECT_EQ(first.substr(0, runtime.size() + 12), runtime + "/velmora/cd-");
  EXPECT_NE(first, second);
  struct stat st;
  ASSERT_EQ(lstat(first.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(rmdir(shared.c_str()), 0);  // nothing was made in it
  std::string command = "rm -rf '" + runtime + "'";
  ASSERT_EQ(system(command.c_str()), 0);
}

TEST(ShellInitText, TheThreeShells) {
  for (const char* shell : {"bash", "zsh", "sh"}) EXPECT_NE(ShellInitText(shell), nullptr);
  EXPECT_EQ(ShellInitText("fish"), nullptr);
  EXPECT_EQ(ShellInitText(""), nullptr);
}

}  // namespace
