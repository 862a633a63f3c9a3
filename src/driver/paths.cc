// SPDX-License-Identifier: MIT
#include "driver/paths.h"

#include <string.h>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/shift_jis.h"
#include "session/batch_file_name.h"

namespace {

// Builds the menu and batch file paths from the DOS command tail, the program's own path and the
// environment, and works out which DOS limit shortened them. Both formulas split a source path
// with SplitPath and turn to an environment variable when its directory part is empty. The two
// limit functions receive nothing from the formulas: they retrace the same steps on the longer
// source values, so a change to one side must be matched in the other.
constexpr uint8_t kBackslash = 0x5C;
constexpr size_t kEnvironmentNameLimit = 31;

bool IsSeparator(uint8_t c) { return c <= 0x20; }

// The command tail as DOS hands it over: only the bytes within its length.
const uint8_t* TailBytes(size_t* size) {
  *size = g_dos.command_tail[0];
  // The length byte is clamped so that scans bounded by it stay within the tail's capacity.
  if (*size > kCommandTailCapacity) *size = kCommandTailCapacity;
  return g_dos.command_tail + 1;
}

// Finds argument `wanted` (from 0); false when there are fewer.
bool FindArgument(int wanted, size_t* start, size_t* size) {
  size_t tail_size;
  const uint8_t* tail = TailBytes(&tail_size);
  int seen = 0;
  size_t i = 0;
  while (i < tail_size) {
    if (IsSeparator(tail[i])) {
      i++;
      continue;
    }
    size_t begin = i;
    while (i < tail_size && !IsSeparator(tail[i])) i++;
    // For the tail " A BC" and wanted 1, the run A raises seen to 1, then BC returns start 3 and
    // size 2, counted from the byte after the length.
    if (seen == wanted) {
      *start = begin;
      *size = i - begin;
      return true;
    }
    seen++;
  }
  return false;
}

// How SplitPath steps through a path: these first bytes begin a two-byte
// character, whatever follows them.
size_t PathCharacterWidth(uint8_t first) {
  // Bytes A0h to DFh, which include the single-byte kana, count as one, so a backslash after them
  // is a real one.
  return (first >= 0x80 && first <= 0x9F) || first >= 0xE0 ? 2 : 1;
}

// True when the last character, taken whole, is a backslash: the second
// byte 5Ch of a double-byte character is not one.
bool EndsInBackslash(const ShortString<67>& d) {
  size_t i = 0;
  size_t last = 0;
  while (i < d.length) {
    last = i;
    i += PathCharacterWidth(d.bytes[i]);
  }
  // For the bytes 'C', ':', 5Ch, 95h, 5Ch, last stops at 3 while length - 1 is 4, so the result is
  // false. A pair cut in half moves i past the length and fails too.
  return d.length > 0 && i == d.length && last == d.length - 1u &&
         d.bytes[last] == kBackslash;
}

// Where SplitPath ends the directory part: after the last backslash. The
// scan stops before the last byte, so a trailing backslash stays in the
// name.
size_t DirectoryPartSize(const uint8_t* bytes, size_t size) {
  size_t last = 0;
  size_t i = 0;
  while (i + 1 < size) {
    if (bytes[i] == kBackslash) last = i + 1;
    i += PathCharacterWidth(bytes[i]);
  }
  return last;
}

// The limit that cut the variable's value on its way to a directory.
uint16_t EnvironmentDirectoryLimit(std::string_view variable) {
  ShortString<255> value = LookupEnvironment(variable);
  if (value.length > kDosDirectoryLimit) return kDosDirectoryLimit;
  // Below 67 bytes there is room for the backslash DirectoryFromEnvironment appends; at exactly 67
  // nothing is lost only if the value already ends in one.
  if (value.length < kDosDirectoryLimit) return 0;
  ShortString<67> d;
  AssignShort(d, value);
  return EndsInBackslash(d) ? 0 : kDosDirectoryLimit;
}

}  // namespace

int ArgumentCount() {
  // The first index FindArgument can't find equals the count.
  int count = 0;
  size_t start, size;
  while (FindArgument(count, &start, &size)) count++;
  return count;
}

ShortString<127> FirstArgument() {
  ShortString<127> argument;
  size_t start, size;
  if (FindArgument(0, &start, &size)) {
    AssignShort(argument, g_dos.command_tail + 1 + start, size);
  }
  return argument;
}

ShortString<255> ProgramPath() {
  ShortString<255> path;
  uint8_t major, minor;
  DosGetVersion(&major, &minor);
  if (major < 3) return path;
  const char* stored = DosProgramPath();
  AssignShort(path, stored, strnlen(stored, 255));
  return path;
}

