// SPDX-License-Identifier: MIT
#include "batch/batch_writer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"
#include "platform/termination.h"

namespace {

// Three lines of 11, 12 and 7 bytes with their CR LF, 30 in all; kHeader4 lacks the "@" and has
// 29. The literals are spelled out here so that a changed byte in HeaderLine shows up as a
// failure.
const std::string kHeader5 = "@echo off\r\nvelmora %1\r\nshift\r\n";
const std::string kHeader4 = "echo off\r\nvelmora %1\r\nshift\r\n";
// What Write gives when WriteBatchFile came back to its caller; a run that RunError ended gives
// that error's code instead.
constexpr uint16_t kReturned = 0xFFFF;

class BatchWriterTest : public ::testing::Test {
 protected:
  // Tests with several cases also call this by hand, so it has to work in the middle of a test as
  // well as before it.
  void SetUp() override {
    ResetMemoryPlatform();
    MenuHeading.length = 0;
  }
  // The program never frees its records and never clears the heading;
  // the test does, so that the next test starts from nothing.
  void TearDown() override {
    ResetHeap();
    MenuHeading.length = 0;
  }

  // The menu comes from the store's own calls, so the commands have to keep to its limits: at most
  // 60, of at most 128 bytes each. The record lives on the program's heap until TearDown resets
  // it.
  MenuRecord* MenuWith(const std::vector<std::string>& commands) {
    MenuRecord* root = CreateRootRecord();
    MenuRecord* menu = AppendMenu(root, 'A', nullptr, 0);
    for (const std::string& c : commands) {
      AppendCommand(menu, reinterpret_cast<const uint8_t*>(c.data()), c.size());
    }
    return menu;
  }

  // A failure in the writer ends the whole run, so the call is wrapped as a process of its own and
  // the test goes on with its exit code.
  uint16_t Write(const MenuRecord* menu) {
    return RunAsProcess([menu] { WriteBatchFile(menu); });
  }
};

TEST_F(BatchWriterTest, HeaderByDosVersion) {
  struct Case {
    uint8_t major;
    const std::string& header;
    size_t shift_at;
  } cases[] = {
      {2, kHeader4, 22}, {3, kHeader4, 22}, {4, kHeader4, 22},
      {5, kHeader5, 23}, {6, kHeader5, 23}, {7, kHeader5, 23},
  };
  for (const Case& c : cases) {
    // The version is set after the reset, which would otherwise undo it.
    SetUp();
    g_dos.version_major = c.major;
    ASSERT_EQ(Write(nullptr), kReturned);
    std::string bytes = MemoryFileBytes("vlm.bat");
    EXPECT_EQ(bytes, c.header) << int(c.major);
    EXPECT_EQ(bytes.size(), c.major >= 5 ? 30u : 29u);
    EXPECT_EQ(bytes.substr(c.shift_at, 5), "shift") << int(c.major);
  }
}

TEST_F(BatchWriterTest, NoMenuAndAnEmptyMenuWriteTheSameHeader) {
  ASSERT_EQ(Write(MenuWith({})), kReturned);
  EXPECT_EQ(MemoryFileBytes("vlm.bat"), kHeader5);
  EXPECT_EQ(OpenMemoryHandles(), 0);
}

TEST_F(BatchWriterTest, WritesTheExampleByteForByte) {
  ASSERT_EQ(Write(MenuWith({"cd \\abc", "edit %1 xy"})), kReturned);
  std::string bytes = MemoryFileBytes("vlm.bat");
  EXPECT_EQ(bytes, kHeader5 + "cd \\abc\r\nedit %1 xy\r\n");
  // 30 bytes of header, 7 + 2 for the first command and 10 + 2 for the second; so the commands
  // begin at 30 and 39.
  EXPECT_EQ(bytes.size(), 51u);
  EXPECT_EQ(bytes.substr(30, 7), "cd \\abc");
  EXPECT_EQ(bytes.substr(39, 10), "edit %1 xy");

  SetUp();
  g_dos.version_major = 4;
  ASSERT_EQ(Write(MenuWith({"cd \\abc", "edit %1 xy"})), kReturned);
  EXPECT_EQ(MemoryFileBytes("vlm.bat").size(), 50u);
}

TEST_F(BatchWriterTest, CommandLinesAsStored) {
  // Blanks and tabs at both ends, an empty line, a double-byte character whose second byte is 5Ch
  // (the backslash), and a line of the full 128 bytes: none may be trimmed, dropped or changed.
  const std::vector<std::string> commands = {
      "  \tcopy %1 %2\t  ", "", "type \x95\x5C\x8E\xA6.txt", std::string(128, 'L'),
  };
  ASSERT_EQ(Write(MenuWith(commands)), kReturned);
  std::string expected = kHeader5;
  for (const std::string& c : commands) expected += c + "\r\n";
  std::string bytes = MemoryFileBytes("vlm.bat");
  EXPECT_EQ(bytes, expected);
  // Closing the file adds no 1Ah end mark either.
  EXPECT_EQ(bytes.find('\x1A'), std::string::npos);
}

// Sixty is the most a menu holds; with the three header lines that makes 63.
TEST_F(BatchWriterTest, SixtyCommandLinesGiveSixtyThreeLines) {
  std::vector<std::string> commands;
  for (int k = 1; k <= 60; k++) commands.push_back("cmd " + std::to_string(k));
  ASSERT_EQ(Write(MenuWith(commands)), kReturned);
  std::string bytes = MemoryFileBytes("vlm.bat");
  size_t lines = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) {
    lines++;
  }
  EXPECT_EQ(lines, 63u);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "cmd 60\r\n");
}

