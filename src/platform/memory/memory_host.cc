// SPDX-License-Identifier: MIT
#include "platform/memory/memory_host.h"

#include <stdio.h>

#include "platform/display.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/memory/memory_disk.h"
#include "platform/termination.h"

MemoryHost g_memory_host;

// Assigning a fresh record empties the strings and lists and sets empty_box_hint_row back to -1.
void ResetMemoryPlatform() {
  ResetMachine();
  ResetDos();
  ResetTermination();
  ResetMemoryDisk();
  g_memory_host = MemoryHost{};
}

void HostPollInput() {
  std::string& events = g_memory_host.pending_input_events;
  if (events.empty()) return;
  char event = events[0];
  bool screen = event == '0' || event == '5' || event == '1';
  // The event stays at the front of the queue, so whatever follows it waits as well until the keys
  // are read.
  if (screen && g_machine.key_count > 0) return;
  events.erase(0, 1);
  if (screen) {
    bool high = event == '1';
    uint8_t flags = WorkByte(kWorkModeFlags);
    // The last value is one less than the mode's rows: 20, 25 and 31 give 19, 24 and 30. Only '1'
    // sets the high-resolution bit; the other two clear it.
    g_machine.screen_change = ScreenChange{
        true, static_cast<uint8_t>(high ? flags | kHighResolutionBit : flags & ~kHighResolutionBit),
        static_cast<uint8_t>(event == '0' ? 19 : event == '5' ? 24 : 30)};
  }
  if (event == 'S') {
    PushKey(kKeyStop, 0x03);
    g_machine.stop_pending = true;
  } else if (event == 'T') {
    g_machine.host_end = kHostEndTerminate;
  } else if (event == 'H') {
    g_machine.host_end = kHostEndHangup;
  }
}

// Returns while an event is still queued, leaving it for HostPollInput.
void HostWaitForInput() {
  if (g_memory_host.pending_input_events.empty()) throw KeysExhausted{};
}

void HostWriteStandardOutput(const void* bytes, size_t size) {
  g_memory_host.standard_output.append(static_cast<const char*>(bytes), size);
}

void HostExitProcess(uint16_t code) { throw ProcessExit{code}; }

// Halt runs the exit handlers first; if the run is already ending, its earlier exit code stands
// instead of 1.
void HostFail(const char* message) {
  g_memory_host.standard_error += message;
  g_memory_host.standard_error += "\n";
  Halt(1);
}

void HostNotePathCut(const char* dos_path, uint16_t limit) {
  g_memory_host.path_cuts.push_back(std::string(dos_path) + "|" + std::to_string(limit));
}

void HostNoteMenuFileHint(const char* dos_path, const char* what) {
  g_memory_host.menu_file_hints.push_back(std::string(dos_path) + "|" + what);
}

namespace {
// Where the next write must begin for the output to still count as a plain stream.
int g_stream_row, g_stream_column;
}

void DisplayStart(int row, int column) {
  g_memory_host.display_started = true;
  g_stream_row = row;
  g_stream_column = column;
}

// Line mode lasts while each write begins where the last one ended. The first write elsewhere sets
// screen_mode, which stays set until the reset, and its text is left out of line_output.
// kept_output is filled before that test, so it gets the text in both modes. The next place is
// read from the work area, so the cursor there must already have moved.
void DisplayWritten(int row, int column, const uint8_t* bytes, size_t size,
                    bool double_byte) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  if (g_termination.ending) g_memory_host.kept_output += text;
  if (g_memory_host.screen_mode) return;
  if (row != g_stream_row || column != g_stream_column) {
    g_memory_host.screen_mode = true;
    return;
  }
  g_memory_host.line_output += text;
  g_stream_row = WorkByte(kWorkCursorRow);
  g_stream_column = WorkByte(kWorkCursorColumn);
}

void DisplayCleared() { g_memory_host.screen_mode = true; }

void DisplayRefresh() {}

void DisplayScrollMarks(int column, int row_above, bool above, int row_below, bool below) {
  g_memory_host.scroll_marks = {column, row_above, row_below, above, below};
}

void DisplayEmptyBoxHint(int row) { g_memory_host.empty_box_hint_row = row; }

void DisplayFlush() {}

void DisplayMarkEnding() {}

void DisplayStop() { g_memory_host.display_stopped = true; }
