// SPDX-License-Identifier: MIT
#include "platform/host/host_diagnostics.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/host/base/scratch_directory.h"
#include "platform/host/host_start.h"
#include "platform/host/mapping/settings.h"
#include "platform/host/program_drive.h"
#include "platform/host/run_settings.h"
#include "session/session_batch.h"

namespace {

// Makes real DOS file calls against a scratch directory mapped as drive C:, then asks the Describe
// functions what the user would be told. The file calls, the Host notes and the argument setters
// all fill one record shared by the process, so cases in a table reset it first, set up argument
// or note, do the file call and only then read the text. The host settings are shared in the same
// way and are put back after each test.
class HostDiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_host_settings;
    ResetDiagnostics();
    dir_ = MakeScratchDirectory();
    ASSERT_FALSE(dir_.empty());
    g_host_settings.drives = DriveMap{};
    // Roots are indexed by drive letter, so C: is entry 2. The rest of the map stays empty, which
    // the Q: case below relies on.
    g_host_settings.drives.roots['C' - 'A'] = dir_;
    ASSERT_TRUE(WriteHostFile(dir_ + "/main.mnu", "*a A\r\n"));
    ASSERT_EQ(mkdir((dir_ + "/menus").c_str(), 0755), 0);
  }
  void TearDown() override {
    RemoveTree(dir_);
    g_host_settings = saved_;
    ResetDiagnostics();
  }
  // Returns the DOS code and closes the handle at once on success. What was noted about the path
  // outlasts the close, so a test can ask for the text afterwards.
  uint16_t Open(const std::string& path) {
    uint16_t handle = 0;
    uint16_t code = DosOpenFile(path.c_str(), kDosOpenRead, &handle);
    if (code == 0) DosCloseFile(handle);
    return code;
  }

  // A full copy taken before the drive map is emptied, so that TearDown can undo whatever a test
  // changed.
  HostSettings saved_;
  std::string dir_;
};

// The DOS code alone is too coarse to explain a failure: 2 covers both a missing file and a
// trailing separator, 3 both a missing directory and an unmapped drive. The whole line is
// therefore compared. It shows the DOS path where the directory or the drive is what is missing,
// else the host path.
TEST_F(HostDiagnosticsTest, AFailedOpenNamesTheHostPathAndWhy) {
  struct Case {
    const char* name;
    std::string dos_path;
    uint16_t code;
    std::string line;
  } cases[] = {
      {"missing file", "C:\\none.mnu", 2,
       "velmora: cannot open " + dir_ + "/none.mnu: No such file or directory"},
      {"missing directory", "C:\\nodir\\main.mnu", 3,
       "velmora: cannot open C:\\nodir\\main.mnu: there is no directory " + dir_ + "/nodir"},
      {"unmapped drive", "Q:MAIN.MNU", 3,
       "velmora: cannot open Q:MAIN.MNU: drive Q: is not mapped to a host directory "
       "(VELMORA_DRIVES)"},
      {"a directory", "C:\\menus", 5,
       "velmora: cannot open " + dir_ + "/menus: Is a directory"},
      {"a path ending in a separator", "C:\\menus\\", 2,
       "velmora: cannot open " + dir_ + "/menus: the path names a directory, not a file"},
  };
  for (const Case& c : cases) {
    // Without this, a line could come from the case before.
    ResetDiagnostics();
    EXPECT_EQ(Open(c.dos_path), c.code) << c.name;
    EXPECT_EQ(DescribeFileTrouble(c.code, true), c.line) << c.name;
  }
}

// The line needs both conditions: an error was recorded, and the run's code is the one the file
// call gave. Code 203 after an open that failed with 2 says nothing about the file.
TEST_F(HostDiagnosticsTest, SaidOnlyWhenTheRunEndsOnThatError) {
  ASSERT_EQ(Open("C:\\none.mnu"), 2);
  EXPECT_EQ(DescribeFileTrouble(2, false), "");  // a normal end, or a break
  EXPECT_EQ(DescribeFileTrouble(203, true), "");  // another error ended it
  EXPECT_NE(DescribeFileTrouble(2, true), "");
  ResetDiagnostics();
  ASSERT_EQ(Open("C:\\main.mnu"), 0);
  EXPECT_EQ(DescribeFileTrouble(2, true), "");
}

