// SPDX-License-Identifier: MIT
#include "platform/host/program_drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "driver/paths.h"
#include "platform/dos.h"
#include "platform/host/base/scratch_directory.h"
#include "platform/host/host_start.h"
#include "platform/host/mapping/path_mapping.h"
#include "platform/host/run_settings.h"
#include "session/session_batch.h"

namespace {

// Checks how the program's own DOS path is chosen, with and without a session, and where the batch
// file ends up as a result. The first tests call FreeDriveLetter, DosFormFits and PlaceProgram
// directly and look at the path, the trouble text and the drive map. The last two go through
// WrittenBatchFile, which sets up the emulated DOS from an environment and maps the batch file's
// DOS path back to a host path. PlaceProgramTest gives each test a new session directory with an
// open descriptor, whose number is the session value.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(FreeDriveLetterTest, TakesTheLastLetterLeftFree) {
  DriveMap drives;
  EXPECT_EQ(FreeDriveLetter(drives), 'Z');
  drives.roots['Z' - 'A'] = "/srv";
  drives.roots['Y' - 'A'] = "/srv";
  // Z and Y are taken, so the search from the end stops at X.
  EXPECT_EQ(FreeDriveLetter(drives), 'X');
  for (std::string& root : drives.roots) root = "/srv";
  EXPECT_EQ(FreeDriveLetter(drives), 0);
}

TEST(DosFormFitsTest, OnlyAFormThatNamesTheDirectoryAgainWhole) {
  DriveMap drives;
  drives.roots['C' - 'A'] = "/srv/dos";
  // "/" and 65 more bytes and "/": a DOS directory of 67 bytes.
  std::string dir67 = "/" + Repeat('d', 65) + "/";
  // The row under /srv/dos has a host directory of 73 bytes, which would be too long as it stands.
  // With C: in place of /srv/dos it is "C:\", 63 letters and "\", 67 in all, and fits. The row
  // with "x/" goes over the directory limit, the one with 13 letters n only over the limit for the
  // whole path.
  struct Case {
    std::string host_path;
    bool fits;
  } cases[] = {
      {"/usr/local/bin/velmora", true},
      {"/opt/日本語/velmora", true},
      {"/srv/dos/" + Repeat('d', 63) + "/velmora", true},  // C:\ makes it short
      {dir67 + "velmora", true},
      {dir67 + "x/velmora", false},                         // 69 bytes of directory
      {dir67 + Repeat('n', 13), false},                     // 80 bytes
      {dir67 + Repeat('n', 12), true},
      {"/home/me/café/velmora", false},                     // no Shift-JIS é
      {"/home/me/한글/velmora", false},
      {"/home/me/a\\b/velmora", false},                     // a separator to DOS
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosFormFits(c.host_path, drives), c.fits) << c.host_path;
  }
}

class PlaceProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_ = MakeScratchDirectory();
    ASSERT_FALSE(scratch_.empty());
    session_ = scratch_ + "/session";
    // Mode 0700, since a directory that others can write to is refused as a session.
    ASSERT_EQ(mkdir(session_.c_str(), 0700), 0);
    session_fd_ = open(session_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(session_fd_, 0);
    value_ = std::to_string(session_fd_);
    root_ = "/proc/self/fd/" + value_;
  }
  void TearDown() override {
    close(session_fd_);
    RemoveTree(scratch_);
  }
  std::string scratch_;
  std::string session_;
  // TearDown runs even when SetUp stops early; close(-1) then only fails.
  int session_fd_ = -1;
  std::string value_;  // what vlm puts in VELMORA_SESSION
  std::string root_;   // the directory behind the descriptor
};

