// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_painter.h"

#include <stdio.h>

#include <string>

#include "gtest/gtest.h"
#include "platform/host/terminal/terminal_capabilities.h"
#include "platform/host/terminal/terminal_codeset.h"

namespace {

// xterm's capabilities, as terminfo's xterm-256color entry has them.
TerminalCapabilities Xterm() {
  TerminalCapabilities c{};
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  c.cuf = "\x1b[%p1%dC";
  c.cuf1 = "\x1b[C";
  c.cub = "\x1b[%p1%dD";
  c.cub1 = "\b";
  c.cuu = "\x1b[%p1%dA";
  c.cuu1 = "\x1b[A";
  c.cud = "\x1b[%p1%dB";
  c.cr = "\r";
  c.clear = "\x1b[H\x1b[2J";
  c.sgr0 = "\x1b(B\x1b[m";
  c.rev = "\x1b[7m";
  c.blink = "\x1b[5m";
  c.smul = "\x1b[4m";
  c.rmul = "\x1b[24m";
  c.smso = "\x1b[7m";
  c.rmso = "\x1b[27m";
  c.setaf = "\x1b[3%p1%dm";
  c.setab = "\x1b[4%p1%dm";
  c.colours = 256;
  c.smacs = "\x1b(0";
  c.rmacs = "\x1b(B";
  c.acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.clear_takes_background = true;
  return c;
}

std::string Taken(Painter* p) {
  std::string s(p->out, p->size);
  p->size = 0;
  return s;
}

constexpr uint8_t kWhite = kPaintColoured | 7;
constexpr uint8_t kCyan = kPaintColoured | 6;
constexpr uint8_t kHighlight = kWhite | kPaintReverse;

// A row of `count` cells: the text in `style` from `at` on, blanks elsewhere.
void Row(PaintedCell* cells, int count, int at, const char* text, uint8_t style) {
  for (int c = 0; c < count; c++) cells[c] = PaintedCell{U' ', kWhite};
  for (int i = 0; text[i] != '\0'; i++) {
    cells[at + i] = PaintedCell{static_cast<char32_t>(text[i]), style};
  }
}

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPainter(&painter, Xterm(), 25, 80);
    PaintStyle(&painter, kWhite);
    PaintCapability(&painter, painter.caps.clear);
    painter.cursor_known = true;
    painter.row = painter.column = 0;
    Taken(&painter);
    for (auto& row : shown) Row(row, 80, 0, "", kWhite);
  }
  static Painter painter;
  PaintedCell shown[25][80];
};

Painter PainterTest::painter;

TEST_F(PainterTest, OnlyChangedCellsGoOut) {
  PaintedCell wanted[80];
  Row(wanted, 80, 10, "Alpha", kWhite);
  PaintRow(&painter, 3, 0, wanted, shown[3], 80);
  EXPECT_EQ(Taken(&painter), "\x1b[4;11HAlpha");
  PaintRow(&painter, 3, 0, wanted, shown[3], 80);
  EXPECT_EQ(Taken(&painter), "");
  wanted[12].character = 'X';
  PaintRow(&painter, 3, 0, wanted, shown[3], 80);
  EXPECT_EQ(Taken(&painter), "\x1b[3DX");
}

// A highlight moving down: the old line loses reverse, the new one gains
// it, and each attribute change is the one capability that makes it.
TEST_F(PainterTest, HighlightMoveSendsTheLeastThatChangesIt) {
  PaintedCell wanted[80];
  Row(wanted, 80, 27, " A Alpha", kHighlight);
  PaintRow(&painter, 9, 0, wanted, shown[9], 80);
  Taken(&painter);
  Row(wanted, 80, 27, " A Alpha", kWhite);
  PaintRow(&painter, 9, 0, wanted, shown[9], 80);
  Row(wanted, 80, 27, " E Editor", kHighlight);
  PaintRow(&painter, 10, 0, wanted, shown[10], 80);
  EXPECT_EQ(Taken(&painter), "\x1b[8D\x1b[27m A Alpha\x1b[11;28H\x1b[7m E Editor");
}

