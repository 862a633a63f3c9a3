// SPDX-License-Identifier: MIT
// Console output while the display is in line mode: the Shift-JIS bytes
// become text in the terminal's codeset, a stream that goes on below the
// prompt as a DOS program's output would. A lead byte at the end of one
// write waits for the next; the text is handed on in pieces that end on
// whole characters, so that no character is cut where the codeset is
// converted.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_STREAM_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_STREAM_H_

#include <stddef.h>
#include <stdint.h>

#include "platform/host/terminal/pc98_charset.h"

// Where the text goes, piece by piece: `size` bytes in the terminal's
// codeset.
using StreamSink = void (*)(const char* text, size_t size, void* context);

// The `size` bytes of one console write, with double-byte output on or
// off, through `decoder`, which keeps what a write leaves unfinished.
void StreamForTerminal(SjisStreamDecoder* decoder, const uint8_t* bytes, size_t size,
                       bool double_byte, StreamSink sink, void* context);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_STREAM_H_
