// Arbitrary bytes split into a path (also the command tail), a variable
// name and a raw environment block. Every path operation is checked for
// its capacities and shape, and against a plain reading of the path rules
// written here on its own.
//
// Input: flags, path length, name length, the path, the name, the block.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_input.h"
#include "driver/paths.h"
#include "platform/dos.h"
#include "platform/memory/memory_host.h"

namespace {

constexpr uint8_t kBackslash = 0x5C;

uint8_t At(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

std::string Cut(const std::string& s, size_t n) { return s.substr(0, n); }

// The width of the character a byte begins, as the path scan counts it.
size_t PathWidth(uint8_t c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0 ? 2 : 1; }

bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The place after the last separator, counted in whole characters and never
// looking at the last byte.
size_t LastSeparator(const std::string& s) {
  size_t last = 0;
  for (size_t i = 1; i < s.size(); i += PathWidth(At(s, i - 1))) {
    if (At(s, i - 1) == kBackslash) last = i;
  }
  return last;
}

struct Split {
  std::string directory;
  std::string name;
};

Split ExpectSplit(const std::string& path) {
  std::string s = Cut(path, 79);
  size_t last = LastSeparator(s);
  return {Cut(s.substr(0, last), 67), Cut(s.substr(last), 12)};
}

std::string ExpectLookup(const std::string& name) {
  size_t n = name.size() < 31 ? name.size() : 31;
  std::string key;
  for (size_t i = 0; i < n; i++) {
    uint8_t c = At(name, i);
    if (IsLeadByte(c) && i + 1 < n) {
      key += name[i];
      key += name[++i];
    } else {
      key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
  }
  key += '=';
  const char* p = reinterpret_cast<const char*>(g_dos.environment);
  while (*p != '\0') {
    std::string entry(p);
    if (entry.compare(0, key.size(), key) == 0) return Cut(entry.substr(key.size()), 255);
    p += entry.size() + 1;
  }
  return "";
}

// True when the last whole character is a backslash of its own; a second
// byte 5Ch of a double-byte character is none.
bool EndsInSeparator(const std::string& d) {
  size_t i = 0;
  size_t last = 0;
  while (i < d.size()) {
    last = i;
    i += PathWidth(At(d, i));
  }
  return !d.empty() && i == d.size() && At(d, last) == kBackslash;
}

std::string ExpectDirectory(const std::string& variable) {
  std::string d = Cut(ExpectLookup(variable), 67);
  if (!d.empty() && !EndsInSeparator(d)) d = Cut(d + "\\", 67);
  return d;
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
  size_t last = LastSeparator(s);
  bool directory_cut = last > 67;
  Require(d.empty() || directory_cut || d.back() == '\\', "directory ends in a backslash");
  Require(s.compare(0, d.size(), d) == 0, "directory is the path's start");
  if (!directory_cut) {
    Require(s.compare(0, d.size() + n.size(), d + n) == 0, "directory and name are a prefix");
  }
  Require(n.empty() == s.empty(), "a path that is not empty keeps a name");

  Split expected = ExpectSplit(path);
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