TEST_F(PainterTest, ShortGapIsWrittenAgainInsteadOfMoving) {
  PaintedCell wanted[80];
  Row(wanted, 80, 5, "|", kCyan);
  PaintRow(&painter, 2, 0, wanted, shown[2], 80);
  Taken(&painter);
  Row(wanted, 80, 5, "|", kCyan);
  wanted[7] = PaintedCell{U'E', kWhite};
  PaintRow(&painter, 2, 0, wanted, shown[2], 80);
  // From column 6: the blank again is one byte, a motion three.
  EXPECT_EQ(Taken(&painter), "\x1b[37m E");
  // Also in the style the pen already has.
  wanted[9] = PaintedCell{U'|', kCyan};
  PaintRow(&painter, 2, 0, wanted, shown[2], 80);
  EXPECT_EQ(Taken(&painter), " \x1b[36m|");
}

TEST_F(PainterTest, CursorMotionIsTheShortestThereIs) {
  struct Case {
    int from_row, from_column, row, column;
    const char* bytes;
  } cases[] = {
      {5, 10, 5, 9, "\b"},
      {5, 10, 5, 0, "\r"},
      {5, 10, 5, 2, "\x1b[3G"},
      {5, 10, 4, 10, "\x1b[A"},
      {5, 10, 7, 10, "\x1b[8d"},
      {5, 10, 20, 60, "\x1b[21;61H"},
      {5, 10, 5, 40, "\x1b[41G"}, {5, 10, 6, 11, "\x1b[7;12H"},
  };
  for (const Case& k : cases) {
    painter.cursor_known = true;
    painter.row = k.from_row;
    painter.column = k.from_column;
    PaintMoveCursor(&painter, k.row, k.column);
    EXPECT_EQ(Taken(&painter), k.bytes) << k.row << "," << k.column;
  }
  painter.cursor_known = false;
  PaintMoveCursor(&painter, 0, 0);
  EXPECT_EQ(Taken(&painter), "\x1b[1;1H");
}

TEST_F(PainterTest, AttributesThatCannotBeEndedAloneStartAfresh) {
  struct Case {
    uint8_t from, to;
    const char* bytes;
  } cases[] = {
      {kWhite, kHighlight, "\x1b[7m"},
      {kHighlight, kWhite, "\x1b[27m"},
      {kWhite, kCyan, "\x1b[36m"},
      {kWhite | kPaintBlink, kWhite, "\x1b(B\x1b[m\x1b[37m\x1b[40m"},
      {kWhite, kWhite | kPaintUnderline, "\x1b[4m"},
      {kWhite | kPaintUnderline, kWhite, "\x1b[24m"},
      {kCyan, kCyan | kPaintLineDrawing, "\x1b(0"},
      {kCyan | kPaintLineDrawing, kCyan, "\x1b(B"},
      {kWhite, 0, "\x1b(B\x1b[m"},
  };
  for (const Case& k : cases) {
    painter.pen = k.from;
    PaintStyle(&painter, k.to);
    EXPECT_EQ(Taken(&painter), k.bytes) << int{k.from} << " to " << int{k.to};
  }
}

