// SPDX-License-Identifier: MIT
// Where vlm finds things: its own directory, where velmora lies too.
#ifndef VELMORA_VLM_BATCH_LOCATION_H_
#define VELMORA_VLM_BATCH_LOCATION_H_

#include <string>
#include <string_view>
#include <vector>

// "/a/b/vlm" gives "/a/b"; "/vlm" gives "/"; a bare name gives ".".
std::string DirectoryOfPath(std::string_view path);

// The path made absolute against the current directory.
std::string AbsolutePath(std::string_view path);

#endif  // VELMORA_VLM_BATCH_LOCATION_H_
