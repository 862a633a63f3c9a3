// SPDX-License-Identifier: MIT
// How a host failure to open or create a file reads to DOS: the code a
// DOS program would have been given for the same trouble.
#ifndef VELMORA_PLATFORM_HOST_DOS_FILES_POSIX_H_
#define VELMORA_PLATFORM_HOST_DOS_FILES_POSIX_H_

#include <stdint.h>

#include <string>

// The DOS error or critical-error code for an open of the host `path` that
// failed with `error` (an errno); `creating` for a DOS create.
uint16_t OpenErrorCode(int error, bool creating, const std::string& path);

#endif  // VELMORA_PLATFORM_HOST_DOS_FILES_POSIX_H_
