// SPDX-License-Identifier: MIT
// The menu file the menu targets read and how it is read, built from the
// input, and the file's lines as the line rules cut it.
#ifndef VELMORA_FUZZ_MENU_FILE_INPUT_H_
#define VELMORA_FUZZ_MENU_FILE_INPUT_H_

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/memory/memory_disk.h"
#include "platform/memory/memory_host.h"

// More lines than a run judges for its hint, and no larger: the reader's
// buffer runs out with the reads of the input's size as it does past its
// 32 KB, and a larger file only takes longer.
constexpr size_t kLargestFile = 8192;
constexpr size_t kLineKept = 255;  // of each line

// The file, line by line. Each line is a record of the input: a byte that
// says its kind, how it ends and how often it stands there, then its text
// (a length byte and that many bytes). Kind 0 is an empty line, then a
// comment, a menu header, the heading, a command line; kind 5 puts the text
// as it is, with no line end of its own, and kind 6 a 1Ah mark before it
// (what follows is past the file's end); kind 7 is a command line again. A
// line ends in CR LF, a lone CR, a lone LF or nothing (it runs on into the
// next). A command line may stand twice, or 61 times (cut to 32 bytes) for
// a 61st command line; raw text may stand 128 times, for a file of more
// lines than a run judges for its hint. Files stay small unless an input
// asks for a large one.
inline std::string ShapeMenuFile(Input& in) {
  static const char* const kKindStarts[8] = {"", ";", "*", "#", "", "", "\x1A", ""};
  static const char* const kEnds[4] = {"\r\n", "\r", "\n", ""};
  std::string file;
  file.reserve(1024);
  while (in.size > 0 && file.size() < kLargestFile) {
    uint8_t shape = in.Byte();
    int kind = shape & 7;
    int times = shape >> 5;
    size_t length = in.Byte();
    std::string_view text(reinterpret_cast<const char*>(in.data), std::min(length, in.size));
    in.data += text.size(), in.size -= text.size();
    bool command = kind == 4 || kind == 7;
    int repeats = 1;
    if (command && times == 6) repeats = 2;
    if (command && times == 7) repeats = 61, text = text.substr(0, 32);
    if (kind == 5 && times == 7) repeats = 128;
    size_t start = file.size();
    if (kind != 0) file.append(kKindStarts[kind]).append(text);
    if (kind != 5 && kind != 6) file += kEnds[(shape >> 3) & 3];
    size_t line = file.size() - start;
    for (int n = repeats; n > 1 && file.size() < kLargestFile; n--) file.append(file, start, line);
  }
  if (file.size() > kLargestFile) file.resize(kLargestFile);
  return file;
}

// How a line ends: in CR LF, a lone CR, the 1Ah that ends the file, or
// the file's last byte.
enum MenuLineEnd { kMenuEndCrLf, kMenuEndCr, kMenuEndMarker, kMenuEndFile };

struct MenuFileLine {
  std::string_view text;  // all of it: LF bytes and the bytes past 255 too
  MenuLineEnd end;
};

// A line ends at CR, and one LF right after the CR goes with it; the file
// ends at its end or at its first 1Ah. Each line in turn, as a piece of the
// file; false at the end.
struct MenuFileLines {
  std::string_view file;
  size_t at = 0;
  size_t end = std::min(file.find('\x1A'), file.size());

  bool Next(MenuFileLine* line) {
    if (at >= end) return false;
    size_t cr = file.find('\r', at);
    size_t stop = cr == std::string_view::npos || cr > end ? end : cr;
    line->text = file.substr(at, stop - at);
    at = stop;
    if (at == end) {
      line->end = end < file.size() ? kMenuEndMarker : kMenuEndFile;
      return true;
    }
    at++;
    line->end = kMenuEndCr;
    if (at < end && file[at] == '\n') at++, line->end = kMenuEndCrLf;
    return true;
  }

  // After the 1Ah that ended the last line: whether that line went on past
  // it, with a byte other than 1Ah and LF before the next CR.
  bool GoesOnPastEnd() const {
    for (size_t i = end + 1; i < file.size() && file[i] != '\r'; i++) {
      if (file[i] != '\x1A' && file[i] != '\n') return true;
    }
    return false;
  }
};

// A fresh platform with the menu file of the input as the first argument;
// the file's bytes are returned. The first byte of the input sizes the heap
// (FFh: the default), so that running out of memory is reached as often as
// a clean end; the second says how many bytes a read of the file brings at
// most, as from a pipe (0: all it asks for, as from a disk), so that the
// buffer runs out at every place of a line. A pipe may bring less still,
// but a read of a few bytes costs as much as one of many, and lines of any
// length place a line's end anywhere in a read of 16. The rest is the file.
inline std::string SetUpMenuFile(Input& in) {
  uint8_t heap = in.Byte();
  uint8_t read = in.Byte();
  std::string file = ShapeMenuFile(in);
  ResetMemoryPlatform();
  SetMenuHeading(nullptr, 0);
  static const char kTail[] = " FUZZ.MNU";
  SetDosCommandTail(kTail, sizeof kTail - 1);
  PutMemoryFile("FUZZ.MNU", file);
  LimitMemoryReads("FUZZ.MNU", read == 0 ? 0 : read + 15u);
  g_dos.heap_size = heap == 0xFF ? kDefaultHeapSize : heap * 4096u;
  return file;
}

#endif  // VELMORA_FUZZ_MENU_FILE_INPUT_H_
