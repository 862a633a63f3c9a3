// SPDX-License-Identifier: MIT
// A menu file built from the input as lines of the five kinds, read with a
// heap of the input's size and in reads of the input's size
// (menu_file_input.h). The store that LoadMenuFile leaves is compared with what a small reader of the
// line rules of its own expects, down to the byte, also when the run ended
// early, with the first cut command line of each menu noted; so are the
// notes the user reads after the run. (The menu file checker reads the
// same files in a target of its own, fuzz_menu_check.)
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "menu_file_input.h"
#include "menu/menu_reader.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"

namespace {

constexpr uint16_t kReturned = 0xFFFF;  // RunAsProcess: the body came back
constexpr uint16_t kRangeError = 201;   // a 61st command line in a menu
constexpr size_t kCommandKept = 128;

// The first command line of a record that is cut, by the 128 bytes a
// command holds or by a 1Ah the line goes on past, so that its menu is
// never run: its line, its length there (before the 1Ah), and which cut it.
struct ExpectedCut {
  uint32_t line = 0;  // 0: none
  uint32_t size = 0;
  bool at_end_marker = false;
};

// What the store should hold, as pieces of the file's bytes.
struct ExpectedMenu {
  uint8_t key_letter;
  std::string_view title;
  std::vector<std::string_view> commands;
  ExpectedCut cut;
};

struct Expected {
  uint16_t exit_code = kReturned;
  bool has_root = true;
  std::vector<std::string_view> root_commands;
  ExpectedCut root_cut;
  std::vector<ExpectedMenu> menus;
  std::string_view heading;
  uint32_t last_line = 0;  // the line the run ended on
};

void NoteCut(ExpectedCut& cut, uint32_t line, const MenuFileLine& whole,
             const MenuFileLines& lines) {
  if (cut.line != 0) return;
  bool at_end_marker = whole.end == kMenuEndMarker && lines.GoesOnPastEnd();
  if (!at_end_marker && whole.text.size() <= kCommandKept) return;
  cut = {line, static_cast<uint32_t>(whole.text.size()), at_end_marker};
}

uint8_t Capital(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// What the run should leave: the heap holds whole records only, a menu
// takes at most 60 command lines and the root drops its surplus silently.
Expected Expect(const std::string& file, size_t heap_size) {
  Expected e;
  size_t used = 0;
  auto reserve = [&]() {
    if (sizeof(MenuRecord) > heap_size - used) return false;
    used += sizeof(MenuRecord);
    return true;
  };
  if (!reserve()) {
    e.exit_code = kHeapOverflow;
    e.has_root = false;
    return e;
  }
  MenuFileLines lines{file};
  for (MenuFileLine whole; lines.Next(&whole);) {
    e.last_line++;
    std::string_view line = whole.text.substr(0, kLineKept);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '*') {
      if (!reserve()) {
        e.exit_code = kHeapOverflow;
        return e;
      }
      // "*" alone has no byte 2: the reader gives it a blank.
      uint8_t key = line.size() >= 2 ? Capital(static_cast<uint8_t>(line[1])) : ' ';
      e.menus.push_back({key, line.size() > 3 ? line.substr(3) : std::string_view(), {}, {}});
    } else if (line[0] == '#') {
      e.heading = line.substr(1);
    } else if (e.menus.empty()) {
      if (e.root_commands.size() < kMaxCommands) {
        e.root_commands.push_back(line.substr(0, kCommandKept));
        NoteCut(e.root_cut, e.last_line, whole, lines);
      }
    } else {
      std::vector<std::string_view>& commands = e.menus.back().commands;
      if (commands.size() == kMaxCommands) {
        e.exit_code = kRangeError;
        return e;
      }
      commands.push_back(line.substr(0, kCommandKept));
      NoteCut(e.menus.back().cut, e.last_line, whole, lines);
    }
  }
  return e;
}

template <int N>
bool Same(const ShortString<N>& s, std::string_view text) {
  return s.length <= N && s.length == text.size() &&
         (text.empty() || memcmp(s.bytes, text.data(), text.size()) == 0);
}

void CheckCommands(const MenuRecord* record, const std::vector<std::string_view>& commands,
                   const ExpectedCut& cut) {
  Require(record->command_count <= kMaxCommands, "at most 60 commands a record");
  Require(record->command_count == commands.size(), "command count");
  for (size_t i = 0; i < commands.size(); i++) {
    Require(record->commands[i].length <= kCommandKept, "command within capacity");
    Require(Same(record->commands[i], commands[i]), "command bytes");
  }
  Require(record->cut_line == cut.line &&
              (cut.line == 0 ||
               (record->cut_size == cut.size && record->cut_at_end_marker == cut.at_end_marker)),
          "the first cut command line noted, with its line and length");
}

void CheckStore(const MenuRecord* root, const Expected& e) {
  CheckCommands(root, e.root_commands, e.root_cut);
  Require(Same(MenuHeading, e.heading), "heading");
  Require(MenuHeading.length <= 254, "heading from a file within 254 bytes");
  size_t n = 0;
  for (const MenuRecord* m = root->link; m != nullptr; m = m->link) {
    // Bounded walk: a chain that loops or runs past the file's menus fails
    // here instead of spinning.
    Require(n < e.menus.size(), "chain no longer than the menu headers");
    const ExpectedMenu& menu = e.menus[n];
    Require(m->key_letter == menu.key_letter, "key letter");
    Require(m->title.length <= 252, "title from a file within 252 bytes");
    Require(Same(m->title, menu.title), "title");
    CheckCommands(m, menu.commands, menu.cut);
    n++;
  }
  Require(n == e.menus.size(), "one menu per header");
  Require(CountMenus(root) == static_cast<int>(n), "menu count");
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// What the user is told after the run, beside its exit code: which line
// was a menu's 61st, and that the file had no menus.
void CheckHints(uint16_t code, const Expected& e) {
  const std::vector<std::string>& hints = g_memory_host.menu_file_hints;
  if (code == kRangeError) {
    Require(hints.size() == 1 &&
                EndsWith(hints[0], "(line " + std::to_string(e.last_line) + " is the 61st)"),
            "the 61st command line named");
  } else if (code == kReturned) {
    bool no_menus = !hints.empty() && hints[0].find("|has no menus") != std::string::npos;
    Require(no_menus == e.menus.empty(), "a file without menus is named so");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  std::string file = SetUpMenuFile(in);
  size_t heap_size = g_dos.heap_size;

  MenuRecord* root = nullptr;
  uint16_t code = RunAsProcess([&]() {
    root = CreateRootRecord();
    LoadMenuFile(root);
  });

  Expected e = Expect(file, heap_size);
  Require(code == e.exit_code, "exit code");
  Require((root != nullptr) == e.has_root, "root record reserved");
  if (root != nullptr) CheckStore(root, e);
  if (code == kReturned) Require(OpenMemoryHandles() == 0, "menu file closed");
  Require(g_dos.heap_used <= g_dos.heap_size, "heap within its size");
  CheckHints(code, e);

  // What the run reserved goes back within the input, or libFuzzer takes
  // it for a leak and runs the input again to look.
  ResetMemoryPlatform();
  return 0;
}
