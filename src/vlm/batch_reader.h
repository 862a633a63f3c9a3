// SPDX-License-Identifier: MIT
// Reads a batch file the way the DOS command interpreter does: one line per
// call, opening the file by name each time and reading from the byte just
// after the line that ran last, then closing it again before the line runs.
// A program run from the batch may rewrite the file from byte 0 (that is
// how velmora hands over the picked commands), and the next call then reads
// the new content at the old offset.
#ifndef VELMORA_VLM_BATCH_READER_H_
#define VELMORA_VLM_BATCH_READER_H_

#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>

#include <string>

// DOS kept 127 bytes of a line. Our lines are host commands and may be
// longer, but a bound keeps one runaway line from eating memory.
constexpr size_t kMaxBatchLine = 4096;

struct BatchLine {
  char bytes[kMaxBatchLine];
  size_t length;
  // The line held more than kMaxBatchLine bytes; the rest was skipped.
  bool cut;
  // Where the next line begins: just after this line's end (CR LF, CR or
  // LF), or at the 1Ah byte or the end of the file that ended it.
  uint64_t next_offset;
};

enum BatchRead : uint8_t {
  kBatchLineRead,
  kBatchEnded,    // nothing left at the offset: the batch is over
  kBatchMissing,  // the file cannot be opened any more
};

// A batch file: a name in the session directory, which the run holds open
// (the file opened without following a link, and only when it is a regular
// file, so that neither a link nor a FIFO put there takes its place), or,
// with AT_FDCWD, a path the user gave, opened as it stands.
struct BatchFile {
  int dir_fd = AT_FDCWD;
  std::string name;
};

// The file open for reading, or -1 (errno says why; ENOENT... or, for one
// in the session directory that is no regular file, ELOOP or EINVAL).
int OpenBatchFile(const BatchFile& file);

// Whether the file can be opened for reading; when not, says so on stderr.
bool CheckBatchFile(const BatchFile& file);

BatchRead ReadBatchLine(const BatchFile& file, uint64_t offset, BatchLine* line);

#endif  // VELMORA_VLM_BATCH_READER_H_
