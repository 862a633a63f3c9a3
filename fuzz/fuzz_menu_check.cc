// SPDX-License-Identifier: MIT
// The menu file checker on a menu file built from the input as lines of
// the five kinds, read as the menu reader's target reads it
// (menu_file_input.h). What it reports is compared with a model of what
// it must find, worked out on the file's lines as the line rules cut them:
// for each line what its bytes, its kind and its place in the file call
// for, then what only the whole file tells. The findings come in line
// order; past the first 100 the latest lines are only counted, and a file
// that looks like UTF-8 has that one finding instead of its byte errors.
// The checker comes back, closes the file, writes and draws nothing.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "check/menu_check.h"
#include "fuzz_input.h"
#include "menu_file_input.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"
#include "selector/key_table.h"

namespace {

constexpr uint16_t kReturned = 0xFFFF;  // RunAsProcess: the body came back
constexpr size_t kCommandKept = 128;
constexpr size_t kTitleShown = 72;
constexpr int kShownMenus = kCheckedRows - 4;  // the box's item rows on the checked screen

uint8_t At(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

// ---- Shift-JIS and UTF-8, as byte ranges ----

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsSingle(uint8_t b) { return b <= 0x7F || (b >= 0xA1 && b <= 0xDF); }
bool IsOneCell(uint8_t lead, uint8_t trail) {
  unsigned code = lead << 8 | trail;
  return code >= 0x8540 && code <= 0x869E;
}

// The place (from 0) of the first byte that begins no Shift-JIS character,
// or npos. A lead byte as the very last byte is let pass when the text may
// be split there.
size_t FirstBadByte(std::string_view s, bool end_may_split) {
  for (size_t i = 0; i < s.size(); i++) {
    uint8_t b = At(s, i);
    if (IsSingle(b)) continue;
    if (!IsLead(b)) return i;
    if (i + 1 == s.size()) return end_may_split ? std::string_view::npos : i;
    if (!IsTrail(At(s, i + 1))) return i;
    i++;
  }
  return std::string_view::npos;
}

bool EndsInLoneLead(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) i += IsLead(At(s, i)) ? 2 : 1;
  return i > s.size();
}

enum Utf8 { kAscii, kMultibyte, kNotUtf8 };

// A sequence the line's cut ends is held neither for UTF-8 nor against it:
// the rest of it was not read.
Utf8 JudgeUtf8(std::string_view s, bool cut) {
  Utf8 seen = kAscii;
  for (size_t i = 0; i < s.size();) {
    uint8_t b = At(s, i);
    size_t n = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
    if (n == 0) return kNotUtf8;
    for (size_t k = 1; k < n && i + k < s.size(); k++) {
      if ((At(s, i + k) & 0xC0) != 0x80) return kNotUtf8;
    }
    if (i + n > s.size()) return cut ? seen : kNotUtf8;
    if (n > 1) seen = kMultibyte;
    i += n;
  }
  return seen;
}

// The cells a heading takes: a double-byte character two, NEC's half-width
// ones one, any other byte (a last lead byte too) one.
uint32_t Cells(std::string_view s) {
  uint32_t cells = 0;
  for (size_t i = 0; i < s.size(); i++, cells++) {
    if (IsLead(At(s, i)) && i + 1 < s.size()) {
      if (!IsOneCell(At(s, i), At(s, i + 1))) cells++;
      i++;
    }
  }
  return cells;
}

// Whether some key gives the letter, as the key table has it (letters in
// upper case, as headers have them), leaving out the keys that move or pick;
// and whether a key off the numeric keypad (key codes 40h to 50h) gives it.
struct Keys {
  bool reachable[256] = {};
  bool off_keypad[256] = {};
  Keys() {
    for (int code = 0; code < 256; code++) {
      uint8_t c = KeyTable.entries[code];
      uint8_t letter = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      reachable[letter] = true;
      if (code < 0x40 || code > 0x50) off_keypad[letter] = true;
    }
    for (uint8_t c : {kKeyUp, kKeyDown, kKeyReturn, kKeySpace, kKeyEscape}) reachable[c] = false;
  }
};

// ---- What the checker must find ----

struct Finding {
  uint32_t line;
  MenuFindingKind kind;
  uint32_t number;
  uint8_t byte;
};

bool operator<(const Finding& a, const Finding& b) {
  return std::tie(a.line, a.kind, a.number, a.byte) < std::tie(b.line, b.kind, b.number, b.byte);
}
bool operator==(const Finding& a, const Finding& b) { return !(a < b) && !(b < a); }

struct Model {
  std::vector<Finding> found;
};

Model Expect(const std::string& file, size_t heap_size) {
  static const Keys keys;
  Model model;
  std::vector<Finding>& found = model.found;
  auto add = [&](uint32_t line, MenuFindingKind kind, uint32_t number = 0, uint8_t byte = 0) {
    found.push_back({line, kind, number, byte});
  };
  const uint32_t heap = static_cast<uint32_t>(heap_size);
  if (heap_size < sizeof(MenuRecord)) {
    add(1, kFindingHeapUsedUp, heap);
    return model;
  }
  size_t heap_left = heap_size - sizeof(MenuRecord);

  uint32_t line_number = 0, crlf_lines = 0;
  bool last_ends_mid_line = false;
  uint32_t first_utf8_line = 0;
  bool not_utf8 = false;
  std::vector<uint32_t> menu_lines;
  size_t longest_title = 0;
  uint32_t key_lines[256] = {};
  uint32_t header_line = 0;
  size_t commands = 0;  // of the current menu
  std::string_view heading;
  uint32_t heading_line = 0;

  MenuFileLines lines{file};
  for (MenuFileLine whole; lines.Next(&whole);) {
    const uint32_t n = ++line_number;
    const std::string_view line = whole.text.substr(0, kLineKept);
    const uint32_t size = static_cast<uint32_t>(whole.text.size());
    const bool cut = size > kLineKept;
    const char first = line.empty() ? 0 : line[0];
    const bool command = !line.empty() && first != ';' && first != '*' && first != '#';

    if (whole.end == kMenuEndCrLf) crlf_lines++;
    last_ends_mid_line = whole.end == kMenuEndCr || whole.end == kMenuEndFile;
    Utf8 form = JudgeUtf8(line, cut);
    if (form == kNotUtf8) not_utf8 = true;
    if (form == kMultibyte && first_utf8_line == 0) first_utf8_line = n;

    if (n == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") add(1, kFindingByteOrderMark);
    uint32_t line_feeds = static_cast<uint32_t>(std::count(whole.text.begin(), whole.text.end(), '\n'));
    if (line_feeds > 0) {
      // LF bytes in a first line that no CR ends: the editor's line ends.
      if (n == 1 && (whole.end == kMenuEndFile || whole.end == kMenuEndMarker)) {
        add(1, kFindingLineFeedsOnly, size);
      } else {
        add(n, kFindingLineFeedInLine, line_feeds);
      }
    }
    if (cut && !command) add(n, kFindingLongLine, size);

    if (first == '*') {
      // The byte after the key letter is skipped: a lead byte there splits
      // a character, and the title is not judged further.
      std::string_view title = line.size() > 3 ? line.substr(3) : std::string_view();
      if (line.size() > 3 && IsLead(At(line, 2))) {
        add(n, kFindingSkippedLeadByte, 0, At(line, 2));
      } else if (size_t bad = FirstBadByte(title, true); bad != std::string_view::npos) {
        add(n, kFindingNotShiftJis, static_cast<uint32_t>(4 + bad), At(title, bad));
      }
      if (heap_left < sizeof(MenuRecord)) {
        add(n, kFindingHeapUsedUp, heap);
        break;  // where a run ends, and so does the check
      }
      heap_left -= sizeof(MenuRecord);
      menu_lines.push_back(n);
      header_line = n;
      commands = 0;
      longest_title = std::max(longest_title, title.size());
      uint8_t key = line.size() < 2 ? ' ' : At(line, 1);
      if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
      if (key == ' ') {
        add(n, kFindingKeyBlank);
      } else if (!keys.reachable[key]) {
        add(n, kFindingKeyUnreachable, 0, key);
      } else {
        if (!keys.off_keypad[key]) add(n, kFindingKeyKeypadOnly, 0, key);
        // The key picks the last menu with its letter: the one before is lost.
        if (key_lines[key] != 0) add(key_lines[key], kFindingKeyDuplicate, n, key);
        key_lines[key] = n;
      }
      if (EndsInLoneLead(title)) add(n, kFindingTitleLoneLeadByte, 0, At(title, title.size() - 1));
      if (title.size() > kTitleShown) add(n, kFindingTitleTooLong, static_cast<uint32_t>(title.size()));
    } else if (first == '#') {
      heading = line.substr(1);
      heading_line = n;
      if (size_t bad = FirstBadByte(heading, cut); bad != std::string_view::npos) {
        add(n, kFindingNotShiftJis, static_cast<uint32_t>(2 + bad), At(heading, bad));
      }
    } else if (command) {
      std::string_view kept = line.substr(0, kCommandKept);
      if (size_t bad = FirstBadByte(kept, size > kept.size()); bad != std::string_view::npos) {
        add(n, kFindingNotShiftJis, static_cast<uint32_t>(1 + bad), At(kept, bad));
      }
      if (whole.end == kMenuEndMarker && lines.GoesOnPastEnd()) {
        add(n, kFindingEndMarkerInCommand, size);
      } else if (size > kCommandKept) {
        add(n, kFindingLongCommand, size);
      }
      if (menu_lines.empty()) {
        add(n, kFindingCommandBeforeMenus);
      } else if (++commands == kMaxCommands + 1) {
        add(n, kFindingTooManyCommands, header_line);  // once a menu
      }
    }
  }

  if (crlf_lines > 0 && last_ends_mid_line) add(line_number, kFindingEndsMidLine, crlf_lines);
  if (first_utf8_line != 0 && !not_utf8) {
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const Finding& f) {
                                 return f.kind == kFindingNotShiftJis ||
                                        f.kind == kFindingTitleLoneLeadByte;
                               }),
                found.end());
    add(first_utf8_line, kFindingLooksLikeUtf8);
  }
  if (menu_lines.empty()) {
    add(1, kFindingNoMenus);
    return model;
  }
  if (menu_lines.size() > kShownMenus) add(menu_lines[kShownMenus], kFindingTooManyMenus, kShownMenus);
  // The heading stands in the box's top border, between its corners.
  uint32_t room = static_cast<uint32_t>(std::min(longest_title, kTitleShown) + 3);
  uint32_t cells = Cells(heading);
  if (cells > room) add(heading_line, kFindingHeadingTooLong, cells, static_cast<uint8_t>(room));
  return model;
}

