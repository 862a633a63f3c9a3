// SPDX-License-Identifier: MIT
#include "platform/host/start_values.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/host/base/scratch_directory.h"

namespace {

std::string Tail(std::vector<const char*> argv) {
  // The vector has no closing null pointer; argc alone bounds what BuildCommandTail reads.
  return BuildCommandTail(static_cast<int>(argv.size()), argv.data());
}

TEST(BuildCommandTailTest, JoinsTheArgumentsAsDosWouldHaveThem) {
  struct Case {
    std::vector<const char*> argv;
    std::string tail;
  };
  // Arguments are joined without quoting, so "two words" looks just like two arguments, and an
  // empty argument still leaves its blank. In the last case the byte 5C comes twice: first as the
  // second half of the kanji 95 5C, then as the turned "/".
  const Case cases[] = {
      {{"velmora"}, ""},
      {{"velmora", "MAIN.MNU"}, "MAIN.MNU"},
      {{"velmora", "MAIN.MNU", "report.txt"}, "MAIN.MNU report.txt"},
      {{"velmora", "menus/main.mnu"}, "menus\\main.mnu"},
      {{"velmora", "/srv/m.mnu", "a/b"}, "\\srv\\m.mnu a\\b"},
      {{"velmora", "two words"}, "two words"},
      {{"velmora", "", "b"}, " b"},
      {{"velmora", "\"q\""}, "\"q\""},
      {{"velmora", "日本.MNU"}, "\x93\xFA\x96\x7B.MNU"},
      {{"velmora", "表/x"}, "\x95\x5C\\x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tail(c.argv), c.tail) << c.tail;
  }
}

TEST(BuildCommandTailTest, CutsTo127BytesAfterConversion) {
  std::string long_argument(200, 'x');
  EXPECT_EQ(Tail({"velmora", long_argument.c_str()}), std::string(127, 'x'));

  std::string a(100, 'a');
  std::string b(30, 'b');
  // 100 bytes and one blank leave room for 26 of the 30 b's.
  EXPECT_EQ(Tail({"velmora", a.c_str(), b.c_str()}),
            a + " " + std::string(26, 'b'));

  // 64 characters of three UTF-8 bytes each are 128 Shift-JIS bytes.
  std::string kanji;
  for (int i = 0; i < 64; i++) kanji += "日";
  std::string tail = Tail({"velmora", kanji.c_str()});
  // Shows that the cut counts converted bytes: cutting the 192 UTF-8 bytes to 127 first would
  // leave only 42 whole characters, or 84 bytes in Shift-JIS.
  ASSERT_EQ(tail.size(), 127u);
  EXPECT_EQ(tail.substr(0, 4), "\x93\xFA\x93\xFA");
}

TEST(DosProgramPathForTest, GivesTheDosFormInShiftJis) {
  DriveMap drives;
  // With no root set, the path keeps its directories and gets no drive letter.
  EXPECT_EQ(DosProgramPathFor("/work/bin/velmora", drives),
            "\\work\\bin\\velmora");
  EXPECT_EQ(DosProgramPathFor("/work/日本/velmora", drives),
            "\\work\\\x93\xFA\x96\x7B\\velmora");
  // Roots are indexed from A, so this sets entry 2; the root's own part of the path then gives way
  // to "C:".
  drives.roots['C' - 'A'] = "/work";
  EXPECT_EQ(DosProgramPathFor("/work/bin/velmora", drives), "C:\\bin\\velmora");
}

TEST(AbsoluteProgramPathTest, MakesArgvZeroAbsolute) {
  // The expected paths are built from this name, while the code returns realpath's answer, so they
  // agree only if the name itself contains no symbolic link.
  std::string dir = MakeScratchDirectory();
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(mkdir((dir + "/bin").c_str(), 0755), 0);
  std::string program = dir + "/bin/prog";
  ASSERT_TRUE(WriteHostFile(program, "#!/bin/sh\n"));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ASSERT_TRUE(WriteHostFile(dir + "/bin/plain", "x"));  // not executable
  // With no execute bit set at all, the X_OK check fails even for root.
  ASSERT_EQ(chmod((dir + "/bin/plain").c_str(), 0644), 0);
  // The first entry has no match, so the search must go on to the second.
  std::string path_list = "/no/such:" + dir + "/bin";

  EXPECT_EQ(AbsoluteProgramPath(program.c_str(), "/", nullptr), program);
  EXPECT_EQ(AbsoluteProgramPath("bin/prog", dir, nullptr), program);
  EXPECT_EQ(AbsoluteProgramPath("./bin/../bin/prog", dir, nullptr), program);
  // realpath fails here because nothing exists at that path, so the plain join comes back.
  EXPECT_EQ(AbsoluteProgramPath("gone/prog", "/nowhere", nullptr),
            "/nowhere/gone/prog");
  EXPECT_EQ(AbsoluteProgramPath("prog", "/", path_list.c_str()), program);
  // The empty entry before the colon stands for cwd, where prog is found.
  EXPECT_EQ(AbsoluteProgramPath("prog", dir + "/bin", ":/no/such"), program);
  EXPECT_EQ(AbsoluteProgramPath("plain", "/", path_list.c_str()), "");
  EXPECT_EQ(AbsoluteProgramPath("prog", "/", nullptr), "");
  EXPECT_EQ(AbsoluteProgramPath("", "/", path_list.c_str()), "");
  EXPECT_EQ(AbsoluteProgramPath(nullptr, "/", path_list.c_str()), "");
  RemoveTree(dir);
}

TEST(FindOwnHostPathTest, NamesTheRunningProgram) {
  char expected[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", expected), nullptr);
  // With this name and no PATH the fallback would give "", so a match proves that the path came
  // from the process itself.
  EXPECT_EQ(FindOwnHostPath("ignored", "/", nullptr), expected);
}

}  // namespace
