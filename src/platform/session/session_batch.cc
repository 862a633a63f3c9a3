/*
 * Builds the path of a session's batch file and checks that a directory belongs to the given user
 * and is closed to writes by others.
 */
#include "platform/session/session_batch.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "platform/batch_file_name.h"

std::string SessionBatchPath(std::string_view session_dir) {
  std::string path(session_dir);
  if (path.empty() || path.back() != '/') path += '/';
  return path + kBatchFileName;
}

std::string PrivateDirectoryTrouble(const std::string& path, uid_t uid) {
  if (path.empty() || path[0] != '/') return "it is not an absolute path";
  struct stat st;
  // lstat looks at a final link itself; stat would follow it, and the link test below could never
  // hold.
  if (lstat(path.c_str(), &st) != 0) return strerror(errno);
  if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "it is not a directory";
  if (st.st_uid != uid) return "it belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others can write to it";
  return std::string();
}
