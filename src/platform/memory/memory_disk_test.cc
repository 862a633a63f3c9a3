// SPDX-License-Identifier: MIT
#include "platform/memory/memory_disk.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/memory/memory_host.h"

namespace {

// Files, faults and handle counts are global, so each test begins with a full reset; else a handle
// limit of 2 or an unused fault would reach the next test.
class MemoryDiskTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMemoryPlatform(); }
};

// Makes a single read, so at most 64 bytes come back. `code` gets the open's failure or else the
// read's; the close's result is dropped.
std::string ReadWhole(const char* path, uint16_t* code) {
  uint16_t handle = 0;
  *code = DosOpenFile(path, kDosOpenRead, &handle);
  if (*code != 0) return "";
  char buffer[64];
  uint16_t done = 0;
  *code = DosReadFile(handle, buffer, sizeof buffer, &done);
  DosCloseFile(handle);
  return std::string(buffer, done);
}

TEST_F(MemoryDiskTest, OpenFindsFilesAsDosDoes) {
  PutMemoryFile("C:\\Menus\\Main.mnu", "menu");
  PutMemoryFile("LOCAL.MNU", "local");
  // A name missing from an existing directory is "file not found"; a missing directory, or a file
  // used as one, is "path not found". A directory itself is "access denied", but with a trailing
  // separator it is "file not found".
  struct Case {
    const char* path;
    uint16_t code;
    const char* bytes;
  } cases[] = {
      {"c:/MENUS/main.MNU", 0, "menu"},
      {"C:\\MENUS\\MAIN.MNU", 0, "menu"},
      {"local.mnu", 0, "local"},
      {"C:\\MENUS\\OTHER.MNU", kDosFileNotFound, ""},
      {"C:\\OTHER.MNU", kDosFileNotFound, ""},
      {"\\OTHER.MNU", kDosFileNotFound, ""},
      {"A:OTHER.MNU", kDosFileNotFound, ""},
      {"C:\\NONE\\MAIN.MNU", kDosPathNotFound, ""},
      {"C:\\MENUS\\MAIN.MNU\\X", kDosPathNotFound, ""},
      {"C:\\MENUS\\", kDosFileNotFound, ""},
      {"C:\\MENUS", kDosAccessDenied, ""},
  };
  for (const Case& c : cases) {
    uint16_t code = 0xFFFF;
    EXPECT_EQ(ReadWhole(c.path, &code), c.bytes) << c.path;
    EXPECT_EQ(code, c.code) << c.path;
  }
  // The failed opens must not have taken a handle either.
  EXPECT_EQ(OpenMemoryHandles(), 0);
}

TEST_F(MemoryDiskTest, DoubleByteNamesKeepTheirSecondBytes) {
  // 95h 5Ch is one character, not a directory and a separator; 82h 61h
  // keeps its second byte although it is "a".
  PutMemoryFile("C:\\\x95\x5C\\A.TXT", "dir");
  uint16_t code = 0;
  EXPECT_EQ(ReadWhole("C:\\\x95\x5C\\a.txt", &code), "dir");
  // Had 5Ch been taken as a separator, 95h alone would be a directory and this open would give
  // kDosAccessDenied.
  EXPECT_EQ(ReadWhole("C:\\\x95", &code), "");
  EXPECT_EQ(code, kDosFileNotFound);

  PutMemoryFile("\x82\x61.TXT", "x");
  EXPECT_TRUE(MemoryFileExists("\x82\x61.txt"));
  // The extension may change case, but 61h and 41h after a lead byte make two different
  // characters.
  EXPECT_FALSE(MemoryFileExists("\x82\x41.TXT"));
}

TEST_F(MemoryDiskTest, CreateCutsAndChecksThePlace) {
  PutMemoryFile("C:\\BAT\\VLM.BAT", "old content");
  AddMemoryDirectory("C:\\BAT\\SUB");
  uint16_t handle = 0;
  EXPECT_EQ(DosCreateFile("C:\\BAT\\vlm.bat", &handle), 0);
  // The old bytes go at the create itself, before anything is written.
  EXPECT_EQ(MemoryFileBytes("C:\\BAT\\VLM.BAT"), "");
  uint16_t done = 0;
  EXPECT_EQ(DosWriteFile(handle, "new", 3, &done), 0);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(DosCloseFile(handle), 0);
  EXPECT_EQ(MemoryFileBytes("C:\\BAT\\VLM.BAT"), "new");

  EXPECT_EQ(DosCreateFile("C:\\BAT\\SUB", &handle), kDosAccessDenied);
  // Unlike PutMemoryFile, a create does not make missing directories.
  EXPECT_EQ(DosCreateFile("C:\\NONE\\VLM.BAT", &handle), kDosPathNotFound);
  EXPECT_EQ(DosCreateFile("\\VLM.BAT", &handle), 0);
  EXPECT_EQ(DosCloseFile(handle), 0);
  EXPECT_TRUE(MemoryFileExists("\\VLM.BAT"));
  // The first close freed the number, so a second close finds no open file.
  EXPECT_EQ(DosCloseFile(handle), kDosInvalidHandle);
}

