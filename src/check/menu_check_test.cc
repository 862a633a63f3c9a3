// SPDX-License-Identifier: MIT
#include "check/menu_check.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"
#include "platform/termination.h"
#include "selector/key_table.h"
#include "selector/selection.h"

namespace {

using Found = std::vector<std::pair<uint32_t, MenuFindingKind>>;

// The last line gets its CR LF too, so a file built here counts as whole and does not raise
// kFindingEndsMidLine. Tests of other line ends write their bytes out by hand.
std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The counter runs from 1 and is part of the text, so Repeat("cmd ", 60) gives "cmd 1" to "cmd
// 60", 60 lines that add 60 to every later line number a test expects.
std::string Repeat(const std::string& line, int times) {
  std::string bytes;
  for (int k = 1; k <= times; k++) bytes += line + std::to_string(k) + "\r\n";
  return bytes;
}

// Tests with a table of cases call SetUp again for each case, which gives the case an empty disk,
// the default command tail and no heading from the case before.
class MenuCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemoryPlatform();
    // The heading is a global that outlives a test, and the check measures it against the box, so
    // one left over could bring a finding that the file under test does not cause.
    MenuHeading.length = 0;
    // The length 9 takes in the blank before the name, as DOS passes a tail. Tests that want
    // another file set a new tail after SetUp.
    SetDosCommandTail(" MENU.MNU", 9);
  }
  void TearDown() override {
    ResetHeap();
    MenuHeading.length = 0;
  }

  // Stores the bytes under the name in the command tail, then checks. Tests that need another
  // name, another directory or a failing disk prepare that themselves and call CheckPut.
  Found Check(const std::string& bytes) {
    PutMemoryFile("MENU.MNU", bytes);
    return CheckPut();
  }
  // Runs the check as a process of its own, so that a halt inside it comes back as an exit code
  // instead of ending the test program. 0xFFFF is the result when the check simply returns.
  // 0x3FE1, 16353 bytes, plays the part of what a run reserves before it reads the menus.
  Found CheckPut() {
    uint16_t code = RunAsProcess([this] { CheckMenuFile(check_, 0x3FE1); });
    EXPECT_EQ(code, 0xFFFF) << "the check ended the run";
    // Line and kind are enough to compare whole lists. The number and byte of a finding are left
    // out here, and tests that care read them from check_.findings. Findings that are only counted
    // in check_.more do not show up in this list.
    Found found;
    for (int i = 0; i < check_.count; i++) {
      found.emplace_back(check_.findings[i].line, check_.findings[i].kind);
    }
    return found;
  }
  // Does not look at count, so it means something only after a check that listed at least one
  // finding.
  const MenuFinding& First() const { return check_.findings[0]; }

  // Nothing in this class clears the record between the cases of one test, so their expectations
  // also hold CheckMenuFile to setting count and io_result anew on every call.
  MenuCheck check_;
};

// The title of menu g has double-byte characters whose second bytes are ASCII (83h 51h, 81h 5Bh),
// which a check of single bytes would misjudge, and an empty line stands among its commands. Other
// tests use this text when a finding may come only from what they set up around it.
const std::string kClean = Lines({"; my menus", "#Main menu", "*e Editor", "cd \\work",
                                  "edit %1", "*g \x83Q\x81[\x83\x80", "", "game"});

TEST_F(MenuCheckTest, ACleanFileHasNoFindings) {
  EXPECT_EQ(Check(kClean), Found{});
  EXPECT_EQ(check_.io_result, 0);
  // Lone CR line ends, a last line without one, and a 1Ah end, whatever
  // follows it on lines of its own, are the format's own.
  EXPECT_EQ(Check("*a A\recho a\r*b B\recho b\r\x1A" "junk\n\xFF"), Found{});
  // The 1Ah stands inside the last command line, but a CR follows it at once, so no part of the
  // command is lost. Any other byte in that place would be kFindingEndMarkerInCommand, as the
  // cases in WhatIsCut show.
  EXPECT_EQ(Check("*a A\recho a\r*b B\recho b\x1A\r" "junk\n\xFF"), Found{});
  // Both checks above must have closed the menu file.
  EXPECT_EQ(OpenMemoryHandles(), 0);
}

