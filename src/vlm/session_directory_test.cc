// SPDX-License-Identifier: MIT
#include "vlm/session_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Tests the choosing, checking and locking of a session directory: first the parts that open
// nothing (terminal name to key, variables to a list of bases), then the rest on real directories.
// For those the SessionTest fixture makes a scratch tree, where the tests set modes, links and
// owners before they call OpenTrustedDirectory or OpenSession. A session that opened holds a lock
// through its descriptor, so closing that descriptor is what ends a run here.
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

// An empty argument counts as an unset variable, since SessionBasesFor skips null and empty alike.
// Only the latest result may be used: the next call assigns the same four strings.
SessionPlaces Places(const std::string& runtime, const std::string& tmp = "",
                     const std::string& cache = "", const std::string& home = "") {
  // Kept for the call: the places point into them.
  static std::string kept[4];
  kept[0] = runtime, kept[1] = tmp, kept[2] = cache, kept[3] = home;
  return SessionPlaces{kept[0].c_str(), kept[1].c_str(), kept[2].c_str(), kept[3].c_str()};
}

// Nothing is opened here, so the paths need not exist, and 1000 only ends up in the name
// velmora-1000.
TEST(SessionBases, TheRuntimeDirectoryThenTmpdirThenTmpThenTheUsersCache) {
  // Puts each base into one string, flags included, so that a single comparison covers the order,
  // the names and the flags.
  auto places = [](const char* runtime, const char* tmp, const char* cache, const char* home) {
    std::vector<std::string> found;
    for (const SessionBase& base :
         SessionBasesFor(SessionPlaces{runtime, tmp, cache, home}, 1000)) {
      found.push_back(base.from + " " + base.parent + " " + base.name +
                      (base.private_parent ? " private" : "") + (base.own ? " own" : "") +
                      (base.make_parent ? " made" : ""));
    }
    return found;
  };
  // The trailing slash of the runtime directory is dropped, and it alone must have a private
  // parent. /tmp follows even when TMPDIR is set.
  EXPECT_EQ(places("/run/user/1000/", "/var/tmp", nullptr, "/home/me"),
            (std::vector<std::string>{"XDG_RUNTIME_DIR /run/user/1000 velmora private",
                                      "TMPDIR /var/tmp velmora-1000", "/tmp /tmp velmora-1000",
                                      "HOME /home/me/.cache velmora own made"}));
  EXPECT_EQ(places(nullptr, "", nullptr, nullptr),
            (std::vector<std::string>{"/tmp /tmp velmora-1000"}));
  // A relative one is tried, and fails, so that the user hears of it.
  EXPECT_EQ(places("", "tmp", nullptr, ""),
            (std::vector<std::string>{"TMPDIR tmp velmora-1000", "/tmp /tmp velmora-1000"}));
  // The cache directory's own variable, when it is absolute.
  EXPECT_EQ(places(nullptr, nullptr, "/home/me/cache/", "/home/me"),
            (std::vector<std::string>{"/tmp /tmp velmora-1000",
                                      "XDG_CACHE_HOME /home/me/cache velmora own made"}));
  // A relative XDG_CACHE_HOME is ignored rather than tried, unlike a relative TMPDIR, and HOME
  // takes its turn.
  EXPECT_EQ(places(nullptr, nullptr, "cache", "/home/me"),
            (std::vector<std::string>{"/tmp /tmp velmora-1000",
                                      "HOME /home/me/.cache velmora own made"}));
}

// The scratch directory lies in /tmp, so the way down to it has to pass the checks too: /tmp must
// be root's or the user's own, and sticky if others can write to it.
class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    // An array, not a pointer to a literal, because mkdtemp writes the name it chose over the Xs.
    char name[] = "/tmp/vlm-session-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    scratch_ = name;
    runtime_ = scratch_ + "/run";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
  }
  void TearDown() override {
    // rm removes a link itself and does not follow it, so the links some tests make back to the
    // scratch directory do no harm.
    std::string command = "rm -rf '" + scratch_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  // The umask can take bits from the mode given to mkdir, so chmod sets modes such as 0777 and
  // 01777 exactly.
  void MakeDirectory(const std::string& name, mode_t mode) {
    ASSERT_EQ(mkdir((scratch_ + "/" + name).c_str(), 0700), 0);
    ASSERT_EQ(chmod((scratch_ + "/" + name).c_str(), mode), 0);
  }
  // What OpenTrustedDirectory says of the path under the scratch directory.
  std::string Trouble(const std::string& path, bool private_end = false) {
    std::string trouble;
    int fd = OpenTrustedDirectory(scratch_ + "/" + path, getuid(), private_end, &trouble);
    if (fd >= 0) close(fd);
    return fd >= 0 ? "" : trouble;
  }
  std::string scratch_;
  std::string runtime_;
  std::string notice_;
};

