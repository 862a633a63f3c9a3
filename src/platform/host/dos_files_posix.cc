// SPDX-License-Identifier: MIT
// The DOS handle calls on the host's files: a DOS handle is a host file
// descriptor, and each host failure is reported as the DOS error, disk-full
// or critical-error code that DOS would give for it.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos.h"
#include "platform/events.h"
#include "platform/host/dos_files_posix.h"
#include "platform/host/host_diagnostics.h"
#include "platform/host/mapping/path_mapping.h"
#include "platform/host/mapping/settings.h"
#include "platform/host/program_drive.h"
#include "platform/host/run_settings.h"
#include "platform/host/terminal/terminal_events.h"
#include "platform/machine.h"

namespace {

// A FIFO or a device opened for reading is read without waiting in the
// read itself: the wait is a poll that also watches the terminal, so that a
// run waiting for input ends with its terminal even when no SIGHUP comes
// (a parent that ignores it), and takes the break and a suspend at once.
bool AwaitInput(int fd) {
  bool ready = WaitForFileOrTerminal(fd);
  TakePendingEvents();
  return ready;
}

// A directory that does not exist where a name was looked for makes the
// "file not found" of the host a "path not found" to DOS.
bool ParentMissing(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// A descriptor that cannot be a DOS handle (beyond 16 bits) is given back:
// DOS would have run out of handles long before.
uint16_t TakeHandle(int fd, uint16_t* handle) {
  if (fd > 0xFFFF) {
    close(fd);
    return kDosTooManyOpenFiles;
  }
  *handle = static_cast<uint16_t>(fd);
  return 0;
}

// A file in the session's directory is only ever a regular file: a link
// put there is not followed (its target would be overwritten), and a FIFO
// neither hangs the open nor takes the batch file's place. *refusal then
// says why.
uint16_t OpenHostPath(const HostPath& host, int flags, bool creating,
                      uint16_t* handle, const char** refusal) {
  if (host.trouble != kPathFine) return PathTroubleCode(host.trouble);
  if (host.names_no_file) {
    // Opening a directory's name is "not found"; creating over it is
    // "access denied", as it is for a directory named like the file.
    return creating ? kDosAccessDenied : kDosFileNotFound;
  }
  bool sealed = InSessionDirectory(host.path);
  if (sealed) flags |= O_NOFOLLOW | O_NONBLOCK;
  if (creating && !sealed) {
    *refusal = CreateRefusal(host.path);
    if (*refusal != nullptr) {
      errno = EACCES;
      return kDosAccessDenied;
    }
  }
  int fd;
  for (;;) {
    fd = open(host.path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EINTR) break;
    TakePendingEvents();
  }
  if (fd < 0 && sealed && (errno == ELOOP || errno == ENXIO)) {
    *refusal = errno == ELOOP ? "it is a symbolic link, not a regular file"
                              : "it is not a regular file";
    return kDosAccessDenied;
  }
  if (fd < 0) return OpenErrorCode(errno, creating, host.path);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return kCriticalGeneralFailure;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return kDosAccessDenied;
  }
  if (sealed && !S_ISREG(st.st_mode)) {
    close(fd);
    *refusal = "it is not a regular file";
    return kDosAccessDenied;
  }
  // Opened without waiting, a FIFO is waited on here, as the open would have
  // waited for a writer: until one writes or has come and gone.
  if ((flags & O_NONBLOCK) && S_ISFIFO(st.st_mode)) {
    while (!AwaitInput(fd)) {
    }
  }
  return TakeHandle(fd, handle);
}

// The open or create, with what the user is told about it should it end
// the run.
uint16_t OpenMapped(const char* dos_path, int flags, bool creating,
                    uint16_t* handle) {
  HostPath host = MapDosPath(dos_path, g_host_settings.drives,
                             CurrentDirectory());
  errno = 0;
  const char* refusal = nullptr;
  uint16_t code = OpenHostPath(host, flags, creating, handle, &refusal);
  if (code != 0) {
    NoteOpenTrouble(code, dos_path, host, errno, creating);
    if (refusal != nullptr) NoteOpenRefusal(refusal);
  } else {
    NoteOpenedFile(*handle, host.path);
  }
  return code;
}

int OpenFlags(DosOpenMode mode) {
  switch (mode) {
    case kDosOpenWrite:
      return O_WRONLY;
    case kDosOpenReadWrite:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

// EBADF from a read or write: DOS tells a handle opened the other way
// (access denied) from one that is not open at all.
uint16_t BadHandleCode(uint16_t handle) {
  return fcntl(handle, F_GETFD) != -1 ? kDosAccessDenied : kDosInvalidHandle;
}

}  // namespace

uint16_t OpenErrorCode(int error, bool creating, const std::string& path) {
  switch (error) {
    case ENOENT:
      return ParentMissing(path) ? kDosPathNotFound : kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kDosAccessDenied;
    case EROFS:
      return kCriticalWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kCriticalNotReady;
    case ENOSPC:
      // DOS has no room for another entry in the directory.
      return creating ? kDosAccessDenied : kCriticalGeneralFailure;
    default:
      return kCriticalGeneralFailure;
  }
}

// The break (STOP, SIGTERM, SIGHUP) is taken as DOS takes it, at a call:
// the open and the read take it first, so that a menu file without end (a
// character device) is read until STOP. Every call takes it when one of
// those signals interrupts it while it waits (the open of a FIFO nobody
// writes, the read of one that never ends, a write nobody reads). A create,
// a write and a close take it only then: a break before the create would
// leave the last run's pick in vlm.bat for the interpreter to run again,
// and one after it an empty or cut-off file.
uint16_t DosOpenFile(const char* path, DosOpenMode mode, uint16_t* handle) {
  TakePendingEvents();
  int flags = OpenFlags(mode);
  if (mode == kDosOpenRead) flags |= O_NONBLOCK;
  return OpenMapped(path, flags, false, handle);
}

namespace {

// Created files whose old bytes past what has been written are cut at the
// close, or -1. The create does not cut a file to length 0 itself: cut to
// none, ext4 gives the file's block back (a discard, on a disk mounted with
// it) and writes the file out at its close, which made up most of a run's
// time. The program writes a created file from its start, so once it is
// closed it holds what was written and nothing else, as after a DOS create.
// When all are taken, a file is cut to none at its create.
int g_cut_at_close[4] = {-1, -1, -1, -1};

// Cuts the file of a handle that is about to be closed, and of every one at
// exit, to what was written.
uint16_t CutToWritten(int fd) {
  for (int& waiting : g_cut_at_close) {
    if (waiting != fd) continue;
    waiting = -1;
    off_t written = lseek(fd, 0, SEEK_CUR);
    struct stat st;
    if (written < 0 || fstat(fd, &st) != 0) return kCriticalGeneralFailure;
    if (st.st_size > written && ftruncate(fd, written) != 0) {
      return errno == EROFS ? kCriticalWriteProtected : kCriticalGeneralFailure;
    }
  }
  return 0;
}

void CutAllToWritten() {
  for (int fd : g_cut_at_close) {
    if (fd >= 0) CutToWritten(fd);
  }
}

uint16_t CutAtClose(uint16_t handle) {
  struct stat st;
  if (fstat(handle, &st) != 0) return kCriticalGeneralFailure;
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return 0;
  static bool at_exit = atexit(CutAllToWritten) == 0;
  for (int& free_place : g_cut_at_close) {
    if (at_exit && free_place < 0) {
      free_place = handle;
      return 0;
    }
  }
  if (ftruncate(handle, 0) == 0) return 0;
  return OpenErrorCode(errno, true, std::string());
}

}  // namespace

uint16_t DosCreateFile(const char* path, uint16_t* handle) {
  uint16_t code = OpenMapped(path, O_WRONLY | O_CREAT, true, handle);
  if (code != 0) return code;
  code = CutAtClose(*handle);
  if (code != 0) {
    NoteFileCallTrouble(code, *handle, errno, "create");
    close(*handle);
    NoteClosedFile(*handle);
  }
  return code;
}

uint16_t DosReadFile(uint16_t handle, void* buffer, uint16_t size,
                     uint16_t* done) {
  *done = 0;
  TakePendingEvents();
  if (size == 0) return 0;
  ssize_t n;
  for (;;) {
    n = read(handle, buffer, size);
    if (n >= 0) break;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      AwaitInput(handle);
    } else if (errno == EINTR) {
      TakePendingEvents();
    } else {
      break;
    }
  }
  if (n < 0) {
    uint16_t code = errno == EBADF ? BadHandleCode(handle) : kCriticalGeneralFailure;
    NoteFileCallTrouble(code, handle, errno, "read");
    return code;
  }
  *done = static_cast<uint16_t>(n);
  return 0;
}

uint16_t DosWriteFile(uint16_t handle, const void* buffer, uint16_t size,
                      uint16_t* done) {
  const char* bytes = static_cast<const char*>(buffer);
  size_t stored = 0;
  uint16_t code = 0;
  // The host may store part of a write and take the rest on the next call;
  // DOS stores all it can at once, so a write is only short when the host
  // refuses to go on.
  while (stored < size) {
    ssize_t n = write(handle, bytes + stored, size - stored);
    if (n < 0 && errno == EINTR) {
      TakePendingEvents();
      continue;
    }
    if (n > 0) {
      stored += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) {
      code = kDiskWriteError;
    } else if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
      code = kDiskWriteError;
    } else if (errno == EROFS) {
      code = kCriticalWriteProtected;
    } else if (errno == EBADF) {
      code = BadHandleCode(handle);
    } else {
      code = kCriticalGeneralFailure;
    }
    break;
  }
  *done = static_cast<uint16_t>(stored);
  if (code != 0) NoteFileCallTrouble(code, handle, errno, "write");
  return code;
}

// The close as the host does it; DosCloseFile notes what it reports.
static uint16_t CloseHandle(uint16_t handle) {
  uint16_t cut = CutToWritten(handle);
  if (cut != 0) {
    close(handle);
    return cut;
  }
  // The descriptor is gone after close whatever it reports, EINTR included,
  // so it is never closed twice.
  if (close(handle) == 0) return 0;
  switch (errno) {
    case ENOSPC:
    case EDQUOT:
      return kDiskWriteError;
    case EBADF:
      return kDosInvalidHandle;
    case EINTR:
      return 0;  // Linux has released the descriptor and kept the data
    default:
      return kCriticalGeneralFailure;
  }
}

uint16_t DosCloseFile(uint16_t handle) {
  errno = 0;
  uint16_t code = CloseHandle(handle);
  if (code != 0) NoteFileCallTrouble(code, handle, errno, "close");
  NoteClosedFile(handle);
  return code;
}
