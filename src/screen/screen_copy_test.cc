// SPDX-License-Identifier: MIT
#include "screen/screen_copy.h"

#include <string.h>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/memory/memory_host.h"
#include "screen/console.h"

namespace {

TEST(IsHighResolution, IsBitThreeOfTheModeByte) {
  struct Case { uint8_t flags; bool high; };
  // F7h and 48h show that the other bits have no influence, whether set or clear.
  const Case cases[] = {{0x00, false}, {0x08, true}, {0xF7, false}, {0xFF, true}, {0x48, true}};
  for (const Case& c : cases) {
    ResetMemoryPlatform();
    SetWorkByte(kWorkModeFlags, c.flags);
    EXPECT_EQ(IsHighResolution(), c.high) << std::hex << int(c.flags);
  }
}

// Draws over the whole screen in every style the console has: colours,
// blink, reverse, underline, double-width characters, a clearing and a
// scroll.
void DrawInEveryStyle(int rows) {
  ConsoleSetWindow(1, 1, 80, static_cast<uint8_t>(rows));
  for (int r = 1; r <= rows; r++) {
    ConsoleMoveCursor(1, static_cast<uint8_t>(r));
    // Even rows blink and odd rows do not, and the colour repeats every 16 rows: row 18 gives 258,
    // row 19 gives 3.
    ConsoleSetColour(static_cast<uint16_t>((r % 2 ? 0 : 256) + r % 16));
    ConsoleSetReverse(static_cast<uint8_t>(r & 2));
    ConsoleSetUnderline(static_cast<uint8_t>(r & 4));
    ConsoleWrite("\x82\xA0\x88\x9F menu line \x85\x40 ");
    // With the switch off, the next four bytes take one cell each; left on, they would join into
    // two double-byte characters.
    ConsoleDoubleByteOutput = false;
    ConsoleWrite("\x9C\x95\x95\x9D");
    ConsoleDoubleByteOutput = true;
  }
  ConsoleSetWindow(20, 3, 60, static_cast<uint8_t>(rows - 2));
  ConsoleSetColour(263);
  ConsoleClearWindow();
  // Each write takes five cells, so eight fill 40 of the window's 41 columns. The next two-cell
  // character does not fit in the last one and starts a new row.
  for (int i = 0; i < 200; i++) ConsoleWrite("\x93\xFA\x96\x7B ");  // scrolls the window
}

TEST(TextScreenCopy, RestoreUndoesAllDrawingOnEveryScreenSize) {
  struct Case { bool high; uint8_t rows_minus_one; int rows; };
  const Case cases[] = {{false, 19, 20}, {false, 24, 25}, {true, 30, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    ResetMemoryPlatform();
    SetWorkByte(kWorkModeFlags, c.high ? kHighResolutionBit : 0);
    SetWorkByte(kWorkTextRowsMinusOne, c.rows_minus_one);
    // An uneven pattern instead of blanks, so a byte restored to the wrong place would very likely
    // differ.
    for (int i = 0; i < kTextMemorySize; i++) {
      g_machine.text_memory[i] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    ConsoleInit();
    ConsoleWrite("output before the save\r\n");
    uint8_t before[kTextMemorySize];
    memcpy(before, g_machine.text_memory, sizeof before);

    uint8_t buffer[kScreenBufferSize];
    SaveTextScreen(buffer);
    DrawInEveryStyle(c.rows);
    // Makes sure the drawing changed the screen; without that, the last comparison would prove
    // nothing.
    ASSERT_NE(memcmp(before, g_machine.text_memory, kScreenBufferSize), 0);
    RestoreTextScreen(buffer);

    // Compares the whole memory, including the tail that is not copied. This holds because drawing
    // never reaches that tail.
    EXPECT_EQ(memcmp(before, g_machine.text_memory, sizeof before), 0);
  }
}

TEST(TextScreenCopy, TheLast31BytesAreNeitherReadNorWritten) {
  ResetMemoryPlatform();
  ConsoleInit();
  for (int i = kScreenBufferSize; i < kTextMemorySize; i++) g_machine.text_memory[i] = 0x11;

  // The 64 extra bytes are a guard: a save that copied too much would overwrite their EEh.
  uint8_t buffer[kScreenBufferSize + 64];
  memset(buffer, 0xEE, sizeof buffer);
  SaveTextScreen(buffer);
  for (size_t i = kScreenBufferSize; i < sizeof buffer; i++) ASSERT_EQ(buffer[i], 0xEE) << i;
  EXPECT_EQ(memcmp(buffer, g_machine.text_memory, kScreenBufferSize), 0);

  // What lies there after the save stays there after the restore.
  for (int i = kScreenBufferSize; i < kTextMemorySize; i++) g_machine.text_memory[i] = 0x22;
  g_machine.text_memory[kScreenBufferSize - 1] = 0x44;  // the last byte that is copied
  // A different value from the 22h in the tail, so a restore that read beyond the copied size
  // would show up as 33h.
  memset(buffer + kScreenBufferSize, 0x33, 64);
  RestoreTextScreen(buffer);
  for (int i = kScreenBufferSize; i < kTextMemorySize; i++) {
    ASSERT_EQ(g_machine.text_memory[i], 0x22) << i;
  }
  // The 44h is gone and the saved attribute is back, so the copy does include its last byte.
  EXPECT_EQ(g_machine.text_memory[kScreenBufferSize - 1], kAttrWhite);
}

TEST(TextScreenCopy, TheCursorIsNotPartOfTheCopy) {
  ResetMemoryPlatform();
  ConsoleInit();
  uint8_t buffer[kScreenBufferSize];
  SaveTextScreen(buffer);
  ConsoleMoveCursor(30, 12);
  ConsoleWrite("box");
  RestoreTextScreen(buffer);
  // Three characters from column 30 leave the cursor on 33. The restore changes only text memory,
  // so a caller that needs the old position must set it itself.
  EXPECT_EQ(ConsoleCursorColumn(), 33);
  EXPECT_EQ(ConsoleCursorRow(), 12);
  EXPECT_EQ(g_machine.text_memory[kBytesPerRow * 11 + 2 * 29], ' ');
}

}  // namespace
