// SPDX-License-Identifier: MIT
#include "platform/memory/memory_disk.h"

#include <map>
#include <set>
#include <vector>

#include "platform/dos.h"
#include "platform/events.h"
#include "platform/machine.h"
#include "platform/shift_jis.h"

namespace {

// The first handle DOS gives out; 0 to 4 are the standard devices.
constexpr uint16_t kFirstHandle = 5;
constexpr int kDefaultHandleLimit = 16;

struct ReadFault {
  size_t after;
  uint16_t code;
};

struct WriteFault {
  size_t capacity;
  uint16_t code;
};

struct OpenHandle {
  bool used;
  bool readable;
  bool writable;
  std::string key;
  size_t position;
};

struct MemoryDisk {
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  std::map<std::string, uint16_t> open_faults;
  std::map<std::string, uint16_t> create_faults;
  std::map<std::string, uint16_t> close_faults;
  std::map<std::string, ReadFault> read_faults;
  std::map<std::string, size_t> read_limits;
  std::map<std::string, WriteFault> write_faults;
  std::vector<OpenHandle> handles;
  int handle_limit = kDefaultHandleLimit;
  int read_calls = 0;
};

MemoryDisk g_disk;

// The key a path is filed under: ASCII letters in capitals, both separators
// as "/". Double-byte characters are kept whole, so a second byte 5Ch is no
// separator and a second byte in a-z keeps its case; no second byte is 2Fh,
// so the last "/" of a key always is a real separator.
std::string PathKey(const std::string& path) {
  std::string key;
  for (size_t i = 0; i < path.size(); i++) {
    uint8_t c = static_cast<uint8_t>(path[i]);
    if (IsSjisLeadByte(c) && i + 1 < path.size()) {
      key += path[i];
      key += path[++i];
    } else if (c == '\\' || c == '/') {
      key += '/';
    } else if (c >= 'a' && c <= 'z') {
      key += static_cast<char>(c - 'a' + 'A');
    } else {
      key += path[i];
    }
  }
  return key;
}

// "" (the current directory), "\" and "X:\" always exist.
bool IsRoot(const std::string& directory) {
  return directory.empty() || (directory.size() == 2 && directory[1] == ':');
}

bool DirectoryExists(const std::string& directory) {
  return IsRoot(directory) || g_disk.directories.count(directory) > 0;
}

// Where the file named by key lives: true when that directory exists.
// A key without a separator lies in the current directory of its drive.
bool ParentExists(const std::string& key) {
  size_t slash = key.rfind('/');
  if (slash == std::string::npos) return true;
  return DirectoryExists(key.substr(0, slash));
}

void AddDirectoryKey(std::string key) {
  while (!key.empty() && key.back() == '/') key.pop_back();
  for (size_t slash = key.find('/'); slash != std::string::npos;
       slash = key.find('/', slash + 1)) {
    std::string parent = key.substr(0, slash);
    if (!IsRoot(parent)) g_disk.directories.insert(parent);
  }
  if (!IsRoot(key)) g_disk.directories.insert(key);
}

// A one-shot fault set for this key, or 0.
uint16_t TakeFault(std::map<std::string, uint16_t>& faults, const std::string& key) {
  auto found = faults.find(key);
  if (found == faults.end()) return 0;
  uint16_t code = found->second;
  faults.erase(found);
  return code;
}

// The checks an open and a create share: the directory must exist, the
// name must be there and must not be a directory. A path that ends in a
// separator names no file, as on the host: not found to an open, a
// directory to a create.
uint16_t CheckPlace(const std::string& key, uint16_t no_name) {
  if (!ParentExists(key)) return kDosPathNotFound;
  if (key.empty() || key.back() == '/') return no_name;
  if (g_disk.directories.count(key) > 0) return kDosAccessDenied;
  return 0;
}

uint16_t GiveHandle(const std::string& key, bool readable, bool writable,
                    uint16_t* handle) {
  if (OpenMemoryHandles() >= g_disk.handle_limit) return kDosTooManyOpenFiles;
  size_t slot = 0;
  while (slot < g_disk.handles.size() && g_disk.handles[slot].used) slot++;
  if (slot == g_disk.handles.size()) g_disk.handles.push_back(OpenHandle{});
  g_disk.handles[slot] = OpenHandle{true, readable, writable, key, 0};
  *handle = static_cast<uint16_t>(kFirstHandle + slot);
  return 0;
}

OpenHandle* FindHandle(uint16_t handle) {
  if (handle < kFirstHandle) return nullptr;
  size_t slot = handle - kFirstHandle;
  if (slot >= g_disk.handles.size() || !g_disk.handles[slot].used) return nullptr;
  return &g_disk.handles[slot];
}

}  // namespace

void ResetMemoryDisk() { g_disk = MemoryDisk{}; }

void PutMemoryFile(const std::string& path, const std::string& bytes) {
  std::string key = PathKey(path);
  size_t slash = key.rfind('/');
  if (slash != std::string::npos) AddDirectoryKey(key.substr(0, slash));
  g_disk.files[key] = bytes;
}

