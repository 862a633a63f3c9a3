// SPDX-License-Identifier: MIT
#include "driver/paths.h"

#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/memory/memory_host.h"

namespace {

// Sets up what DOS hands the program: its version, environment strings,
// own path and command tail.
void StartProgram(uint8_t dos_major, const std::vector<std::string>& environment,
                  const char* program_path, const std::string& tail) {
  // Resetting first keeps settings from an earlier case out of this one.
  ResetMemoryPlatform();
  g_dos.version_major = dos_major;
  // DOS 3.3 reports its minor version as 30, not 3.
  g_dos.version_minor = dos_major == 3 ? 30 : 0;
  std::vector<const char*> strings;
  for (const std::string& s : environment) strings.push_back(s.c_str());
  SetDosEnvironment(strings.data(), static_cast<int>(strings.size()), program_path);
  // The size is passed along with the bytes because a tail may contain NUL, which would end a C
  // string early.
  SetDosCommandTail(tail.data(), tail.size());
}

// One command tail and what it should yield; first is empty when count is 0, since FirstArgument
// then returns an empty string.
struct ArgumentCase {
  const char* name;
  std::string tail;
  int count;
  std::string first;
};

TEST(Arguments, SplitAtBlanksAndControlBytesOnly) {
  // Some literals are split after a hex escape, as in "A\x01" "B", because the escape would
  // otherwise take the following B as another hex digit. The explicit sizes, 6 and 2, let the
  // control byte and NUL cases be built with their exact bytes.
  const ArgumentCase cases[] = {
      {"empty tail", "", 0, ""},
      {"blanks and tabs only", " \t  \t ", 0, ""},
      {"one", "MAIN.MNU", 1, "MAIN.MNU"},
      {"blanks before and between", "  \t MAIN.MNU   x\ty ", 3, "MAIN.MNU"},
      {"quotes are kept", "\"MAIN.MNU\" x", 2, "\"MAIN.MNU\""},
      {"quotes do not join", "\"my menu\"", 2, "\"my"},
      {"control bytes separate", std::string("A\x01" "B\x1F" "C\r", 6), 3, "A"},
      {"nul separates", std::string("\0A", 2), 1, "A"},
      {"7Fh and above are ordinary", "A\x7F\x95\x5C/,;=", 1, "A\x7F\x95\x5C/,;="},
      {"127 bytes", std::string(127, 'z'), 1, std::string(127, 'z')},
  };
  for (const ArgumentCase& c : cases) {
    StartProgram(6, {}, "", c.tail);
    EXPECT_EQ(ArgumentCount(), c.count) << c.name;
    EXPECT_EQ(ShortText(FirstArgument()), c.first) << c.name;
  }
}

TEST(Arguments, OnlyBytesWithinTheTailLengthCount) {
  // The tail is then written by hand, so that its length byte can say 3 while seven bytes are
  // stored. The blank and DEF lie past that length and must not become a second argument.
  StartProgram(6, {}, "", "");
  const char stored[] = "ABC DEF";
  memcpy(g_dos.command_tail + 1, stored, 7);
  g_dos.command_tail[0] = 3;
  EXPECT_EQ(ArgumentCount(), 1);
  EXPECT_EQ(ShortText(FirstArgument()), "ABC");
}

TEST(ProgramPath, FromBehindTheEnvironmentFromDos3On) {
  StartProgram(3, {"PATH=A:\\"}, "C:\\BIN\\VELMORA.EXE", "");
  EXPECT_EQ(ShortText(ProgramPath()), "C:\\BIN\\VELMORA.EXE");
  // The version decides, whatever the block holds.
  g_dos.version_major = 2;
  EXPECT_EQ(ShortText(ProgramPath()), "");
}

// The expected directory and name are the values after cutting to 67 and 12 bytes, so joined
// together they may be shorter than the path.
struct SplitCase {
  std::string path;
  std::string directory;
  std::string name;
};

TEST(SplitPath, DirectoryKeepsItsBackslashAndCharactersStayWhole) {
  // The last two cases separate the cuts. With 80 letters the backslash is the 84th byte, beyond
  // the 79 kept, so the directory is only "C:\" and the name is 12 letters. With 70 letters the
  // backslash is the 74th byte and is found, but the 74-byte directory is then cut to 67 and loses
  // it.
  const SplitCase cases[] = {
      {"", "", ""},
      {"\\", "", "\\"},
      {"MAIN.MNU", "", "MAIN.MNU"},
      {"C:\\MENUS\\MAIN.MNU", "C:\\MENUS\\", "MAIN.MNU"},
      {"C:\\MENUS\\", "C:\\", "MENUS\\"},
      {"\\MAIN.MNU", "\\", "MAIN.MNU"},
      {"A:MAIN.MNU", "", "A:MAIN.MNU"},
      {"LONGFILENAME.MNU", "", "LONGFILENAME"},
      // 95h 5Ch is one character; its second byte is no separator.
      {"C:\\\x95\x5C" "A.MNU", "C:\\", "\x95\x5C" "A.MNU"},
      {"C:\\\x95\x5C\\A.MNU", "C:\\\x95\x5C\\", "A.MNU"},
      {"\xE0\x5C" "A", "", "\xE0\x5C" "A"},
      // Single-byte kana then a real backslash.
      {"\xB1\\A", "\xB1\\", "A"},
      // 80h and FFh begin a pair by the width table.
      {"\x80\\\\A", "\x80\\\\", "A"},
      {"\xFF\\A", "", "\xFF\\A"},
      // Past the 79th byte nothing is looked at.
      {"C:\\" + std::string(80, 'A') + "\\B", "C:\\", "AAAAAAAAAAAA"},
      {"C:\\" + std::string(70, 'A') + "\\M.MNU",
       "C:\\" + std::string(64, 'A'), "M.MNU"},
  };
  for (const SplitCase& c : cases) {
    ShortString<67> directory;
    ShortString<12> name;
    SplitPath(reinterpret_cast<const uint8_t*>(c.path.data()), c.path.size(),
              directory, name);
    EXPECT_EQ(ShortText(directory), c.directory) << c.path;
    EXPECT_EQ(ShortText(name), c.name) << c.path;
  }
}

TEST(LookupEnvironment, KeyInCapitalsValueAsStored) {
  // The order of the entries matters. The lower-case velmpath comes first and must be passed over,
  // because stored names are compared as they are; VELMPATHX must fail at the '='; and of the two
  // VELMPATH entries the earlier one must win.
  StartProgram(6,
               {"velmpath=lower", "VELMPATHX=longer", "VELMPATH=C:\\Menus",
                "VELMPATH=second", "EMPTY=", "\x82\x61X=kana",
                std::string(31, 'N') + "=cut", "LONG=" + std::string(300, 'v')},
               "", "");
  EXPECT_EQ(ShortText(LookupEnvironment("velmpath")), "C:\\Menus");
  EXPECT_EQ(ShortText(LookupEnvironment("VelmPath")), "C:\\Menus");
  // An entry with an empty value and a missing entry give the same result, so callers can't tell
  // them apart.
  EXPECT_EQ(ShortText(LookupEnvironment("empty")), "");
  EXPECT_EQ(ShortText(LookupEnvironment("absent")), "");
  // The second byte of a double-byte character keeps its case.
  EXPECT_EQ(ShortText(LookupEnvironment("\x82\x61x")), "kana");
  // The stored second byte is 61h, so a key with 41h there names another character and finds
  // nothing.
  EXPECT_EQ(ShortText(LookupEnvironment("\x82\x41X")), "");
  // Only the first 31 bytes of the name make the key.
  EXPECT_EQ(ShortText(LookupEnvironment(std::string(40, 'n'))), "cut");
  // The stored value has 300 bytes; the result holds the first 255.
  EXPECT_EQ(ShortText(LookupEnvironment("long")), std::string(255, 'v'));
}

// For velmpath, nullopt leaves the variable out of the environment, while an empty string adds an
// entry with no value.
struct MenuPathCase {
  const char* name;
  std::string argument;
  std::optional<std::string> velmpath;
  std::string path;
};

TEST(MenuFilePath, ByFirstArgumentAndVelmpath) {
  // With "C:\" in front, these 64 bytes make 67, the longest directory that is kept.
  const std::string s64(64, 'X');
  // The velmpath lengths step across the 67-byte limit. At 66 the added backslash is the 67th byte
  // and fits; at 67 it has no room, so the name follows the directory directly; at 70 the value
  // itself is cut first. In the case cut in a character, 95h is the 67th byte and its 5Ch is
  // dropped, which leaves half a pair before the M.
  const MenuPathCase cases[] = {
      {"full path", "C:\\MENUS\\MAIN.MNU", "D:\\OTHER", "C:\\MENUS\\MAIN.MNU"},
      {"full path, no velmpath", "C:\\MENUS\\MAIN.MNU", std::nullopt, "C:\\MENUS\\MAIN.MNU"},
      {"velmpath", "MAIN.MNU", "C:\\MENUS", "C:\\MENUS\\MAIN.MNU"},
      {"velmpath with backslash", "MAIN.MNU", "C:\\MENUS\\", "C:\\MENUS\\MAIN.MNU"},
      {"no velmpath", "MAIN.MNU", std::nullopt, "MAIN.MNU"},
      {"empty velmpath", "MAIN.MNU", "", "MAIN.MNU"},
      {"drive prefix, velmpath", "A:MAIN.MNU", "C:\\MENUS", "C:\\MENUS\\A:MAIN.MNU"},
      {"drive prefix alone", "A:MAIN.MNU", std::nullopt, "A:MAIN.MNU"},
      {"directory only", "C:\\MENUS\\", "D:\\OTHER", "C:\\MENUS\\"},
      {"long name", "LONGFILENAME.MNU", std::nullopt, "LONGFILENAME"},
      {"second byte 5Ch in the name", "\x95\x5C" "A.MNU", "C:\\MENUS",
       "C:\\MENUS\\\x95\x5C" "A.MNU"},
      // A value ending in a double-byte character with second byte 5Ch
      // still gets its backslash; a real one gets none.
      {"velmpath ends in 95h 5Ch", "MAIN.MNU", "C:\\\x95\x5C", "C:\\\x95\x5C\\MAIN.MNU"},
      {"velmpath ends in 95h 5Ch and backslash", "MAIN.MNU", "C:\\\x95\x5C\\",
       "C:\\\x95\x5C\\MAIN.MNU"},
      {"velmpath ends in E0h 5Ch", "M", "\xE0\x5C", "\xE0\x5C\\M"},
      {"velmpath ends in kana and backslash", "M", "C:\\\xB1\\", "C:\\\xB1\\M"},
      {"velmpath of 66 bytes", "M", "C:\\" + std::string(63, 'X'),
       "C:\\" + std::string(63, 'X') + "\\M"},
      {"velmpath of 67 bytes", "M", "C:\\" + s64, "C:\\" + s64 + "M"},
      {"velmpath of 70 bytes", "M", "C:\\" + s64 + "YYY", "C:\\" + s64 + "M"},
      {"velmpath of 67 bytes cut in a character", "M", "C:\\" + std::string(63, 'X') + "\x95\x5C",
       "C:\\" + std::string(63, 'X') + "\x95" "M"},
      {"long directory part", "C:\\" + std::string(70, 'A') + "\\M.MNU", std::nullopt,
       "C:\\" + std::string(64, 'A') + "M.MNU"},
  };
  for (const MenuPathCase& c : cases) {
    // An unrelated entry comes first, so the lookup has to step over it to reach VELMPATH.
    std::vector<std::string> environment = {"PATH=C:\\DOS"};
    if (c.velmpath) environment.push_back("VELMPATH=" + *c.velmpath);
    // The leading blank and the second argument check that the path is built from the first
    // argument alone.
    StartProgram(6, environment, "C:\\BIN\\VELMORA.EXE", " " + c.argument + " second");
    EXPECT_EQ(ShortText(MenuFilePath()), c.path) << c.name;
  }
}

// dos_major decides whether program_path counts at all: below 3 ProgramPath returns nothing and
// batpath has to supply the directory.
struct BatchPathCase {
  const char* name;
  uint8_t dos_major;
  std::string program_path;
  std::optional<std::string> batpath;
  std::string path;
};

TEST(BatchFilePath, ByOwnPathOrBatpath) {
  const std::string s64(64, 'B');
  // The program's own directory wins over batpath when there is one. The long directory has 74
  // bytes with its backslash and is cut to 67, so vlm.bat follows the last A without a separator.
  const BatchPathCase cases[] = {
      {"own path on DOS 3.3", 3, "C:\\BIN\\VELMORA.EXE", "D:\\BAT", "C:\\BIN\\vlm.bat"},
      {"own path, no batpath", 6, "C:\\BIN\\VELMORA.EXE", std::nullopt, "C:\\BIN\\vlm.bat"},
      {"DOS 2 with batpath", 2, "C:\\BIN\\VELMORA.EXE", "D:\\BAT", "D:\\BAT\\vlm.bat"},
      {"DOS 2 without batpath", 2, "C:\\BIN\\VELMORA.EXE", std::nullopt, "vlm.bat"},
      {"own path without directory", 6, "VELMORA.EXE", "D:\\BAT\\", "D:\\BAT\\vlm.bat"},
      {"empty batpath", 6, "VELMORA.EXE", "", "vlm.bat"},
      {"drive prefix is no directory", 6, "C:VELMORA.EXE", "D:\\BAT", "D:\\BAT\\vlm.bat"},
      {"own path with 95h 5Ch in the name", 6, "C:\\\x95\x5CVELMORA.EXE", std::nullopt,
       "C:\\vlm.bat"},
      {"own path through 95h 5Ch", 6, "C:\\\x95\x5C\\VELMORA.EXE", std::nullopt,
       "C:\\\x95\x5C\\vlm.bat"},
      {"batpath ends in 95h 5Ch", 2, "", "D:\\\x95\x5C", "D:\\\x95\x5C\\vlm.bat"},
      {"batpath of 67 bytes", 2, "", "D:\\" + s64, "D:\\" + s64 + "vlm.bat"},
      {"long own directory", 6, "C:\\" + std::string(70, 'A') + "\\V.EXE", std::nullopt,
       "C:\\" + std::string(64, 'A') + "vlm.bat"},
  };
  for (const BatchPathCase& c : cases) {
    std::vector<std::string> environment;
    if (c.batpath) environment.push_back("BATPATH=" + *c.batpath);
    // The command tail is set but should have no influence on the batch file's path.
    StartProgram(c.dos_major, environment, c.program_path.c_str(), "MAIN.MNU");
    EXPECT_EQ(ShortText(BatchFilePath()), c.path) << c.name;
  }
}

}  // namespace