TEST_F(HostDiagnosticsTest, ACutPathSaysWhichLimitCutIt) {
  // This path has 3 + 64 + 3 = 70 bytes, fewer than 79, so the mention of a limit can come only
  // from the note and not from the path's length.
  std::string cut = "C:\\" + std::string(64, 'd') + "MAI";
  HostNotePathCut(cut.c_str(), 79);
  ASSERT_EQ(Open(cut), 2);
  std::string line = DescribeFileTrouble(2, true);
  // A find result of 0 means the line starts with this text; the reason after the colon is checked
  // separately.
  EXPECT_EQ(line.find("velmora: cannot open " + dir_ + "/" + std::string(64, 'd') + "MAI: "), 0u)
      << line;
  EXPECT_NE(line.find("longer than the 79 bytes a DOS path holds"), std::string::npos) << line;
  // A note about another path says nothing about this one.
  ResetDiagnostics();
  HostNotePathCut("C:\\OTHER", 79);
  ASSERT_EQ(Open("C:\\none.mnu"), 2);
  EXPECT_EQ(DescribeFileTrouble(2, true).find("79"), std::string::npos);
}

// The limit passed with the note picks the advice. 12 is the length of a DOS name (8 + 1 + 3), so
// only renaming helps; 67 and 79 limit a whole path, where a shorter directory part helps. Each
// case also checks that the other advice is absent.
TEST_F(HostDiagnosticsTest, ACutPathSaysWhatAvoidsTheCut) {
  struct Case {
    uint16_t limit;
    const char* said;
    const char* not_said;
  } cases[] = {
      // A drive letter shortens the directory part, never the name.
      {12, "(rename it: a DOS name holds 8 bytes, a dot and 3, as MAINMENU.MNU)",
       "VELMORA_DRIVES"},
      {67, "(a shorter path, or a drive letter mapped with VELMORA_DRIVES, avoids it)",
       "rename"},
      {79, "(a shorter path, or a drive letter mapped with VELMORA_DRIVES, avoids it)",
       "rename"},
  };
  for (const Case& c : cases) {
    ResetDiagnostics();
    HostNotePathCut("C:\\none.mnu", c.limit);
    ASSERT_EQ(Open("C:\\none.mnu"), 2);
    std::string line = DescribeFileTrouble(2, true);
    EXPECT_NE(line.find(c.said), std::string::npos) << c.limit << ": " << line;
    EXPECT_EQ(line.find(c.not_said), std::string::npos) << c.limit << ": " << line;
  }
}