TEST_F(MemoryDiskTest, InjectedFaults) {
  PutMemoryFile("F.TXT", "0123456789");
  uint16_t handle = 0;

  // Open and create faults hit the next call only.
  FailMemoryOpen("f.txt", kCriticalNotReady);
  EXPECT_EQ(DosOpenFile("F.TXT", kDosOpenRead, &handle), kCriticalNotReady);
  FailMemoryCreate("F.TXT", kDosAccessDenied);
  EXPECT_EQ(DosCreateFile("F.TXT", &handle), kDosAccessDenied);
  // A create that fails must strike before the file is cut.
  EXPECT_EQ(MemoryFileBytes("F.TXT"), "0123456789");

  // Reads deliver the bytes before the bad place, then fail.
  FailMemoryRead("F.TXT", 4, 154);
  ASSERT_EQ(DosOpenFile("F.TXT", kDosOpenRead, &handle), 0);
  char buffer[16];
  uint16_t done = 0;
  EXPECT_EQ(DosReadFile(handle, buffer, sizeof buffer, &done), 0);
  EXPECT_EQ(std::string(buffer, done), "0123");
  EXPECT_EQ(DosReadFile(handle, buffer, sizeof buffer, &done), 154);
  EXPECT_EQ(done, 0);
  // The failed read counts as a call too.
  EXPECT_EQ(MemoryReadCalls(), 2);
  FailMemoryClose("F.TXT", 162);
  EXPECT_EQ(DosCloseFile(handle), 162);
  // A close that reports a fault still gives its handle back.
  EXPECT_EQ(OpenMemoryHandles(), 0);

  // A pipe hands over what has arrived: a read may bring less than asked.
  PutMemoryFile("P.TXT", "0123456789");
  LimitMemoryReads("p.txt", 4);
  ASSERT_EQ(DosOpenFile("P.TXT", kDosOpenRead, &handle), 0);
  std::string pieces;
  // The end of the file is a read that succeeds with 0 bytes. The buffer could take all ten at
  // once, so the pieces of 4, 4 and 2 come from the limit.
  while (DosReadFile(handle, buffer, sizeof buffer, &done) == 0 && done > 0) {
    pieces += std::string(buffer, done) + "|";
  }
  EXPECT_EQ(pieces, "0123|4567|89|");
  DosCloseFile(handle);

  // A full disk stores what fits and says nothing; other faults say so.
  FailMemoryWrite("G.TXT", 5, kDiskWriteError);
  ASSERT_EQ(DosCreateFile("G.TXT", &handle), 0);
  EXPECT_EQ(DosWriteFile(handle, "abc", 3, &done), 0);
  // Of the 5 bytes of room 3 are used, so "de" is stored and the code is still 0; only `done`, 2
  // of 4, shows the loss.
  EXPECT_EQ(DosWriteFile(handle, "defg", 4, &done), 0);
  EXPECT_EQ(done, 2);
  DosCloseFile(handle);
  EXPECT_EQ(MemoryFileBytes("G.TXT"), "abcde");
  FailMemoryWrite("G.TXT", 1, 160);
  // The create drops the five old bytes, so under the new limit "x" fits and "y" does not.
  ASSERT_EQ(DosCreateFile("G.TXT", &handle), 0);
  EXPECT_EQ(DosWriteFile(handle, "xy", 2, &done), 160);
  EXPECT_EQ(done, 1);
  DosCloseFile(handle);
  EXPECT_EQ(MemoryFileBytes("G.TXT"), "x");
}

TEST_F(MemoryDiskTest, HandleLimitAndAccess) {
  PutMemoryFile("F.TXT", "abc");
  SetMemoryHandleLimit(2);
  uint16_t a = 0, b = 0, c = 0;
  ASSERT_EQ(DosOpenFile("F.TXT", kDosOpenRead, &a), 0);
  ASSERT_EQ(DosOpenFile("F.TXT", kDosOpenRead, &b), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(DosOpenFile("F.TXT", kDosOpenRead, &c), kDosTooManyOpenFiles);
  EXPECT_EQ(DosCreateFile("G.TXT", &c), kDosTooManyOpenFiles);
  // A create refused for want of a handle must not leave an empty file behind.
  EXPECT_FALSE(MemoryFileExists("G.TXT"));
  uint16_t done = 0;
  EXPECT_EQ(DosWriteFile(a, "x", 1, &done), kDosAccessDenied);
  DosCloseFile(a);
  DosCloseFile(b);
  EXPECT_EQ(OpenMemoryHandles(), 0);
}

}  // namespace
