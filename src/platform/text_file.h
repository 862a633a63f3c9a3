// SPDX-License-Identifier: MIT
// The run-time library's text files over the DOS handle calls: buffered,
// line oriented, and failing the way the language runtime does. A failure
// is recorded in the I/O result (termination.h) and every later operation on
// any file does nothing until the caller has checked it.
#ifndef VELMORA_PLATFORM_TEXT_FILE_H_
#define VELMORA_PLATFORM_TEXT_FILE_H_

#include <stddef.h>
#include <stdint.h>

#include "platform/short_string.h"

constexpr int kTextBufferSize = 32 * 1024;
constexpr uint8_t kEndOfFileByte = 0x1A;

struct TextFile {
  ShortString<79> path;
  uint16_t handle;
  bool open;
  bool writing;
  bool at_physical_end;  // reading: the last DOS read returned nothing
  uint16_t position;     // next byte of the buffer to read, or bytes to write
  uint16_t filled;       // reading: bytes in the buffer
  uint8_t buffer[kTextBufferSize];
  // Reading: bit k is set where byte k of the buffer is a CR, an LF or a
  // 1Ah, the bytes a line is looked through for; worked out once per block.
  uint64_t stops[kTextBufferSize / 64];
};

// Binds a file record to a DOS path (Assign).
void TextAssign(TextFile& file, const ShortString<79>& path);

// Opens for reading with read access only (Reset).
void TextReset(TextFile& file);
// Creates or cuts to length 0, for writing (Rewrite).
void TextRewrite(TextFile& file);

// True at the physical end and at a 1Ah byte; nothing is consumed. A file
// that cannot be read reports its failure and answers true.
bool TextEof(TextFile& file);

// How a line read by TextReadLine stood in the file, for a reader that
// wants to tell its user what the cut to 255 bytes and the CR rule did.
enum TextLineEnd : uint8_t {
  kTextLineEndNone,    // the file's physical end
  kTextLineEndMarker,  // a 1Ah byte, DOS's end of a text
  kTextLineEndCr,
  kTextLineEndCrLf,
};

struct TextLineShape {
  uint32_t size;        // the whole line, the bytes past 255 included
  uint32_t line_feeds;  // LF bytes within it, which end no line
  TextLineEnd end;
};

// Reads up to the next CR or 1Ah, at most 255 bytes, then skips the rest of
// the line through its CR and one LF directly after it; a 1Ah stays. The
// line's shape is stored when `shape` is given.
void TextReadLine(TextFile& file, ShortString<255>& line,
                  TextLineShape* shape = nullptr);

// After a line that TextReadLine ended at a 1Ah: whether the line went on
// past it, with a byte other than 1Ah or LF before its CR. The reader of a
// file with such a line would take a line cut short for the whole. The
// file ends at the 1Ah all the same: afterwards TextEof answers true.
bool TextLineGoesOnPastEnd(TextFile& file);

// Passes over the lines that begin with the byte `first`, from the next one
// on, as TextReadLine would read them but without keeping anything, and
// returns how many there were. A reader that has no use for such lines
// (comments) goes over a large file at the speed of its line ends.
uint32_t TextSkipLines(TextFile& file, uint8_t first);

void TextWrite(TextFile& file, const void* bytes, size_t size);
void TextWriteLineEnd(TextFile& file);  // CR LF

// Writes out what is buffered and closes the handle.
void TextClose(TextFile& file);

#endif  // VELMORA_PLATFORM_TEXT_FILE_H_
