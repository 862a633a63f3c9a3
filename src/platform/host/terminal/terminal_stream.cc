// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_stream.h"

#include "platform/host/terminal/terminal_codeset.h"

namespace {

// Pieces keep the buffers on the stack.
constexpr size_t kPiece = 256;

// The decoded text in the terminal's codeset. Its pieces end on whole
// characters: the decoder keeps a lead byte until its pair has come.
void ConvertInPieces(const char* text, size_t size, StreamSink sink, void* context) {
  char converted[2 * kPiece + 8];
  while (size > 0) {
    size_t n = size < kPiece ? size : kPiece;
    // A piece ends before a UTF-8 continuation byte only where the text does.
    while (n < size && n > 1 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) n--;
    sink(converted, ConvertForTerminal(text, n, converted), context);
    text += n;
    size -= n;
  }
}

}  // namespace

void StreamForTerminal(SjisStreamDecoder* decoder, const uint8_t* bytes, size_t size,
                       bool double_byte, StreamSink sink, void* context) {
  char text[kStreamBytesPerByte * (kPiece + 1)];
  do {
    size_t n = size < kPiece ? size : kPiece;
    size_t made = DecodeSjisStream(decoder, bytes, n, double_byte, text);
    ConvertInPieces(text, made, sink, context);
    bytes += n;
    size -= n;
  } while (size > 0);
}
