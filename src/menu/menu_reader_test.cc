// SPDX-License-Identifier: MIT
#include "menu/menu_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"
#include "platform/termination.h"

namespace {

// Runs the menu reader on files held in memory and compares the menu store, the termination state
// and the host's hints with what each file should give. The fixture makes a fresh root and calls
// LoadMenuFile inside RunAsProcess, so that a run ended by an error comes back as an exit code.
// The records linked from the root are then copied into plain values that compare and print as a
// whole. Tests with a table of cases call SetUp again for each case, since the heading and the
// platform's state would otherwise carry over.
struct Menu {
  uint8_t key;
  std::string title;
  std::vector<std::string> commands;
  bool operator==(const Menu& o) const {
    return key == o.key && title == o.title && commands == o.commands;
  }
};

// googletest finds this operator by the argument's type and prints a failed comparison with it.
// The key is a uint8_t, so it is streamed as a character, not as a number.
std::ostream& operator<<(std::ostream& out, const Menu& m) {
  out << "{'" << m.key << "' \"" << m.title << "\"";
  for (const std::string& c : m.commands) out << " [" << c << "]";
  return out << "}";
}

using Menus = std::vector<Menu>;

std::vector<std::string> Commands(const MenuRecord* r) {
  std::vector<std::string> commands;
  for (int k = 0; k < r->command_count; k++) commands.push_back(ShortText(r->commands[k]));
  return commands;
}

class MenuReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemoryPlatform();
    MenuHeading.length = 0;
    // The 9 counts the leading blank and the eight characters of MENU.MNU.
    SetDosCommandTail(" MENU.MNU", 9);
  }
  // The program never frees its records and never clears the heading;
  // the test does, so that the next test starts from nothing.
  void TearDown() override {
    ResetHeap();
    MenuHeading.length = 0;
  }

  // Loads the file and returns the exit code: 0xFFFF when the load
  // returned, as it should, without ending the run.
  uint16_t Load(const std::string& bytes) {
    PutMemoryFile("MENU.MNU", bytes);
    return LoadPut();
  }

  // Loads from whatever disk and command tail are set, for tests that put the file elsewhere or
  // arrange a failure first. The root is made outside RunAsProcess, so a test can still look at
  // how far the load came after the run has ended.
  uint16_t LoadPut() {
    root_ = CreateRootRecord();
    return RunAsProcess([this] { LoadMenuFile(root_); });
  }

  // Starts at the root's link, so command lines that stand before the first header do not show
  // here; tests look for those in root_ itself.
  Menus Loaded() const {
    Menus menus;
    for (const MenuRecord* r = root_->link; r != nullptr; r = r->link) {
      menus.push_back(Menu{r->key_letter, ShortText(r->title), Commands(r)});
    }
    return menus;
  }

  // Belongs to the latest LoadPut. Nothing here deletes it; its memory goes with ResetHeap.
  MenuRecord* root_ = nullptr;
};

constexpr uint16_t kReturned = 0xFFFF;

TEST_F(MenuReaderTest, ReadsTheExampleFile) {
  ASSERT_EQ(Load("; my menus\r\n"
                 "#Main menu\r\n"
                 "*e Editor\r\n"
                 "cd \\work\r\n"
                 "edit %1\r\n"
                 "*g Games\r\n"
                 "\r\n"
                 "game\r\n"),
            kReturned);
  EXPECT_EQ(ShortText(MenuHeading), "Main menu");
  EXPECT_EQ(Loaded(), (Menus{{'E', "Editor", {"cd \\work", "edit %1"}},
                             {'G', "Games", {"game"}}}));
  // Both commands of the first menu and the one of the second follow a header, so none may land in
  // the root.
  EXPECT_EQ(root_->command_count, 0);
  EXPECT_EQ(OpenMemoryHandles(), 0);
}

