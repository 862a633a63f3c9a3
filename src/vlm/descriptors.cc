// SPDX-License-Identifier: MIT
#include "vlm/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace {

void CloseOnExecFromThree() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) {
    // Without /proc: every number a descriptor can have.
    long most = sysconf(_SC_OPEN_MAX);
    if (most <= 0) most = 1024;
    for (long fd = 3; fd < most; ++fd) fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return;
  }
  std::vector<int> open_fds;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = strtol(entry->d_name, &end, 10);
    if (*end == '\0' && end != entry->d_name && fd > 2) open_fds.push_back(static_cast<int>(fd));
  }
  closedir(dir);  // its own descriptor is among them, and gone now
  for (int fd : open_fds) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

void SealDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open gives the lowest free number: this one.
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) _exit(127);
  }
  CloseOnExecFromThree();
}