void AddMemoryDirectory(const std::string& path) { AddDirectoryKey(PathKey(path)); }

bool MemoryFileExists(const std::string& path) {
  return g_disk.files.count(PathKey(path)) > 0;
}

std::string MemoryFileBytes(const std::string& path) {
  auto found = g_disk.files.find(PathKey(path));
  return found == g_disk.files.end() ? std::string() : found->second;
}

void FailMemoryOpen(const std::string& path, uint16_t code) {
  g_disk.open_faults[PathKey(path)] = code;
}

void FailMemoryCreate(const std::string& path, uint16_t code) {
  g_disk.create_faults[PathKey(path)] = code;
}

void FailMemoryRead(const std::string& path, size_t after, uint16_t code) {
  g_disk.read_faults[PathKey(path)] = ReadFault{after, code};
}

void LimitMemoryReads(const std::string& path, size_t most) {
  g_disk.read_limits[PathKey(path)] = most;
}

void FailMemoryWrite(const std::string& path, size_t capacity, uint16_t code) {
  g_disk.write_faults[PathKey(path)] = WriteFault{capacity, code};
}

void FailMemoryClose(const std::string& path, uint16_t code) {
  g_disk.close_faults[PathKey(path)] = code;
}

void SetMemoryHandleLimit(int limit) { g_disk.handle_limit = limit; }

int OpenMemoryHandles() {
  int open = 0;
  for (const OpenHandle& h : g_disk.handles) open += h.used ? 1 : 0;
  return open;
}

int MemoryReadCalls() { return g_disk.read_calls; }

// As on the host, the open and the read take a pending break first.
uint16_t DosOpenFile(const char* path, DosOpenMode mode, uint16_t* handle) {
  TakePendingEvents();
  std::string key = PathKey(path);
  if (uint16_t code = TakeFault(g_disk.open_faults, key)) return code;
  if (uint16_t code = CheckPlace(key, kDosFileNotFound)) return code;
  if (g_disk.files.count(key) == 0) return kDosFileNotFound;
  return GiveHandle(key, mode != kDosOpenWrite, mode != kDosOpenRead, handle);
}

uint16_t DosCreateFile(const char* path, uint16_t* handle) {
  std::string key = PathKey(path);
  if (uint16_t code = TakeFault(g_disk.create_faults, key)) return code;
  if (uint16_t code = CheckPlace(key, kDosAccessDenied)) return code;
  if (uint16_t code = GiveHandle(key, true, true, handle)) return code;
  g_disk.files[key].clear();
  return 0;
}

uint16_t DosReadFile(uint16_t handle, void* buffer, uint16_t size, uint16_t* done) {
  *done = 0;
  TakePendingEvents();
  g_disk.read_calls++;
  OpenHandle* h = FindHandle(handle);
  if (h == nullptr) return kDosInvalidHandle;
  if (!h->readable) return kDosAccessDenied;
  const std::string& bytes = g_disk.files[h->key];
  size_t n = h->position < bytes.size() ? bytes.size() - h->position : 0;
  if (n > size) n = size;
  auto limit = g_disk.read_limits.find(h->key);
  if (limit != g_disk.read_limits.end() && limit->second > 0 && n > limit->second) {
    n = limit->second;
  }
  auto fault = g_disk.read_faults.find(h->key);
  if (fault != g_disk.read_faults.end()) {
    // The bytes before the bad place still come; the read that reaches it
    // fails.
    if (h->position >= fault->second.after) return fault->second.code;
    if (n > fault->second.after - h->position) n = fault->second.after - h->position;
  }
  if (n > 0) bytes.copy(static_cast<char*>(buffer), n, h->position);
  h->position += n;
  *done = static_cast<uint16_t>(n);
  return 0;
}

uint16_t DosWriteFile(uint16_t handle, const void* buffer, uint16_t size, uint16_t* done) {
  *done = 0;
  OpenHandle* h = FindHandle(handle);
  if (h == nullptr) return kDosInvalidHandle;
  if (!h->writable) return kDosAccessDenied;
  std::string& bytes = g_disk.files[h->key];
  size_t n = size;
  uint16_t code = 0;
  auto fault = g_disk.write_faults.find(h->key);
  if (fault != g_disk.write_faults.end()) {
    size_t capacity = fault->second.capacity;
    size_t room = h->position < capacity ? capacity - h->position : 0;
    if (n > room) {
      n = room;
      // A full disk is no DOS error: the call stores less and says nothing.
      if (fault->second.code != kDiskWriteError) code = fault->second.code;
    }
  }
  if (bytes.size() < h->position + n) bytes.resize(h->position + n);
  bytes.replace(h->position, n, static_cast<const char*>(buffer), n);
  h->position += n;
  *done = static_cast<uint16_t>(n);
  return code;
}

uint16_t DosCloseFile(uint16_t handle) {
  OpenHandle* h = FindHandle(handle);
  if (h == nullptr) return kDosInvalidHandle;
  h->used = false;
  return TakeFault(g_disk.close_faults, h->key);
}