// The byte after the star is the key, the next is skipped unseen and the title starts at the
// fourth: "* Editor" gives a blank key, loses the E and keeps "ditor". Only a to z are raised, so
// "{", which follows z in ASCII, stays as it is. In the last case 5C is the second byte of a
// Shift-JIS character and must pass through unchanged.
TEST_F(MenuReaderTest, MenuHeaderForms) {
  struct Case {
    std::string line;
    uint8_t key;
    std::string title;
  } cases[] = {
      {"*a Editor", 'A', "Editor"},
      {"*A Editor", 'A', "Editor"},
      {"*a", 'A', ""},
      {"*a ", 'A', ""},
      {"*aXEditor", 'A', "Editor"},
      {"* Editor", ' ', "ditor"},
      {"*1 Tools", '1', "Tools"},
      {"** Tools", '*', "Tools"},
      {"*z z", 'Z', "z"},
      {"*{ Brace", '{', "Brace"},
      {"*", ' ', ""},
      // A lead byte alone is the key; its second byte is byte 3, skipped.
      {"*\x82\xA0Title", 0x82, "Title"},
      {"*a \tTabbed\t", 'A', "\tTabbed\t"},
      {"*k \x95\x5C\x8E\xA6", 'K', "\x95\x5C\x8E\xA6"},
  };
  for (const Case& c : cases) {
    // googletest calls SetUp once per test, not per case, so it is repeated here to clear what the
    // case before left.
    SetUp();
    ASSERT_EQ(Load(c.line + "\r\n"), kReturned) << c.line;
    EXPECT_EQ(Loaded(), (Menus{{c.key, c.title, {}}})) << c.line;
  }
}

// A CR alone ends a line. The doubled CR in the sixth form only makes empty lines, which store
// nothing, and the 1Ah in the fifth ends the file, so the Gamma menu after it must not appear.
TEST_F(MenuReaderTest, LineEndFormsGiveTheSameMenus) {
  const Menus expected = {{'A', "Alpha", {"one", "two"}}, {'B', "Beta", {}}};
  const std::string forms[] = {
      "*a Alpha\r\none\r\ntwo\r\n*b Beta\r\n",
      "*a Alpha\rone\rtwo\r*b Beta\r",
      "*a Alpha\r\none\r\ntwo\r\n*b Beta",
      "*a Alpha\r\none\r\ntwo\r\n*b Beta\x1A",
      "*a Alpha\r\none\r\ntwo\r\n*b Beta\x1A" "*c Gamma\r\n",
      "*a Alpha\r\r\none\r\r\ntwo\r\n\r\n*b Beta\r\n",
      "*a Alpha\r\n;comment\r\none\r\n; *x not a menu\r\ntwo\r\n*b Beta\r\n",
  };
  for (const std::string& bytes : forms) {
    SetUp();
    ASSERT_EQ(Load(bytes), kReturned);
    EXPECT_EQ(Loaded(), expected) << bytes;
  }
}

// An LF does not end a line, so the whole file is one header line, cut at 255 bytes. Less the
// star, the key and the skipped byte, 252 remain for the title, LF bytes included; the filler
// takes the file past the cut.
TEST_F(MenuReaderTest, LfOnlyFileIsOneLine) {
  std::string bytes = "*a Alpha\none\ntwo\n";
  while (bytes.size() < 300) bytes += "more\n";
  ASSERT_EQ(Load(bytes), kReturned);
  EXPECT_EQ(Loaded(), (Menus{{'A', bytes.substr(3, 252), {}}}));
}

// The text before the 1Ah still counts as a command line; the rest of that line and the menu after
// it are gone.
TEST_F(MenuReaderTest, EndMarkerMidLineEndsTheFile) {
  ASSERT_EQ(Load("*a Alpha\r\nfirst\x1Asecond\r\n*b Beta\r\n"), kReturned);
  EXPECT_EQ(Loaded(), (Menus{{'A', "Alpha", {"first"}}}));
}

// A file that begins with 1Ah is empty whatever follows, and neither blank lines nor comments make
// a record.
TEST_F(MenuReaderTest, EmptyFilesGiveNoMenus) {
  for (const std::string bytes : {"", "\x1A*a Alpha\r\n", "\r\n\r\n;only comments\r\n"}) {
    SetUp();
    ASSERT_EQ(Load(bytes), kReturned);
    EXPECT_EQ(CountMenus(root_), 0);
    EXPECT_EQ(MenuHeading.length, 0);
  }
}

