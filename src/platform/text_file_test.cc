// SPDX-License-Identifier: MIT
#include "platform/text_file.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"
#include "platform/termination.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the text file calls against an in-memory DOS, where a test lays out file bytes, arranges
// short or failing transfers and then looks at the I/O result, the stored bytes and the open
// handles. A test binds the one record to a path, opens it by TextReset or TextRewrite and goes on
// from there. Tests with a table call SetUp again for each case, because a failure left pending by
// one case would turn the calls of the next into no-ops.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemoryPlatform();
    file_ = std::make_unique<TextFile>();
  }

  // Binding also marks the record closed and empties its buffer, so it must come before the open
  // and not after it.
  void Bind(const std::string& path) {
    TextAssign(*file_, MakeShort<79>(path));
  }

  // A fresh platform with the file open for reading.
  void OpenFresh(const std::string& bytes) {
    SetUp();
    PutMemoryFile("T.TXT", bytes);
    Bind("T.TXT");
    TextReset(*file_);
  }

  // Every line up to the end test, as the menu reader takes them.
  Lines ReadAll(const std::string& bytes) {
    PutMemoryFile("T.TXT", bytes);
    Bind("T.TXT");
    TextReset(*file_);
    Lines lines;
    ShortString<255> line;
    // The end test comes before each read, so a file that ends right after a CR LF gives no extra
    // empty line, while an unfinished last line is still collected.
    while (!TextEof(*file_)) {
      TextReadLine(*file_, line);
      lines.push_back(ShortText(line));
    }
    // TextClose returns at once when a failure is pending. The zero result checked next therefore
    // covers the reads and the close together.
    TextClose(*file_);
    EXPECT_EQ(g_io_result, 0);
    return lines;
  }

  // Kept on the heap: the record carries a 32 KB buffer and 4 KB of stop bits.
  std::unique_ptr<TextFile> file_;
};

struct LineCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

TEST_F(TextFileTest, LineEndsAndEndOfFile) {
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"cr lf", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"lone cr", "ab\rcd\r", {"ab", "cd"}},
      {"no end on last line", "ab\r\ncd", {"ab", "cd"}},
      {"lf alone is a byte", "ab\ncd\n", {"ab\ncd\n"}},
      {"cr cr lf gives an empty line", "ab\r\r\ncd", {"ab", "", "cd"}},
      {"only one lf belongs to the cr", "ab\r\n\ncd", {"ab", "\ncd"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"1Ah mid-line ends the file", std::string("ab\x1A" "cd\r\nef"), {"ab"}},
      {"1Ah first", std::string("\x1A" "ab\r\n"), {}},
      {"1Ah after the cr", std::string("ab\r\x1A\n"), {"ab"}},
      {"1Ah after the line end", std::string("ab\r\n\x1A" "cd"), {"ab"}},
      {"nul and tab are bytes", std::string("a\0\tb\r", 5), {std::string("a\0\tb", 4)}},
  };
  for (const LineCase& c : cases) {
    SetUp();
    EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.name;
  }
}

TEST_F(TextFileTest, LongLineKeepsItsFirst255BytesAndSkipsTheRest) {
  std::string first(255, 'a');
  // The line is 300 bytes long. Once 255 are stored no room is left and the other 45 are only
  // stepped over, so the following read starts at "next" and not at the first 'b'.
  Lines lines = ReadAll(first + std::string(45, 'b') + "\r\nnext\r\n");
  EXPECT_EQ(lines, (Lines{first, "next"}));
}

TEST_F(TextFileTest, ShapeSaysHowLongALineWasAndHowItEnded) {
  // The size counts the LF bytes inside a line but not the CR, the LF taken with it, or a 1Ah.
  // "a\n\r\n" thus has size 2 with one LF: the 'a' and the LF before the CR.
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t size;
    uint32_t line_feeds;
    TextLineEnd end;
  } cases[] = {
      {"CR LF", "abc\r\nnext", 3, 0, kTextLineEndCrLf},
      {"CR alone", "abc\rnext", 3, 0, kTextLineEndCr},
      {"LF alone ends nothing", "a\nb\nc", 5, 2, kTextLineEndNone},
      {"LF before a CR LF", "a\n\r\n", 2, 1, kTextLineEndCrLf},
      {"1Ah", "ab\x1A" "cd\r\n", 2, 0, kTextLineEndMarker},
      {"long, LF past the cut", std::string(300, 'x') + "\n\r\n", 301, 1, kTextLineEndCrLf},
      // The line and its CR LF split by a block boundary.
      {"across blocks", std::string(kTextBufferSize - 1, 'y') + "\r\n", kTextBufferSize - 1, 0,
       kTextLineEndCrLf},
      {"huge", std::string(100000, 'z'), 100000, 0, kTextLineEndNone},
  };
  for (const Case& c : cases) {
    OpenFresh(c.bytes);
    ShortString<255> line;
    TextLineShape shape{};
    TextReadLine(*file_, line, &shape);
    EXPECT_EQ(g_io_result, 0) << c.name;
    EXPECT_EQ(shape.size, c.size) << c.name;
    EXPECT_EQ(shape.line_feeds, c.line_feeds) << c.name;
    EXPECT_EQ(shape.end, c.end) << c.name;
    // The stored length stops at 255 while the size goes on counting: the 100000-byte line spans
    // four blocks, and its size is the sum over all of them.
    EXPECT_EQ(line.length, c.size < 255 ? c.size : 255u) << c.name;
  }
}

