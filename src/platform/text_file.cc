// SPDX-License-Identifier: MIT
#include "platform/text_file.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool IsStop(uint8_t b) { return b == kCarriageReturn || (b | 0x10) == kEndOfFileByte; }

// The map of the stops in a block just read: one pass over it, sixteen
// bytes at a step, instead of a search per line (lines are short, and a
// large file has a million of them). LF and 1Ah differ in one bit only.
void MapStops(TextFile& file) {
  size_t size = file.filled;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i bit = _mm_set1_epi8(0x10);
  const __m128i end = _mm_set1_epi8(kEndOfFileByte);
  auto mask = [&](size_t at) -> uint64_t {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(file.buffer + at));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(_mm_or_si128(v, bit), end));
    return static_cast<uint16_t>(_mm_movemask_epi8(hit));
  };
  for (; i + 64 <= size; i += 64) {
    file.stops[i / 64] = mask(i) | mask(i + 16) << 16 | mask(i + 32) << 32 | mask(i + 48) << 48;
  }
#endif
  for (; i < size; i += 64) {
    uint64_t word = 0;
    for (size_t k = 0; k < 64 && i + k < size; k++) {
      if (IsStop(file.buffer[i + k])) word |= uint64_t{1} << k;
    }
    file.stops[i / 64] = word;
  }
}

// The place of the first stop at or after `from` in the buffer, or the end
// of what it holds.
size_t NextStop(const TextFile& file, size_t from) {
  size_t size = file.filled;
  while (from < size) {
    uint64_t word = file.stops[from / 64] >> (from % 64);
    if (word != 0) {
      size_t at = from + static_cast<size_t>(__builtin_ctzll(word));
      return at < size ? at : size;
    }
    from = (from / 64 + 1) * 64;
  }
  return size;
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
  MapStops(file);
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

// The body of TextReadLine: the line's bytes into `line`, what the line
// was like into `shape`.
void ReadLineInto(TextFile& file, ShortString<255>& line, TextLineShape& shape) {
  while (FillBuffer(file)) {
    const uint8_t* start = file.buffer + file.position;
    size_t at = NextStop(file, file.position);
    // An LF ends no line; the one after a CR was taken with it.
    while (at < file.filled && file.buffer[at] == kLineFeed) {
      shape.line_feeds++;
      at = NextStop(file, at + 1);
    }
    size_t span = at - file.position;
    uint8_t stop = at < file.filled ? file.buffer[at] : 0;

    // Past the first 255 bytes the rest of the line is only skipped.
    size_t room = kLineCapacity - line.length;
    AppendShort(line, start, span < room ? span : room);
    shape.size += static_cast<uint32_t>(span);
    file.position = static_cast<uint16_t>(file.position + span);

    if (stop == kEndOfFileByte) {
      shape.end = kTextLineEndMarker;  // the marker stays for TextEof to see
      return;
    }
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

bool TextLineGoesOnPastEnd(TextFile& file) {
  if (FailurePending() || !ReadyForInput(file)) return false;
  if (!FillBuffer(file) || file.buffer[file.position] != kEndOfFileByte) return false;
  bool goes_on = false;
  size_t at = file.position + 1u;
  for (;;) {
    while (at < file.filled && !goes_on) {
      uint8_t b = file.buffer[at];
      if (b == kCarriageReturn) break;
      goes_on = b != kEndOfFileByte && b != kLineFeed;
      at++;
    }
    if (goes_on || at < file.filled) break;
    // DOS editors pad a file's last block with 1Ah bytes: look on.
    file.position = file.filled;
    if (!FillBuffer(file)) break;
    at = file.position;
  }
  // Nothing past the 1Ah is ever read as text.
  file.position = 0;
  file.filled = 0;
  file.at_physical_end = true;
  return goes_on;
}

uint32_t TextSkipLines(TextFile& file, uint8_t first) {
  if (FailurePending() || !ReadyForInput(file)) return 0;
  uint32_t skipped = 0;
  while (FillBuffer(file) && file.buffer[file.position] == first) {
    skipped++;
    // Through the line's CR or up to a 1Ah; LF is a byte of the line.
    for (;;) {
      size_t at = NextStop(file, file.position);
      while (at < file.filled && file.buffer[at] == kLineFeed) at = NextStop(file, at + 1);
      file.position = static_cast<uint16_t>(at);
      if (at < file.filled) break;
      if (!FillBuffer(file)) return skipped;
    }
    if (file.buffer[file.position] == kEndOfFileByte) return skipped;
    file.position++;
    if (FillBuffer(file) && file.buffer[file.position] == kLineFeed) file.position++;
  }
  return skipped;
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
