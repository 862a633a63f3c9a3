// SPDX-License-Identifier: MIT
#include "vlm/batch_location.h"

#include "platform/host/mapping/path_mapping.h"

// Cuts and joins paths as text, so "." and ".." parts stay and a missing file is no error.
std::string DirectoryOfPath(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string AbsolutePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::string cwd = CurrentDirectory();
  if (cwd.empty()) return std::string(path);
  // A current directory of "/" already ends in one: "/b", not "//b".
  if (cwd.back() != '/') cwd += '/';
  return cwd + std::string(path);
}
