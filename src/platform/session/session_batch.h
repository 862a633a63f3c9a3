// The batch directory of a vlm session, as both programs see it. vlm gives
// each run a private directory of its own and runs the vlm.bat in it;
// velmora, told that directory in VELMORA_SESSION, writes vlm.bat there.
// Both take the file's place from SessionBatchPath, so they cannot look in
// two places.
#ifndef VELMORA_PLATFORM_SESSION_SESSION_BATCH_H_
#define VELMORA_PLATFORM_SESSION_SESSION_BATCH_H_

#include <sys/types.h>

#include <string>
#include <string_view>

constexpr const char* kSessionVariable = "VELMORA_SESSION";

// The host path of the session's batch file: the directory and the name
// velmora gives the file (batch_file_name.h).
std::string SessionBatchPath(std::string_view session_dir);

// Why the path is no private directory of the user's own: not absolute,
// missing, a symbolic link, not a directory, owned by another user, or
// writable by its group or by others. "" when it is one.
std::string PrivateDirectoryTrouble(const std::string& path, uid_t uid);

#endif  // VELMORA_PLATFORM_SESSION_SESSION_BATCH_H_
