/*
 * Checks the batch path with and without a trailing slash, and runs the directory check on real
 * entries in a fresh temporary directory.
 */
#include "platform/session/session_batch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(SessionBatch, FileLiesInTheSessionDirectory) {
  EXPECT_EQ(SessionBatchPath("/run/user/1000/velmora/pts-3"),
            "/run/user/1000/velmora/pts-3/vlm.bat");
  EXPECT_EQ(SessionBatchPath("/tmp/s/"), "/tmp/s/vlm.bat");
}

class PrivateDirectory : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the Xs, so this must be a writable array.
    char name[] = "/tmp/vlm-session-batch-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  // rmdir takes only an empty directory, so the entries go first; those a test never made just
  // fail to unlink.
  void TearDown() override {
    unlink((dir_ + "/link").c_str());
    unlink((dir_ + "/file").c_str());
    rmdir((dir_ + "/sub").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(PrivateDirectory, RefusesWhatOthersCouldChange) {
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir_ + "/sub").c_str(), (dir_ + "/link").c_str()), 0);
  FILE* f = fopen((dir_ + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  uid_t me = getuid();
  EXPECT_EQ(PrivateDirectoryTrouble(dir_ + "/sub", me), "");
  EXPECT_EQ(PrivateDirectoryTrouble(dir_ + "/link", me), "it is a symbolic link");
  EXPECT_EQ(PrivateDirectoryTrouble(dir_ + "/file", me), "it is not a directory");
  // The words come from strerror, so only their presence is tested.
  EXPECT_NE(PrivateDirectoryTrouble(dir_ + "/none", me), "");
  EXPECT_EQ(PrivateDirectoryTrouble("relative/dir", me), "it is not an absolute path");
  // Asking for another uid tests the owner without having to change it.
  EXPECT_EQ(PrivateDirectoryTrouble(dir_ + "/sub", me + 1), "it belongs to another user");
  // One mode with group write alone, one with others' write alone, and one with both.
  for (mode_t mode : {0720, 0702, 0777}) {
    ASSERT_EQ(chmod((dir_ + "/sub").c_str(), mode), 0);
    EXPECT_EQ(PrivateDirectoryTrouble(dir_ + "/sub", me), "others can write to it") << mode;
  }
  // Reading by others is allowed; only the write bits count.
  ASSERT_EQ(chmod((dir_ + "/sub").c_str(), 0755), 0);
  EXPECT_EQ(PrivateDirectoryTrouble(dir_ + "/sub", me), "");
}

}  // namespace