// A terminal without reverse shows the highlight in the first of standout,
// bold and underline that it has, one at a time and through sgr alike.
TEST(PainterReverseTest, ReverseShowsAsWhatTheTerminalHas) {
  const char* kSgr = "\x1b[0%?%p1%t;3%;%?%p2%t;4%;%?%p3%t;7%;%?%p6%t;1%;m%?%p9%t\x0e%e\x0f%;";
  struct Case {
    const char* what;
    bool rev, smso, bold, sgr;
    uint8_t from, to;
    const char* bytes;
  } cases[] = {
      {"reverse", true, true, true, false, kWhite, kHighlight, "\x1b[7m"},
      {"standout", false, true, true, false, kWhite, kHighlight, "\x1b[3m"},
      {"bold", false, false, true, false, kWhite, kHighlight, "\x1b[1m"},
      {"underline", false, false, false, false, kWhite, kHighlight, "\x1b[4m"},
      {"bold through sgr", false, false, true, true, kWhite | kPaintBlink, kHighlight,
       "\x1b[0;1m\x0f\x1b[37m\x1b[40m"},
      {"underline through sgr", false, false, false, true, kWhite | kPaintBlink, kHighlight,
       "\x1b[0;4m\x0f\x1b[37m\x1b[40m"},
      // Ending the underline alone would end the highlight with it.
      {"underline ended under it", false, false, false, true, kHighlight | kPaintUnderline,
       kHighlight, "\x1b[0;4m\x0f\x1b[37m\x1b[40m"},
  };
  for (const Case& k : cases) {
    TerminalCapabilities c = Xterm();
    c.rev = k.rev ? "\x1b[7m" : nullptr;
    c.smso = k.smso ? "\x1b[3m" : nullptr;
    c.bold = k.bold ? "\x1b[1m" : nullptr;
    c.sgr = k.sgr ? kSgr : nullptr;
    static Painter p;
    StartPainter(&p, c, 25, 80);
    p.pen_known = true;
    p.pen = k.from;
    PaintStyle(&p, k.to);
    EXPECT_EQ(Taken(&p), k.bytes) << k.what;
    EXPECT_TRUE(ShowsReverse(c)) << k.what;
  }
  // vt52 has none of them: the display marks the highlight instead.
  TerminalCapabilities vt52;
  ASSERT_TRUE(LoadTerminalCapabilities("vt52", -1, &vt52));
  EXPECT_FALSE(ShowsReverse(vt52));
  UnloadTerminalCapabilities();
}

TEST_F(PainterTest, WideCharacterIsRedrawnWithBothItsCells) {
  PaintedCell wanted[80];
  Row(wanted, 80, 0, "", kWhite);
  wanted[4] = PaintedCell{U'\u3042', kWhite};  // あ
  wanted[5] = PaintedCell{0, kWhite};
  PaintRow(&painter, 0, 0, wanted, shown[0], 80);
  EXPECT_EQ(Taken(&painter), "\x1b[5G\xe3\x81\x82");
  // Its right half written over: the left half goes too.
  wanted[5] = PaintedCell{U'x', kWhite};
  wanted[4] = PaintedCell{U' ', kWhite};
  PaintRow(&painter, 0, 0, wanted, shown[0], 80);
  EXPECT_EQ(Taken(&painter), "\x1b[5G x");
}

TEST_F(PainterTest, LastCellOfTheScreenIsLeftAloneWhereWritingItScrolls) {
  painter.caps.wraps_at_last_column = true;
  PaintedCell wanted[80];
  Row(wanted, 80, 79, "z", kWhite);
  PaintRow(&painter, 24, 0, wanted, shown[24], 80);
  EXPECT_EQ(Taken(&painter), "");
  PaintRow(&painter, 23, 0, wanted, shown[23], 80);
  EXPECT_EQ(Taken(&painter), "\x1b[24;80Hz");
  // Then the cursor waits to wrap, and where it is is not known.
  PaintMoveCursor(&painter, 23, 0);
  EXPECT_EQ(Taken(&painter), "\x1b[24;1H");
}

