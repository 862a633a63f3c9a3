// SPDX-License-Identifier: MIT
#include "platform/dos.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "platform/termination.h"

DosState g_dos;

namespace {
// The heap is one block of its size, taken at the first reservation and
// handed out from its start. A block that large comes fresh from the
// system, zero already, so a reservation is zero-filled without a byte of
// it written: a menu record holds room for 60 command lines, and clearing
// each (and the allocator's header behind it) touched every page of them,
// about 60 page faults in a pick of 20 menus. Tests give it back (the
// program never does).
unsigned char* g_arena;
size_t g_arena_size;
size_t g_arena_used;
bool g_arena_tried;
constexpr size_t kAlignment = 16;

// Where the block cannot be had (a heap larger than the address space may
// grow), and under AddressSanitizer, so that a write past one reservation
// is caught, each is an allocation of its own, chained behind a small
// header so that it stays reachable from here until the process ends.
struct Reservation {
  Reservation* next;
  alignas(kAlignment) unsigned char bytes[1];
};
Reservation* g_reservations;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEachApart = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kEachApart = true;
#else
constexpr bool kEachApart = false;
#endif
#else
constexpr bool kEachApart = false;
#endif

void* TakeFromArena(size_t size) {
  if (kEachApart) return nullptr;
  if (!g_arena_tried) {
    g_arena_tried = true;
    g_arena = static_cast<unsigned char*>(calloc(1, g_dos.heap_size));
    g_arena_size = g_arena != nullptr ? g_dos.heap_size : 0;
  }
  size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
  if (g_arena == nullptr || rounded > g_arena_size - g_arena_used) return nullptr;
  void* bytes = g_arena + g_arena_used;
  g_arena_used += rounded;
  return bytes;
}

void* ReserveApart(size_t size) {
  void* block = calloc(1, offsetof(Reservation, bytes) + size);
  if (block == nullptr) return nullptr;
  Reservation* reservation = static_cast<Reservation*>(block);
  reservation->next = g_reservations;
  g_reservations = reservation;
  return reservation->bytes;
}
}  // namespace

void ResetDos() {
  ResetHeap();
  memset(g_dos.command_tail, 0, sizeof g_dos.command_tail);
  // An empty block is its first bytes: no strings, then the word and the
  // path. It is always written whole up to its last zero, so the rest is
  // left as it is; clearing all 32 KB touched eight pages at every start.
  memset(g_dos.environment, 0, 4);
  g_dos.version_major = 6;
  g_dos.version_minor = 20;
  g_dos.heap_size = kDefaultHeapSize;
  g_dos.heap_used = 0;
}

void SetDosCommandTail(const void* bytes, size_t size) {
  if (size > kCommandTailCapacity) size = kCommandTailCapacity;
  memcpy(g_dos.command_tail + 1, bytes, size);
  g_dos.command_tail[0] = static_cast<uint8_t>(size);
}

void SetDosEnvironment(const char* const* strings, int count,
                       const char* program_path) {
  uint8_t* block = g_dos.environment;
  size_t path_size = program_path ? strlen(program_path) : 0;
  if (path_size > 255) path_size = 255;
  // Room kept for the list's end, the word and the path with its NUL.
  size_t limit = kEnvironmentBlockSize - (1 + 2 + path_size + 1);
  size_t at = 0;
  for (int i = 0; i < count; i++) {
    size_t n = strlen(strings[i]);
    if (n == 0 || at + n + 1 > limit) continue;
    memcpy(block + at, strings[i], n + 1);
    at += n + 1;
  }
  block[at++] = 0;
  block[at++] = 1;
  block[at++] = 0;
  if (g_dos.version_major >= 3 && path_size > 0) {
    memcpy(block + at, program_path, path_size);
    at += path_size;
  }
  block[at] = 0;
}

void DosGetVersion(uint8_t* major, uint8_t* minor) {
  *major = g_dos.version_major;
  *minor = g_dos.version_minor;
}

const uint8_t* DosEnvironmentStrings() { return g_dos.environment; }

const char* DosProgramPath() {
  if (g_dos.version_major < 3) return "";
  const uint8_t* p = g_dos.environment;
  const uint8_t* end = g_dos.environment + kEnvironmentBlockSize;
  while (p < end && *p != 0) {
    while (p < end && *p != 0) p++;
    p++;
  }
  p += 1 + 2;  // the empty string and the word
  // A block written by hand may lack its last zero: no path then, rather
  // than a read past the block.
  if (p >= end || memchr(p, 0, static_cast<size_t>(end - p)) == nullptr) return "";
  return reinterpret_cast<const char*>(p);
}

void* ReserveMemory(size_t size) {
  if (size > g_dos.heap_size - g_dos.heap_used) RunError(kHeapOverflow);
  void* bytes = TakeFromArena(size);
  if (bytes == nullptr) bytes = ReserveApart(size);
  if (bytes == nullptr) RunError(kHeapOverflow);
  g_dos.heap_used += size;
  return bytes;
}

size_t HeapAvailable() { return g_dos.heap_size - g_dos.heap_used; }

void ResetHeap() {
  while (g_reservations != nullptr) {
    Reservation* next = g_reservations->next;
    free(g_reservations);
    g_reservations = next;
  }
  free(g_arena);
  g_arena = nullptr;
  g_arena_size = 0;
  g_arena_used = 0;
  g_arena_tried = false;
  g_dos.heap_used = 0;
}