TEST_F(MenuCheckTest, LineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    Found found;
  } cases[] = {
      {"LF only", "*a Alpha\necho a\n*b Beta\necho b\n", {{1, kFindingLineFeedsOnly}}},
      {"LF only and long: also the cut",
       "*a Alpha\n" + std::string(300, 'x') + "\n",
       {{1, kFindingLineFeedsOnly}, {1, kFindingLongLine}, {1, kFindingTitleTooLong}}},
      {"LF only, no header", "echo a\necho b\n",
       {{1, kFindingLineFeedsOnly}, {1, kFindingCommandBeforeMenus}, {1, kFindingNoMenus}}},
      {"mixed", "*a Alpha\r\necho a\necho b\r\n*b Beta\r\n", {{2, kFindingLineFeedInLine}}},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Check(c.bytes), c.found) << c.name;
  }
  SetUp();
  Check("*a Alpha\necho a\necho b\n");
  // 9 bytes for "*a Alpha" with its LF and 7 for each echo line: 9 + 7 + 7 = 23.
  EXPECT_EQ(First().number, 23u);  // the whole file is the one line
}

TEST_F(MenuCheckTest, BytesThatAreNotShiftJis) {
  struct Case {
    const char* name;
    std::string line;
    // Counted from 1 over the whole line, with "*" or "#" included: "echo " fills places 1 to 5,
    // so the byte after it is at 6. For a lead byte with a bad second byte, the place and the
    // value are those of the lead byte.
    uint32_t place;  // 0: no finding
    uint8_t byte;
  } cases[] = {
      {"kanji and kana", "echo \x8A\xBF\x8E\x9A \xB1\xB2", 0, 0},
      {"a bad second byte", "echo \x82\x20", 6, 0x82},
      {"FDh", "echo \xFD", 6, 0xFD},
      {"80h alone", "\x80", 1, 0x80},
      {"a lead byte at the end", "echo \x82", 6, 0x82},
      {"in a title, after the skipped byte", "*a T\xA0", 5, 0xA0},
      // A lead byte in the skipped place is a finding of its own.
      {"a title right after the key", "*a\x82\xA0Title", 0, 0},
      {"in a heading", "#H\xFF", 3, 0xFF},
      {"a comment is not looked at", ";\xFF\xFF", 0, 0},
      // A character split where the command is cut is part of that cut.
      {"split at 128", std::string(127, 'c') + "\x82\xA0", 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    // A command line or heading goes below a menu header, so that a command is not also one before
    // the first menu. A line that is a header itself stands alone.
    std::string bytes = c.line[0] == '*' ? Lines({c.line}) : Lines({"*a A", c.line});
    Found found = Check(bytes);
    bool expected = c.place != 0;
    bool reported = false;
    for (int i = 0; i < check_.count; i++) {
      // Some cases rightly bring other findings: the one split at 128 has 129 bytes and is a long
      // command, and the title right after the key has a skipped lead byte. This test passes over
      // them.
      if (check_.findings[i].kind != kFindingNotShiftJis) continue;
      reported = true;
      EXPECT_EQ(check_.findings[i].number, c.place) << c.name;
      EXPECT_EQ(check_.findings[i].byte, c.byte) << c.name;
    }
    EXPECT_EQ(reported, expected) << c.name;
  }
}

TEST_F(MenuCheckTest, AUtf8FileIsOneFindingNotAByteByByteList) {
  std::string bytes = Lines({"; UTF-8 from an editor", "#作業", "*e 編集",
                             "edit ｶﾅ \xE3\x81\x82", "*g ゲーム", "game"});
  Found found = Check(bytes);
  EXPECT_EQ(found, (Found{{2, kFindingLooksLikeUtf8}}));
  SetUp();
  EXPECT_EQ(Check("\xEF\xBB\xBF*a A\r\necho a\r\n*b B\r\n"),
            (Found{{1, kFindingByteOrderMark},
                   {1, kFindingCommandBeforeMenus},
                   {1, kFindingLooksLikeUtf8},
                   {2, kFindingCommandBeforeMenus}}));
  // Half-width kana in Shift-JIS are no UTF-8.
  SetUp();
  // The bytes B1h, B2h, B3h, 82h and A0h all lie in 80h to BFh, where UTF-8 has only continuation
  // bytes, so none of them can begin a UTF-8 character.
  EXPECT_EQ(Check(Lines({"*a \xB1\xB2\xB3", "echo \x82\xA0"})), Found{});
}

// The limits differ by kind of line: a command is judged against 128 bytes, a comment or heading
// against the 255 that are read. The 300-byte command therefore has one finding and not two, the
// heading line with its "#" has 256 bytes, one too many, and the last line fits its 128 exactly.
TEST_F(MenuCheckTest, WhatIsCut) {
  Found found = Check(Lines({"*a A", std::string(200, 'c'), std::string(300, 'd'),
                             ";" + std::string(299, 'n'), "#" + std::string(255, 'h'),
                             std::string(128, 'k')}));
  EXPECT_EQ(found, (Found{{2, kFindingLongCommand},
                          {3, kFindingLongCommand},
                          {4, kFindingLongLine},
                          {5, kFindingLongLine},
                          {5, kFindingHeadingTooLong}}));
  // The numbers are the full lengths in the file, not what is left after the cut: 300 is reported
  // although reading stops at 255, and the third one counts the ";" along with its 299 letters.
  EXPECT_EQ(check_.findings[0].number, 200u);
  EXPECT_EQ(check_.findings[1].number, 300u);
  EXPECT_EQ(check_.findings[2].number, 300u);

  // A 1Ah ends the file: it cuts the command line that goes on after it,
  // and nothing where the file's text ends with it.
  struct Case {
    std::string bytes;
    Found found;
    uint32_t before;
  } cases[] = {
      {"*a A\r\nrm -f keep/*\x1A.o\r\n", {{2, kFindingEndMarkerInCommand}}, 12},
      {"*a A\r\n" + std::string(130, 'c') + "\x1A;\r\n", {{2, kFindingEndMarkerInCommand}},
       130},
      {"*a A\r\necho a\x1A", {}, 0},
      {"*a A\r\necho a\x1A\r\n\x1A", {}, 0},
      {"*a A\r\necho a\r\n\x1A\x1A", {}, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Check(c.bytes), c.found) << c.bytes;
    if (!c.found.empty()) {
      EXPECT_EQ(check_.findings[0].number, c.before) << c.bytes;
    }
  }
}

TEST_F(MenuCheckTest, TooManyCommandLinesIsOneFindingPerMenu) {
  std::string sixty = "*a A\r\n" + Repeat("cmd ", 60);
  EXPECT_EQ(Check(sixty + "*b B\r\n"), Found{});

  SetUp();
  Found found = Check(sixty + Repeat("more ", 5) + "*b B\r\n" + Repeat("b ", 61));
  EXPECT_EQ(found, (Found{{62, kFindingTooManyCommands}, {128, kFindingTooManyCommands}}));
  EXPECT_EQ(check_.findings[0].number, 1u);
  EXPECT_EQ(check_.findings[1].number, 67u);
}

TEST_F(MenuCheckTest, CommandLinesBeforeTheFirstHeaderAndNoMenus) {
  EXPECT_EQ(Check(Lines({"#Hi", "echo early", "*a A", "echo a"})),
            (Found{{2, kFindingCommandBeforeMenus}}));
  struct Case {
    const char* name;
    std::string bytes;
  } none[] = {
      {"empty", ""},
      {"comments", Lines({"; nothing", "#Heading"})},
      {"1Ah first", "\x1A*a A\r\n"},
  };
  for (const Case& c : none) {
    SetUp();
    EXPECT_EQ(Check(c.bytes), (Found{{1, kFindingNoMenus}})) << c.name;
  }
}

TEST_F(MenuCheckTest, KeyLettersNoKeyReaches) {
  Found found = Check(Lines({"*e Editor", "*E Editor again", "* Blank", "*", "*! Bang",
                             "*\x01 Control", "*\t Tab", "*e Third", "*1 Digit"}));
  EXPECT_EQ(found, (Found{{1, kFindingKeyDuplicate},
                          {2, kFindingKeyDuplicate},
                          {3, kFindingKeyBlank},
                          {4, kFindingKeyBlank},
                          {5, kFindingKeyUnreachable},
                          {6, kFindingKeyUnreachable}}));
  EXPECT_EQ(check_.findings[0].number, 2u);  // each names the next that takes the key
  EXPECT_EQ(check_.findings[1].number, 8u);
  EXPECT_EQ(check_.findings[4].byte, '!');
}

// The main keys give '+', '*' and '=' as the keys of ';', ':' and '-':
// only the numeric pad's own keys give those three.
TEST_F(MenuCheckTest, KeyLettersOnlyTheKeypadGives) {
  Found found = Check(Lines({"*+ Plus", "** Star", "*= Equals", "*- Minus", "*/ Slash",
                             "*. Dot", "*, Comma", "*7 Seven", "*; Semicolon"}));
  EXPECT_EQ(found, (Found{{1, kFindingKeyKeypadOnly},
                          {2, kFindingKeyKeypadOnly},
                          {3, kFindingKeyKeypadOnly}}));
  EXPECT_EQ(check_.findings[0].byte, '+');

  // Two menus of a keypad letter: the earlier one no key picks at all.
  SetUp();
  // The first menu has both findings, the keypad one ahead of the duplicate. The second keeps the
  // key and has just the keypad finding.
  EXPECT_EQ(Check(Lines({"*+ One", "*+ Two"})),
            (Found{{1, kFindingKeyKeypadOnly}, {1, kFindingKeyDuplicate},
                   {2, kFindingKeyKeypadOnly}}));
}

TEST_F(MenuCheckTest, AKanjiRightAfterTheKeyLetterLosesItsFirstByte) {
  EXPECT_EQ(Check(Lines({"*a\x95\x5C\x8E\xA6", "*b \x95\x5C\x8E\xA6"})),
            (Found{{1, kFindingSkippedLeadByte}}));
  EXPECT_EQ(First().byte, 0x95);
}

// The letter must be in upper case already: 'a' is refused here, while a menu "*e" passes the
// whole check. Return (0Dh) and Esc (1Bh) have keys, but at the box those pick and leave, so they
// cannot be key letters.
TEST(KeyLetterReachable, ByTheKeyTable) {
  struct Case {
    uint8_t key;
    bool reachable;
  } cases[] = {
      {'A', true}, {'Z', true}, {'0', true}, {'-', true}, {0x09, true},  // TAB
      {0x80, true},                                                      // f1
      {' ', false}, {0x0D, false}, {0x1B, false}, {0x05, false}, {0x18, false},
      {'!', false}, {'a', false}, {0x01, false}, {0xA0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyLetterReachable(c.key), c.reachable) << static_cast<int>(c.key);
  }
}

// False does not mean that the main keys give the letter: '!' is false because no key gives it at
// all. A caller that wants to know that has to ask KeyLetterReachable as well.
TEST(KeyLetterOnKeypadOnly, ByTheKeyTable) {
  struct Case {
    uint8_t key;
    bool keypad_only;
  } cases[] = {
      {'+', true},  {'*', true},  {'=', true},  {'-', false}, {'/', false},
      {',', false}, {'.', false}, {'0', false}, {'A', false},
      {'!', false},  // no key at all
      {0x0D, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyLetterOnKeypadOnly(c.key), c.keypad_only) << static_cast<int>(c.key);
  }
  // A table changed to give '+' on the key of ';' reaches it from the main keys.
  uint8_t semicolon = KeyTable.entries[0x26];
  // The table is shared by the whole test program, so the entry is put back below. The expectation
  // in between is an EXPECT and not an ASSERT, which would return early on failure and leave the
  // changed table to later tests.
  KeyTable.entries[0x26] = '+';
  EXPECT_FALSE(KeyLetterOnKeypadOnly('+'));
  KeyTable.entries[0x26] = semicolon;
}

// 72 bytes is the longest title that fits and 73 the first that does not. A lead byte at the end
// of a title has a kind of its own and is not listed as a byte that is not Shift-JIS, as it would
// be at the end of a command.
TEST_F(MenuCheckTest, TitlesAndTheBox) {
  std::string menus = Lines({"*a " + std::string(72, 't'), "*b " + std::string(73, 't'),
                             "*c Lone \x82", "*d \x82\xA0"});
  EXPECT_EQ(Check(menus),
            (Found{{2, kFindingTitleTooLong}, {3, kFindingTitleLoneLeadByte}}));
  EXPECT_EQ(check_.findings[0].number, 73u);
  EXPECT_EQ(check_.findings[1].byte, 0x82);

  // An 80x25 screen shows 21 menus; the 22nd is where the box scrolls.
  SetUp();
  std::string many;
  // The keys run from 'A' to 'V', all different and all with a key, so the size of the box is the
  // one thing left to find.
  for (int k = 0; k < 22; k++) many += "*" + std::string(1, static_cast<char>('A' + k)) + " M\r\n";
  Found found = Check(many);
  EXPECT_EQ(found, (Found{{22, kFindingTooManyMenus}}));
  EXPECT_EQ(check_.findings[0].number, 21u);
  SetUp();
  // One entry, such as "*V M" with its CR LF, has 6 bytes, so this drops the 22nd menu and leaves
  // the 21 that fit.
  EXPECT_EQ(Check(many.substr(0, many.size() - 6)), Found{});
}

TEST_F(MenuCheckTest, AHeadingIsMeasuredInTheCellsTheBoxGivesIt) {
  // Titles of 1 byte make a box of 5 inner columns: 4 for the heading
  // between the corners.
  const std::string half = "\x85\x40";  // NEC's half-width characters take one cell
  const std::string full = "\x83\x81";
  struct Case {
    std::string heading;
    // Cells and not bytes: five half-width characters are 10 bytes but 5 cells, one over the room
    // of 4, while two full-width ones are 4 bytes and 4 cells and fit.
    uint32_t cells;  // 0: no finding
  } cases[] = {
      {"Main", 0},
      {"MainX", 5},  // covers only the corner
      {"MainXY", 6},
      {half + half + half + half, 0},
      {half + half + half + half + half, 5},
      {full + full, 0},
      {full + full + "x", 5},
      {full + full + full, 6},
  };
  for (const Case& c : cases) {
    SetUp();
    Found found = Check(Lines({"#First heading", "#" + c.heading, "*a A", "*b B"}));
    if (c.cells == 0) {
      EXPECT_EQ(found, Found{}) << c.heading;
      continue;
    }
    EXPECT_EQ(found, (Found{{2, kFindingHeadingTooLong}})) << c.heading;
    EXPECT_EQ(First().number, c.cells) << c.heading;
    EXPECT_EQ(First().byte, 4u) << c.heading;
  }
  SetUp();
  // The longer title widens the box, so the same 5-cell heading that was too long above now fits.
  EXPECT_EQ(Check(Lines({"#MainX", "*a Alpha"})), Found{});
}

// What gives a cut away is that earlier lines end in CR LF and the last one does not, so a final
// lone CR counts as well. A file with lone CRs throughout, or with a single line, has no such line
// to compare with, and a 1Ah marks the end on purpose.
TEST_F(MenuCheckTest, AFileThatEndsInTheMiddleOfALineMayHaveBeenCut) {
  struct Case {
    const char* name;
    std::string bytes;
    Found found;
  } cases[] = {
      {"cut after its last CR LF", "*a A\r\necho a\r\n*c Caf", {{3, kFindingEndsMidLine}}},
      {"cut, then given a CR", "*a A\r\necho a\r\n*c Caf\r", {{3, kFindingEndsMidLine}}},
      {"whole", "*a A\r\necho a\r\n", {}},
      {"ended by 1Ah", "*a A\r\necho a\x1A", {}},
      {"ended by 1Ah after its last line", "*a A\r\necho a\r\n\x1A", {}},
      {"lone CR throughout", "*a A\recho a\r*b B\recho b", {}},
      {"one line", "*a A", {}},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Check(c.bytes), c.found) << c.name;
  }
  EXPECT_EQ(Check("*a A\r\necho a\r\n*c Caf").size(), 1u);
  EXPECT_EQ(First().number, 2u);
}

