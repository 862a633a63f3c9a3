// SPDX-License-Identifier: MIT
// A menu file built from the input as lines of the five kinds, read with a
// heap of the input's size and in reads of the input's size
// (menu_file_input.h). The store that LoadMenuFile leaves is compared with what a small reader of the
// line rules of its own expects, down to the byte, also when the run ended
// early. (The menu file checker reads the same files in a target of its
// own, fuzz_menu_check.)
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

// What the store should hold, as pieces of the file's bytes.
struct ExpectedMenu {
  uint8_t key_letter;
  std::string_view title;
  std::vector<std::string_view> commands;
};

struct Expected {
  uint16_t exit_code = kReturned;
  bool has_root = true;
  std::vector<std::string_view> root_commands;
  std::vector<ExpectedMenu> menus;
  std::string_view heading;
};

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
    std::string_view line = whole.text.substr(0, kLineKept);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '*') {
      if (!reserve()) {
        e.exit_code = kHeapOverflow;
        return e;
      }
      // "*" alone has no byte 2: the reader gives it a blank.
      uint8_t key = line.size() >= 2 ? Capital(static_cast<uint8_t>(line[1])) : ' ';
      e.menus.push_back({key, line.size() > 3 ? line.substr(3) : std::string_view(), {}});
    } else if (line[0] == '#') {
      e.heading = line.substr(1);
    } else if (e.menus.empty()) {
      if (e.root_commands.size() < kMaxCommands) {
        e.root_commands.push_back(line.substr(0, kCommandKept));
      }
    } else {
      std::vector<std::string_view>& commands = e.menus.back().commands;
      if (commands.size() == kMaxCommands) {
        e.exit_code = kRangeError;
        return e;
      }
      commands.push_back(line.substr(0, kCommandKept));
    }
  }
  return e;
}

template <int N>
bool Same(const ShortString<N>& s, std::string_view text) {
  return s.length <= N && s.length == text.size() &&
         (text.empty() || memcmp(s.bytes, text.data(), text.size()) == 0);
}

void CheckCommands(const MenuRecord* record, const std::vector<std::string_view>& commands) {
  Require(record->command_count <= kMaxCommands, "at most 60 commands a record");
  Require(record->command_count == commands.size(), "command count");
  for (size_t i = 0; i < commands.size(); i++) {
    Require(record->commands[i].length <= kCommandKept, "command within capacity");
    Require(Same(record->commands[i], commands[i]), "command bytes");
  }
}

void CheckStore(const MenuRecord* root, const Expected& e) {
  CheckCommands(root, e.root_commands);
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
    CheckCommands(m, menu.commands);
    n++;
  }
  Require(n == e.menus.size(), "one menu per header");
  Require(CountMenus(root) == static_cast<int>(n), "menu count");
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

  // What the run reserved goes back within the input, or libFuzzer takes
  // it for a leak and runs the input again to look.
  ResetMemoryPlatform();
  return 0;
}
