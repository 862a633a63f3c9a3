// SPDX-License-Identifier: MIT
#include "session/session_batch.h"

#include <limits.h>

// Both checks judge values handed in and touch no descriptor: the first failing test names the
// trouble, and digits are read by hand so that signs and blanks fail.
std::string PrivateDirectoryTrouble(const struct stat& st, uid_t uid) {
  if (!S_ISDIR(st.st_mode)) return "it is not a directory";
  if (st.st_uid != uid) return "it belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others can write to it";
  return std::string();
}

int SessionDescriptorOf(const char* value) {
  if (value == nullptr || *value == '\0') return -1;
  long fd = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || fd > INT_MAX / 10) return -1;
    fd = fd * 10 + (*c - '0');
  }
  // Where long is wider than int, 2147483648 gets past the loop and is refused here.
  return fd <= INT_MAX ? static_cast<int>(fd) : -1;
}