// A line is held to 255 bytes, which leaves 252 for a title after its three header bytes and 254
// for a heading after its "#"; a command is held to 128. What is cut off must not turn up as a
// line of its own, so "next" comes directly after the long title.
TEST_F(MenuReaderTest, LongLinesAreCut) {
  std::string long_title = "*a " + std::string(297, 't');
  std::string long_command(300, 'c');
  // The digits stand at offsets 120 to 129, across the cut at 128, so the kept text ends in
  // "01234567" and a cut one byte off would show.
  long_command.replace(120, 10, "0123456789");
  std::string long_heading = "#" + std::string(299, 'h');
  ASSERT_EQ(Load(long_title + "\r\nnext\r\n" + long_command + "\r\n" +
                 std::string(200, 'd') + "\r\n" + long_heading + "\r\n*b B\r\n"),
            kReturned);
  EXPECT_EQ(Loaded(), (Menus{{'A', std::string(252, 't'),
                              {"next", long_command.substr(0, 128), std::string(128, 'd')}},
                             {'B', "B", {}}}));
  EXPECT_EQ(ShortText(MenuHeading), std::string(254, 'h'));
}

// Each menu knows its first cut command line: where it stands in the file
// and how long it was there, past 255 bytes too.
TEST_F(MenuReaderTest, AMenuNotesItsFirstCutCommandLine) {
  ASSERT_EQ(Load("*a Fits\r\n" + std::string(128, 'x') + "\r\n"
                 "*b Cut\r\nok\r\n" + std::string(139, 'y') + "\r\n" + std::string(300, 'z') +
                 "\r\n*c Long\r\n" + std::string(400, 'w') + "\r\n"),
            kReturned);
  struct Cut {
    uint32_t line, size;
    bool operator==(const Cut& o) const { return line == o.line && size == o.size; }
  };
  std::vector<Cut> cuts;
  for (const MenuRecord* r = root_->link; r != nullptr; r = r->link) {
    // The size counts only together with a line number; without a cut it is replaced by 0, so the
    // test does not rest on what the record holds.
    cuts.push_back({r->cut_line, r->cut_line == 0 ? 0 : r->cut_size});
  }
  EXPECT_EQ(cuts, (std::vector<Cut>{{0, 0}, {5, 139}, {8, 400}}));
}

// A 1Ah with more of its command line after it cuts the line as the 128
// bytes do; one at the end of the file's text, with or without a line end
// before it, cuts nothing, and neither does one that cuts a title.
TEST_F(MenuReaderTest, AMenuNotesACommandLineThatA1AhCut) {
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t line, size;
  } cases[] = {
      {"text after it", "*a A\r\nls\r\nrm -f keep/*\x1A.o\r\n", 3, 12},
      {"text after an LF", "*a A\r\nrm x\x1A\ny", 2, 4},
      {"past 128 bytes", "*a A\r\n" + std::string(200, 'e') + "\x1Ax", 2, 200},
      {"at the end", "*a A\r\necho a\x1A", 0, 0},
      {"before the line end", "*a A\r\necho a\x1A\r\n", 0, 0},
      {"after the line end", "*a A\r\necho a\r\n\x1A", 0, 0},
      {"padding", "*a A\r\necho a\x1A\x1A\x1A\x1A", 0, 0},
      {"in a title", "*a A\r\necho a\r\n*b B\x1Ax\r\n", 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(Load(c.bytes), kReturned) << c.name;
    const MenuRecord* menu = root_->link;
    EXPECT_EQ(menu->cut_line, c.line) << c.name;
    if (c.line == 0) continue;
    EXPECT_EQ(menu->cut_size, c.size) << c.name;
    EXPECT_TRUE(menu->cut_at_end_marker) << c.name;
  }
}

// The first byte alone decides what a line is, so a blank in front turns "*" and "#" into command
// text, and a line of blanks is a command, not an empty line. Blanks and tabs at either end are
// kept too.
TEST_F(MenuReaderTest, CommandLinesAreKeptWhole) {
  const std::vector<std::string> commands = {
      "  \tcopy %1 %2\t  ",
      "   ",
      " *not a header",
      " #not a heading",
      "echo a;b*c#d",
      "type \x95\x5C\x8E\xA6.txt",
      "\t",
  };
  std::string bytes = "*a Alpha\r\n";
  for (const std::string& c : commands) bytes += c + "\r\n";
  ASSERT_EQ(Load(bytes), kReturned);
  EXPECT_EQ(Loaded(), (Menus{{'A', "Alpha", commands}}));
  // Stays empty only if " #not a heading" was not taken for one.
  EXPECT_EQ(MenuHeading.length, 0);
}

