// SPDX-License-Identifier: MIT
// The directory a target runs the real shells in, and how it tells that a
// value wrote nothing there.
#ifndef VELMORA_FUZZ_SHELL_DIRECTORY_H_
#define VELMORA_FUZZ_SHELL_DIRECTORY_H_

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fuzz_input.h"

// A directory of the target's own under TMPDIR, made at the first call and
// removed at exit. With `present`, it holds one file of that name for a
// stray glob to find; without, a glob finds nothing. Every call returns
// the one directory the first call made.
inline const char* ShellDirectory(const char* present = nullptr) {
  static std::string directory;
  static std::string file;
  if (!directory.empty()) return directory.c_str();
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-fuzz-sh-XXXXXX";
  Require(mkdtemp(&pattern[0]) != nullptr, "shell directory created");
  directory = pattern;
  if (present != nullptr) {
    file = directory + "/" + present;
    FILE* f = fopen(file.c_str(), "w");
    Require(f != nullptr, "file created");
    fclose(f);
  }
  atexit([] {
    if (!file.empty()) unlink(file.c_str());
    rmdir(directory.c_str());
  });
  return directory.c_str();
}

// How many entries a directory has, "." and ".." included.
inline int EntriesOf(const char* dir) {
  DIR* d = opendir(dir);
  Require(d != nullptr, "directory there");
  int entries = 0;
  while (readdir(d) != nullptr) entries++;
  closedir(d);
  return entries;
}

#endif  // VELMORA_FUZZ_SHELL_DIRECTORY_H_
