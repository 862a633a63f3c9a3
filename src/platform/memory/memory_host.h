// SPDX-License-Identifier: MIT
// The in-memory host the unit tests run Velmora on: the process's standard
// output is a string, ending the process throws, the display only counts.
#ifndef VELMORA_PLATFORM_MEMORY_MEMORY_HOST_H_
#define VELMORA_PLATFORM_MEMORY_MEMORY_HOST_H_

#include <stdint.h>

#include <string>
#include <vector>

// Thrown where the real host would end the process.
struct ProcessExit {
  uint16_t code;
};

// Thrown when the program waits for a key and the test has none left.
struct KeysExhausted {};

struct MemoryHost {
  std::string standard_output;
  std::string standard_error;
  bool display_started;
  bool display_stopped;
  bool screen_mode;        // the display left line mode
  std::string line_output; // what line mode streamed, as written
  std::string kept_output; // what was written after the run began to end
  // The marks of a clipped list, as the selector last set them.
  struct {
    int column, row_above, row_below;
    bool above, below;
  } scroll_marks;
  int empty_box_hint_row = -1;  // as the selector last set it; -1: none
  // Each HostPollInput hands over the next of these, one per call: 'S'
  // STOP, 'T' terminate, 'H' hangup; '0', '5', '1' a screen that now fits
  // the 20-, 25- or 31-row mode, handed over once the keys typed before it
  // have been read.
  std::string pending_input_events;
  // The notes of host.h, one "path|limit" or "path|what" each.
  std::vector<std::string> path_cuts;
  std::vector<std::string> menu_file_hints;
};

// Global as the host it stands in for is: the binding's calls take no
// record, and a test sets it up and reads it back around the code it runs.
extern MemoryHost g_memory_host;

// Resets the machine, DOS, the termination state, the disk and the host.
void ResetMemoryPlatform();

// Runs `body` as a whole process would run and returns its exit code.
template <typename Body>
uint16_t RunAsProcess(Body body) {
  try {
    body();
  } catch (const ProcessExit& exit) {
    return exit.code;
  }
  return 0xFFFF;  // the body returned without ending the process
}

#endif  // VELMORA_PLATFORM_MEMORY_MEMORY_HOST_H_
