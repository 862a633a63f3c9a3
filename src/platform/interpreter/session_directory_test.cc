/*
 * Tests the key made from a terminal name, the choice of base directory, and the opening and
 * joining of sessions on real directories. The session tests share a fixture that points
 * XDG_RUNTIME_DIR at a scratch directory, so they work apart from the user's own sessions.
 */
#include "platform/interpreter/session_directory.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(SessionKey, NamesTheTerminal) {
  struct Case {
    const char* terminal;
    const char* key;
  } cases[] = {
      {"/dev/pts/3", "pts-3"},
      {"/dev/tty1", "tty1"},
      {"", "no-terminal"},
      {"/dev/odd name*", "odd_name_"},
      {"/dev/..", "_.."},
      {"/dev/pts/../x", "pts-..-x"},
  };
  for (const Case& c : cases) EXPECT_EQ(SessionKeyFor(c.terminal), c.key) << c.terminal;
}

// Gives each test a new private runtime directory and afterwards restores the variable, including
// the case where it was unset.
class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the real name over the X's.
    char name[] = "/tmp/vlm-session-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    scratch_ = name;
    runtime_ = scratch_ + "/run";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    const char* old = getenv("XDG_RUNTIME_DIR");
    had_runtime_ = old != nullptr;
    // Copied, because the setenv below may invalidate the pointer from getenv.
    if (had_runtime_) old_runtime_ = old;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (had_runtime_) {
      setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    std::string command = "rm -rf '" + scratch_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string scratch_;
  std::string runtime_;
  bool had_runtime_ = false;
  std::string old_runtime_;
};

TEST_F(SessionTest, BaseIsTheRuntimeDirectoryOnlyWhenItIsPrivate) {
  unsigned me = getuid();
  std::string tmp_base = "/var/tmp/velmora-" + std::to_string(me);
  EXPECT_EQ(SessionBaseFor(runtime_.c_str(), "/var/tmp", me), runtime_ + "/velmora");
  EXPECT_EQ(SessionBaseFor(nullptr, "/var/tmp", me), tmp_base);
  EXPECT_EQ(SessionBaseFor("", "/var/tmp/", me), tmp_base);
  EXPECT_EQ(SessionBaseFor("run", "/var/tmp", me), tmp_base);
  EXPECT_EQ(SessionBaseFor(runtime_.c_str(), "/var/tmp", me + 1),
            "/var/tmp/velmora-" + std::to_string(me + 1));  // not that user's own
  EXPECT_EQ(SessionBaseFor(nullptr, nullptr, me), "/tmp/velmora-" + std::to_string(me));
  EXPECT_EQ(SessionBaseFor(nullptr, "relative", me), "/tmp/velmora-" + std::to_string(me));
  // Write permission for the group is enough to make the directory count as not private, so the
  // base moves to the TMPDIR value.
  ASSERT_EQ(chmod(runtime_.c_str(), 0770), 0);
  EXPECT_EQ(SessionBaseFor(runtime_.c_str(), "/var/tmp", me), tmp_base);
}

TEST_F(SessionTest, AHeldSessionSendsTheNextRunToTheNextDirectory) {
  Session first, second, third;
  std::string error;
  ASSERT_TRUE(OpenSession(&first, &error)) << error;
  // One process can play two runs here: flock treats two separate opens of a directory as rivals,
  // even within a process.
  ASSERT_TRUE(OpenSession(&second, &error)) << error;
  // 9 is the length of "/velmora/".
  EXPECT_EQ(first.dir.substr(0, runtime_.size() + 9), runtime_ + "/velmora/");
  EXPECT_EQ(second.dir, first.dir + ".2");
  EXPECT_EQ(first.batch, first.dir + "/vlm.bat");
  struct stat st;
  ASSERT_EQ(stat(first.dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Once the first run has ended, the next one gets its directory again.
  close(first.lock_fd);
  // The second run still holds ".2", but each search starts again at the name without a number,
  // which is now free.
  ASSERT_TRUE(OpenSession(&third, &error)) << error;
  EXPECT_EQ(third.dir, first.dir);
  close(second.lock_fd);
  close(third.lock_fd);
}

TEST_F(SessionTest, RefusesADirectoryOthersCouldHaveChanged) {
  Session session;
  std::string error;
  ASSERT_TRUE(OpenSession(&session, &error)) << error;
  close(session.lock_fd);
  ASSERT_EQ(chmod(session.dir.c_str(), 0777), 0);
  // A refused directory ends the search; OpenSession does not pass over it to ".2".
  EXPECT_FALSE(OpenSession(&session, &error));
  EXPECT_NE(error.find("others can write to it"), std::string::npos) << error;

  // rmdir works only on an empty directory, which this is, as OpenSession puts no file in it.
  ASSERT_EQ(rmdir(session.dir.c_str()), 0);
  // The link leads to a directory that mkdtemp made private, so the link itself must be the reason
  // for the refusal.
  ASSERT_EQ(symlink(scratch_.c_str(), session.dir.c_str()), 0);
  EXPECT_FALSE(OpenSession(&session, &error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

TEST_F(SessionTest, JoinsOnlyAPrivateDirectory) {
  Session session;
  EXPECT_TRUE(JoinSession(runtime_.c_str(), &session));
  EXPECT_EQ(session.batch, runtime_ + "/vlm.bat");
  EXPECT_EQ(session.lock_fd, -1);
  EXPECT_FALSE(JoinSession(nullptr, &session));
  EXPECT_FALSE(JoinSession("run", &session));
  // The path is the one accepted above; only its mode has changed.
  ASSERT_EQ(chmod(runtime_.c_str(), 0777), 0);
  EXPECT_FALSE(JoinSession(runtime_.c_str(), &session));
}

}  // namespace