// Lines are looked through sixteen bytes at a time: an LF or a 1Ah is found
// wherever it stands, at the edges of those steps and in the short tail.
TEST_F(TextFileTest, LineFeedsAndTheEndMarkerAreFoundAtEveryPlace) {
  for (size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u}) {
    for (size_t at = 0; at < length; at++) {
      std::string line(length, 'a');
      line[at] = '\n';
      SetUp();
      PutMemoryFile("T.TXT", line + "\r\n");
      Bind("T.TXT");
      TextReset(*file_);
      ShortString<255> read;
      TextLineShape shape{};
      TextReadLine(*file_, read, &shape);
      EXPECT_EQ(shape.line_feeds, 1u) << length << " " << at;
      EXPECT_EQ(shape.size, length) << length << " " << at;

      line[at] = '\x1A';
      SetUp();
      // With the marker at place 0 TextEof is true before anything is read, so no line comes out
      // at all, not even an empty one.
      EXPECT_EQ(ReadAll(line + "\r\n"), at == 0 ? Lines{} : Lines{line.substr(0, at)})
          << length << " " << at;
    }
  }
  // Their look-alikes in the other bits (0Bh, 2Ah, 8Ah, 1Bh) are plain bytes.
  SetUp();
  // The length is given because the bytes include a NUL, which would end a plain C string. The
  // stop test sets bit 4 before comparing with 1Ah: 0Ah and 1Ah both become 1Ah, but 0Bh becomes
  // 1Bh and 2Ah becomes 3Ah.
  const std::string look_alikes("\x0B\x2A\x8A\x1B\x3A\x5A\x9A\xDA\x0E\x1E\x10\x00zzzzzzzzzzzzzz", 26);
  EXPECT_EQ(ReadAll(look_alikes + "\r"), Lines{look_alikes});
}

// Whether the line a 1Ah ended went on past it: the file ends there all
// the same, and nothing after the 1Ah is read as a line.
TEST_F(TextFileTest, LookingPastTheEndMarkerForTheRestOfTheLine) {
  // A whole buffer of 1Ah bytes. Behind the four bytes of "cp a" its last four bytes fall into the
  // second block, so the search has to refill the buffer before it can answer.
  const std::string padding(kTextBufferSize, '\x1A');
  struct Case {
    const char* name;
    std::string bytes;
    bool goes_on;
  } cases[] = {
      {"text after it", "cp a\x1A.o b\r\n", true},
      {"an LF, then text: LF ends no line", "cp a\x1A\nrm x", true},
      {"text past a block of padding", "cp a" + padding + "x", true},
      {"nothing after it", "cp a\x1A", false},
      {"padding to the end", "cp a" + padding, false},
      {"its line end", "cp a\x1A\r\n", false},
      {"an LF alone", "cp a\x1A\n", false},
      {"its line end, then lines", "cp a\x1A\x1A\r\nrm x\r\n", false},
      {"the physical end, no 1Ah", "cp a", false},
  };
  for (const Case& c : cases) {
    OpenFresh(c.bytes);
    ShortString<255> line;
    TextReadLine(*file_, line);
    EXPECT_EQ(ShortText(line), "cp a") << c.name;
    // This must directly follow the read that stopped at the 1Ah, since the marker has to be the
    // next byte in the buffer. When the file ended without one, the answer is false.
    EXPECT_EQ(TextLineGoesOnPastEnd(*file_), c.goes_on) << c.name;
    // The look ahead drops the buffer and marks the physical end, so text that was found behind
    // the marker can't come back as a line.
    EXPECT_TRUE(TextEof(*file_)) << c.name;
    TextReadLine(*file_, line);
    EXPECT_EQ(line.length, 0) << c.name;
    EXPECT_EQ(g_io_result, 0) << c.name;
  }
}

