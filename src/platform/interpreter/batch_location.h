// Where vlm finds things: its own directory, which is the batch directory
// (velmora writes vlm.bat beside itself, and both programs lie together),
// and vlm.bat in it, whatever the case of its name, as DOS would find it.
#ifndef VELMORA_PLATFORM_INTERPRETER_BATCH_LOCATION_H_
#define VELMORA_PLATFORM_INTERPRETER_BATCH_LOCATION_H_

#include <string>
#include <string_view>
#include <vector>

constexpr const char* kVlmBatchName = "vlm.bat";

// "/a/b/vlm" gives "/a/b"; "/vlm" gives "/"; a bare name gives ".".
std::string DirectoryOfPath(std::string_view path);

// The path made absolute against the current directory.
std::string AbsolutePath(std::string_view path);

// Of the names in a directory, the one that is vlm.bat: "vlm.bat" itself,
// else the first in byte order that differs from it only in case; "" when
// there is none.
std::string PickVlmBatchName(const std::vector<std::string>& names);

// The full path of vlm.bat in the directory, or "".
std::string FindVlmBatch(const std::string& dir);

// The path of the running program with links resolved, or "" when the
// host cannot tell.
std::string OwnExecutablePath();

#endif  // VELMORA_PLATFORM_INTERPRETER_BATCH_LOCATION_H_
