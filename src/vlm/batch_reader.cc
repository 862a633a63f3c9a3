// SPDX-License-Identifier: MIT
#include "vlm/batch_reader.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kEndOfFileMark = 0x1A;

void KeepByte(BatchLine* line, int c) {
  if (line->length < kMaxBatchLine) {
    line->bytes[line->length++] = static_cast<char>(c);
  } else {
    line->cut = true;
  }
}

}  // namespace

int OpenBatchFile(const BatchFile& file) {
  if (file.dir_fd == AT_FDCWD) return open(file.name.c_str(), O_RDONLY | O_CLOEXEC);
  // O_NONBLOCK: a FIFO put in its place must not hang the open.
  int fd = openat(file.dir_fd, file.name.c_str(),
                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool CheckBatchFile(const BatchFile& file) {
  int fd = OpenBatchFile(file);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  int error = errno;
  fflush(stdout);
  fprintf(stderr, "vlm: cannot open %s: %s\n", file.name.c_str(), strerror(error));
  return false;
}

BatchRead ReadBatchLine(const BatchFile& file, uint64_t offset, BatchLine* line) {
  line->length = 0;
  line->cut = false;
  line->next_offset = offset;
  int fd = OpenBatchFile(file);
  FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (f == nullptr) {
    if (fd >= 0) close(fd);
    return kBatchMissing;
  }
  // Seeking past the end is allowed and simply reads nothing: a file cut
  // shorter than the offset ends the batch.
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) {
    fclose(f);
    return kBatchEnded;
  }
  uint64_t at = offset;
  bool ended_by_line_end = false;
  int c;
  while ((c = getc(f)) != EOF) {
    if (c == kEndOfFileMark) break;  // left unread: the next call ends there
    ++at;
    if (c == '\n') {
      ended_by_line_end = true;
      break;
    }
    if (c == '\r') {
      ended_by_line_end = true;
      int after = getc(f);
      if (after == '\n') ++at;
      break;
    }
    KeepByte(line, c);
  }
  fclose(f);
  line->next_offset = at;
  if (!ended_by_line_end && at == offset) return kBatchEnded;
  return kBatchLineRead;
}
