#include "platform/text_file.h"

#include <string.h>

#include "platform/dos.h"
#include "platform/termination.h"

namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr size_t kLineCapacity = 255;

// The runtime's own codes for a file used the wrong way.
constexpr uint16_t kFileNotOpen = 103;
constexpr uint16_t kFileNotOpenForInput = 104;
constexpr uint16_t kFileNotOpenForOutput = 105;

// A pending failure stops every operation until the caller has checked it.
bool FailurePending() { return g_io_result != 0; }

void CopyPath(const TextFile& file, char (&path)[80]) {
  memcpy(path, file.path.bytes, file.path.length);
  path[file.path.length] = '\0';
}

void StartFile(TextFile& file, uint16_t handle, bool writing) {
  file.handle = handle;
  file.open = true;
  file.writing = writing;
  file.at_physical_end = false;
  file.position = 0;
  file.filled = 0;
}

bool ReadyForInput(const TextFile& file) {
  if (!file.open) {
    SetIoResult(kFileNotOpen);
    return false;
  }
  if (file.writing) {
    SetIoResult(kFileNotOpenForInput);
    return false;
  }
  return true;
}

bool ReadyForOutput(const TextFile& file) {
  if (!file.open) {
    SetIoResult(kFileNotOpen);
    return false;
  }
  if (!file.writing) {
    SetIoResult(kFileNotOpenForOutput);
    return false;
  }
  return true;
}

// Makes sure a byte is waiting in the buffer, reading the next block when
// the buffer is used up. False at the physical end and on a failure.
bool FillBuffer(TextFile& file) {
  if (file.position < file.filled) return true;
  if (file.at_physical_end) return false;
  uint16_t done = 0;
  uint16_t code = DosReadFile(file.handle, file.buffer, kTextBufferSize, &done);
  file.position = 0;
  file.filled = 0;
  if (code != 0) {
    SetIoResult(code);
    return false;
  }
  if (done > kTextBufferSize) done = kTextBufferSize;
  file.filled = done;
  if (done == 0) file.at_physical_end = true;
  return done > 0;
}

// Writes out the buffer. The buffered bytes are dropped whatever happens,
// so that a later close after a failure adds nothing of them.
void FlushBuffer(TextFile& file) {
  uint16_t size = file.position;
  file.position = 0;
  if (size == 0) return;
  uint16_t done = 0;
  uint16_t code = DosWriteFile(file.handle, file.buffer, size, &done);
  if (code != 0) {
    SetIoResult(code);
  } else if (done < size) {
    // DOS says nothing when the disk is full; it just stores less.
    SetIoResult(kDiskWriteError);
  }
}

// Reading: the DOS open with read access only, so that a read-only file or
// disk is no obstacle. Writing: the DOS create, which cuts an old file.
void OpenTextFile(TextFile& file, bool writing) {
  if (FailurePending()) return;
  char path[80];
  CopyPath(file, path);
  uint16_t handle = 0;
  uint16_t code = writing ? DosCreateFile(path, &handle)
                          : DosOpenFile(path, kDosOpenRead, &handle);
  if (code != 0) {
    SetIoResult(code);
    return;
  }
  StartFile(file, handle, writing);
}

// Whether the bytes hold an LF or a 1Ah: both are rare inside a line (the
// LF after its CR is not inside it), and they differ in one bit only, so
// sixteen bytes are looked at in one step for either. A large file is then
// gone over at about the speed of the search for its CRs.
bool HoldsLineFeedOrEnd(const uint8_t* bytes, size_t size) {
  if (size < 16) {
    for (size_t i = 0; i < size; i++) {
      if ((bytes[i] | 0x10) == kEndOfFileByte) return true;
    }
    return false;
  }
  typedef uint8_t Bytes16 __attribute__((vector_size(16)));
  auto holds = [bytes](size_t at) {
    Bytes16 v;
    memcpy(&v, bytes + at, sizeof v);
    auto hit = (v | 0x10) == kEndOfFileByte;
    uint64_t halves[2];
    memcpy(halves, &hit, sizeof halves);
    return (halves[0] | halves[1]) != 0;
  };
  for (size_t i = 0; i + 16 < size; i += 16) {
    if (holds(i)) return true;
  }
  // The last sixteen bytes, overlapping those already seen.
  return holds(size - 16);
}

