// SPDX-License-Identifier: MIT
// For the host tests: a directory of their own under /tmp, filled with small
// files and removed again with everything in it.
#ifndef VELMORA_PLATFORM_HOST_BASE_SCRATCH_DIRECTORY_H_
#define VELMORA_PLATFORM_HOST_BASE_SCRATCH_DIRECTORY_H_

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// The resolved path of a new, empty directory, or "" when none can be made.
inline std::string MakeScratchDirectory() {
  char name[] = "/tmp/velmora-host-XXXXXX";
  if (mkdtemp(name) == nullptr) return std::string();
  char resolved[PATH_MAX];
  return realpath(name, resolved) ? std::string(resolved) : std::string(name);
}

inline void RemoveTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
          continue;
        }
        RemoveTree(path + "/" + entry->d_name);
      }
      closedir(dir);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

inline bool WriteHostFile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) ==
            static_cast<ssize_t>(bytes.size());
  return close(fd) == 0 && ok;
}

// The whole file, or "<missing>" when it cannot be read.
inline std::string ReadHostFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  std::string bytes;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  close(fd);
  return bytes;
}

inline bool HostPathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

#endif  // VELMORA_PLATFORM_HOST_BASE_SCRATCH_DIRECTORY_H_