TEST_F(PlaceProgramTest, UnderASessionTheProgramLiesInItOnADriveOfItsOwn) {
  DriveMap drives;
  // With Z taken, the session's drive has to be Y, and the user's Z must come through unchanged.
  drives.roots['Z' - 'A'] = "/srv/z";
  ProgramPlace place = PlaceProgram("/usr/bin/velmora", value_.c_str(), 6, &drives);
  EXPECT_EQ(place.trouble, "");
  EXPECT_EQ(place.dos_path, "Y:\\VELMORA.EXE");
  EXPECT_EQ(place.batpath, "");
  // The descriptor itself, not a name that could be swapped.
  EXPECT_EQ(place.session_root, root_);
  EXPECT_EQ(drives.roots['Y' - 'A'], root_);
  EXPECT_EQ(drives.roots['Z' - 'A'], "/srv/z");

  // A new map, so the session gets Z this time. Version 2 is below 3, where PlaceProgram also sets
  // BATPATH to the drive's root.
  DriveMap dos2;
  place = PlaceProgram("/usr/bin/velmora", value_.c_str(), 2, &dos2);
  EXPECT_EQ(place.batpath, "Z:\\");
}

TEST_F(PlaceProgramTest, RefusesAnythingButADescriptorOfAPrivateDirectory) {
  std::string file = scratch_ + "/file";
  ASSERT_TRUE(WriteHostFile(file, "x"));
  int file_fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file_fd, 0);
  std::string shared = scratch_ + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  // The umask takes bits away from the mode given to mkdir; chmod sets 0777 exactly.
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  int shared_fd = open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(shared_fd, 0);
  // The rows fail at successive steps: the first three are no descriptor number, "999" is one that
  // the test counts on not being open, and the last two are open but fail the check of the
  // directory itself.
  struct Case {
    std::string value;
    const char* trouble;
  } cases[] = {
      {session_, "it is not the number of a descriptor"},  // a name, as once
      {"relative", "it is not the number of a descriptor"},
      {"-1", "it is not the number of a descriptor"},
      {"999", "descriptor 999 is not open"},
      {std::to_string(file_fd), "it is not a directory"},
      {std::to_string(shared_fd), "others can write to it"},
  };
  for (const Case& c : cases) {
    DriveMap drives;
    std::string trouble = PlaceProgram("/usr/bin/velmora", c.value.c_str(), 6, &drives).trouble;
    EXPECT_EQ(trouble, "velmora: VELMORA_SESSION names no session directory (" + c.value +
                           "): " + c.trouble + "; vlm sets it for the velmora it starts");
    // A refused session must not have taken a drive letter.
    for (const std::string& root : drives.roots) EXPECT_EQ(root, "") << c.value;
  }
  // The session value is good here, so the call gets past that check and fails only for want of a
  // letter.
  DriveMap full;
  for (std::string& root : full.roots) root = "/srv";
  EXPECT_EQ(PlaceProgram("/usr/bin/velmora", value_.c_str(), 6, &full).trouble,
            "velmora: VELMORA_DRIVES maps every drive letter; none is left for the session");
  close(file_fd);
  close(shared_fd);
}

TEST_F(PlaceProgramTest, ByHandWithEveryLetterTakenADirectoryThatDoesNotFitIsRefused) {
  DriveMap drives;
  for (std::string& root : drives.roots) root = "/srv";
  // The directory is 82 bytes with both its "/", over the limit of 67, so it needs a drive, and
  // none is free.
  ProgramPlace place = PlaceProgram("/" + Repeat('d', 80) + "/velmora", nullptr, 6, &drives);
  EXPECT_EQ(place.trouble,
            "velmora: the program's directory does not fit a DOS path, and VELMORA_DRIVES maps "
            "every drive letter; none is left to reach it");
  EXPECT_EQ(place.dos_path, "");
}

TEST_F(PlaceProgramTest, ByHandADirectoryThatDoesNotFitIsReachedThroughADrive) {
  DriveMap drives;
  ProgramPlace place = PlaceProgram("/usr/bin/velmora", nullptr, 6, &drives);
  EXPECT_EQ(place.dos_path, "\\usr\\bin\\velmora");
  // A directory that fits is shown without a drive letter, and no drive is taken for it.
  EXPECT_EQ(drives.roots['Z' - 'A'], "");

  std::string long_dir = "/" + Repeat('d', 80);
  // An empty session value counts as unset, like the null above. The same map is used again, and Z
  // is still free in it.
  place = PlaceProgram(long_dir + "/velmora", "", 6, &drives);
  EXPECT_EQ(place.dos_path, "Z:\\VELMORA.EXE");
  EXPECT_EQ(drives.roots['Z' - 'A'], long_dir);
}