TEST_F(MenuCheckTest, AFileThatCannotBeReadHasItsCodeAndNoFindings) {
  struct Case {
    const char* name;
    void (*prepare)();
    uint16_t code;
  } cases[] = {
      {"missing", [] { SetDosCommandTail("NONE.MNU", 8); }, kDosFileNotFound},
      {"missing directory", [] { SetDosCommandTail("C:\\NO\\M.MNU", 11); }, kDosPathNotFound},
      {"read failure", [] { FailMemoryRead("MENU.MNU", 3, kCriticalGeneralFailure); },
       kCriticalGeneralFailure},
      {"close failure", [] { FailMemoryClose("MENU.MNU", 152); }, 152},
  };
  for (const Case& c : cases) {
    SetUp();
    PutMemoryFile("MENU.MNU", kClean);
    // Runs after the good file is stored, so a case changes just one thing: it points the tail at
    // a file that is not there, or makes reading or closing the stored one fail. The close failure
    // shows that an error after the last byte still counts as a file that could not be read.
    c.prepare();
    EXPECT_EQ(CheckPut(), Found{}) << c.name;
    EXPECT_EQ(check_.io_result, c.code) << c.name;
    // The code is handed over in check_.io_result and must not stay behind in the global.
    EXPECT_EQ(g_io_result, 0) << c.name;
  }
}