// Lines passed over as TextReadLine would read them: through their CR and one
// LF after it, up to a 1Ah, which stays, and across block boundaries.
TEST_F(TextFileTest, SkippingLinesThatBeginWithAByte) {
  // With its ';' this is 32779 bytes, 11 more than the buffer, so no single block holds the whole
  // comment.
  const std::string long_comment = ";" + std::string(kTextBufferSize + 10, 'c');
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t skipped;
    Lines after;
  } cases[] = {
      {"none", "ab\r\n;c\r\n", 0, {"ab", ";c"}},
      {"cr lf, cr alone, lf inside", ";a\r\n;b\r;c\nd\r\nnext\r\n", 3, {"next"}},
      {"an empty line stops it", ";a\r\n\r\n;b\r\n", 1, {"", ";b"}},
      {"1Ah ends the file", ";a\x1A;b\r\nnext\r\n", 1, {}},
      {"the end of the file", ";a\r\n;b", 2, {}},
      {"across blocks", long_comment + "\r\n" + long_comment + "\r\nnext", 2, {"next"}},
      {"a CR LF split by a block", std::string(kTextBufferSize - 1, ';') + "\r\nnext", 1,
       {"next"}},
  };
  for (const Case& c : cases) {
    SetUp();
    PutMemoryFile("T.TXT", c.bytes);
    Bind("T.TXT");
    TextReset(*file_);
    // A line is counted when its first byte matches, before its end is looked for. One cut off by
    // a 1Ah or by the end of the file therefore counts too: ";a\r\n;b" gives 2.
    EXPECT_EQ(TextSkipLines(*file_, ';'), c.skipped) << c.name;
    Lines after;
    ShortString<255> line;
    // Ordinary reading takes over where the skipping stopped. This shows that the first line of
    // another kind was left whole and that a 1Ah was not consumed.
    while (!TextEof(*file_)) {
      TextReadLine(*file_, line);
      after.push_back(ShortText(line));
    }
    EXPECT_EQ(after, c.after) << c.name;
    EXPECT_EQ(g_io_result, 0) << c.name;
  }
}

TEST_F(TextFileTest, LinesCrossTheBufferBoundary) {
  // A line far longer than the buffer, a CR LF split by the block boundary,
  // and a 1Ah at the very start of a block.
  std::string huge(100000, 'x');
  // The padding is 131072 - 100000 - 2 - 1 = 31069 bytes. That puts the second CR at offset
  // 131071, the last byte of the fourth block, and its LF at the start of the fifth.
  std::string pad(kTextBufferSize * 4 - huge.size() - 2 - 1, 'p');
  std::string bytes = huge + "\r\n" + pad + "\r\n" + "last";
  ASSERT_EQ(bytes.find("\r\nlast"), static_cast<size_t>(kTextBufferSize * 4 - 1));
  Lines lines = ReadAll(bytes);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], pad.substr(0, 255));
  EXPECT_EQ(lines[2], "last");

  SetUp();
  // The line's bytes use up the first block exactly, so the marker is seen only after a refill,
  // with no further bytes to add to the line.
  std::string marker = std::string(kTextBufferSize, 'm') + "\x1A" + "after";
  EXPECT_EQ(ReadAll(marker), (Lines{std::string(255, 'm')}));
}

TEST_F(TextFileTest, ReadsInWholeBlocks) {
  // The file streams through the buffer: one DOS read per block, not per
  // line and not the whole file at once.
  std::string bytes;
  while (bytes.size() < 5u * kTextBufferSize) bytes += "a line\r\n";
  Lines lines = ReadAll(bytes);
  EXPECT_EQ(lines.size(), bytes.size() / 8);
  // The text is 163840 bytes, five full blocks. With the empty read that finds the physical end
  // that makes six DOS reads, one below the limit.
  EXPECT_LE(MemoryReadCalls(), 7);
}

