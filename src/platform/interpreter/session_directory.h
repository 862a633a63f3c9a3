// The private directory a vlm run keeps its vlm.bat in.
//
// The base is $XDG_RUNTIME_DIR/velmora when XDG_RUNTIME_DIR names a private
// directory of the user's own, else velmora-UID in $TMPDIR (when absolute)
// or /tmp. In it each session has a directory named after the terminal
// (pts-3 for /dev/pts/3; no-terminal without one), so that runs in one
// terminal find the vlm.bat of the run before, as a DOS user found it. A run
// holds its directory with a lock until it ends; a run that finds the
// directory held takes pts-3.2, pts-3.3 and so on, the first one free.
// Every directory is made mode 0700, and one that is a symbolic link, not
// the user's own or writable by others is refused.
#ifndef VELMORA_PLATFORM_INTERPRETER_SESSION_DIRECTORY_H_
#define VELMORA_PLATFORM_INTERPRETER_SESSION_DIRECTORY_H_

#include <string>
#include <string_view>

struct Session {
  std::string dir;    // absolute, with links resolved
  std::string batch;  // the vlm.bat in it
  int lock_fd = -1;   // held for the run; -1 for a session joined
};

// The base directory from the values of XDG_RUNTIME_DIR and TMPDIR (null:
// unset), before it is made or checked.
std::string SessionBaseFor(const char* runtime_dir, const char* tmp_dir, unsigned uid);

// "pts-3" for "/dev/pts/3": the name past /dev/, "/" as "-", any byte but
// a letter, digit, "." or "-" as "_". "no-terminal" for "".
std::string SessionKeyFor(std::string_view terminal_name);

// Makes, checks and locks a session directory of this run's own. False,
// with the reason in *error, when there is none to be had.
bool OpenSession(Session* session, std::string* error);

// The session of the running interpreter that started us, named by
// VELMORA_SESSION; its lock is the interpreter's. False when there is none
// or it is no private directory of ours.
bool JoinSession(const char* dir, Session* session);

#endif  // VELMORA_PLATFORM_INTERPRETER_SESSION_DIRECTORY_H_
