// SPDX-License-Identifier: MIT
// A menu file built from the input as lines of the five kinds. The first
// byte sizes the heap, so that running out of memory is reached as often as
// a clean end; the rest describes the file line by line (ShapeMenuFile). The
// store that LoadMenuFile leaves is compared with what a small reader of the
// line rules of its own expects, down to the byte, also when the run ended
// early. The menu file checker then reads the same file and must come back,
// with its findings in order and naming why the run ended early.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "check/menu_check.h"
#include "fuzz_input.h"
#include "menu/menu_reader.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"

namespace {

constexpr uint16_t kReturned = 0xFFFF;  // RunAsProcess: the body came back
// Past the reader's 32 KB buffer and its refill, and no further: a larger
// file only takes longer.
constexpr size_t kLargestFile = 40000;
constexpr uint16_t kRangeError = 201;   // a 61st command line in a menu
constexpr size_t kLineKept = 255;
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

// ---- The file ----

// Each line of the file is a record of the input: a byte that says its
// kind, how it ends and how often it stands there, then its text (a length
// byte and that many bytes). Kind 0 is an empty line, then a comment, a
// menu header, the heading, a command line; kind 5 puts the text as it is,
// with no line end of its own, and kind 6 a 1Ah mark before it (what
// follows is past the file's end); kind 7 is a command line again. A line
// ends in CR LF, a lone CR, a lone LF or nothing (it runs on into the
// next). A command line may stand twice, or 61 times (cut to 32 bytes) for
// a 61st command line; raw text may stand 128 times, for the reader's
// buffer refill. Files stay small unless an input asks for a large one.
std::string ShapeMenuFile(Input& in) {
  static const char* const kKindStarts[8] = {"", ";", "*", "#", "", "", "\x1A", ""};
  static const char* const kEnds[4] = {"\r\n", "\r", "\n", ""};
  std::string file;
  file.reserve(1024);
  while (in.size > 0 && file.size() < kLargestFile) {
    uint8_t shape = in.Byte();
    int kind = shape & 7;
    int times = shape >> 5;
    size_t length = in.Byte();
    std::string_view text(reinterpret_cast<const char*>(in.data), std::min(length, in.size));
    in.data += text.size(), in.size -= text.size();
    bool command = kind == 4 || kind == 7;
    int repeats = 1;
    if (command && times == 6) repeats = 2;
    if (command && times == 7) repeats = 61, text = text.substr(0, 32);
    if (kind == 5 && times == 7) repeats = 128;
    size_t start = file.size();
    if (kind != 0) file.append(kKindStarts[kind]).append(text);
    if (kind != 5 && kind != 6) file += kEnds[(shape >> 3) & 3];
    size_t line = file.size() - start;
    for (int n = repeats; n > 1 && file.size() < kLargestFile; n--) file.append(file, start, line);
  }
  if (file.size() > kLargestFile) file.resize(kLargestFile);
  return file;
}

// ---- What the run should leave ----

// A line ends at CR, and one LF right after the CR goes with it; the file
// ends at its end or at its first 1Ah. Of each line 255 bytes are kept.
// Each line in turn, as a piece of the file; false at the end.
struct Lines {
  std::string_view file;
  size_t at = 0;
  size_t end = std::min(file.find('\x1A'), file.size());

  bool Next(std::string_view* line) {
    if (at >= end) return false;
    size_t cr = file.find('\r', at);
    size_t stop = cr == std::string_view::npos || cr > end ? end : cr;
    *line = file.substr(at, std::min(stop - at, kLineKept));
    at = stop;
    if (at < end) {
      at++;
      if (at < end && file[at] == '\n') at++;
    }
    return true;
  }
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
  Lines lines{file};
  for (std::string_view line; lines.Next(&line);) {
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

bool Found(const MenuCheck& check, MenuFindingKind kind) {
  for (int i = 0; i < check.count; i++) {
    if (check.findings[i].kind == kind) return true;
  }
  return false;
}

void CheckTheChecker(const std::string& file, size_t heap_size, const Expected& e) {
  ResetMemoryPlatform();
  static const char kTail[] = " FUZZ.MNU";
  SetDosCommandTail(kTail, sizeof kTail - 1);
  PutMemoryFile("FUZZ.MNU", file);
  g_dos.heap_size = heap_size;
  static MenuCheck check;
  uint16_t code = RunAsProcess([&]() { CheckMenuFile(check, 0); });
  Require(code == kReturned, "the checker comes back");
  Require(check.io_result == 0, "the checker reads what the reader reads");
  Require(check.count >= 0 && check.count <= kMostFindings, "findings within their array");
  Require(OpenMemoryHandles() == 0, "the checker closes the file");
  for (int i = 0; i < check.count; i++) {
    Require(check.findings[i].line >= 1, "lines from 1");
    if (i > 0) Require(check.findings[i - 1].line <= check.findings[i].line, "findings in line order");
    Require(DescribeMenuFinding(check.findings[i]).length > 0, "every finding has its text");
  }
  if (check.more > 0) return;  // what the run ended on may be among those left out
  // The checker reads on past a 61st command line, where the run ends, and
  // stops where the heap is used up, as the run does.
  Require(Found(check, kFindingTooManyCommands) == (e.exit_code == kRangeError),
          "a 61st command line is found when the run ends on it");
  if (e.exit_code != kRangeError) {
    Require(Found(check, kFindingHeapUsedUp) == (e.exit_code == kHeapOverflow),
            "a used-up heap is found when the run ends on it");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t heap_size = data[0] == 0xFF ? kDefaultHeapSize : data[0] * 4096u;
  Input in{data + 1, size - 1};
  std::string file = ShapeMenuFile(in);

  ResetMemoryPlatform();
  SetMenuHeading(nullptr, 0);
  static const char kTail[] = " FUZZ.MNU";
  SetDosCommandTail(kTail, sizeof kTail - 1);
  PutMemoryFile("FUZZ.MNU", file);
  g_dos.heap_size = heap_size;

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

  CheckTheChecker(file, heap_size, e);
  // What the run reserved goes back within the input, or libFuzzer takes
  // it for a leak and runs the input again to look.
  ResetMemoryPlatform();
  return 0;
}