// Old bytes left behind the new end would be run as commands.
TEST_F(BatchWriterTest, OlderLongerFileKeepsNoneOfItsBytes) {
  PutMemoryFile("vlm.bat", kHeader5 + std::string(5000, 'o') + "\r\n");
  ASSERT_EQ(Write(MenuWith({"new"})), kReturned);
  EXPECT_EQ(MemoryFileBytes("vlm.bat"), kHeader5 + "new\r\n");
}

TEST_F(BatchWriterTest, GoesToTheBatchDirectory) {
  const char* environment[] = {"BATPATH=D:\\BAT"};
  SetDosEnvironment(environment, 1, "C:\\BIN\\VELMORA.EXE");
  AddMemoryDirectory("C:\\BIN");
  ASSERT_EQ(Write(nullptr), kReturned);
  EXPECT_EQ(MemoryFileBytes("C:\\BIN\\VLM.BAT"), kHeader5);
  EXPECT_FALSE(MemoryFileExists("vlm.bat"));
}

// The create is checked before any line is written, so the run ends without CutBackToHeader, which
// would replace the old file.
TEST_F(BatchWriterTest, CreateFailureLeavesTheOldFile) {
  struct Case {
    const char* name;
    void (*prepare)();
    uint16_t code;
  } cases[] = {
      {"read-only", [] { FailMemoryCreate("vlm.bat", kDosAccessDenied); }, kDosAccessDenied},
      {"write-protected", [] { FailMemoryCreate("vlm.bat", kCriticalWriteProtected); },
       kCriticalWriteProtected},
      {"no free handle", [] { SetMemoryHandleLimit(0); }, kDosTooManyOpenFiles},
  };
  for (const Case& c : cases) {
    SetUp();
    PutMemoryFile("vlm.bat", "old\r\n");
    c.prepare();
    EXPECT_EQ(Write(MenuWith({"new"})), c.code) << c.name;
    EXPECT_TRUE(g_termination.error_recorded) << c.name;
    EXPECT_EQ(MemoryFileBytes("vlm.bat"), "old\r\n") << c.name;
  }

  SetUp();
  const char* environment[] = {"BATPATH=Z:\\NONE"};
  SetDosEnvironment(environment, 1, "VELMORA.EXE");
  EXPECT_EQ(Write(nullptr), kDosPathNotFound);
}

TEST_F(BatchWriterTest, FailedWriteOrCloseLeavesTheHeaderOnly) {
  // Whatever part of the command lines reached the disk, none of it may
  // run: the file is cut back to its header before the run ends.
  struct Case {
    const char* name;
    void (*prepare)();
    uint16_t code;
    std::string left;
  } cases[] = {
      {"disk full", [] { FailMemoryWrite("vlm.bat", 40, kDiskWriteError); }, kDiskWriteError,
       kHeader5},
      {"write fault", [] { FailMemoryWrite("vlm.bat", 45, 160); }, 160, kHeader5},
      {"close fails", [] { FailMemoryClose("vlm.bat", kCriticalGeneralFailure); },
       kCriticalGeneralFailure, kHeader5},
      // The disk cannot take even the header again: a piece of it is left,
      // nothing of the commands, and the first failure's code ends the run.
      {"disk full in the header", [] { FailMemoryWrite("vlm.bat", 12, kDiskWriteError); },
       kDiskWriteError, kHeader5.substr(0, 12)},
  };
  for (const Case& c : cases) {
    SetUp();
    PutMemoryFile("vlm.bat", "old\r\n");
    MenuRecord* menu = MenuWith({"cd \\abc", "edit %1 xy"});
    c.prepare();
    EXPECT_EQ(Write(menu), c.code) << c.name;
    // Cutting the file back clears g_io_result and may fail again, so the code has to be the one
    // saved before it.
    EXPECT_EQ(g_termination.exit_code, c.code) << c.name;
    EXPECT_TRUE(g_termination.error_recorded) << c.name;
    EXPECT_EQ(MemoryFileBytes("vlm.bat"), c.left) << c.name;
    EXPECT_EQ(OpenMemoryHandles(), 0) << c.name;
  }
}

}  // namespace
