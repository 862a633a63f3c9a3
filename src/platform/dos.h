// SPDX-License-Identifier: MIT
// The emulated MS-DOS: what DOS hands a program (command tail, environment
// strings, the program's own path, its version), the heap, and the
// handle-based file calls. The state is plain data; the file calls are
// carried out by the host binding (host/ for POSIX, memory/ for tests).
#ifndef VELMORA_PLATFORM_DOS_H_
#define VELMORA_PLATFORM_DOS_H_

#include <stddef.h>
#include <stdint.h>

constexpr int kCommandTailCapacity = 127;

// The longest path, directory and file name DOS takes. The program's paths
// are cut to them, and a cut path names another file than the one meant.
constexpr uint16_t kDosPathLimit = 79;
constexpr uint16_t kDosDirectoryLimit = 67;
constexpr uint16_t kDosNameLimit = 12;
constexpr int kEnvironmentBlockSize = 32768;

// DOS error codes and the run-time codes the file calls report.
constexpr uint16_t kDosFileNotFound = 2;
constexpr uint16_t kDosPathNotFound = 3;
constexpr uint16_t kDosTooManyOpenFiles = 4;
constexpr uint16_t kDosAccessDenied = 5;
constexpr uint16_t kDosInvalidHandle = 6;
constexpr uint16_t kDiskWriteError = 101;
constexpr uint16_t kCriticalErrorBase = 150;  // plus the critical-error number
constexpr uint16_t kCriticalWriteProtected = 150;
constexpr uint16_t kCriticalNotReady = 152;
constexpr uint16_t kCriticalGeneralFailure = 162;
constexpr uint16_t kRangeError = 201;
constexpr uint16_t kHeapOverflow = 203;

struct DosState {
  // The command tail: a length byte and up to 127 bytes.
  uint8_t command_tail[1 + kCommandTailCapacity];
  // The environment block: NUL-terminated strings, an empty one, a 16-bit
  // word (1), then the program's own path up to its NUL (DOS 3 and later).
  uint8_t environment[kEnvironmentBlockSize];
  uint8_t version_major;
  uint8_t version_minor;
  // The heap: its size, and how much of it is reserved.
  size_t heap_size;
  size_t heap_used;
};

// Global: the one DOS the run has, as a program has on the real machine.
extern DosState g_dos;

// DOS 6.20, empty command tail, empty environment, 4 MiB of heap.
constexpr size_t kDefaultHeapSize = 4 * 1024 * 1024;
void ResetDos();

// Builds the environment block from strings in order; the program path is
// stored behind it only from DOS 3 on. Strings that do not fit are left out.
void SetDosEnvironment(const char* const* strings, int count,
                       const char* program_path);
void SetDosCommandTail(const void* bytes, size_t size);

// INT 21h function 30h.
void DosGetVersion(uint8_t* major, uint8_t* minor);

// The environment strings, in order; the list ends with an empty string.
const uint8_t* DosEnvironmentStrings();
// The program's own path as DOS stores it, or "" before DOS 3.
const char* DosProgramPath();

// Reserves memory from the heap, zero-filled and never freed. When the
// heap cannot meet the request, the run ends with code 203.
void* ReserveMemory(size_t size);
// How much ReserveMemory can still hand out.
size_t HeapAvailable();
// For tests: gives every reservation back.
void ResetHeap();

// Handle-based file calls. Each returns 0 or the code that ends the run:
// a DOS error code, 101 for a full disk, 150 + n for a critical error. The
// open and the read take a pending break or end request first
// (TakePendingEvents), and so does any call a signal to end the run
// interrupts while it waits; such a call does not return.
enum DosOpenMode : uint8_t { kDosOpenRead = 0, kDosOpenWrite = 1, kDosOpenReadWrite = 2 };
uint16_t DosOpenFile(const char* path, DosOpenMode mode, uint16_t* handle);
uint16_t DosCreateFile(const char* path, uint16_t* handle);
uint16_t DosReadFile(uint16_t handle, void* buffer, uint16_t size, uint16_t* done);
uint16_t DosWriteFile(uint16_t handle, const void* buffer, uint16_t size, uint16_t* done);
uint16_t DosCloseFile(uint16_t handle);

#endif  // VELMORA_PLATFORM_DOS_H_
