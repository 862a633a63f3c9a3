// SPDX-License-Identifier: MIT
#include "platform/dos.h"

#include <stdint.h>
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "platform/memory/memory_host.h"

namespace {

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMemoryPlatform(); }
  void TearDown() override { ResetHeap(); }
};

bool AllZero(const unsigned char* bytes, size_t size) {
  for (size_t i = 0; i < size; i++) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Each reservation is zero-filled, aligned for any record, and its own:
// filling one to its last byte leaves every other as it was.
TEST_F(HeapTest, ReservationsAreZeroFilledAlignedAndApart) {
  const size_t sizes[] = {1, 15, 16, 17, 8032, 16353, 3, 8032};
  std::vector<unsigned char*> reserved;
  for (size_t size : sizes) {
    unsigned char* bytes = static_cast<unsigned char*>(ReserveMemory(size));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 16, 0u) << size;
    EXPECT_TRUE(AllZero(bytes, size)) << size;
    memset(bytes, 0xA5, size);
    reserved.push_back(bytes);
  }
  for (size_t i = 0; i < reserved.size(); i++) {
    for (size_t k = 0; k < sizes[i]; k++) {
      ASSERT_EQ(reserved[i][k], 0xA5) << "reservation " << i << " byte " << k;
    }
  }
  size_t total = 0;
  for (size_t size : sizes) total += size;
  EXPECT_EQ(HeapAvailable(), kDefaultHeapSize - total);
}

TEST_F(HeapTest, AReservationBeyondTheHeapEndsTheRunWith203) {
  g_dos.heap_size = 100;
  EXPECT_EQ(RunAsProcess([] { ReserveMemory(60); }), 0xFFFF);
  EXPECT_EQ(RunAsProcess([] { ReserveMemory(40); }), 0xFFFF);
  EXPECT_EQ(HeapAvailable(), 0u);
  EXPECT_EQ(RunAsProcess([] { ReserveMemory(1); }), 203);
}

// A heap grown after the first reservation is still handed out whole, and
// zero-filled, past the block taken at its old size.
TEST_F(HeapTest, AHeapGrownLaterIsStillHandedOut) {
  g_dos.heap_size = 64;
  unsigned char* first = static_cast<unsigned char*>(ReserveMemory(48));
  memset(first, 0xFF, 48);
  g_dos.heap_size = 1 << 20;
  unsigned char* second = static_cast<unsigned char*>(ReserveMemory(4096));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(AllZero(second, 4096));
  memset(second, 0x11, 4096);
  for (int k = 0; k < 48; k++) ASSERT_EQ(first[k], 0xFF);
}

}  // namespace
