// SPDX-License-Identifier: MIT
// Arbitrary bytes split into a path (also the command tail), a variable
// name and a raw environment block. Every path operation is checked for
// its capacities and shape, and against a model of the path rules worked
// out another way: on the path's characters decoded once, and on the
// environment's entries as a list. The DOS limit that cut a path on its
// way (79, 67 or 12 bytes) is the one the model finds, and a cut path is
// noted for the user, a whole one not.
//
// Input: flags, path length, name length, the path, the name, the block.
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "driver/paths.h"
#include "platform/dos.h"
#include "platform/memory/memory_host.h"

namespace {

uint8_t At(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

std::string Cut(const std::string& s, size_t n) { return s.substr(0, n); }

// A path as the path rules read it, decoded once into its characters: a
// byte 80h-9Fh or E0h-FFh opens a two-byte character whatever follows it
// (the last one may lack its second byte), any other byte stands alone.
std::vector<std::string> PathCharacters(const std::string& s) {
  std::vector<std::string> characters;
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = At(s, i);
    size_t width = (c & 0xE0) == 0x80 || (c & 0xE0) == 0xE0 ? 2 : 1;
    characters.push_back(s.substr(i, width));
    i += width;
  }
  return characters;
}

std::string Joined(const std::vector<std::string>& characters, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; i++) s += characters[i];
  return s;
}

struct Split {
  std::string directory;
  std::string name;
  size_t directory_size;  // before the cut to 67 bytes
};

// The directory runs to the last backslash that is a character of its own;
// the path's last character never counts, so a backslash there stays in
// the name. The path is cut to 79 bytes first, as DOS holds it (`uncut`:
// not, to see what the cut took).
Split ExpectSplit(const std::string& path, bool uncut = false) {
  std::vector<std::string> characters = PathCharacters(uncut ? path : Cut(path, 79));
  size_t directory = 0;
  for (size_t i = 0; i + 1 < characters.size(); i++) {
    if (characters[i] == "\\") directory = i + 1;
  }
  std::string whole = Joined(characters, 0, directory);
  return {Cut(whole, 67), Cut(Joined(characters, directory, characters.size()), 12),
          whole.size()};
}

// The entries of the environment block, up to the empty one that ends them.
std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  const char* p = reinterpret_cast<const char*>(g_dos.environment);
  for (std::string entry = p; !entry.empty(); entry = p) {
    entries.push_back(entry);
    p += entry.size() + 1;
  }
  return entries;
}

// The name, cut to 31 bytes, is taken as Shift-JIS: a lead byte and the
// byte after it (when the cut leaves one) stay as they are, every other
// byte goes to upper case. The first entry that begins with it and "="
// gives the value.
std::string ExpectLookup(const std::string& name) {
  std::string cut = Cut(name, 31);
  std::string key;
  for (size_t i = 0; i < cut.size(); i++) {
    uint8_t c = At(cut, i);
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < cut.size()) {
      key += cut.substr(i++, 2);
    } else {
      key += static_cast<char>(toupper(c));
    }
  }
  key += '=';
  std::vector<std::string> entries = EnvironmentEntries();
  auto found = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
    return entry.compare(0, key.size(), key) == 0;
  });
  return found == entries.end() ? "" : Cut(found->substr(key.size()), 255);
}

// A directory needs no backslash added when its last character is one.
std::string ExpectDirectory(const std::string& variable) {
  std::string d = Cut(ExpectLookup(variable), 67);
  std::vector<std::string> characters = PathCharacters(d);
  if (!d.empty() && characters.back() != "\\") d = Cut(d + "\\", 67);
  return d;
}

// A directory from the variable is cut to 67 bytes, its backslash
// included.
uint16_t ExpectEnvironmentLimit(const std::string& variable) {
  std::string value = ExpectLookup(variable);
  std::vector<std::string> characters = PathCharacters(value);
  size_t whole = value.size() + (!value.empty() && characters.back() != "\\" ? 1 : 0);
  return whole > 67 ? 67 : 0;
}

// The DOS limit that cut the menu file's path on its way there, or 0: the
// argument is cut to 79 bytes, its directory to 67, its name to 12, and a
// directory from VELMPATH to 67.
uint16_t ExpectMenuLimit(const std::string& first) {
  if (first.size() > 79) return 79;
  Split split = ExpectSplit(first);
  if (split.directory_size > 67) return 67;
  if (first.size() - split.directory_size > 12) return 12;
  return split.directory_size == 0 ? ExpectEnvironmentLimit("velmpath") : 0;
}

// The batch file goes into the program's directory: the limit that cut
// it, or 0. Cutting the program's path to 79 bytes may end its directory
// elsewhere; the name is not used.
uint16_t ExpectBatchLimit(const std::string& own) {
  size_t directory = ExpectSplit(own).directory_size;
  if (ExpectSplit(own, true).directory_size != directory) return 79;
  if (directory > 67) return 67;
  return directory == 0 ? ExpectEnvironmentLimit("batpath") : 0;
}