// The attribute changes of a highlight that moves, and of the frame in the
// line-drawing set, through each terminal's own entry: what ends reverse
// ends the colours too on some, and padding is never text.
TEST(PainterEntryTest, AttributeChangesAsEachEntryHasThem) {
  constexpr uint8_t kCyanDrawn = kCyan | kPaintLineDrawing;
  struct Case {
    const char* type;
    uint8_t from, to;
    const char* bytes;
  } cases[] = {
      {"xterm-256color", kWhite, kHighlight, "\x1b[7m"},
      {"xterm-256color", kHighlight, kWhite, "\x1b[27m"},
      {"linux", kHighlight, kWhite, "\x1b[27m"},
      // rmso is ESC [ m: sgr, then the colours again.
      {"ansi", kHighlight, kWhite, "\x1b[0;10m\x1b[37m\x1b[40m"},
      {"ansi", kWhite, kHighlight, "\x1b[7m"},
      // Standout is italics there, so rmso cannot end reverse.
      {"screen-256color", kHighlight, kWhite, "\x1b[0m\x0f\x1b[37m\x1b[40m"},
      {"tmux-256color", kCyan, kCyanDrawn, "\x0e"},
      // vt100 pads each of these by 2 ms; with xon it needs none.
      {"vt100", kPaintReverse, 0, "\x1b[0m\x0f"},
      {"vt100", 0, kPaintReverse, "\x1b[7m"},
      {"vt220", kPaintLineDrawing, 0, "\x1b(B"},
  };
  for (const Case& k : cases) {
    TerminalCapabilities caps;
    ASSERT_TRUE(LoadTerminalCapabilities(k.type, -1, &caps)) << k.type;
    static Painter p;
    StartPainter(&p, caps, 25, 80);
    uint8_t mask = caps.colours > 0 ? 0xFF : static_cast<uint8_t>(~(kPaintColoured | kPaintColourMask));
    p.pen_known = true;
    p.pen = k.from & mask;
    PaintStyle(&p, k.to & mask);
    EXPECT_EQ(Taken(&p), k.bytes) << k.type << ": " << int{k.from} << " to " << int{k.to};
    UnloadTerminalCapabilities();
  }
}

TEST(PainterEntryTest, PaddingIsMadeOnlyWhereTheEntryWantsIt) {
  TerminalCapabilities caps;
  ASSERT_TRUE(LoadTerminalCapabilities("vt100", -1, &caps));
  static Painter p;
  StartPainter(&p, caps, 25, 80);
  PaintCapabilityFor(&p, caps.clear, 25);
  PaintMoveCursor(&p, 3, 4);
  EXPECT_EQ(Taken(&p), "\x1b[H\x1b[J\x1b[4;5H");
  // At the speed of a terminal that is not one (0) padding is no bytes
  // either way; what matters is that $<n> never goes out as text.
  p.caps.pads = true;
  PaintCapability(&p, "\x1b[7m$<20/>");
  EXPECT_EQ(Taken(&p), "\x1b[7m");
  UnloadTerminalCapabilities();
}

TEST(EndsAllAttributesTest, ResetsAreFoundWhereverTheyAre) {
  TerminalCapabilities caps{};
  caps.sgr0 = "\x1b(B\x1b[m";
  struct Case {
    const char* capability;
    bool ends_all;
  } cases[] = {
      {"\x1b[m", true},           {"\x1b[m$<2>", true},       {"\x1b[0;10m", true},
      {"\x1b[10;0m", true},       {"\x1b(B\x1b[m", true},     {"\x1b[27m", false},
      {"\x1b[24m", false},        {"\x1b[38;5;0m", false},    {"\x1b[38;2;0;0;0;7m", false},
      {"\x0f", false},            {"\x1b(B", false},          {"\x1b[10m", false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(EndsAllAttributes(caps, k.capability), k.ends_all) << k.capability;
  }
}

TEST(LineDrawingByteTest, OnlyWhatTheTerminalDrawsInItsSet) {
  TerminalCapabilities c = Xterm();
  EXPECT_EQ(LineDrawingByte(c, 'q'), 'q');
  EXPECT_EQ(LineDrawingByte(c, '-'), 0);  // xterm has no arrows there
  c.acsc = "qQxX";
  EXPECT_EQ(LineDrawingByte(c, 'x'), 'X');
  c.no_line_drawing_in_utf8 = true;
  EXPECT_EQ(LineDrawingByte(c, 'x'), 0);
  // That is a limit of UTF-8 alone.
  ASSERT_TRUE(UseTerminalCodeset("EUC-JP"));
  EXPECT_EQ(LineDrawingByte(c, 'x'), 'X');
  ASSERT_TRUE(UseTerminalCodeset("UTF-8"));
  c = Xterm();
  c.smacs = nullptr;
  EXPECT_EQ(LineDrawingByte(c, 'q'), 0);
}

}  // namespace
