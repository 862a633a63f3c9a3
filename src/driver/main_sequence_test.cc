// SPDX-License-Identifier: MIT
#include "driver/main_sequence.h"

#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors/termination_handler.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"
#include "platform/termination.h"
#include "screen/console.h"

namespace {

constexpr char kBanner[] =
    "\"Velmora\" Version 1.00a Copyright (C) 2026 the Velmora developers\r\n";
constexpr char kHeader[] = "@echo off\r\nvelmora %1\r\nshift\r\n";
constexpr char kBatch[] = "C:\\BIN\\vlm.bat";
constexpr uint8_t kDown = 0x3D, kReturn = 0x1C, kEsc = 0x00;

class MainSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(""); }
  void Boot(const std::string& tail) {
    ResetMemoryPlatform();
    const char* environment[] = {"PATH=C:\\BIN"};
    SetDosEnvironment(environment, 1, "C:\\BIN\\VELMORA.EXE");
    SetDosCommandTail(tail.data(), tail.size());
    AddMemoryDirectory("C:\\BIN");
    SetMenuHeading(nullptr, 0);
  }
  uint16_t Run() { return RunAsProcess([] { RunMainSequence(); }); }
  std::string TextMemory() {
    return std::string(reinterpret_cast<const char*>(g_machine.text_memory), kTextMemorySize);
  }
};

TEST_F(MainSequenceTest, NoArgumentWritesTheBannerOnceAndTheBootstrapFile) {
  for (const char* tail : {"", " \t  ", "\t"}) {
    Boot(tail);
    EXPECT_EQ(Run(), 0) << "tail '" << tail << "'";
    EXPECT_EQ(g_memory_host.line_output, kBanner);
    EXPECT_FALSE(g_memory_host.screen_mode);
    EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
    EXPECT_EQ(g_memory_host.standard_output, "");
    // The cursor is back in column 1 of the row below the banner.
    EXPECT_EQ(WorkByte(kWorkCursorRow), 1);
    EXPECT_EQ(WorkByte(kWorkCursorColumn), 0);
  }
}

TEST_F(MainSequenceTest, APickWritesItsLinesAndLeavesTheScreenAsItWas) {
  Boot(" MAIN.MNU report.txt");
  PutMemoryFile("MAIN.MNU", "#Main\r\n*e Editor\r\nedit %1\r\n*g Games\r\ngame\r\nscore\r\n");
  std::string before = TextMemory();
  PushKey(kDown, 0);
  PushKey(kReturn, 0x0D);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(MemoryFileBytes(kBatch), std::string(kHeader) + "game\r\nscore\r\n");
  EXPECT_EQ(TextMemory().substr(0, 0x3FE1), before.substr(0, 0x3FE1));
  EXPECT_EQ(g_memory_host.line_output, "");  // no banner
  EXPECT_EQ(WorkByte(kWorkCursorRow), 0);
  EXPECT_EQ(WorkByte(kWorkCursorColumn), 0);
}

TEST_F(MainSequenceTest, EscapeWritesTheHeaderOnly) {
  Boot("MAIN.MNU");
  PutMemoryFile("MAIN.MNU", "*e Editor\r\nedit\r\n");
  PutMemoryFile(kBatch, "old old old old old old old old old old old\r\n");
  PushKey(kEsc, 0x1B);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
}

TEST_F(MainSequenceTest, MissingMenuFileShowsItsMessageAndRunsNothingOld) {
  Boot("NONE.MNU");
  PutMemoryFile(kBatch, std::string(kHeader) + "format c:\r\n");
  EXPECT_EQ(Run(), 2);
  // "ファイルが見つかりません" and a line end, where the cursor was.
  EXPECT_EQ(g_memory_host.line_output,
            "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\r\n");
  EXPECT_EQ(g_memory_host.standard_output.substr(0, 17), "Runtime error 002");
  EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
  EXPECT_FALSE(g_memory_host.screen_mode);
}

TEST_F(MainSequenceTest, ReportHasItsShape) {
  Boot("NONE.MNU");
  EXPECT_EQ(Run(), 2);
  const std::string& report = g_memory_host.standard_output;
  ASSERT_EQ(report.size(), 33u) << report;
  EXPECT_EQ(report.substr(0, 18), "Runtime error 002 ");
  EXPECT_EQ(report.substr(18, 3), "at ");
  for (int i : {21, 22, 23, 24, 26, 27, 28, 29}) {
    EXPECT_TRUE(isdigit(report[i]) || (report[i] >= 'A' && report[i] <= 'F')) << report;
  }
  EXPECT_EQ(report[25], ':');
  EXPECT_EQ(report.substr(30), ".\r\n");
}

