// SPDX-License-Identifier: MIT
#include "platform/host/mapping/settings.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/dos.h"

namespace {

// Turns three text values into the settings of the emulated machine and gives up at the first one
// it cannot read. ReadSettings stores the defaults, hands each value that is neither null nor
// empty to its parser, and builds the problem line when a parser says no. The parsers work on
// locals and store a result only once the whole text has passed. Drive roots are kept as written
// until ResolveDriveRoots makes them absolute; DriveRoot looks one up by letter.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of decimal digits no greater than `largest`.
bool ParseNumber(std::string_view text, uint64_t largest, uint64_t* value) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so n cannot wrap: the callers' limits go up to 2^30, and ten times
    // that is far below 2^64. With 255 as the limit, "256" goes through 2 and 25 and stops at 256.
    if (n > largest) return false;
  }
  *value = n;
  return true;
}

int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

bool ParseDriveEntry(std::string_view entry, DriveMap* drives) {
  if (entry.empty()) return true;
  // The size test has to come before entry[1] is read. Three bytes are a letter, "=" and one byte
  // of directory, so "D=" is refused.
  if (entry.size() < 3 || entry[1] != '=') return false;
  int drive = DriveIndex(entry[0]);
  if (drive < 0) return false;
  drives->roots[drive] = std::string(entry.substr(2));
  return true;
}

// The value as the message shows it: in quotes, control bytes as \xNN
// (they could steer the terminal), cut off when long.
std::string Quoted(std::string_view value) {
  constexpr size_t kShown = 60;
  std::string quoted = "\"";
  for (size_t i = 0; i < value.size() && i < kShown; i++) {
    // Where char is signed, a byte from 0x80 up would be negative: it would pass for a control
    // byte and index kHex below its start.
    unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      quoted += "\\x";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 15];
    } else {
      quoted += static_cast<char>(c);
    }
  }
  quoted += value.size() > kShown ? "\"..." : "\"";
  return quoted;
}

void Complain(std::string* problem, const char* name, std::string_view value,
              const char* accepted) {
  *problem = std::string("velmora: ") + name + " is " + Quoted(value) + "; " + accepted;
}

bool Given(const char* value) { return value != nullptr && value[0] != '\0'; }

std::string ResolveRoot(const std::string& root, std::string_view cwd) {
  std::string path = root;
  if (path[0] != '/') {
    std::string base(cwd);
    // Keeps a cwd of "/" from giving "//real".
    if (base.empty() || base.back() != '/') base += '/';
    path = base + path;
  }
  char resolved[PATH_MAX];
  // When realpath fails, as for a directory that does not exist, the joined path stays, with any
  // ".." still in it.
  if (realpath(path.c_str(), resolved) != nullptr) path = resolved;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool ParseDosVersion(std::string_view text, uint8_t* major, uint8_t* minor) {
  size_t dot = text.find('.');
  std::string_view major_text = text.substr(0, dot);
  std::string_view minor_text =
      dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  uint64_t major_value = 0;
  uint64_t minor_value = 0;
  if (!ParseNumber(major_text, 255, &major_value) || major_value == 0) {
    return false;
  }
  // "6" passes with minor 0, but "6." has a dot and so needs digits after it.
  if (dot != std::string_view::npos) {
    // The minor part is hundredths: "3.3" is DOS 3.30.
    if (minor_text.size() > 2 || !ParseNumber(minor_text, 99, &minor_value)) {
      return false;
    }
    // Two digits are taken as they are: "3.03" stores 3.
    if (minor_text.size() == 1) minor_value *= 10;
  }
  *major = static_cast<uint8_t>(major_value);
  *minor = static_cast<uint8_t>(minor_value);
  return true;
}

bool ParseHeapSize(std::string_view text, size_t* size) {
  uint64_t value = 0;
  if (!ParseNumber(text, kLargestHeapSize, &value) || value == 0) return false;
  *size = static_cast<size_t>(value);
  return true;
}

bool ParseDriveMap(std::string_view text, DriveMap* drives) {
  DriveMap parsed = *drives;
  while (!text.empty()) {
    size_t end = text.find(';');
    if (!ParseDriveEntry(text.substr(0, end), &parsed)) return false;
    // Without this break the loop would not end: npos + 1 wraps to 0, and nothing would be
    // removed.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  *drives = parsed;
  return true;
}

void ResolveDriveRoots(DriveMap* drives, std::string_view cwd) {
  for (std::string& root : drives->roots) {
    // An empty root must be skipped: ResolveRoot would turn it into cwd and so map a letter nobody
    // gave.
    if (!root.empty()) root = ResolveRoot(root, cwd);
  }
}

bool ReadSettings(const char* version, const char* heap, const char* drives,
                  HostSettings* settings, std::string* problem) {
  *settings = HostSettings{6, 20, kDefaultHeapSize, {}};
  if (Given(version) &&
      !ParseDosVersion(version, &settings->dos_major, &settings->dos_minor)) {
    Complain(problem, "VELMORA_DOS_VERSION", version,
             "it takes a DOS version as major or major.minor, the major 1 to "
             "255, the minor one or two digits (e.g. 6.20)");
    return false;
  }
  // A refusal from here on leaves `settings` partly filled, with the version already read.
  if (Given(heap) && !ParseHeapSize(heap, &settings->heap_size)) {
    Complain(problem, "VELMORA_HEAP", heap,
             "it takes a heap size in bytes, decimal digits only, from 1 to "
             "1073741824 (e.g. 4194304)");
    return false;
  }
  if (Given(drives) && !ParseDriveMap(drives, &settings->drives)) {
    Complain(problem, "VELMORA_DRIVES", drives,
             "it takes drive letters mapped to directories, letter=directory "
             "separated by ';' (e.g. C=/srv/dos;A=/mnt/floppy)");
    return false;
  }
  return true;
}

const std::string* DriveRoot(const DriveMap& drives, char letter) {
  int drive = DriveIndex(letter);
  if (drive < 0 || drives.roots[drive].empty()) return nullptr;
  // Points into the map, so it holds only while the map lives and this root is unchanged.
  return &drives.roots[drive];
}
