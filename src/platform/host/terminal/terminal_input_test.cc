// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_input.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {

// Checks the two halves of typed input apart from each other: decoding runs on bytes placed
// straight into a TerminalInput, reading runs on a pipe that stands in for the terminal. Both work
// through the global g_machine, whose key buffer, stop flag and host_end outlast a call, so each
// case resets it first.
constexpr uint8_t kKeyA = 0x1D, kKeyB = 0x2D, kKeyEsc = 0x00;

// `bytes` must fit the 256-byte array, as nothing here checks it. `arrived` stays zero, which
// decoding never looks at.
TerminalInput Holding(const std::string& bytes) {
  TerminalInput input{};
  memcpy(input.bytes, bytes.data(), bytes.size());
  input.size = bytes.size();
  return input;
}

// Empties the key buffer as it reads, so a second call finds nothing. The key code is the high
// byte of each entry: 0x1D61 would give 0x1D.
std::vector<int> KeyCodesInBuffer() {
  std::vector<int> codes;
  uint16_t key;
  while (TakeKey(&key)) codes.push_back(key >> 8);
  return codes;
}

TEST(DecodeTerminalInputTest, KeysGoToTheBufferAndTheRestWaits) {
  struct Case {
    const char* what;
    std::string bytes;
    bool more_may_follow;
    bool too_small;
    int keys_before;  // in the buffer already
    std::vector<int> keys;
    std::string left;
    bool stop;
  } cases[] = {
      {"typed keys", "ab", false, false, 0, {kKeyA, kKeyB}, "", false},
      {"an ESC whose sequence may go on waits", "a\x1b", true, false, 0, {kKeyA}, "\x1b", false},
      {"once the delay is over it is the ESC key", "\x1b", false, false, 0, {kKeyEsc}, "",
       false},
      {"too small to show the box: only ESC", "a\x1b", false, true, 0, {kKeyEsc}, "", false},
      {"and STOP", "a\x03", false, true, 0, {kKeyStop}, "", true},
      {"what a full buffer cannot take stays typed ahead", "ab", false, false,
       kKeyBufferSize - 1, {kKeyA}, "b", false},
      {"a full buffer takes nothing", "ab", false, false, kKeyBufferSize, {}, "ab", false},
  };
  for (const Case& k : cases) {
    ResetMachine();
    for (int i = 0; i < k.keys_before; i++) PushKey(0x34, ' ');
    TerminalInput input = Holding(k.bytes);
    DecodeTerminalInput(&input, k.more_may_follow, k.too_small);
    std::vector<int> keys = KeyCodesInBuffer();
    // The filler keys went in first and so come out first; what remains is what decoding added.
    keys.erase(keys.begin(), keys.begin() + k.keys_before);
    EXPECT_EQ(keys, k.keys) << k.what;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(input.bytes), input.size), k.left) << k.what;
    EXPECT_EQ(g_machine.stop_pending, k.stop) << k.what;
  }
}

class ReadTerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    // Without O_NONBLOCK, a read from the empty pipe would hang the test instead of failing it.
    ASSERT_EQ(pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0);
  }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Type(const char* bytes) {
    ASSERT_EQ(write(fds_[1], bytes, strlen(bytes)), static_cast<ssize_t>(strlen(bytes)));
  }
  void HangUp() {
    close(fds_[1]);
    // Keeps TearDown from closing the same descriptor twice.
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(ReadTerminalInputTest, TakesWhatHasComeWithoutWaiting) {
  TerminalInput input{};
  ReadTerminalInput(&input, fds_[0]);
  EXPECT_EQ(input.size, 0u);
  Type("ab");
  ReadTerminalInput(&input, fds_[0]);
  // The second read must append at `size`, giving 2 + 1 bytes, not overwrite "ab".
  Type("c");
  ReadTerminalInput(&input, fds_[0]);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(input.bytes), input.size), "abc");
  EXPECT_EQ(g_machine.host_end, kHostEndNone);
}

TEST_F(ReadTerminalInputTest, AClosedTerminalIsAHangUpEvenWithNoRoomToRead) {
  TerminalInput input{};
  HangUp();
  ReadTerminalInput(&input, fds_[0]);
  EXPECT_EQ(g_machine.host_end, kHostEndHangup);

  // Clears the hang-up just noted, so that the full-buffer path, which polls without reading, has
  // to find it again.
  ResetMachine();
  for (int i = 0; i < kKeyBufferSize; i++) PushKey(0x34, ' ');
  ReadTerminalInput(&input, fds_[0]);
  EXPECT_EQ(g_machine.host_end, kHostEndHangup);
}

TEST_F(ReadTerminalInputTest, AFullKeyBufferLeavesTheBytesWithTheTerminal) {
  for (int i = 0; i < kKeyBufferSize; i++) PushKey(0x34, ' ');
  Type("ab");
  TerminalInput input{};
  ReadTerminalInput(&input, fds_[0]);
  EXPECT_EQ(input.size, 0u);
  char left[8];
  // Both bytes are still in the pipe, so none was read and dropped.
  EXPECT_EQ(read(fds_[0], left, sizeof left), 2);
}

}  // namespace