TEST_F(MainSequenceTest, HeapExhaustedEndsWithHeapOverflow) {
  // Room for the screen buffer and the root record, not for a menu.
  Boot("MAIN.MNU");
  PutMemoryFile("MAIN.MNU", "*a one\r\n*b two\r\n");
  g_dos.heap_size = 0x3FE1 + sizeof(void*) * 2 + 8100;
  EXPECT_EQ(Run(), 203);
  EXPECT_NE(g_memory_host.line_output.find(
                "\x83q\x81[\x83v\x82\xAA\x83I\x81[\x83o\x81[\x83t\x83\x8D\x81[\x82\xB5\x82\xDC\x82\xB5\x82\xBD"),
            std::string::npos);
  EXPECT_EQ(g_memory_host.standard_output.substr(0, 17), "Runtime error 203");
  EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
}

TEST_F(MainSequenceTest, HeapTooSmallForTheScreenBufferStillRunsNothingOld) {
  Boot("MAIN.MNU");
  PutMemoryFile(kBatch, std::string(kHeader) + "del *.*\r\n");
  g_dos.heap_size = 100;
  EXPECT_EQ(Run(), 203);
  EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
}

// A resize to another text mode while the box is shown: the old box is gone,
// the new one fits the new rows, and the highlighted menu and both frame
// edges are on the screen, with as many menus as fit.
TEST_F(MainSequenceTest, ANewTextModeLaysTheBoxOutAgain) {
  struct Case {
    const char* name;
    uint8_t rows_before;
    char event;  // the mode after
    int menus, downs;
    int highlight_row, frame_top, frame_bottom;  // screen rows, from 1
    int first_shown;  // the menu on the first item row
  } cases[] = {
      // 25 menus at 31 rows fit; at 25 rows 21 show, scrolled to the 24th.
      {"31 to 25 rows", 31, '5', 25, 23, 22, 1, 23, 4},
      {"25 to 20 rows, fits both", 25, '0', 10, 9, 14, 4, 15, 1},
      {"20 to 31 rows, clipped no more", 20, '1', 25, 0, 3, 2, 28, 1},
      {"31 to 20 rows, the last menu", 31, '0', 25, 24, 17, 1, 18, 10},
      // The last of 40 highlighted at 25 rows (20 to 40 shown): at 31 rows
      // the list is not scrolled past its end, 14 to 40 show.
      {"25 to 31 rows, scrolled to the end", 25, '1', 40, 39, 28, 1, 29, 14},
  };
  for (const Case& c : cases) {
    Boot("MAIN.MNU");
    std::string menu;
    for (int i = 0; i < c.menus; i++) {
      char line[40];
      snprintf(line, sizeof line, "*%c Menu %02d\r\necho\r\n", 'a' + i % 26, i + 1);
      menu += line;
    }
    PutMemoryFile("MAIN.MNU", menu);
    SetWorkByte(kWorkTextRowsMinusOne, static_cast<uint8_t>(c.rows_before - 1));
    if (c.rows_before == 31) SetWorkByte(kWorkModeFlags, kHighResolutionBit);
    for (int i = 0; i < c.downs; i++) PushKey(kDown, 0);
    g_memory_host.pending_input_events = std::string(1, c.event);
    // The run then waits for a key at the new box.
    EXPECT_THROW(Run(), KeysExhausted) << c.name;
    int rows = c.event == '0' ? 20 : c.event == '5' ? 25 : 31;
    std::vector<int> highlighted, tops, bottoms;
    for (int row = 1; row <= 50; row++) {
      for (int column = 1; column <= 80; column++) {
        int cell = kBytesPerRow * (row - 1) + 2 * (column - 1);
        uint8_t ch = g_machine.text_memory[cell];
        uint8_t attribute = g_machine.text_memory[kAttributeArea + cell];
        if (attribute & kAttrReverse) {
          if (highlighted.empty() || highlighted.back() != row) highlighted.push_back(row);
        }
        if (ch == 0x9C) tops.push_back(row);
        if (ch == 0x9E) bottoms.push_back(row);
        if (row > rows) {
          EXPECT_EQ(ch, ' ') << c.name << " row " << row;
        }
      }
    }
    EXPECT_EQ(highlighted, std::vector<int>{c.highlight_row}) << c.name;
    EXPECT_EQ(tops, std::vector<int>{c.frame_top}) << c.name;
    EXPECT_EQ(bottoms, std::vector<int>{c.frame_bottom}) << c.name;
    if (tops.size() != 1) continue;
    std::string first;
    for (int column = 1; column <= 80; column++) {
      first += static_cast<char>(g_machine.text_memory[kBytesPerRow * tops[0] + 2 * (column - 1)]);
    }
    char title[16];
    snprintf(title, sizeof title, "Menu %02d", c.first_shown);
    EXPECT_NE(first.find(title), std::string::npos) << c.name << ": " << first;
  }
}