// Seventy lines overfill the root, which keeps the first kMaxCommands of them. StoreMenuLine lets
// the surplus go without an error while the root is the current record, so the load reaches the
// first header and the menu after it is stored as usual.
TEST_F(MenuReaderTest, CommandsBeforeTheFirstHeaderStayInTheRoot) {
  std::string bytes;
  for (int k = 0; k < 70; k++) bytes += "early " + std::to_string(k) + "\r\n";
  bytes += "*a Alpha\r\nlate\r\n";
  ASSERT_EQ(Load(bytes), kReturned);
  EXPECT_EQ(root_->command_count, kMaxCommands);
  EXPECT_EQ(ShortText(root_->commands[0]), "early 0");
  EXPECT_EQ(Loaded(), (Menus{{'A', "Alpha", {"late"}}}));
}

// Each "#" line replaces the whole heading, wherever it stands, and does not change which menu
// takes the commands: in the second case x still goes to A.
TEST_F(MenuReaderTest, Headings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string heading;
    Menus menus;
  } cases[] = {
      {"none", "*a A\r\nx\r\n", "", {{'A', "A", {"x"}}}},
      {"last one wins", "#one\r\n*a A\r\n#two\r\nx\r\n", "two", {{'A', "A", {"x"}}}},
      {"after the last menu", "*a A\r\nx\r\n#end\r\n", "end", {{'A', "A", {"x"}}}},
      {"# alone empties it", "#one\r\n#\r\n", "", {}},
      {"kept as written", "# Tab\tand \x95\x5C \r\n", " Tab\tand \x95\x5C ", {}},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(Load(c.bytes), kReturned) << c.name;
    EXPECT_EQ(ShortText(MenuHeading), c.heading) << c.name;
    EXPECT_EQ(Loaded(), c.menus) << c.name;
  }
}

// A menu without commands keeps its place in the list, and the command goes to the latest header.
TEST_F(MenuReaderTest, HeaderAfterHeaderGivesAnEmptyMenu) {
  ASSERT_EQ(Load("*a A\r\n*b B\r\nx\r\n"), kReturned);
  EXPECT_EQ(Loaded(), (Menus{{'A', "A", {}}, {'B', "B", {"x"}}}));
}

TEST_F(MenuReaderTest, SixtyCommandsFitTheSixtyFirstEndsTheRun) {
  std::string bytes = "*a A\r\n";
  for (int k = 1; k <= 60; k++) bytes += "cmd " + std::to_string(k) + "\r\n";
  // A full menu is no error in itself: the header after the 60th command still opens a new one.
  ASSERT_EQ(Load(bytes + "*b B\r\n"), kReturned);
  Menus menus = Loaded();
  ASSERT_EQ(menus.size(), 2u);
  ASSERT_EQ(menus[0].commands.size(), 60u);
  EXPECT_EQ(menus[0].commands[59], "cmd 60");

  SetUp();
  EXPECT_EQ(Load(bytes + "cmd 61\r\n*b B\r\n"), 201);
  EXPECT_TRUE(g_termination.error_recorded);
  // The run ended at the surplus line, so the second header was never read.
  EXPECT_EQ(CountMenus(root_), 1);
  EXPECT_EQ(g_memory_host.menu_file_hints,
            std::vector<std::string>{
                "MENU.MNU|has a menu of more than 60 command lines (line 62 is the 61st)"});
}

TEST_F(MenuReaderTest, PathComesFromVelmpath) {
  const char* environment[] = {"VELMPATH=C:\\MENUS"};
  SetDosEnvironment(environment, 1, "C:\\BIN\\VELMORA.EXE");
  // Put under its full path and loaded with LoadPut, because Load would also place a MENU.MNU
  // under the bare name.
  PutMemoryFile("C:\\MENUS\\MENU.MNU", "*m Found\r\n");
  ASSERT_EQ(LoadPut(), kReturned);
  EXPECT_EQ(Loaded(), (Menus{{'M', "Found", {}}}));
}