namespace {

// Both limit tests share this type. In the first, argument is the command tail and variable is
// VELMPATH; in the second, argument is the program's own path and variable is BATPATH.
struct LimitCase {
  const char* name;
  std::string argument;
  std::optional<std::string> variable;
  uint16_t limit;
};

TEST(MenuFilePathLimit, NamesTheLimitThatCutThePath) {
  // The totals pick the expected limit. A path of 1 + 74 + 1 + 8 = 84 bytes exceeds 79, so 79 is
  // reported although its directory is too long as well. One of 70 + 5 = 75 bytes passes that
  // check and fails on its directory, giving 67. A 67-byte velmpath gives 0 only when its last
  // byte is already the backslash.
  const LimitCase cases[] = {
      {"short", "C:\\MENUS\\MAIN.MNU", std::nullopt, 0},
      {"a directory of 67", "C:\\" + std::string(63, 'D') + "\\MAIN.MNU", std::nullopt, 0},
      {"84 bytes", "\\" + std::string(74, 'd') + "\\MAIN.MNU", std::nullopt, 79},
      {"a directory of 70", "\\" + std::string(68, 'd') + "\\M.MNU", std::nullopt, 67},
      {"a name of 16", "LONGFILENAME.MNU", std::nullopt, 12},
      {"a name of 12", "LONGFILE.MNU", std::nullopt, 0},
      {"velmpath of 66", "M", "C:\\" + std::string(63, 'v'), 0},
      {"velmpath of 67", "M", "C:\\" + std::string(64, 'v'), 67},
      {"velmpath of 67 with its backslash", "M", "C:\\" + std::string(63, 'v') + "\\", 0},
      {"velmpath of 100", "M", "C:\\" + std::string(97, 'v'), 67},
      {"velmpath unused", "C:\\M", "C:\\" + std::string(97, 'v'), 0},
  };
  for (const LimitCase& c : cases) {
    std::vector<std::string> environment;
    if (c.variable) environment.push_back("VELMPATH=" + *c.variable);
    StartProgram(6, environment, "C:\\BIN\\VELMORA.EXE", c.argument);
    EXPECT_EQ(MenuFilePathLimit(), c.limit) << c.name;
  }
}

TEST(BatchFilePathLimit, OnlyTheDirectoryCounts) {
  // The 90-byte name makes the path 97 bytes long, yet the last backslash is the seventh byte with
  // or without the cut, so the limit is 0. With 85 letters the directory ends at byte 87; within
  // 79 bytes only the leading backslash is found, and the mismatch gives 79.
  const LimitCase cases[] = {
      {"short", "C:\\BIN\\VELMORA.EXE", std::nullopt, 0},
      {"a long name is dropped anyway", "C:\\BIN\\" + std::string(90, 'v'), std::nullopt, 0},
      {"a directory of 70", "\\" + std::string(68, 'd') + "\\velmora", std::nullopt, 67},
      {"a directory past byte 79", "\\" + std::string(85, 'd') + "\\velmora", std::nullopt, 79},
      {"batpath of 80", "velmora", "D:\\" + std::string(77, 'b'), 67},
  };
  for (const LimitCase& c : cases) {
    std::vector<std::string> environment;
    if (c.variable) environment.push_back("BATPATH=" + *c.variable);
    // Here the case's argument goes in as the program path, and the command tail is fixed.
    StartProgram(6, environment, c.argument.c_str(), "MAIN.MNU");
    EXPECT_EQ(BatchFilePathLimit(), c.limit) << c.name;
  }
}

}  // namespace