// Each name is opened relative to the directory before it, so "link/." fails at the link although
// the link is not the last name. ".." is refused before anything is opened, even where both
// directories exist. Empty names and "." are dropped, so "run//./" is the private run directory.
TEST_F(SessionTest, OnTheWayDownOnlyWhatNobodyElseCanChange) {
  MakeDirectory("open", 0777);
  MakeDirectory("open/sub", 0700);
  MakeDirectory("sticky", 01777);
  MakeDirectory("sticky/sub", 0700);
  MakeDirectory("shared", 0755);
  ASSERT_EQ(symlink((scratch_ + "/shared").c_str(), (scratch_ + "/link").c_str()), 0);
  struct Case {
    std::string path;
    bool private_end;
    std::string trouble;  // found in the message; "" when it opens
  } cases[] = {
      {"shared", false, ""},
      {"shared", true, ""},
      {"sticky/sub", false, ""},
      {"sticky", false, ""},
      {"sticky", true, "others can write to it"},  // sticky, but no private directory
      {"open/sub", false, "/open: others can write to it and it is not sticky"},
      {"link", false, "/link: it is a symbolic link"},
      {"link/.", false, "/link: it is a symbolic link"},
      {"shared/../open", false, "it names \"..\""},
      {"none", false, "/none: No such file or directory"},
      {"run//./", true, ""},
  };
  // The messages begin with the scratch path, which differs from run to run, so only a part of
  // each is looked for.
  for (const Case& c : cases) {
    std::string trouble = Trouble(c.path, c.private_end);
    if (c.trouble.empty()) {
      EXPECT_EQ(trouble, "") << c.path;
    } else {
      EXPECT_NE(trouble.find(c.trouble), std::string::npos) << c.path << ": " << trouble;
    }
  }
  std::string trouble;
  EXPECT_LT(OpenTrustedDirectory("relative/dir", getuid(), false, &trouble), 0);
  EXPECT_EQ(trouble, "it is not an absolute path");
}

TEST_F(SessionTest, AnotherUsersDirectoryOnTheWayIsNoPlace) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
  MakeDirectory("theirs", 0755);
  MakeDirectory("theirs/sub", 0700);
  ASSERT_EQ(chown((scratch_ + "/theirs").c_str(), 65534, 65534), 0);
  EXPECT_NE(Trouble("theirs/sub").find("/theirs: it belongs to another user"), std::string::npos);
  // Root's own and the user's own are fine for the user.
  std::string trouble;
  // The same directory judged for uid 65534: those above belong to root and the last to that user,
  // so both owners pass. The uid is only compared; the process stays root.
  int fd = OpenTrustedDirectory(scratch_ + "/theirs", 65534, true, &trouble);
  EXPECT_GE(fd, 0) << trouble;
  if (fd >= 0) close(fd);
}

