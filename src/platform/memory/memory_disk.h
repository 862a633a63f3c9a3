// SPDX-License-Identifier: MIT
// An in-memory disk behind the DOS file calls, for tests: files by DOS
// path, directories, and faults to inject. Paths are compared as DOS does,
// without regard to the case of ASCII letters; "\" and "/" both separate.
#ifndef VELMORA_PLATFORM_MEMORY_MEMORY_DISK_H_
#define VELMORA_PLATFORM_MEMORY_MEMORY_DISK_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

void ResetMemoryDisk();

// A file with these bytes; its directories exist from then on.
void PutMemoryFile(const std::string& path, const std::string& bytes);
// A directory (and its parents), possibly empty.
void AddMemoryDirectory(const std::string& path);
bool MemoryFileExists(const std::string& path);
// The bytes of a file ("" when it does not exist).
std::string MemoryFileBytes(const std::string& path);

// Faults: the next open / create of the path fails with the code.
void FailMemoryOpen(const std::string& path, uint16_t code);
void FailMemoryCreate(const std::string& path, uint16_t code);
// Reads of the file fail with the code once `after` bytes have been read.
void FailMemoryRead(const std::string& path, size_t after, uint16_t code);
// Each read of the file hands over at most `most` bytes (0: as many as
// asked for), as a pipe hands over what has arrived so far.
void LimitMemoryReads(const std::string& path, size_t most);
// Writes to the file store at most `capacity` bytes in all; a write that
// would go beyond stores what fits and reports the code (101: disk full).
void FailMemoryWrite(const std::string& path, size_t capacity, uint16_t code);
void FailMemoryClose(const std::string& path, uint16_t code);
// At most this many handles can be open at once (default 16).
void SetMemoryHandleLimit(int limit);

int OpenMemoryHandles();
// How many DOS read calls have reached the disk since the reset.
int MemoryReadCalls();

#endif  // VELMORA_PLATFORM_MEMORY_MEMORY_DISK_H_