std::vector<std::string> ExpectArguments(const std::string& tail) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (i < tail.size()) {
    if (At(tail, i) <= 0x20) {
      i++;
      continue;
    }
    size_t begin = i;
    while (i < tail.size() && At(tail, i) > 0x20) i++;
    arguments.push_back(tail.substr(begin, i - begin));
  }
  return arguments;
}

std::string ExpectProgramPath() {
  if (g_dos.version_major < 3) return "";
  const char* p = reinterpret_cast<const char*>(g_dos.environment);
  while (*p != '\0') p += strlen(p) + 1;
  return Cut(std::string(p + 3), 255);
}

void CheckSplit(const std::string& path) {
  ShortString<67> directory;
  ShortString<12> name;
  SplitPath(reinterpret_cast<const uint8_t*>(path.data()), path.size(), directory, name);
  Require(directory.length <= 67 && name.length <= 12, "split within capacity");

  std::string s = Cut(path, 79);
  std::string d = ShortText(directory);
  std::string n = ShortText(name);
  Split expected = ExpectSplit(path);
  bool directory_cut = expected.directory_size > 67;
  Require(d.empty() || directory_cut || d.back() == '\\', "directory ends in a backslash");
  Require(s.compare(0, d.size(), d) == 0, "directory is the path's start");
  if (!directory_cut) {
    Require(s.compare(0, d.size() + n.size(), d + n) == 0, "directory and name are a prefix");
  }
  Require(n.empty() == s.empty(), "a path that is not empty keeps a name");

  Require(d == expected.directory, "split directory");
  Require(n == expected.name, "split name");
}

void CheckEnvironment(const std::string& name) {
  ShortString<255> value = LookupEnvironment(name);
  Require(ShortText(value) == ExpectLookup(name), "environment value");

  ShortString<67> directory = DirectoryFromEnvironment(name);
  std::string d = ShortText(directory);
  std::string v = Cut(ShortText(value), 67);
  Require(d.length() <= 67, "directory within capacity");
  Require(d.compare(0, v.size(), v) == 0, "directory starts with the value");
  Require(d.size() <= v.size() + 1, "at most one backslash added");
  if (!v.empty() && v.size() < 67) Require(d.back() == '\\', "directory ends in a backslash");
  Require(d == ExpectDirectory(name), "directory from the environment");
}

void CheckFilePaths(const std::string& tail) {
  std::vector<std::string> arguments = ExpectArguments(Cut(tail, kCommandTailCapacity));
  Require(ArgumentCount() == static_cast<int>(arguments.size()), "argument count");
  std::string first = arguments.empty() ? "" : Cut(arguments[0], 127);
  Require(ShortText(FirstArgument()) == first, "first argument");

  Split menu = ExpectSplit(first);
  if (menu.directory.empty()) menu.directory = ExpectDirectory("velmpath");
  ShortString<79> menu_path = MenuFilePath();
  Require(ShortText(menu_path) == menu.directory + menu.name, "menu file path");

  std::string own = ExpectProgramPath();
  Require(ShortText(ProgramPath()) == own, "program's own path");
  Split batch = ExpectSplit(own);
  if (batch.directory.empty()) batch.directory = ExpectDirectory("batpath");
  ShortString<74> batch_path = BatchFilePath();
  Require(ShortText(batch_path) == batch.directory + "vlm.bat", "batch file path");

  uint16_t menu_limit = MenuFilePathLimit();
  Require(menu_limit == ExpectMenuLimit(first), "the limit that cut the menu file's path");
  Require(BatchFilePathLimit() == ExpectBatchLimit(own), "the limit that cut the batch path");
  // A cut is noted for the user with its path; a whole path is not.
  NoteCutPath(menu_path, menu_limit);
  std::vector<std::string> expected_notes;
  if (menu_limit != 0) {
    expected_notes.push_back(ShortText(menu_path) + "|" + std::to_string(menu_limit));
  }
  Require(g_memory_host.path_cuts == expected_notes, "a cut path is noted, a whole one not");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  uint8_t flags = in.Byte();
  size_t path_size = in.Byte();
  size_t name_size = in.Byte();
  std::string path = in.Bytes(path_size);
  std::string name = in.Bytes(name_size);
  // The rest is the block as DOS would hand it over; the zeros after it
  // always end it.
  std::string block = in.Bytes(kEnvironmentBlockSize - 512);

  ResetMemoryPlatform();
  g_dos.version_major = (flags & 1) ? 2 : 6;
  memcpy(g_dos.environment, block.data(), block.size());
  SetDosCommandTail(path.data(), path.size());

  CheckSplit(path);
  CheckEnvironment(name);
  CheckFilePaths(path);
  return 0;
}