void SplitPath(const uint8_t* path, size_t size, ShortString<67>& directory,
               ShortString<12>& name) {
  ShortString<kDosPathLimit> s;
  AssignShort(s, path, size);
  size_t last = DirectoryPartSize(s.bytes, s.length);
  AssignShort(directory, s.bytes, last);
  AssignShort(name, s.bytes + last, s.length - last);
}

ShortString<255> LookupEnvironment(std::string_view name) {
  uint8_t key[2 * kEnvironmentNameLimit + 1];
  size_t key_size = 0;
  size_t n = name.size() < kEnvironmentNameLimit ? name.size() : kEnvironmentNameLimit;
  for (size_t i = 0; i < n; i++) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    // A pair is copied whole, because capitalizing a second byte such as 61h would name a
    // different character.
    if (IsSjisLeadByte(c) && i + 1 < n) {
      key[key_size++] = c;
      key[key_size++] = static_cast<uint8_t>(name[++i]);
    } else {
      key[key_size++] = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c;
    }
  }
  // With '=' in the key, VELMPATH can't match an entry named VELMPATHX.
  key[key_size++] = '=';

  ShortString<255> value;
  const uint8_t* strings = DosEnvironmentStrings();
  size_t at = 0;
  while (at < kEnvironmentBlockSize && strings[at] != 0) {
    const uint8_t* entry = strings + at;
    size_t length = strnlen(reinterpret_cast<const char*>(entry), kEnvironmentBlockSize - at);
    if (length >= key_size && memcmp(entry, key, key_size) == 0) {
      AssignShort(value, entry + key_size, length - key_size);
      return value;
    }
    at += length + 1;
  }
  return value;
}

ShortString<67> DirectoryFromEnvironment(std::string_view variable) {
  ShortString<67> d;
  AssignShort(d, LookupEnvironment(variable));
  // An empty value stays empty; a lone backslash would point the file at the root directory.
  if (d.length > 0 && !EndsInBackslash(d)) AppendShort(d, "\\");
  return d;
}

ShortString<79> MenuFilePath() {
  ShortString<127> argument = FirstArgument();
  ShortString<67> directory;
  ShortString<12> name;
  SplitPath(argument.bytes, argument.length, directory, name);
  if (directory.length == 0) directory = DirectoryFromEnvironment("velmpath");
  // 67 directory bytes and 12 name bytes fill the 79 exactly, so joining them cuts nothing more.
  ShortString<79> path;
  AssignShort(path, directory);
  AppendShort(path, name);
  return path;
}

ShortString<74> BatchFilePath() {
  ShortString<255> own = ProgramPath();
  ShortString<67> directory;
  ShortString<12> name;
  SplitPath(own.bytes, own.length, directory, name);
  if (directory.length == 0) directory = DirectoryFromEnvironment("batpath");
  ShortString<74> path;
  AssignShort(path, directory);
  AppendShort(path, kBatchFileName);
  return path;
}

uint16_t MenuFilePathLimit() {
  ShortString<127> argument = FirstArgument();
  // The checks follow the order of the cuts in SplitPath, so the earliest one is reported. Past
  // this line the argument is at most 79 bytes and splits just as it does there.
  if (argument.length > kDosPathLimit) return kDosPathLimit;
  size_t last = DirectoryPartSize(argument.bytes, argument.length);
  if (last > kDosDirectoryLimit) return kDosDirectoryLimit;
  if (argument.length - last > kDosNameLimit) return kDosNameLimit;
  return last == 0 ? EnvironmentDirectoryLimit("velmpath") : 0;
}

uint16_t BatchFilePathLimit() {
  // Only the directory of the program's path counts; its name is dropped.
  ShortString<255> own = ProgramPath();
  size_t cut = own.length < kDosPathLimit ? own.length : kDosPathLimit;
  size_t last = DirectoryPartSize(own.bytes, cut);
  // A different last backslash within the first 79 bytes means that cut reached the directory; a
  // long file name alone leaves both results equal.
  if (DirectoryPartSize(own.bytes, own.length) != last) return kDosPathLimit;
  if (last > kDosDirectoryLimit) return kDosDirectoryLimit;
  return last == 0 ? EnvironmentDirectoryLimit("batpath") : 0;
}

void NoteCutPath(const ShortString<79>& path, uint16_t limit) {
  if (limit == 0) return;
  char text[80];
  memcpy(text, path.bytes, path.length);
  text[path.length] = '\0';
  HostNotePathCut(text, limit);
}