TEST_F(MainSequenceTest, BreakWritesCaretCAndNoMessage) {
  Boot("");
  g_memory_host.pending_input_events = "S";
  EXPECT_EQ(Run(), 255);
  EXPECT_EQ(g_memory_host.line_output, "^C\r\n");
  EXPECT_EQ(g_memory_host.standard_output, "");
}

TEST_F(MainSequenceTest, BreakAtTheBoxRunsNothing) {
  Boot("MAIN.MNU");
  PutMemoryFile("MAIN.MNU", "*e Editor\r\nedit\r\n");
  PutMemoryFile(kBatch, std::string(kHeader) + "old\r\n");
  g_memory_host.pending_input_events = std::string(40, '-') + "S";
  EXPECT_EQ(Run(), 255);
  EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
  EXPECT_EQ(g_memory_host.standard_output, "");
}

TEST_F(MainSequenceTest, TerminateAndHangupEndTheRunWithoutAMessage) {
  struct Case { char event; uint16_t code; };
  for (Case c : {Case{'T', 143}, Case{'H', 129}}) {
    Boot("MAIN.MNU");
    PutMemoryFile("MAIN.MNU", "*e Editor\r\nedit\r\n");
    g_memory_host.pending_input_events = std::string(40, '-') + c.event;
    EXPECT_EQ(Run(), c.code);
    EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
    EXPECT_EQ(g_memory_host.standard_output, "");
    EXPECT_TRUE(g_memory_host.display_stopped);
  }
}

// A menu file that never ends (a character device) is read until STOP, a
// SIGTERM or a SIGHUP: each DOS read takes the break first.
TEST_F(MainSequenceTest, BreakAndEndRequestsEndTheReadingOfAnEndlessMenuFile) {
  struct Case { char event; uint16_t code; const char* shown; };
  for (Case c : {Case{'S', 255, "^C\r\n"}, Case{'T', 143, ""}, Case{'H', 129, ""}}) {
    Boot("MAIN.MNU");
    PutMemoryFile("MAIN.MNU", std::string(4 * 1024 * 1024, 'x'));
    PutMemoryFile(kBatch, std::string(kHeader) + "old\r\n");
    g_memory_host.pending_input_events = std::string(6, '-') + c.event;
    EXPECT_EQ(Run(), c.code) << c.event;
    EXPECT_LT(MemoryReadCalls(), 8) << c.event;  // the file holds 128 reads
    EXPECT_EQ(MemoryFileBytes(kBatch), kHeader) << c.event;
    EXPECT_EQ(g_memory_host.line_output, c.shown) << c.event;
    EXPECT_EQ(g_memory_host.standard_output, "") << c.event;
    EXPECT_FALSE(g_memory_host.screen_mode) << c.event;
  }
}

// A break that arrives before vlm.bat is written is taken after its header:
// the last run's pick must not stay in it, nor the file be left empty.
TEST_F(MainSequenceTest, BreakBeforeTheBatchFileIsWrittenLeavesItsHeader) {
  for (char event : {'S', 'T'}) {
    Boot("MAIN.MNU");
    PutMemoryFile("MAIN.MNU", "*e Editor\r\nedit\r\n");
    PutMemoryFile(kBatch, std::string(kHeader) + "old\r\n");
    g_memory_host.pending_input_events = std::string(1, event);
    EXPECT_EQ(Run(), event == 'S' ? 255 : 143);
    EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
  }
}