TEST_F(MenuReaderTest, ReadsAFileLargerThanItsBuffer) {
  // At 35 bytes a line this takes 5715 comment lines. The first kUtf8HintLines are read and the
  // others passed over by TextSkipLines, after which the last menu must still be found.
  std::string bytes;
  while (bytes.size() < 200000) bytes += "; a comment line to fill the file\r\n";
  bytes += "*z Last\r\nrun\r\n";
  ASSERT_EQ(Load(bytes), kReturned);
  EXPECT_EQ(Loaded(), (Menus{{'Z', "Last", {"run"}}}));
}

// Each step of a load has its failure here: opening, reading, storing and closing. The close case
// shows that a file read to its end still fails the run, and the heap case allows for two records
// where the root and two menus need three.
TEST_F(MenuReaderTest, FailuresEndTheRunWithTheirCodes) {
  struct Case {
    const char* name;
    std::string argument;
    // A plain function pointer, so the lambdas in the table cannot capture; they act on the
    // platform's global state.
    void (*prepare)();
    uint16_t code;
  } cases[] = {
      {"missing file", "NONE.MNU", [] {}, kDosFileNotFound},
      {"missing directory", "C:\\NONE\\MENU.MNU", [] {}, kDosPathNotFound},
      {"velmpath names no directory", "MENU.MNU",
       [] {
         const char* environment[] = {"VELMPATH=C:\\NONE"};
         SetDosEnvironment(environment, 1, "");
       },
       kDosPathNotFound},
      {"a directory", "C:\\DIR", [] { AddMemoryDirectory("C:\\DIR"); }, kDosAccessDenied},
      {"no free handle", "MENU.MNU", [] { SetMemoryHandleLimit(0); }, kDosTooManyOpenFiles},
      {"drive not ready", "MENU.MNU", [] { FailMemoryOpen("MENU.MNU", kCriticalNotReady); },
       kCriticalNotReady},
      {"read failure", "MENU.MNU", [] { FailMemoryRead("MENU.MNU", 10, kCriticalGeneralFailure); },
       kCriticalGeneralFailure},
      {"read failure at once", "MENU.MNU", [] { FailMemoryRead("MENU.MNU", 0, 154); }, 154},
      {"close failure", "MENU.MNU", [] { FailMemoryClose("MENU.MNU", 152); }, 152},
      {"no memory for a menu", "MENU.MNU",
       [] { g_dos.heap_size = 2 * sizeof(MenuRecord); }, kHeapOverflow},
  };
  for (const Case& c : cases) {
    SetUp();
    SetDosCommandTail(c.argument.data(), c.argument.size());
    PutMemoryFile("MENU.MNU", "*a A\r\nx\r\n*b B\r\ny\r\n");
    // Comes after SetUp and the file, so that neither undoes the failure it arranges, and before
    // LoadPut, which makes the root on the heap it may have limited.
    c.prepare();
    EXPECT_EQ(LoadPut(), c.code) << c.name;
    EXPECT_EQ(g_termination.exit_code, c.code) << c.name;
    EXPECT_TRUE(g_termination.error_recorded) << c.name;
  }
}