// The batch file velmora writes, worked out by the program's own path rules
// on the emulated DOS that SetEnvironmentFromHost sets up, as a host path.
std::string WrittenBatchFile(std::vector<std::string> environment, const std::string& own,
                             uint8_t dos_major) {
  // Each call starts over, because g_dos and g_host_settings are globals that the call before has
  // changed.
  ResetDos();
  std::string problem;
  // Three nulls give the defaults, which also drops any drive that an earlier call added to the
  // map.
  EXPECT_TRUE(ReadSettings(nullptr, nullptr, nullptr, &g_host_settings, &problem));
  // Has to follow ReadSettings, which sets the major version to 6. g_dos holds a version of its
  // own, so both are set.
  g_host_settings.dos_major = dos_major;
  g_dos.version_major = dos_major;
  std::vector<char*> block;
  // The block points into the strings of `environment`, which is a copy of the caller's and must
  // not change size from here on.
  for (std::string& entry : environment) block.push_back(&entry[0]);
  // A null pointer ends the block, as in the environment a process gets.
  block.push_back(nullptr);
  // Has to run before BatchFilePath, whose answer depends on the environment set here.
  SetEnvironmentFromHost(block.data(), own);
  ShortString<74> dos_path = BatchFilePath();
  std::string path(reinterpret_cast<const char*>(dos_path.bytes), dos_path.length);
  char cwd[PATH_MAX];
  // Uses the map as it stands after the setup, since the path may begin with a drive letter added
  // there.
  return MapDosPath(path, g_host_settings.drives, getcwd(cwd, sizeof cwd)).path;
}

TEST_F(PlaceProgramTest, UnderASessionVelmoraWritesTheFileVlmRunsWhateverTheDosAndBatpath) {
  std::string session = std::string(kSessionVariable) + "=" + value_;
  // The path goes through the descriptor and not through session_, though both lead to the same
  // directory.
  std::string expected = root_ + "/vlm.bat";
  // One directory that fits a DOS path, one that is too long and one with a character Shift-JIS
  // lacks. Under a session none of them may make a difference, and they need not exist.
  std::string own_dirs[] = {"/usr/bin", "/" + Repeat('d', 90), scratch_ + "/café"};
  // PlaceProgram sets BATPATH only below 3, so 2 and 3 stand on either side of that change.
  for (uint8_t major : {2, 3, 6}) {
    for (const char* batpath : {"", "BATPATH=/elsewhere", "BATPATH=C:\\BAT"}) {
      for (const std::string& dir : own_dirs) {
        std::vector<std::string> env = {"PATH=/usr/bin", session};
        // "" stands for no BATPATH entry at all, not for an empty one.
        if (*batpath != '\0') env.push_back(batpath);
        EXPECT_EQ(WrittenBatchFile(env, dir + "/velmora", major), expected)
            << int(major) << " " << batpath << " " << dir;
      }
    }
  }
}

TEST_F(PlaceProgramTest, ByHandVelmoraWritesBesideItselfWhateverItsDirectory) {
  // The first name is too long for a DOS directory, the next two have no Shift-JIS form, and the
  // last one has.
  for (std::string name : {Repeat('d', 70), std::string("café"), std::string("한글"),
                           std::string("日本語")}) {
    std::string dir = scratch_ + "/" + name;
    // Made for real, unlike the directories in the session test: run by hand, PlaceProgram also
    // asks HandWriteTroubleOf about it.
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    EXPECT_EQ(WrittenBatchFile({"PATH=/usr/bin"}, dir + "/velmora", 6), dir + "/vlm.bat")
        << name;
  }
  // Before DOS 3 the user's BATPATH decides, as it always has.
  EXPECT_EQ(WrittenBatchFile({"BATPATH=" + session_}, "/usr/bin/velmora", 2),
            session_ + "/vlm.bat");
}

}  // namespace