// A file from a pipe arrives in pieces of any size: a CR and its LF, a line
// and its 1Ah, a comment and its line end may come in different reads.
TEST_F(TextFileTest, ReadsThatBringLessThanAskedGiveTheSameLines) {
  const std::string bytes = ";skip\r\n;and\rthis\r\n\r\nsplit \n by LF\r\n" +
                            std::string(300, 'x') + "\rcp a\x1A\x1A.o\r\n";
  // Puts all that a caller can observe into one string, so that runs with different read sizes can
  // be compared as a whole.
  auto read = [&](size_t most) {
    SetUp();
    PutMemoryFile("T.TXT", bytes);
    LimitMemoryReads("T.TXT", most);
    Bind("T.TXT");
    TextReset(*file_);
    std::string seen = std::to_string(TextSkipLines(*file_, ';')) + " skipped";
    ShortString<255> line;
    TextLineShape shape{};
    while (!TextEof(*file_)) {
      TextReadLine(*file_, line, &shape);
      seen += "|" + ShortText(line) + "," + std::to_string(shape.size) + "," +
              std::to_string(shape.line_feeds) + "," + std::to_string(shape.end);
    }
    // The loop ended at the 1Ah without consuming it, which is the position this call needs.
    seen += TextLineGoesOnPastEnd(*file_) ? "|goes on" : "|ends";
    EXPECT_EQ(g_io_result, 0) << most;
    return seen;
  };
  const std::string whole = read(0);
  // Each entry is text, size, LF count and end code, where 1 is a 1Ah, 2 a lone CR and 3 a CR LF.
  // "split \n by LF" is 6 + 1 + 6 = 13 bytes with one LF, and the ".o" behind the two markers
  // makes the last line go on.
  EXPECT_EQ(whole, "2 skipped|this,4,0,3|,0,0,3|split \n by LF,13,1,3|" +
                       std::string(255, 'x') + ",300,0,2|cp a,4,0,1|goes on");
  for (size_t most : {1u, 2u, 3u, 5u, 64u}) EXPECT_EQ(read(most), whole) << most;
}

TEST_F(TextFileTest, EndTestConsumesNothing) {
  PutMemoryFile("T.TXT", "one\r\n");
  Bind("T.TXT");
  TextReset(*file_);
  EXPECT_FALSE(TextEof(*file_));
  EXPECT_FALSE(TextEof(*file_));
  ShortString<255> line;
  TextReadLine(*file_, line);
  EXPECT_EQ(ShortText(line), "one");
  EXPECT_TRUE(TextEof(*file_));
  // Reading past the end is no failure: the line comes back empty and the I/O result stays 0.
  TextReadLine(*file_, line);
  EXPECT_EQ(line.length, 0);
  EXPECT_EQ(g_io_result, 0);
}

TEST_F(TextFileTest, OpenFailuresAreRecorded) {
  struct Case {
    const char* path;
    uint16_t code;
  } cases[] = {
      {"MISSING.TXT", kDosFileNotFound},
      {"C:\\NODIR\\A.TXT", kDosPathNotFound},
      {"C:\\DIR", kDosAccessDenied},
  };
  for (const Case& c : cases) {
    SetUp();
    AddMemoryDirectory("C:\\DIR");
    Bind(c.path);
    TextReset(*file_);
    EXPECT_EQ(g_io_result, c.code) << c.path;
    // The record is marked open only after DOS has returned a handle, so a failed open leaves
    // nothing to close.
    EXPECT_FALSE(file_->open);
  }
}

TEST_F(TextFileTest, PendingFailureStopsEveryOperation) {
  PutMemoryFile("GOOD.TXT", "line\r\n");
  Bind("MISSING.TXT");
  TextReset(*file_);
  ASSERT_EQ(g_io_result, kDosFileNotFound);

  // Another file gets nowhere either until the failure has been checked.
  auto other = std::make_unique<TextFile>();
  // Assigning doesn't look at the I/O result and makes no DOS call, so it works even now. The open
  // after it is what gets refused.
  TextAssign(*other, MakeShort<79>("GOOD.TXT"));
  TextReset(*other);
  EXPECT_FALSE(other->open);
  // Answering true here lets a loop that reads until the end finish instead of spinning on reads
  // that do nothing.
  EXPECT_TRUE(TextEof(*other));
  TextRewrite(*other);
  // A create that reached DOS would have cut this file to nothing, so the old bytes show that the
  // call stopped before it.
  EXPECT_EQ(MemoryFileBytes("GOOD.TXT"), "line\r\n");
  EXPECT_EQ(MemoryReadCalls(), 0);
  EXPECT_EQ(OpenMemoryHandles(), 0);
  EXPECT_EQ(g_io_result, kDosFileNotFound);

  // Checking it ends the run with the code.
  uint16_t exit = RunAsProcess([] { CheckIoResult(); });
  EXPECT_EQ(exit, kDosFileNotFound);
  EXPECT_TRUE(g_termination.error_recorded);
}