// The file exists only in the directory that VELMPATH names, while the tail gives the bare name,
// so the path reported is the one found by the search and not the one typed.
TEST_F(MenuCheckTest, ThePathIsFoundAsARunFindsIt) {
  const char* environment[] = {"VELMPATH=C:\\MENUS"};
  SetDosEnvironment(environment, 1, "");
  PutMemoryFile("C:\\MENUS\\MENU.MNU", kClean);
  EXPECT_EQ(CheckPut(), Found{});
  EXPECT_EQ(ShortText(check_.path), "C:\\MENUS\\MENU.MNU");
  EXPECT_EQ(check_.path_limit, 0);

  SetUp();
  // The name has 16 bytes and is cut to 12, which is exactly "LONGFILENAME" without its extension.
  // The file is stored under the cut name, so the check reads it and reports the limit in
  // path_limit rather than an error.
  SetDosCommandTail("LONGFILENAME.MNU", 16);
  PutMemoryFile("LONGFILENAME", kClean);
  EXPECT_EQ(CheckPut(), Found{});
  EXPECT_EQ(check_.path_limit, 12);
  EXPECT_EQ(ShortText(DescribePathLimit(12)).substr(0, 40),
            "its name is longer than the 12 bytes DOS");
}

TEST_F(MenuCheckTest, WritesNothingAndDrawsNothing) {
  // The added menu takes key E from the first one, so there is a finding to report, and it still
  // must not reach the screen or the standard output.
  Check(kClean + "*e Again\r\n");
  EXPECT_FALSE(MemoryFileExists("vlm.bat"));
  EXPECT_FALSE(g_memory_host.display_started);
  EXPECT_EQ(g_memory_host.standard_output, "");
}

