#include "platform/interpreter/batch_reader.h"

#include <stdio.h>
#include <sys/types.h>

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

BatchRead ReadBatchLine(const char* path, uint64_t offset, BatchLine* line) {
  line->length = 0;
  line->cut = false;
  line->next_offset = offset;
  FILE* f = fopen(path, "rb");
  if (f == nullptr) return kBatchMissing;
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
