// SPDX-License-Identifier: MIT
#include "vlm/batch_reader.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

class BatchReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vlm-reader-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/t.bat";
  }
  void TearDown() override {
    unlink(path_.c_str());
    unlink((dir_ + "/vlm.bat").c_str());
    unlink((dir_ + "/target").c_str());
    rmdir(dir_.c_str());
  }

  BatchFile File() const { return BatchFile{AT_FDCWD, path_}; }

  void Write(const std::string& bytes) {
    FILE* f = fopen(path_.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }

  // Every line to the end, each with the offset after it.
  std::vector<std::pair<std::string, uint64_t>> ReadAll() {
    std::vector<std::pair<std::string, uint64_t>> lines;
    uint64_t offset = 0;
    BatchLine line;
    while (ReadBatchLine(File(), offset, &line) == kBatchLineRead) {
      lines.emplace_back(std::string(line.bytes, line.length), line.next_offset);
      offset = line.next_offset;
      if (lines.size() > 100) break;
    }
    return lines;
  }

  std::string dir_;
  std::string path_;
};

using Lines = std::vector<std::pair<std::string, uint64_t>>;

TEST_F(BatchReaderTest, LineEndsAndEndOfFile) {
  struct Case {
    std::string content;
    Lines lines;
  } cases[] = {
      {"a\r\nbc\r\n", {{"a", 3}, {"bc", 7}}},
      {"a\nbc\n", {{"a", 2}, {"bc", 5}}},
      {"a\rbc\r", {{"a", 2}, {"bc", 5}}},
      // CR LF is one end; LF CR is two.
      {"a\n\rb", {{"a", 2}, {"", 3}, {"b", 4}}},
      {"a\r\n\r\nb", {{"a", 3}, {"", 5}, {"b", 6}}},
      // A last line without its end still runs.
      {"a\r\nlast", {{"a", 3}, {"last", 7}}},
      // 1Ah ends the file, with or without a line before it.
      {"a\r\nb\x1a" "c\r\n", {{"a", 3}, {"b", 4}}},
      {"a\r\n\x1a" "b\r\n", {{"a", 3}}},
      {"a\r\x1a\nb", {{"a", 2}}},
      {"", {}},
      {"\r\n", {{"", 2}}},
  };
  for (const Case& c : cases) {
    Write(c.content);
    EXPECT_EQ(ReadAll(), c.lines) << testing::PrintToString(c.content);
  }
}

TEST_F(BatchReaderTest, EndAndMissingFile) {
  BatchLine line;
  EXPECT_EQ(ReadBatchLine(File(), 0, &line), kBatchMissing);
  Write("echo\r\n");
  EXPECT_EQ(ReadBatchLine(File(), 6, &line), kBatchEnded);
  // A file cut shorter than the offset ends the batch.
  EXPECT_EQ(ReadBatchLine(File(), 500, &line), kBatchEnded);
  EXPECT_EQ(line.length, 0u);
}

TEST_F(BatchReaderTest, LongLineIsCutAndItsRestSkipped) {
  std::string long_line(kMaxBatchLine + 1000, 'x');
  Write(long_line + "\r\nnext\r\n");
  BatchLine line;
  ASSERT_EQ(ReadBatchLine(File(), 0, &line), kBatchLineRead);
  EXPECT_TRUE(line.cut);
  EXPECT_EQ(line.length, kMaxBatchLine);
  EXPECT_EQ(line.next_offset, long_line.size() + 2);
  ASSERT_EQ(ReadBatchLine(File(), line.next_offset, &line), kBatchLineRead);
  EXPECT_FALSE(line.cut);
  EXPECT_EQ(std::string(line.bytes, line.length), "next");

  // Exactly the maximum is whole.
  Write(std::string(kMaxBatchLine, 'y') + "\n");
  ASSERT_EQ(ReadBatchLine(File(), 0, &line), kBatchLineRead);
  EXPECT_FALSE(line.cut);
  EXPECT_EQ(line.length, kMaxBatchLine);
}

// What velmora does: the file is rewritten from byte 0 while a line runs,
// and the next read takes the new bytes at the old offset.
TEST_F(BatchReaderTest, RewrittenFileChangesWhatComesNext) {
  const std::string header = "@echo off\r\nvelmora %1\r\n";
  Write(header);
  BatchLine line;
  ASSERT_EQ(ReadBatchLine(File(), 0, &line), kBatchLineRead);
  ASSERT_EQ(ReadBatchLine(File(), line.next_offset, &line), kBatchLineRead);
  EXPECT_EQ(std::string(line.bytes, line.length), "velmora %1");
  uint64_t offset = line.next_offset;
  EXPECT_EQ(offset, 23u);
  EXPECT_EQ(ReadBatchLine(File(), offset, &line), kBatchEnded);

  Write(header + "shift\r\necho picked\r\n");
  ASSERT_EQ(ReadBatchLine(File(), offset, &line), kBatchLineRead);
  EXPECT_EQ(std::string(line.bytes, line.length), "shift");
  ASSERT_EQ(ReadBatchLine(File(), line.next_offset, &line), kBatchLineRead);
  EXPECT_EQ(std::string(line.bytes, line.length), "echo picked");

  // Cut shorter than where the batch stands: the batch is over.
  offset = line.next_offset;
  Write("@echo off\r\n");
  EXPECT_EQ(ReadBatchLine(File(), offset, &line), kBatchEnded);
}

// In the session directory only a regular file is read: a link put there
// is not followed, and a FIFO does not hang the read.
TEST_F(BatchReaderTest, InTheSessionDirectoryOnlyARegularFileIsRead) {
  const std::string target = dir_ + "/target";
  const std::string batch = dir_ + "/vlm.bat";
  int dir_fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir_fd, 0);
  BatchFile session{dir_fd, "vlm.bat"};
  BatchLine line;
  FILE* f = fopen(target.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("echo target\r\n", f);
  fclose(f);

  ASSERT_EQ(symlink(target.c_str(), batch.c_str()), 0);
  EXPECT_EQ(ReadBatchLine(session, 0, &line), kBatchMissing);
  // The same link named by the user is the user's to follow.
  EXPECT_EQ(ReadBatchLine(BatchFile{AT_FDCWD, batch}, 0, &line), kBatchLineRead);
  unlink(batch.c_str());

  ASSERT_EQ(mkfifo(batch.c_str(), 0600), 0);
  EXPECT_EQ(ReadBatchLine(session, 0, &line), kBatchMissing);
  unlink(batch.c_str());

  ASSERT_EQ(rename(target.c_str(), batch.c_str()), 0);
  ASSERT_EQ(ReadBatchLine(session, 0, &line), kBatchLineRead);
  EXPECT_EQ(std::string(line.bytes, line.length), "echo target");
  close(dir_fd);
}

}  // namespace