TEST_F(MainSequenceTest, WriteFailureAfterTheBoxLeavesTheMessageInTheBox) {
  Boot("MAIN.MNU");
  PutMemoryFile("MAIN.MNU", "*e Editor\r\nedit one\r\nedit two\r\n");
  // The header-only file fits; the picked lines do not.
  FailMemoryWrite(kBatch, 40, 101);
  PushKey(kReturn, 0x0D);
  EXPECT_EQ(Run(), 101);
  EXPECT_EQ(g_memory_host.kept_output, "Disk write error.\r\n");
  EXPECT_EQ(MemoryFileBytes(kBatch), kHeader);
  EXPECT_TRUE(g_memory_host.screen_mode);
}

// A menu whose command line the 128 bytes or a 1Ah byte cut runs nothing
// at all, not even its lines before that one; the other menus of the file
// run.
TEST_F(MainSequenceTest, APickOfAMenuWithACutLineRunsNothingOfIt) {
  const std::string fine = "*a Fine\r\necho a\r\n*b Cut\r\necho before\r\n";
  struct Case {
    std::string menu_file;
    uint8_t key, ascii;
    uint16_t code;
    std::string batch;
    const char* hint;
  } cases[] = {
      {fine + "echo " + std::string(134, 'x') + "\r\necho after\r\n", 0x1D, 'a', 0,
       std::string(kHeader) + "echo a\r\n", nullptr},
      {fine + "echo " + std::string(134, 'x') + "\r\necho after\r\n", 0x2D, 'b', 201, kHeader,
       "MAIN.MNU|has a command line of 139 bytes in the picked menu (line 5), 11 more than "
       "the 128 a command line holds; nothing of the menu ran"},
      {fine + "rm -f keep/*\x1A.o\r\n", 0x1D, 'a', 0, std::string(kHeader) + "echo a\r\n",
       nullptr},
      {fine + "rm -f keep/*\x1A.o\r\n", 0x2D, 'b', 201, kHeader,
       "MAIN.MNU|has a command line in the picked menu (line 5) that a 1Ah byte, the end of "
       "the file, cuts after 12 bytes; nothing of the menu ran"},
  };
  for (const Case& c : cases) {
    Boot("MAIN.MNU");
    PutMemoryFile("MAIN.MNU", c.menu_file);
    PutMemoryFile(kBatch, std::string(kHeader) + "old\r\n");
    PushKey(c.key, c.ascii);
    EXPECT_EQ(Run(), c.code) << c.ascii;
    EXPECT_EQ(MemoryFileBytes(kBatch), c.batch) << c.ascii;
    if (c.code == 0) {
      EXPECT_TRUE(g_memory_host.menu_file_hints.empty());
      continue;
    }
    // "値の範囲が違います", and the line named for the user.
    EXPECT_EQ(g_memory_host.kept_output, "\x92l\x82\xCC\x94\xCD\x88\xCD\x82\xAA\x88\xE1\x82\xA2\x82\xDC\x82\xB7\r\n");
    EXPECT_EQ(g_memory_host.menu_file_hints, std::vector<std::string>{c.hint});
  }
}

// The termination sequence on its own, for codes the program never makes.
TEST(Termination, MessageLineByCode) {
  struct Case { uint16_t code; const char* line; };
  const Case cases[] = {
      {0, "\r\n"}, {1, "\r\n"}, {32, "\r\n"}, {101, "Disk write error.\r\n"},
      {100, "DIsk read error.\r\n"},
  };
  for (const Case& c : cases) {
    ResetMemoryPlatform();
    uint16_t code = RunAsProcess([&] {
      ConsoleInit();
      InstallTerminationHandler();
      RunError(c.code);
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(g_memory_host.line_output, c.line) << c.code;
    char digits[8];
    snprintf(digits, sizeof digits, "%03u", c.code);
    EXPECT_EQ(g_memory_host.standard_output.substr(0, 17), std::string("Runtime error ") + digits);
  }
}

TEST(Termination, NormalEndWritesNothingWhateverTheCode) {
  ResetMemoryPlatform();
  uint16_t code = RunAsProcess([] {
    ConsoleInit();
    InstallTerminationHandler();
    Halt(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(g_memory_host.line_output, "");
  EXPECT_EQ(g_memory_host.standard_output, "");
}

TEST(Termination, HandlersRunOnceEachInChainOrder) {
  ResetMemoryPlatform();
  static std::string order;
  static ExitHandler saved;
  order.clear();
  uint16_t code = RunAsProcess([] {
    g_exit_handler = [] { order += "first;"; };
    saved = g_exit_handler;
    g_exit_handler = [] {
      order += "second;";
      g_exit_handler = saved;
    };
    Halt(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(order, "second;first;");
}

}  // namespace