TEST_F(TextFileTest, ReadFailureIsRecordedAndEndTestAnswersTrue) {
  PutMemoryFile("T.TXT", "first\r\nsecond\r\n");
  FailMemoryRead("T.TXT", 3, kCriticalGeneralFailure);
  Bind("T.TXT");
  TextReset(*file_);
  ShortString<255> line;
  // This first test fills the buffer with "fir" and finds a byte waiting, so it is false. The line
  // has no CR yet, and looking for one causes the second read.
  EXPECT_FALSE(TextEof(*file_));
  TextReadLine(*file_, line);  // the read after the first 3 bytes fails
  EXPECT_EQ(g_io_result, kCriticalGeneralFailure);
  EXPECT_TRUE(TextEof(*file_));
}

TEST_F(TextFileTest, WrongDirectionIsRecorded) {
  PutMemoryFile("T.TXT", "x");
  Bind("T.TXT");
  TextReset(*file_);
  // The direction is checked before a byte is buffered, so the code is there at once and not only
  // at the close.
  TextWrite(*file_, "y", 1);
  EXPECT_EQ(g_io_result, 105);

  SetUp();
  Bind("T.TXT");
  TextRewrite(*file_);
  ShortString<255> line;
  TextReadLine(*file_, line);
  EXPECT_EQ(g_io_result, 104);

  SetUp();
  Bind("T.TXT");
  TextClose(*file_);
  EXPECT_EQ(g_io_result, 103);
}

TEST_F(TextFileTest, WriteCutsTheOldFileAndAddsNothing) {
  PutMemoryFile("OUT.TXT", std::string(1000, 'o'));
  Bind("OUT.TXT");
  TextRewrite(*file_);
  // The cut happens at the open itself, before anything is written or closed.
  EXPECT_EQ(MemoryFileBytes("OUT.TXT"), "");
  TextWrite(*file_, "ab", 2);
  TextWriteLineEnd(*file_);
  // A write of no bytes never enters the copy loop, so the second line consists of its CR LF
  // alone.
  TextWrite(*file_, "", 0);
  TextWriteLineEnd(*file_);
  TextClose(*file_);
  EXPECT_EQ(g_io_result, 0);
  EXPECT_EQ(MemoryFileBytes("OUT.TXT"), "ab\r\n\r\n");
  EXPECT_EQ(OpenMemoryHandles(), 0);
}

TEST_F(TextFileTest, WritesLargerThanTheBufferArriveWhole) {
  std::string bytes;
  for (int i = 0; bytes.size() < 3u * kTextBufferSize + 17; i++) {
    // The 26-letter cycle doesn't divide the block size: the blocks start with 'a', 'i' and 'q',
    // so blocks stored in the wrong order would show.
    bytes += static_cast<char>('a' + i % 26);
  }
  Bind("OUT.TXT");
  TextRewrite(*file_);
  TextWrite(*file_, bytes.data(), 1000);
  // The buffer already holds 1000 bytes, so this write has to be split: 31768 bytes fill the first
  // block, two full blocks follow, and the last 17 wait for the close.
  TextWrite(*file_, bytes.data() + 1000, bytes.size() - 1000);
  TextClose(*file_);
  EXPECT_EQ(g_io_result, 0);
  EXPECT_EQ(MemoryFileBytes("OUT.TXT"), bytes);
}

TEST_F(TextFileTest, WriteFailuresAreRecordedAndTheHandleGoesBack) {
  struct Case {
    const char* name;
    uint16_t fault;
    uint16_t code;
  } cases[] = {
      {"disk full: a short write", kDiskWriteError, kDiskWriteError},
      {"critical error", 160, 160},
  };
  for (const Case& c : cases) {
    SetUp();
    Bind("OUT.TXT");
    TextRewrite(*file_);
    FailMemoryWrite("OUT.TXT", 4, c.fault);
    // Eight bytes stay in the buffer, so nothing has failed yet. The fault is met when TextClose
    // writes them out.
    TextWrite(*file_, "abcdefgh", 8);
    TextClose(*file_);
    EXPECT_EQ(g_io_result, c.code) << c.name;
    EXPECT_EQ(MemoryFileBytes("OUT.TXT"), "abcd") << c.name;
    // The close must go on to DOS after the failed write-out, or the handle would stay taken.
    EXPECT_EQ(OpenMemoryHandles(), 0) << c.name;
  }
}

TEST_F(TextFileTest, CloseFailureIsRecordedAfterTheBytesAreOut) {
  Bind("OUT.TXT");
  TextRewrite(*file_);
  FailMemoryClose("OUT.TXT", kCriticalNotReady);
  TextWrite(*file_, "abc", 3);
  // The buffer is written out before the handle is closed, so the bytes are stored although the
  // close itself fails.
  TextClose(*file_);
  EXPECT_EQ(g_io_result, kCriticalNotReady);
  EXPECT_EQ(MemoryFileBytes("OUT.TXT"), "abc");
}

}  // namespace
