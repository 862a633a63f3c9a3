// SPDX-License-Identifier: MIT
// What the interpreter knows of the batch files velmora writes: they begin
// with one of two headers (line 1 "@echo off" from DOS 5 on, "echo off"
// before it; then "velmora %1" and "shift", each ended by CR LF), and the
// line that starts velmora is followed by the lines velmora has just
// written.
#ifndef VELMORA_VLM_VELMORA_PROTOCOL_H_
#define VELMORA_VLM_VELMORA_PROTOCOL_H_

#include <stdint.h>

#include <string_view>

#include "vlm/batch_reader.h"

// The longer header: the bytes to read to tell whether a file has one.
constexpr size_t kLongestVelmoraHeader = 30;

// True when the bytes begin with either header, byte for byte.
bool BeginsWithVelmoraHeader(std::string_view bytes);

// True when the file can be read and begins with a header; false for one
// that is missing, empty, cut short or holds anything else at its start.
bool HoldsVelmoraHeader(const BatchFile& file);

// Where to read on after a velmora line that ended at `offset`: just past
// line 2 of the header velmora has now written. A velmora told another DOS
// version than the one before writes a header one byte longer or shorter;
// read on at the old offset, the interpreter would run the rest of "shift"
// as a command. Any other offset, or a file without a header, is kept.
uint64_t OffsetAfterVelmora(const BatchFile& file, uint64_t offset);

#endif  // VELMORA_VLM_VELMORA_PROTOCOL_H_
