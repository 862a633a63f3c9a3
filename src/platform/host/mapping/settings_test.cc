// SPDX-License-Identifier: MIT
#include "platform/host/mapping/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/host/base/scratch_directory.h"

namespace {

// Checks the settings parsers, the line for a refused value and the resolving of drive roots,
// mostly through tables of texts with the results they must give. Outputs are filled with marker
// values before a call that should fail, so that a parser writing before it refuses is caught.
// Only the last test touches the file system, in a scratch directory it makes and removes.
TEST(ParseDosVersionTest, ReadsTheVersionAsDosReportsIt) {
  struct Case {
    const char* text;
    int major;
    int minor;
  };
  const Case cases[] = {
      {"6.20", 6, 20}, {"6.22", 6, 22}, {"4.0", 4, 0},  {"4.00", 4, 0},
      {"3.30", 3, 30}, {"3.3", 3, 30},  {"5", 5, 0},    {"2.11", 2, 11},
      {"7.10", 7, 10}, {"10", 10, 0},   {"255.99", 255, 99},
  };
  for (const Case& c : cases) {
    uint8_t major = 0, minor = 0;
    // ASSERT leaves the test at the first text refused, since the numbers checked below would then
    // be only the zeros set above.
    ASSERT_TRUE(ParseDosVersion(c.text, &major, &minor)) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
}

TEST(ParseDosVersionTest, RefusesWhatIsNoVersion) {
  // The texts break different rules: "6." lacks the minor digits its dot calls for, "6.200" has
  // three of them, "0.5" has major 0, "256" is one over the largest major, and "6..2" leaves ".2"
  // as the minor part, whose dot is no digit.
  const char* bad[] = {"",     "abc",   "6.",   ".5",  "6.200", "0.5",
                       "0",    "256",   "6.2x", " 6.2", "6.2 ", "-1",
                       "6.-1", "6..2",  "6,2",  "+6"};
  for (const char* text : bad) {
    // 9 is neither a default nor the major of a text above, so a store made before the refusal
    // would show.
    uint8_t major = 9, minor = 9;
    EXPECT_FALSE(ParseDosVersion(text, &major, &minor)) << text;
    EXPECT_EQ(major, 9) << text;
    EXPECT_EQ(minor, 9) << text;
  }
}

TEST(ParseHeapSizeTest, TakesOneByteToOneGibibyte) {
  struct Case {
    const char* text;
    bool ok;
    size_t size;
  };
  // 1073741824 and 1073741825 stand on either side of the limit. Leading zeros add nothing to the
  // sum, so "0001" is 1. The long run of nines would overflow 64 bits if the digits were summed
  // before the limit was tested.
  const Case cases[] = {
      {"1", true, 1},
      {"4194304", true, 4194304},
      {"1073741824", true, size_t{1} << 30},
      {"0001", true, 1},
      {"1073741825", false, 0},
      {"0", false, 0},
      {"", false, 0},
      {"4M", false, 0},
      {"-5", false, 0},
      {"1e6", false, 0},
      {"99999999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    size_t size = 77;
    EXPECT_EQ(ParseHeapSize(c.text, &size), c.ok) << c.text;
    // In a refused row the size column is not used; the marker 77 must still be there.
    EXPECT_EQ(size, c.ok ? c.size : 77) << c.text;
  }
}

TEST(ParseDriveMapTest, MapsLettersInEitherCase) {
  DriveMap drives;
  ParseDriveMap("C=/srv/dos;a=/mnt/floppy", &drives);
  EXPECT_EQ(drives.roots[2], "/srv/dos");
  EXPECT_EQ(drives.roots[0], "/mnt/floppy");
  // The other 24 letters must stay unmapped.
  for (int d = 0; d < kDriveCount; d++) {
    if (d != 0 && d != 2) {
      EXPECT_EQ(drives.roots[d], "") << d;
    }
  }
  // ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(DriveRoot(drives, 'c'), nullptr);
  EXPECT_EQ(*DriveRoot(drives, 'c'), "/srv/dos");
  EXPECT_EQ(*DriveRoot(drives, 'A'), "/mnt/floppy");
  EXPECT_EQ(DriveRoot(drives, 'D'), nullptr);
  // '1' has no drive index, so DriveRoot must answer null before it reaches the array.
  EXPECT_EQ(DriveRoot(drives, '1'), nullptr);
}

TEST(ParseDriveMapTest, LaterEntriesWin) {
  DriveMap drives;
  // "C" and "c" both give index 2, so the second root overwrites the first; D shows that reading
  // goes on after that.
  ParseDriveMap("C=/first;c=/second;D=/d", &drives);
  EXPECT_EQ(drives.roots[2], "/second");
  EXPECT_EQ(drives.roots[3], "/d");
}

TEST(ParseDriveMapTest, EmptyEntriesAreNothing) {
  DriveMap drives;
  // Empty entries stand at the start and between the two drives; after the last ";" no text is
  // left, which ends the loop.
  EXPECT_TRUE(ParseDriveMap(";;G=/g;;Z=/z z;", &drives));
  for (int d = 0; d < kDriveCount; d++) {
    char letter = static_cast<char>('A' + d);
    if (letter == 'G') {
      EXPECT_EQ(drives.roots[d], "/g");
    } else if (letter == 'Z') {
      EXPECT_EQ(drives.roots[d], "/z z");  // blanks belong to the directory
    } else {
      EXPECT_EQ(drives.roots[d], "") << letter;
    }
  }
}

TEST(ParseDriveMapTest, RefusesAMalformedEntryAndKeepsTheMap) {
  // "D=" is too short, "EE=/x" and "C:=/x" have something other than "=" as their second byte, and
  // "1=/x" has the right shape but no letter. "G=/g;C" fails only at its second entry, after G was
  // read.
  for (const char* text : {"C", "D=", "EE=/x", "1=/x", "=/x", "F:/x", "G=/g;C",
                           "/srv/dos", "C:=/x"}) {
    DriveMap drives;
    drives.roots[0] = "/kept";
    EXPECT_FALSE(ParseDriveMap(text, &drives)) << text;
    EXPECT_EQ(drives.roots[0], "/kept") << text;
    // Index 6 is G: the good entry before the bad one must not reach the map either.
    EXPECT_EQ(drives.roots[6], "") << text;
  }
}

TEST(ReadSettingsTest, DefaultsWhereUnsetOrEmpty) {
  struct Case {
    const char* version;
    const char* heap;
    int major;
    int minor;
    size_t heap_size;
  };
  // Null and "" must give the same result, and a given value must replace its own default only.
  const Case cases[] = {
      {nullptr, nullptr, 6, 20, kDefaultHeapSize},
      {"", "", 6, 20, kDefaultHeapSize},
      {"3.3", "65536", 3, 30, 65536},
      {"5", "1073741824", 5, 0, size_t{1} << 30},
  };
  for (const Case& c : cases) {
    HostSettings s;
    std::string problem;
    // The empty drives value counts as unset, which is why the roots are all expected empty below.
    ASSERT_TRUE(ReadSettings(c.version, c.heap, "", &s, &problem)) << problem;
    EXPECT_EQ(s.dos_major, c.major);
    EXPECT_EQ(s.dos_minor, c.minor);
    EXPECT_EQ(s.heap_size, c.heap_size);
    for (const std::string& root : s.drives.roots) EXPECT_EQ(root, "");
  }
  HostSettings s;
  std::string problem;
  ASSERT_TRUE(ReadSettings(nullptr, nullptr, "C=/srv/dos", &s, &problem));
  // The root comes back exactly as written; ReadSettings does not look at the file system.
  EXPECT_EQ(s.drives.roots[2], "/srv/dos");
}

// No silent default for a value that was given: the line names the
// variable, shows the value and says what is accepted.
TEST(ReadSettingsTest, AMalformedValueIsRefusedWithOneLine) {
  struct Case {
    const char* version;
    const char* heap;
    const char* drives;
    const char* line;
  };
  // Each row has one bad value, so the line can only be about that one. The texts are searched for
  // as parts of the line, so a row may leave out its start or its end. "0.0" is refused for its
  // major number, not for its form.
  const Case cases[] = {
      {nullptr, "0", nullptr, "velmora: VELMORA_HEAP is \"0\"; it takes a heap size in bytes"},
      {nullptr, "-1", nullptr, "VELMORA_HEAP is \"-1\"; "},
      {nullptr, "99999999999", nullptr, "VELMORA_HEAP is \"99999999999\"; "},
      {nullptr, "lots", nullptr, "VELMORA_HEAP is \"lots\"; "},
      {"garbage", nullptr, nullptr,
       "velmora: VELMORA_DOS_VERSION is \"garbage\"; it takes a DOS version"},
      {"0.0", nullptr, nullptr, "VELMORA_DOS_VERSION is \"0.0\"; "},
      {nullptr, nullptr, "C:/srv", "velmora: VELMORA_DRIVES is \"C:/srv\"; it takes drive letters"},
      // Control bytes are shown, not sent to the terminal.
      {nullptr, "\x1b[2J", nullptr, "VELMORA_HEAP is \"\\x1B[2J\"; "},
  };
  for (const Case& c : cases) {
    HostSettings s;
    std::string problem;
    EXPECT_FALSE(ReadSettings(c.version, c.heap, c.drives, &s, &problem)) << c.line;
    EXPECT_NE(problem.find(c.line), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    // Matters for the last row, where byte 0x1B must have become the four characters \x1B.
    EXPECT_EQ(problem.find('\x1b'), std::string::npos) << problem;
  }
}

TEST(ReadSettingsTest, ALongValueIsCutOffInTheLine) {
  std::string heap(5000, '9');
  HostSettings s;
  std::string problem;
  EXPECT_FALSE(ReadSettings(nullptr, heap.c_str(), nullptr, &s, &problem));
  // Quoted shows 60 of the 5000 digits, so the line stays short whatever the length of the value.
  EXPECT_LT(problem.size(), 300u);
  // The closing quote comes before the dots, so the dots cannot be taken for part of the value.
  EXPECT_NE(problem.find("999\"...; "), std::string::npos) << problem;
}

TEST(ResolveDriveRootsTest, MakesRootsAbsoluteAndPlain) {
  // The expected paths are built from `dir` as it is spelled, so the scratch path must have no
  // links in it: realpath would resolve those too.
  std::string dir = MakeScratchDirectory();
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir + "/real").c_str(), (dir + "/link").c_str()), 0);

  DriveMap drives;
  drives.roots[0] = "real";                 // relative to the given cwd
  drives.roots[1] = dir + "/link/";         // a link, and a trailing "/"
  drives.roots[2] = "/no/such/dir//";       // kept, tidied
  drives.roots[3] = "/";
  ResolveDriveRoots(&drives, dir);
  EXPECT_EQ(drives.roots[0], dir + "/real");
  EXPECT_EQ(drives.roots[1], dir + "/real");
  // realpath fails here, so only the two trailing "/" go.
  EXPECT_EQ(drives.roots[2], "/no/such/dir");
  EXPECT_EQ(drives.roots[3], "/");
  // An unmapped letter must stay empty and not become the cwd.
  EXPECT_EQ(drives.roots[4], "");
  RemoveTree(dir);
}

}  // namespace