// An flock lock belongs to the open file, not to the process, so two sessions opened here conflict
// just as two runs would.
TEST_F(SessionTest, AHeldSessionSendsTheNextRunToTheNextDirectory) {
  Session first, second, third;
  std::string error;
  ASSERT_TRUE(OpenSession(Places(runtime_), &first, &error, &notice_)) << error;
  ASSERT_TRUE(OpenSession(Places(runtime_), &second, &error, &notice_)) << error;
  // The 9 is the length of "/velmora/". The key after it depends on the terminal the test runs in,
  // so it is not compared.
  EXPECT_EQ(first.dir.substr(0, runtime_.size() + 9), runtime_ + "/velmora/");
  EXPECT_EQ(second.dir, first.dir + ".2");
  struct stat st;
  ASSERT_EQ(stat(first.dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Once the first run has ended, the next one gets its directory again.
  close(first.fd);
  // The second session still holds ".2"; the search begins at the plain name each time and so
  // finds the one just freed.
  ASSERT_TRUE(OpenSession(Places(runtime_), &third, &error, &notice_)) << error;
  EXPECT_EQ(third.dir, first.dir);
  close(second.fd);
  close(third.fd);
}

TEST_F(SessionTest, TheRunKeepsItsDirectoryWhateverIsRenamedMeanwhile) {
  Session session;
  std::string error;
  ASSERT_TRUE(OpenSession(Places(runtime_), &session, &error, &notice_)) << error;
  std::string base = runtime_ + "/velmora";
  // From here session.dir leads to a new directory of the same name, while session.fd still refers
  // to the one moved to "away", which has no vlm.bat.
  ASSERT_EQ(rename(base.c_str(), (scratch_ + "/away").c_str()), 0);
  ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(session.dir.c_str(), 0700), 0);
  int planted = open((session.dir + "/vlm.bat").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(planted, 0);
  close(planted);
  struct stat st;
  EXPECT_NE(fstatat(session.fd, "vlm.bat", &st, 0), 0);  // not the one put in its place
  close(session.fd);
}

TEST_F(SessionTest, RefusesADirectoryOthersCouldHaveChanged) {
  Session session;
  std::string error;
  ASSERT_TRUE(OpenSession(Places(runtime_), &session, &error, &notice_)) << error;
  close(session.fd);
  ASSERT_EQ(chmod(session.dir.c_str(), 0777), 0);
  // Only a held lock sends LockSessionIn on to the next name; a directory that fails its check
  // ends the search, and no other base is tried.
  EXPECT_FALSE(OpenSession(Places(runtime_), &session, &error, &notice_));
  EXPECT_NE(error.find("refusing the session directory"), std::string::npos) << error;
  EXPECT_NE(error.find("others can write to it"), std::string::npos) << error;

  std::string dir = session.dir;
  ASSERT_EQ(rmdir(dir.c_str()), 0);
  // The failed call left session.dir as it was, so the link takes the very name the next call
  // tries. mkdirat finds the name taken, and the open then refuses to follow the link.
  ASSERT_EQ(symlink(scratch_.c_str(), dir.c_str()), 0);
  EXPECT_FALSE(OpenSession(Places(runtime_), &session, &error, &notice_));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

// The parent is checked before the base is made in it, so a runtime directory with mode 0777 is
// left without a "velmora". TMPDIR comes next.
TEST_F(SessionTest, APlaceThatFailsIsPassedOverAndNothingMadeThere) {
  ASSERT_EQ(chmod(runtime_.c_str(), 0777), 0);
  std::string tmp = scratch_ + "/tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  Session session;
  std::string error;
  ASSERT_TRUE(OpenSession(Places(runtime_, tmp), &session, &error, &notice_)) << error;
  EXPECT_EQ(session.dir.substr(0, tmp.size() + 9), tmp + "/velmora-");
  struct stat st;
  EXPECT_NE(stat((runtime_ + "/velmora").c_str(), &st), 0);
  close(session.fd);
}

TEST_F(SessionTest, ABaseSomeoneElseMadeFirstSendsTheSessionToTheUsersCache) {
  // A shared place, sticky as /tmp is, where the base is already taken:
  // here by a link, as another user could leave one.
  MakeDirectory("shared", 01777);
  // This must be the name SessionBasesFor builds for the real user, or the link would not be in
  // the way.
  std::string base = scratch_ + "/shared/velmora-" + std::to_string(getuid());
  ASSERT_EQ(symlink(scratch_.c_str(), base.c_str()), 0);
  MakeDirectory("home", 0755);
  std::string home = scratch_ + "/home";
  Session session;
  std::string error;
  ASSERT_TRUE(OpenSession(Places("", scratch_ + "/shared", "", home), &session, &error,
                          &notice_))
      << error;
  // Not /tmp, which the same user could block as well.
  EXPECT_EQ(session.dir.substr(0, home.size() + 16), home + "/.cache/velmora/");
  EXPECT_EQ(notice_, "refusing the session directory " + base +
                         ": it is a symbolic link; the session directory is in " + home +
                         "/.cache/velmora instead");
  struct stat st;
  // .cache did not exist before: OpenBaseParent made it, as only the cache places allow.
  ASSERT_EQ(stat((home + "/.cache").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  close(session.fd);

  // Without a home there is no place left, and the run is told why.
  EXPECT_FALSE(OpenSession(Places("", scratch_ + "/shared"), &session, &error, &notice_));
  EXPECT_EQ(error.find("refusing the session directory " + base + ": it is a symbolic link"), 0u)
      << error;
  // In the private runtime directory only the user can have put it: said,
  // not gone around.
  ASSERT_EQ(symlink(scratch_.c_str(), (runtime_ + "/velmora").c_str()), 0);
  // A refusal below a private parent returns at once, so the home given here is not tried.
  EXPECT_FALSE(OpenSession(Places(runtime_, "", "", home), &session, &error, &notice_));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

TEST_F(SessionTest, AnotherUsersBaseIsRefusedForTheUsersCache) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
  MakeDirectory("shared", 01777);
  // The name ends in 0 because the test goes on only as root. The mode is private, so the owner
  // alone causes the refusal.
  MakeDirectory("shared/velmora-0", 0700);
  ASSERT_EQ(chown((scratch_ + "/shared/velmora-0").c_str(), 65534, 65534), 0);
  Session session;
  std::string error;
  // The cache directory does not exist yet and is made. As it is an absolute path, HOME is not
  // looked at, and "/nowhere" does not matter.
  ASSERT_TRUE(OpenSession(Places("", scratch_ + "/shared", scratch_ + "/cache", "/nowhere"),
                          &session, &error, &notice_))
      << error;
  EXPECT_NE(notice_.find("velmora-0: it belongs to another user; the session directory is in " +
                         scratch_ + "/cache/velmora instead"),
            std::string::npos)
      << notice_;
  close(session.fd);
}

}  // namespace
