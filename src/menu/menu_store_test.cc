// SPDX-License-Identifier: MIT
#include "menu/menu_store.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/memory/memory_host.h"
#include "platform/termination.h"

namespace {

// Checks the chain, the command limit, the cut of long lines, the heading and heap exhaustion on
// the in-memory host. Each test starts with an empty heap, so the heap use it reads counts its own
// records alone.
class MenuStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemoryPlatform();
    MenuHeading.length = 0;
  }
  // The program never frees its records and never clears the heading;
  // the test does, so that the next test starts from nothing.
  void TearDown() override {
    ResetHeap();
    MenuHeading.length = 0;
  }
};

// Points into the string's own buffer, so the string must stay alive and unchanged while the
// pointer is used.
const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

TEST_F(MenuStoreTest, RootRecordStartsEmpty) {
  MenuRecord* root = CreateRootRecord();
  EXPECT_EQ(root->link, nullptr);
  EXPECT_EQ(root->command_count, 0);
  EXPECT_EQ(CountMenus(root), 0);
  // The heap counts the bytes asked for, not the size rounded up for alignment, so the comparison
  // can be exact.
  EXPECT_EQ(g_dos.heap_used, sizeof(MenuRecord));
}

TEST_F(MenuStoreTest, MenusChainInOrderEvenWhenAlike) {
  MenuRecord* root = CreateRootRecord();
  std::string title = "Editor";
  MenuRecord* first = AppendMenu(root, 'E', Bytes(title), title.size());
  // Same letter and title as the first: nothing compares them, so a second record joins the chain.
  MenuRecord* second = AppendMenu(first, 'E', Bytes(title), title.size());
  MenuRecord* third = AppendMenu(second, 'G', nullptr, 0);
  EXPECT_EQ(root->link, first);
  EXPECT_EQ(first->link, second);
  EXPECT_EQ(second->link, third);
  EXPECT_EQ(third->link, nullptr);
  EXPECT_EQ(CountMenus(root), 3);
  EXPECT_EQ(second->key_letter, 'E');
  EXPECT_EQ(ShortText(second->title), "Editor");
  EXPECT_EQ(third->title.length, 0);
  EXPECT_EQ(third->command_count, 0);
  // One full-size block per record, nothing per command line.
  AppendCommand(third, Bytes(title), title.size());
  // Four are the root and three menus.
  EXPECT_EQ(g_dos.heap_used, 4 * sizeof(MenuRecord));
}

TEST_F(MenuStoreTest, HoldsSixtyCommandsCutTo128Bytes) {
  MenuRecord* root = CreateRootRecord();
  MenuRecord* menu = AppendMenu(root, 'A', nullptr, 0);
  for (int k = 1; k <= kMaxCommands; k++) {
    std::string line = "command " + std::to_string(k);
    EXPECT_TRUE(AppendCommand(menu, Bytes(line), line.size()));
  }
  std::string extra = "one too many";
  EXPECT_FALSE(AppendCommand(menu, Bytes(extra), extra.size()));
  // An assertion, so that a wrong count stops the test before the entries are read.
  ASSERT_EQ(menu->command_count, kMaxCommands);
  EXPECT_EQ(ShortText(menu->commands[0]), "command 1");
  EXPECT_EQ(ShortText(menu->commands[59]), "command 60");

  MenuRecord* other = AppendMenu(menu, 'B', nullptr, 0);
  std::string long_line(200, 'c');
  // Marks the 128th byte: a cut one byte early would lose the Z, and one byte late would add a c.
  long_line[127] = 'Z';
  AppendCommand(other, Bytes(long_line), long_line.size());
  EXPECT_EQ(ShortText(other->commands[0]), long_line.substr(0, 128));
}

TEST_F(MenuStoreTest, HeadingIsReplacedWhole) {
  std::string first = "First heading";
  std::string second = "Two";
  SetMenuHeading(Bytes(first), first.size());
  SetMenuHeading(Bytes(second), second.size());
  EXPECT_EQ(ShortText(MenuHeading), "Two");
  // Null goes with size 0, and the length falls from 3 to 0.
  SetMenuHeading(nullptr, 0);
  EXPECT_EQ(MenuHeading.length, 0);
}

TEST_F(MenuStoreTest, NoMemoryForARecordEndsTheRunWith203) {
  // Room for one and a half records: the root fits, and the menu finds only half of what it needs.
  g_dos.heap_size = sizeof(MenuRecord) + sizeof(MenuRecord) / 2;
  MenuRecord* root = CreateRootRecord();
  uint16_t exit = RunAsProcess([&] { AppendMenu(root, 'A', nullptr, 0); });
  EXPECT_EQ(exit, kHeapOverflow);
  EXPECT_TRUE(g_termination.error_recorded);
  // The run ended inside the reservation, before the new record could be linked.
  EXPECT_EQ(root->link, nullptr);
}

}  // namespace
