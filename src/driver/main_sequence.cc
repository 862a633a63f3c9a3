// SPDX-License-Identifier: MIT
#include "driver/main_sequence.h"

#include "batch/batch_writer.h"
#include "driver/paths.h"
#include "driver/screen_size.h"
#include "errors/termination_handler.h"
#include "menu/menu_reader.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/termination.h"
#include "screen/console.h"
#include "screen/screen_copy.h"
#include "selector/selection.h"
#include "version/version.h"

uint16_t g_screen_columns;
uint16_t g_screen_rows;

namespace {

uint8_t* g_screen_buffer;

// The text mode changed while the box is shown (the terminal was resized):
// the screen goes back to what it was under the box, and the box is laid
// out again for the rows of the new mode.
void FollowScreenMode() {
  g_screen_rows = static_cast<uint16_t>(WorkByte(kWorkTextRowsMinusOne) + 1);
  RestoreTextScreen(g_screen_buffer);
  RedrawSelection();
}

const char kBanner[] = "\"Velmora\" Version " VELMORA_VERSION " " VELMORA_COPYRIGHT "\r\n";
}

void RunMainSequence() {
  ConsoleInit();
  InstallTerminationHandler();
  int arguments = ArgumentCount();
  if (arguments == 0) {
    ConsoleWrite(kBanner);
    CheckIoResult();
  }
  uint8_t saved_column = ConsoleCursorColumn();
  uint8_t saved_row = ConsoleCursorRow();

  // A run that picks writes the header alone before anything can fail, so
  // that however it ends without a pick (no such menu file, no memory, a
  // break), the interpreter finds nothing to run after "shift" instead of
  // the last run's commands.
  if (arguments > 0) WriteBatchFile(nullptr);

  uint8_t* screen_buffer = static_cast<uint8_t*>(ReserveMemory(kScreenBufferSize));
  g_screen_buffer = screen_buffer;
  SaveTextScreen(screen_buffer);
  MenuRecord* root = CreateRootRecord();
  if (arguments > 0) LoadMenuFile(root);

  g_screen_rows = static_cast<uint16_t>(WorkByte(kWorkTextRowsMinusOne) + 1);
  g_screen_columns = kScreenColumns;

  if (arguments == 0) {
    WriteBatchFile(nullptr);
  } else {
    g_machine.screen_change_handler = FollowScreenMode;
    MenuRecord* picked = SelectMenu(root);
    g_machine.screen_change_handler = nullptr;
    RefuseCutMenu(picked);
    WriteBatchFile(picked);
  }

  RestoreTextScreen(screen_buffer);
  ConsoleSetWindow(1, 1, static_cast<uint8_t>(g_screen_columns),
                   static_cast<uint8_t>(g_screen_rows));
  ConsoleMoveCursor(saved_column, saved_row);
  Halt(0);
}
