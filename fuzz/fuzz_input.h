// SPDX-License-Identifier: MIT
// What every fuzz target reads its input with, and how it reports a broken
// invariant: by aborting, so that libFuzzer keeps the input as a crash.
#ifndef VELMORA_FUZZ_FUZZ_INPUT_H_
#define VELMORA_FUZZ_FUZZ_INPUT_H_

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

inline void Require(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "invariant broken: %s\n", what);
  abort();
}

// The input as a stream of fields; past its end every byte reads as 0.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    size--;
    return *data++;
  }
  std::string Bytes(size_t n) {
    if (n > size) n = size;
    std::string s(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return s;
  }
  // A length byte and that many bytes.
  std::string Field() { return Bytes(Byte()); }
};

#endif  // VELMORA_FUZZ_FUZZ_INPUT_H_