// Leading blanks are skipped, a tab ends a name as a space does, and a blank with nothing after it
// cuts nothing. In "  a\tb" the name taken is thus 'a'. A quote in the argument is shown the way a
// shell needs it, as '\'' inside the quoted word.
TEST_F(HostDiagnosticsTest, ABlankInsideTheArgumentIsWhereDosEndsTheName) {
  struct Case {
    const char* argument;
    std::string note;
  } cases[] = {
      {"my menus/MAIN.MNU", "DOS ends a name at a blank, so of 'my menus/MAIN.MNU' only 'my' "
                            "was taken (VELMPATH, or a drive mapped with VELMORA_DRIVES, can "
                            "name a directory with blanks in it)"},
      {"  a\tb", "DOS ends a name at a blank, so of '  a\tb' only 'a' was taken"},
      {"it's here", "DOS ends a name at a blank, so of 'it'\\''s here' only 'it'\\''s' was "
                    "taken"},
      // Blanks around the name are skipped, as DOS skips them.
      {" MAIN.MNU ", ""},
      {"MAIN.MNU", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    ResetDiagnostics();
    SetDiagnosticArgument(c.argument);
    std::string note = DescribeBlankCut();
    // Only the start is compared, since advice in parentheses may follow. An empty expected note
    // would match any text that way, so the next check compares emptiness as well.
    EXPECT_EQ(note.substr(0, c.note.size()), c.note) << c.argument;
    EXPECT_EQ(note.empty(), c.note.empty()) << c.argument;
  }
  ResetDiagnostics();
  EXPECT_EQ(DescribeBlankCut(), "");  // no argument at all

  // The line about the failed open says it too.
  SetDiagnosticArgument("none.mnu x");
  ASSERT_EQ(Open("C:\\none.mnu"), 2);
  EXPECT_NE(DescribeFileTrouble(2, true).find("; DOS ends a name at a blank, so of "),
            std::string::npos);
}

TEST_F(HostDiagnosticsTest, ABatchFileThatARunByHandCannotCreatePointsToVlm) {
  const char* saved = getenv(kSessionVariable);
  // Copied, because the pointer from getenv may not survive the setenv and unsetenv calls below.
  std::string kept = saved != nullptr ? saved : "";
  const std::string hint = "; run by hand, velmora writes vlm.bat beside the program, as "
                           "under DOS, and only in a directory of your own: menus are run "
                           "through vlm (vlm MENUFILE)";
  struct Case {
    const char* session;  // null: by hand
    const char* path;
    bool hinted;
  } cases[] = {
      {nullptr, "C:\\nodir\\vlm.bat", true},
      {nullptr, "C:\\nodir\\VLM.BAT", true},
      {nullptr, "C:\\nodir\\other.txt", false},
      {"/run/user/0/velmora/pts-1", "C:\\nodir\\vlm.bat", false},  // through vlm
  };
  // The directory nodir does not exist, so each create fails with 3 and leaves no file. What
  // varies is the name, matched without regard to case, and whether the session variable is set.
  for (const Case& c : cases) {
    ResetDiagnostics();
    if (c.session != nullptr) {
      setenv(kSessionVariable, c.session, 1);
    } else {
      unsetenv(kSessionVariable);
    }
    char* program_only[] = {nullptr};
    // The flag is read through ReadHostProcess, so the step from the variable to the hint is
    // covered too.
    SetDiagnosticBatchLine(ReadHostProcess(0, program_only).from_batch_line);
    uint16_t handle = 0;
    uint16_t code = DosCreateFile(c.path, &handle);
    ASSERT_EQ(code, 3) << c.path;
    std::string line = DescribeFileTrouble(code, true);
    EXPECT_EQ(line.find(hint) != std::string::npos, c.hinted) << c.path << ": " << line;
  }
  if (saved != nullptr) {
    setenv(kSessionVariable, kept.c_str(), 1);
  } else {
    unsetenv(kSessionVariable);
  }
}

TEST_F(HostDiagnosticsTest, ARefusedProgramDirectoryGetsNoFileAndSaysWhy) {
  // The refusal is given the program's path, but applies to the directory that holds it.
  RefuseProgramDirectory(dir_ + "/velmora", dir_ + " is a system directory");
  uint16_t handle = 0;
  ASSERT_EQ(DosCreateFile("C:\\vlm.bat", &handle), kDosAccessDenied);
  EXPECT_FALSE(HostPathExists(dir_ + "/vlm.bat"));
  EXPECT_EQ(DescribeFileTrouble(kDosAccessDenied, true),
            "velmora: cannot create " + dir_ + "/vlm.bat: " + dir_ +
                " is a system directory; run by hand, velmora writes vlm.bat beside the "
                "program, as under DOS, and only in a directory of your own: menus are run "
                "through vlm (vlm MENUFILE)");
  // Only that directory: the same name elsewhere is created.
  ASSERT_EQ(DosCreateFile("C:\\menus\\vlm.bat", &handle), 0);
  EXPECT_EQ(DosCloseFile(handle), 0);
  // An empty reason lifts the refusal, and leaves none behind for later tests.
  RefuseProgramDirectory(dir_ + "/velmora", "");
  ASSERT_EQ(DosCreateFile("C:\\vlm.bat", &handle), 0);
  EXPECT_EQ(DosCloseFile(handle), 0);
}

TEST_F(HostDiagnosticsTest, ACutPathIsSaidAlsoWhenTheFileWasThere) {
  // The name cut to 12 bytes happens to name a file: it is read, and said.
  HostNotePathCut("C:\\main.mnu", kDosNameLimit);
  ASSERT_EQ(Open("C:\\main.mnu"), 0);
  // Code 0 with no error recorded is a normal end: the cut is still worth a line, as the file used
  // may not be the one meant.
  EXPECT_EQ(DescribePathCut(0, false),
            "velmora: used " + dir_ + "/main.mnu: its name was longer than the 12 bytes a DOS "
            "file name holds, and was cut (rename it: a DOS name holds 8 bytes, a dot and 3, "
            "as MAINMENU.MNU)");
  // A cut path that then fails to open is said once, in the line about it.
  ResetDiagnostics();
  HostNotePathCut("C:\\nodir\\" "main.mnu", kDosPathLimit);
  ASSERT_EQ(Open("C:\\nodir\\" "main.mnu"), 3);
  EXPECT_NE(DescribeFileTrouble(3, true).find("longer than the 79 bytes"), std::string::npos);
  // Asked with the code of the failed open, this stays empty, so the user does not read about the
  // same cut twice.
  EXPECT_EQ(DescribePathCut(3, true), "");
  ResetDiagnostics();
  EXPECT_EQ(DescribePathCut(0, false), "");
}

TEST_F(HostDiagnosticsTest, EveryEndingHasItsEnglishLine) {
  size_t heap = g_dos.heap_size;
  // A fixed size makes the number in the 203 line predictable; the old size is put back at the
  // end.
  g_dos.heap_size = 1000;
  struct Case {
    uint16_t code;
    const char* line;
  } cases[] = {
      {203, "velmora: run-time error 203, heap overflow: the heap of 1000 bytes is used up "
            "(VELMORA_HEAP sets it; a menu takes about 8 KB)"},
      {201, "velmora: run-time error 201, value out of range"},
      {2, "velmora: run-time error 2, file not found"},
      {162, "velmora: run-time error 162, hardware failure"},
      {209, "velmora: run-time error 209, reading the overlay file failed"},
      // Codes the DOS table lacks have an empty message line.
      {0, "velmora: run-time error 0"},
      {163, "velmora: run-time error 163"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeEnding(c.code), c.line) << c.code;
  g_dos.heap_size = heap;
}

// A write gets only a handle, so the path in the line must come from what was noted at the open.
// The host refuses to write to a descriptor opened for reading with EBADF, which DOS sees as
// access denied.
TEST_F(HostDiagnosticsTest, ReadAndWriteFailuresNameTheFileOpened) {
  uint16_t handle = 0;
  ASSERT_EQ(DosOpenFile("C:\\main.mnu", kDosOpenRead, &handle), 0);
  uint16_t done = 0;
  EXPECT_EQ(DosWriteFile(handle, "x", 1, &done), kDosAccessDenied);
  EXPECT_EQ(DescribeFileTrouble(kDosAccessDenied, true),
            "velmora: cannot write " + dir_ + "/main.mnu: Bad file descriptor");
  EXPECT_EQ(DosCloseFile(handle), 0);
}

// A leading dash or slash makes an argument look like an option. The file opened is the same in
// every case, so the pointer to the help depends on the argument alone.
TEST_F(HostDiagnosticsTest, OptionLikeArgumentsGetAPointerToTheHelp) {
  for (const char* argument : {"-x", "/?", "--hepl"}) {
    ResetDiagnostics();
    SetDiagnosticArgument(argument);
    ASSERT_EQ(Open("C:\\none.mnu"), 2);
    std::string line = DescribeFileTrouble(2, true);
    EXPECT_NE(line.find("; velmora --help shows the options"), std::string::npos) << argument;
  }
  ResetDiagnostics();
  SetDiagnosticArgument("main.mnu");
  ASSERT_EQ(Open("C:\\none.mnu"), 2);
  EXPECT_EQ(DescribeFileTrouble(2, true).find("--help"), std::string::npos);
}

// The argument is repeated so that it can be pasted into a shell: plain when it needs no quoting,
// else in single quotes. The path before it is the host's, so MAIN.MNU appears as main.mnu, the
// name on disk.
TEST_F(HostDiagnosticsTest, AMenuFileHintRepeatsTheArgumentForTheShell) {
  EXPECT_EQ(DescribeMenuFileHint(), "");
  struct Case {
    const char* argument;
    const char* shown;
  } cases[] = {
      {"C:/main.mnu", "C:/main.mnu"},
      {"my menu's.mnu", "'my menu'\\''s.mnu'"},
  };
  for (const Case& c : cases) {
    ResetDiagnostics();
    SetDiagnosticArgument(c.argument);
    HostNoteMenuFileHint("C:\\MAIN.MNU", "has no menus");
    EXPECT_EQ(DescribeMenuFileHint(), "velmora: the menu file " + dir_ +
                                          "/main.mnu has no menus; velmora --check " + c.shown +
                                          " tells more");
  }
}

}  // namespace