// LF bytes within a line, looked for rather than every byte compared.
uint32_t CountLineFeeds(const uint8_t* bytes, size_t size) {
  uint32_t count = 0;
  const uint8_t* end = bytes + size;
  while (bytes < end) {
    const void* lf = memchr(bytes, kLineFeed, static_cast<size_t>(end - bytes));
    if (lf == nullptr) break;
    count++;
    bytes = static_cast<const uint8_t*>(lf) + 1;
  }
  return count;
}

// The body of TextReadLine: the line's bytes into `line`, what the line
// was like into `shape`.
void ReadLineInto(TextFile& file, ShortString<255>& line, TextLineShape& shape) {
  while (FillBuffer(file)) {
    const uint8_t* start = file.buffer + file.position;
    size_t available = static_cast<size_t>(file.filled - file.position);
    const void* cr = memchr(start, kCarriageReturn, available);
    size_t span = cr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - start)
                     : available;
    uint8_t stop = cr ? kCarriageReturn : 0;
    if (HoldsLineFeedOrEnd(start, span)) {
      const void* eof = memchr(start, kEndOfFileByte, span);
      if (eof != nullptr) {
        span = static_cast<size_t>(static_cast<const uint8_t*>(eof) - start);
        stop = kEndOfFileByte;
      }
      shape.line_feeds += CountLineFeeds(start, span);
    }

    // Past the first 255 bytes the rest of the line is only skipped.
    size_t room = kLineCapacity - line.length;
    AppendShort(line, start, span < room ? span : room);
    shape.size += static_cast<uint32_t>(span);
    file.position = static_cast<uint16_t>(file.position + span);

    if (stop == kEndOfFileByte) return;  // the end marker stays for TextEof to see
    if (stop == kCarriageReturn) {
      file.position++;
      shape.end = kTextLineEndCr;
      if (FillBuffer(file) && file.buffer[file.position] == kLineFeed) {
        file.position++;
        shape.end = kTextLineEndCrLf;
      }
      return;
    }
  }
}

}  // namespace

void TextAssign(TextFile& file, const ShortString<79>& path) {
  AssignShort(file.path, path);
  StartFile(file, 0, false);
  file.open = false;
}

void TextReset(TextFile& file) { OpenTextFile(file, false); }

void TextRewrite(TextFile& file) { OpenTextFile(file, true); }

bool TextEof(TextFile& file) {
  if (FailurePending() || !ReadyForInput(file)) return true;
  if (!FillBuffer(file)) return true;
  return file.buffer[file.position] == kEndOfFileByte;
}

void TextReadLine(TextFile& file, ShortString<255>& line, TextLineShape* shape) {
  TextLineShape seen{0, 0, kTextLineEndNone};
  line.length = 0;
  if (!FailurePending() && ReadyForInput(file)) ReadLineInto(file, line, seen);
  if (shape != nullptr) *shape = seen;
}

void TextWrite(TextFile& file, const void* bytes, size_t size) {
  if (FailurePending() || !ReadyForOutput(file)) return;
  const uint8_t* from = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    size_t room = static_cast<size_t>(kTextBufferSize - file.position);
    size_t n = size < room ? size : room;
    memcpy(file.buffer + file.position, from, n);
    file.position = static_cast<uint16_t>(file.position + n);
    from += n;
    size -= n;
    if (file.position == kTextBufferSize) {
      FlushBuffer(file);
      if (FailurePending()) return;
    }
  }
}

void TextWriteLineEnd(TextFile& file) {
  static const uint8_t kLineEnd[2] = {kCarriageReturn, kLineFeed};
  TextWrite(file, kLineEnd, sizeof kLineEnd);
}

void TextClose(TextFile& file) {
  if (FailurePending()) return;
  if (!file.open) {
    SetIoResult(kFileNotOpen);
    return;
  }
  if (file.writing) FlushBuffer(file);
  // The handle goes back even when the write-out failed; the first failure
  // is the one reported.
  uint16_t code = DosCloseFile(file.handle);
  if (code != 0) SetIoResult(code);
  file.open = false;
  file.position = 0;
  file.filled = 0;
}