TEST_F(MenuCheckTest, AHeapUsedUpEndsTheCheckWhereARunWouldEnd) {
  g_dos.heap_size = 0x3FE1 + 3 * sizeof(MenuRecord);
  Found found = Check(Lines({"*a A", "*b B", "*c C", "*d D"}));
  EXPECT_EQ(found, (Found{{3, kFindingHeapUsedUp}}));
  SetUp();
  g_dos.heap_size = 100;
  EXPECT_EQ(Check(kClean), (Found{{1, kFindingHeapUsedUp}}));
}

TEST_F(MenuCheckTest, FindingsPastTheLimitAreCountedInLineOrder) {
  Found found = Check(Repeat("early ", 150) + "*a A\r\n*a B\r\n");
  ASSERT_EQ(check_.count, kMostFindings);
  EXPECT_EQ(check_.more, 51u);  // 50 early lines and the duplicate key
  EXPECT_EQ(found.front(), (std::make_pair(1u, kFindingCommandBeforeMenus)));
  EXPECT_EQ(found.back(), (std::make_pair(100u, kFindingCommandBeforeMenus)));
}

// The byte errors of a UTF-8 file fill the list and then leave it for one
// finding; what they had pushed past the limit is listed again.
TEST_F(MenuCheckTest, AUtf8FileListsTheFindingsItsByteErrorsHadPushedOut) {
  std::string bytes;
  for (char key = 'a'; key <= 'l'; key++) {
    bytes += std::string("*") + key + " A\r\n" + Repeat("echo \xC3\xA0 ", 10);
  }
  bytes += "*m " + std::string(73, 'x') + "\r\n";
  Found found = Check(bytes);
  EXPECT_EQ(found, (Found{{2, kFindingLooksLikeUtf8}, {133, kFindingTitleTooLong}}));
  EXPECT_EQ(check_.more, 0u);
}

