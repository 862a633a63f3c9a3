// SPDX-License-Identifier: MIT
#include "platform/host/installation.h"

#include <sys/stat.h>

namespace {

// Decides whether a directory counts as the user's own: stat supplies its owner and whether
// documents lie beside it, and the rule turns these facts into a reason or an empty string. Empty
// also results when stat fails on the directory.
bool Within(std::string_view path, std::string_view tree) {
  return path == tree ||
         (path.size() > tree.size() && path.substr(0, tree.size()) == tree &&
          path[tree.size()] == '/');
}

// Matches whole path components: /usr and /usr/bin are inside, /usrlocal is not.
bool SystemTree(std::string_view path) {
  return Within(path, "/usr") || Within(path, "/bin") || Within(path, "/sbin");
}

}  // namespace

// "/usr/bin/velmora" gives "/usr/bin"; "/velmora", whose only slash is the first byte, gives "/".
std::string HostDirectoryOf(std::string_view host_path) {
  size_t slash = host_path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(host_path.substr(0, slash));
}

// The first match gives the reason. Past the owner check the owner is the user, so the last test
// concerns root alone.
std::string HandWriteTrouble(const DirectoryFacts& directory, uid_t user) {
  std::string path(directory.path);
  if (SystemTree(directory.path)) return path + " is a system directory";
  if (directory.owner != user) return path + " is not yours";
  if (directory.owner == 0 && directory.beside_documents) {
    return path + " is an installation (share/doc/velmora lies beside it)";
  }
  return std::string();
}

// On failure the facts stay untouched. Their path is a view of the argument, which must outlive
// them.
bool LookAtDirectory(const std::string& directory, DirectoryFacts* facts) {
  struct stat st;
  if (stat(directory.c_str(), &st) != 0) return false;
  struct stat documents;
  std::string beside = HostDirectoryOf(directory) + "/share/doc/velmora";
  bool installed = stat(beside.c_str(), &documents) == 0 && S_ISDIR(documents.st_mode);
  *facts = DirectoryFacts{directory, st.st_uid, installed};
  return true;
}

std::string HandWriteTroubleOf(const std::string& directory, uid_t user) {
  DirectoryFacts facts;
  if (!LookAtDirectory(directory, &facts)) return std::string();
  return HandWriteTrouble(facts, user);
}
