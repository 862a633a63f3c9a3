// SPDX-License-Identifier: MIT
// The session of a vlm run, as both programs see it. vlm opens a private
// directory of the user's own, holds it open and locked for the run, runs
// the vlm.bat in it, and hands the directory to the velmora it starts, and
// to nothing else, as descriptor kSessionDescriptor, named in
// VELMORA_SESSION. velmora then reaches the directory through that
// descriptor, never by a name someone could swap, and writes vlm.bat there
// (batch_file_name.h).
#ifndef VELMORA_SESSION_SESSION_BATCH_H_
#define VELMORA_SESSION_SESSION_BATCH_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

constexpr const char* kSessionVariable = "VELMORA_SESSION";
constexpr int kSessionDescriptor = 3;

// Why the directory, as fstat gives it, is no private directory of the
// user's own: not a directory, owned by another user, or writable by its
// group or by others. "" when it is one.
std::string PrivateDirectoryTrouble(const struct stat& st, uid_t uid);

// The descriptor a VELMORA_SESSION value names (decimal digits, no more),
// or -1.
int SessionDescriptorOf(const char* value);

#endif  // VELMORA_SESSION_SESSION_BATCH_H_
