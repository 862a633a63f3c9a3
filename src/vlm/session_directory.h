// SPDX-License-Identifier: MIT
// The private directory a vlm run keeps its vlm.bat in.
//
// The base is "velmora" in $XDG_RUNTIME_DIR when that is a private
// directory of the user's own, else "velmora-UID" in $TMPDIR, else in
// /tmp; a place that fails its checks is passed over for the next. A base
// that another user made first in a shared place ($TMPDIR, /tmp), or that
// is no private directory there, would block the user there and in the
// next shared place alike: then, and when no shared place is left, the
// base is "velmora" in the user's cache directory ($XDG_CACHE_HOME, else
// ~/.cache; made, mode 0700, when missing), which nobody else can block,
// checked on the way down as any other. In the base each session has a
// directory named after the terminal (pts-3 for
// /dev/pts/3; no-terminal without one), so that runs in one terminal find
// the vlm.bat of the run before, as a DOS user found it. A run holds its
// directory open and locked until it ends; a run that finds it held takes
// pts-3.2, pts-3.3 and so on, the first one free.
//
// Nothing is taken by name alone. Each directory from the root down is
// opened without following a link, relative to the one before, and
// checked: owned by the user or root, and writable by nobody else unless
// it is sticky (as /tmp is), so that nobody else can rename or replace
// what lies below it. The base and the session directory are made mode
// 0700 and must be the user's own and private; one that is a link, another
// user's, or writable by others is refused. The run then reaches its files
// through the open directory alone.
#ifndef VELMORA_VLM_SESSION_DIRECTORY_H_
#define VELMORA_VLM_SESSION_DIRECTORY_H_

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

struct Session {
  std::string dir;  // for messages only: a name can be swapped, the descriptor not
  int fd = -1;      // the directory, open and locked for the run
};

// The variables that name the places, null or empty when unset.
struct SessionPlaces {
  const char* runtime_dir;  // XDG_RUNTIME_DIR
  const char* tmp_dir;      // TMPDIR
  const char* cache_home;   // XDG_CACHE_HOME
  const char* home;         // HOME
};

// The places named by the process's environment.
SessionPlaces SessionPlacesFromEnvironment();

// A place the base may lie in, in the order they are tried.
struct SessionBase {
  std::string from;    // what named it: "XDG_RUNTIME_DIR", "TMPDIR", "/tmp",
                       // "XDG_CACHE_HOME" or "HOME"
  std::string parent;  // the directory the base lies in, as named
  std::string name;    // the base: "velmora" or "velmora-UID"
  bool private_parent; // the parent itself must be the user's own, private
  bool own;            // the user's own place, the last: nobody else's
                       // directory can stand in the way there
  bool make_parent;    // the parent is made (mode 0700) when missing
};

// The places for the values of the variables, before anything is opened.
std::vector<SessionBase> SessionBasesFor(const SessionPlaces& places, uid_t uid);

// Opens the directory at an absolute path from the root down as described
// above, the last one too checked as private when `private_end`. The
// descriptor (O_PATH), or -1 with what is wrong in *trouble.
int OpenTrustedDirectory(const std::string& path, uid_t uid, bool private_end,
                         std::string* trouble);

// "pts-3" for "/dev/pts/3": the name past /dev/, "/" as "-", any byte but
// a letter, digit, "." or "-" as "_". "no-terminal" for "".
std::string SessionKeyFor(std::string_view terminal_name);

// Makes, checks and opens the base in the places: the descriptor (O_PATH),
// its path for messages in *shown. -1, with the reason in *error, when
// there is none to be had. When a base was refused and the user's own
// place taken instead, *notice says so (else it is left empty).
int OpenSessionBase(const SessionPlaces& places, std::string* shown, std::string* error,
                    std::string* notice);

// Makes, checks, opens and locks a session directory of this run's own in
// the base. False, with the reason in *error, when there is none to be had.
bool OpenSession(const SessionPlaces& places, Session* session, std::string* error,
                 std::string* notice);

#endif  // VELMORA_VLM_SESSION_DIRECTORY_H_