// Some texts work out a second number: 300 bytes less the 255 read leaves 45 skipped, and 200 less
// 128 is 72 too many. Others change with the number: 1 LF byte or 3 LF bytes, and a heading one
// cell over the room covers a corner while a longer one runs over the frame.
TEST(DescribeMenuFinding, EveryKindHasItsEnglishText) {
  // The numbers of each finding as a check of a real file gives them.
  struct Case {
    MenuFinding finding;
    const char* text;
  } cases[] = {
      {{1, kFindingLineFeedsOnly, 23, 0},
       "the lines end in LF alone; only CR ends a line, so the whole file is one line of 23 "
       "bytes (convert it to CR LF line ends)"},
      {{2, kFindingLineFeedInLine, 1, 0},
       "1 LF byte without a CR before it: LF ends no line, so what follows belongs to this "
       "line"},
      {{2, kFindingLineFeedInLine, 3, 0},
       "3 LF bytes without a CR before them: LF ends no line, so what follows belongs to "
       "this line"},
      {{2, kFindingNotShiftJis, 6, 0xFD}, "byte 6 (FDh) is not Shift-JIS"},
      {{2, kFindingLooksLikeUtf8, 0, 0},
       "the file looks like UTF-8 from this line on; menu files are Shift-JIS (convert it "
       "with iconv -f UTF-8 -t CP932)"},
      {{4, kFindingLongLine, 300, 0},
       "the line has 300 bytes: only the first 255 are read, the last 45 are skipped"},
      {{2, kFindingLongCommand, 200, 0},
       "the command line has 200 bytes, 72 more than the 128 a command line holds: picking "
       "its menu runs none of it and ends with code 201"},
      {{3, kFindingEndMarkerInCommand, 12, 0},
       "a 1Ah byte after 12 bytes of the command line ends the file, and the line goes on "
       "after it: picking its menu runs none of it and ends with code 201"},
      {{62, kFindingTooManyCommands, 1, 0},
       "a 61st command line for the menu of line 1: a menu holds 60, a run ends here with "
       "code 201"},
      {{2, kFindingCommandBeforeMenus, 0, 0},
       "a command line before the first menu header (\"*\"): it never runs"},
      {{1, kFindingNoMenus, 0, 0},
       "the file has no menu header (a line beginning with \"*\"): the box is empty and "
       "nothing can be picked"},
      {{3, kFindingKeyBlank, 0, ' '},
       "the menu's key letter (the byte after \"*\") is blank: no key picks it, only the "
       "cursor keys"},
      {{1, kFindingKeyDuplicate, 8, 'E'},
       "key letter 'E' is also that of the menu on line 8, which the key picks: only the "
       "cursor keys reach this one"},
      {{5, kFindingKeyUnreachable, 0, '!'},
       "no key gives the key letter '!': only the cursor keys reach this menu"},
      {{6, kFindingKeyUnreachable, 0, 0x01},
       "no key gives the key letter 01h: only the cursor keys reach this menu"},
      {{2, kFindingKeyKeypadOnly, 0, '+'},
       "only the numeric keypad gives the key letter '+' (typed on the main keys it is the "
       "key of another sign), and a terminal without a keypad transmit mode, such as "
       "TERM=linux, cannot send it: there only the cursor keys reach this menu"},
      {{3, kFindingTitleLoneLeadByte, 0, 0x82},
       "the title ends in 82h, the first byte of a double-byte character without its second"},
      {{2, kFindingTitleTooLong, 73, 0},
       "the title has 73 bytes: the box shows 72, so it is cut on the screen"},
      {{22, kFindingTooManyMenus, 21, 0},
       "from this menu on the box does not fit an 80x25 screen, which shows 21 menus at a "
       "time: the box scrolls"},
      {{3, kFindingHeapUsedUp, 16353, 0},
       "the menus so far fill the heap of 16353 bytes (VELMORA_HEAP): a run ends here with "
       "code 203; the rest of the file is not checked"},
      {{2, kFindingHeadingTooLong, 6, 4},
       "the heading takes 6 cells, but the box, as wide as its longest title, has room for "
       "4: the heading runs over the frame and the menu lines"},
      {{2, kFindingHeadingTooLong, 5, 4},
       "the heading takes 5 cells, one more than the 4 between the corners of the box, as "
       "wide as its longest title: it covers the top right corner"},
      {{9, kFindingEndsMidLine, 8, 0},
       "the file ends in this line, without the CR LF the 8 lines before it end in: was it "
       "cut short (a conversion that stopped)? End the line with CR LF if the file is whole"},
      {{1, kFindingByteOrderMark, 0, 0},
       "the file begins with a UTF-8 byte order mark (EFh BBh BFh), which is read as the "
       "first bytes of this line; remove it"},
      {{1, kFindingSkippedLeadByte, 0, 0x95},
       "the byte after the key letter is skipped, and here it is 95h, the first byte of a "
       "double-byte character: the title begins with its second byte (put a blank after "
       "the key letter)"},
  };
  // Sized by the last kind of the enum, as is the loop below. A kind added after
  // kFindingEndsMidLine would be out of range here and missed there, so both have to name the new
  // last one.
  bool described[kFindingEndsMidLine + 1] = {};
  for (const Case& c : cases) {
    EXPECT_EQ(ShortText(DescribeMenuFinding(c.finding)), c.text) << c.finding.kind;
    described[c.finding.kind] = true;
  }
  for (int kind = kFindingLineFeedsOnly; kind <= kFindingEndsMidLine; kind++) {
    EXPECT_TRUE(described[kind]) << "no expected text for kind " << kind;
    // Made-up values that suit no kind in particular: every kind must still give a full sentence,
    // with no format sign left unfilled.
    MenuFinding finding{3, static_cast<MenuFindingKind>(kind), 300, 'E'};
    std::string text = ShortText(DescribeMenuFinding(finding));
    EXPECT_GT(text.size(), 20u) << kind;
    EXPECT_EQ(text.find('%'), std::string::npos) << kind;
  }
}

}  // namespace