TEST_F(MenuReaderTest, AFileNotAsItsWriterMeantLeavesTheHostAHint) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* hint;  // null: none
  } cases[] = {
      {"clean", "*a A\r\nx\r\n", nullptr},
      {"Shift-JIS", "*a \x95\x5C\x8E\xA6\r\nx\r\n", nullptr},
      {"no menus", ";nothing\r\n", "has no menus"},
      {"LF only", "*a A\nx\n", "has lines that end in LF alone"},
      {"LF only, no menus", "x\ny\n", "has no menus, and its lines end in LF alone"},
      {"UTF-8", "*a \xE4\xBD\x9C\xE6\xA5\xAD\r\nx\r\n", "looks like UTF-8, not Shift-JIS"},
      // Half-width kana that read as UTF-8, then a kanji whose two bytes
      // begin a three-byte sequence: the line ends there, nothing was cut
      // off it, so the file is no UTF-8.
      {"Shift-JIS whose last character only looks cut", "*a \xC2\xB1\xE3\x81\r\nx\r\n",
       nullptr},
      // The same two bytes kept where the line was cut at 255 are UTF-8 still.
      {"UTF-8 cut with its line",
       "*a " + std::string(248, 'a') + "\xC2\xB1\xE3\x81\x82\r\nx\r\n",
       "looks like UTF-8, not Shift-JIS"},
      {"mixed LF is no hint", "*a A\r\nx\ny\r\n", nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(Load(c.bytes), kReturned) << c.name;
    if (c.hint == nullptr) {
      EXPECT_TRUE(g_memory_host.menu_file_hints.empty()) << c.name;
    } else {
      EXPECT_EQ(g_memory_host.menu_file_hints,
                std::vector<std::string>{std::string("MENU.MNU|") + c.hint})
          << c.name;
    }
  }
}

// The hint judges the first lines only: a large file is not gone over byte by
// byte for it. UTF-8 that first shows past them is no hint; a line that is not
// UTF-8 past them takes back none either.
TEST_F(MenuReaderTest, TheUtf8HintIsDecidedFromTheFirstLines) {
  const std::string utf8_title = "*a \xE4\xBD\x9C\xE6\xA5\xAD\r\n";
  std::string plain;
  for (uint32_t i = 1; i < kUtf8HintLines; i++) plain += ";x\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool hint;
  } cases[] = {
      {"UTF-8 on the last line judged", plain + utf8_title, true},
      {"UTF-8 first past it", plain + ";x\r\n" + utf8_title, false},
      {"Shift-JIS past it", utf8_title + plain + "*b \x95\x5C\r\n", true},
      {"Shift-JIS within it", utf8_title + "*b \x95\x5C\r\n" + plain, false},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(Load(c.bytes), kReturned) << c.name;
    EXPECT_EQ(g_memory_host.menu_file_hints.size(), c.hint ? 1u : 0u) << c.name;
  }
}

// Comment lines past the first ones are passed over unread; they still count
// as lines for what a hint says.
TEST_F(MenuReaderTest, CommentsPassedOverStillCountAsLines) {
  std::string bytes;
  for (int i = 0; i < 3000; i++) bytes += ";comment\r\n";
  bytes += "*a A\r\n";
  for (int i = 0; i < 30; i++) bytes += ";between\r\necho\r\n";
  // The pairs gave 30 commands and 30 of these fill the menu, so the last one is the surplus. Its
  // line number comes out right only if the lines TextSkipLines passes over are added to the
  // count.
  for (int i = 0; i < 31; i++) bytes += "echo\r\n";
  EXPECT_EQ(Load(bytes), 201);
  ASSERT_EQ(g_memory_host.menu_file_hints.size(), 1u);
  // 3000 comments, the header, 30 pairs, then the 31st of the next lines.
  EXPECT_NE(g_memory_host.menu_file_hints[0].find("(line 3092 is the 61st)"), std::string::npos)
      << g_memory_host.menu_file_hints[0];
}

TEST_F(MenuReaderTest, APathCutByADosLimitIsNotedBeforeTheOpen) {
  // The directory, 76 characters with both backslashes, is longer than the 67 that are kept of it.
  std::string argument = "\\" + std::string(74, 'd') + "\\MAIN.MNU";
  SetDosCommandTail(argument.data(), argument.size());
  // No file was put, so the load has to fail; the cut is noted all the same, because OpenMenuFile
  // notes it ahead of TextReset.
  EXPECT_NE(LoadPut(), kReturned);
  ASSERT_EQ(g_memory_host.path_cuts.size(), 1u);
  EXPECT_EQ(g_memory_host.path_cuts[0], "\\" + std::string(67 - 1, 'd') + "MAI|79");

  // The counterpart: with the short name set again, nothing may be noted.
  SetUp();
  ASSERT_EQ(Load("*a A\r\n"), kReturned);
  EXPECT_TRUE(g_memory_host.path_cuts.empty());
}

}  // namespace