// ---- Against what the checker reported ----

// Whether every finding of `part` is among `whole`, both sorted, each
// counted as often as it stands.
bool Among(const std::vector<Finding>& part, const std::vector<Finding>& whole) {
  return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

void Compare(const MenuCheck& check, Model& model) {
  Require(check.count >= 0 && check.count <= kMostFindings, "findings within their array");
  std::vector<Finding> reported;
  for (int i = 0; i < check.count; i++) {
    const MenuFinding& f = check.findings[i];
    if (i > 0) Require(check.findings[i - 1].line <= f.line, "findings in line order");
    Require(DescribeMenuFinding(f).length > 0, "every finding has its text");
    reported.push_back({f.line, f.kind, f.number, f.byte});
  }
  std::vector<Finding>& expected = model.found;
  std::sort(expected.begin(), expected.end());
  std::sort(reported.begin(), reported.end());
  if (check.more == 0) {
    Require(reported == expected, "the findings the file calls for");
    return;
  }
  Require(Among(reported, expected), "only findings the file calls for");
  Require(check.more == expected.size() - reported.size(), "the rest counted");
  // Past the limit the latest lines go; the byte errors UTF-8 explains go
  // after that, and the findings they had pushed out take their room.
  Require(check.count == kMostFindings, "the list full before any is only counted");
  uint32_t last = reported.back().line;
  std::vector<Finding> earlier;
  for (const Finding& f : expected) {
    if (f.line < last) earlier.push_back(f);
  }
  Require(Among(earlier, reported), "the findings of the earliest lines listed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  std::string file = SetUpMenuFile(in);
  size_t heap_size = g_dos.heap_size;
  static MenuCheck check;
  uint16_t code = RunAsProcess([&]() { CheckMenuFile(check, 0); });
  Require(code == kReturned, "the checker comes back");
  Require(check.io_result == 0, "the file is read");
  Require(OpenMemoryHandles() == 0, "the checker closes the file");
  Require(!MemoryFileExists("VLM.BAT") && !g_memory_host.display_started &&
              g_memory_host.standard_output.empty(),
          "the checker writes and draws nothing");
  Require(g_dos.heap_used <= g_dos.heap_size, "heap within its size");

  Model model = Expect(file, heap_size);
  Compare(check, model);
  // What the check reserved goes back within the input, or libFuzzer takes
  // it for a leak and runs the input again to look.
  ResetMemoryPlatform();
  return 0;
}
