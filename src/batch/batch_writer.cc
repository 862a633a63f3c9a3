// SPDX-License-Identifier: MIT
#include "batch/batch_writer.h"

#include <string_view>

#include "driver/paths.h"
#include "platform/dos.h"
#include "platform/termination.h"
#include "platform/text_file.h"

namespace {

constexpr int kHeaderLines = 3;

TextFile g_batch_file;

// The interpreter reads on after line 2, so lines 1 and 2 must be the same
// bytes in every file written on one DOS version. "@" hides the echo of
// line 1 itself, but only DOS 5 and later know it.
std::string_view HeaderLine(int n, uint8_t dos_major) {
  if (n == 0) return dos_major >= 5 ? "@echo off" : "echo off";
  if (n == 1) return "velmora %1";
  return "shift";
}

void WriteLine(const void* bytes, size_t size) {
  TextWrite(g_batch_file, bytes, size);
  TextWriteLineEnd(g_batch_file);
}

void WriteHeaderLine(int n, uint8_t dos_major) {
  std::string_view line = HeaderLine(n, dos_major);
  WriteLine(line.data(), line.size());
}

// After a failed write the file may end inside a command line, which the
// interpreter would run cut short. The header alone runs nothing, so the
// file is written again with it, as well as the failing disk allows.
void CutBackToHeader(uint8_t dos_major) {
  g_io_result = 0;
  if (g_batch_file.open) TextClose(g_batch_file);
  g_io_result = 0;
  ShortString<79> path;
  AssignShort(path, g_batch_file.path);
  TextAssign(g_batch_file, path);
  TextRewrite(g_batch_file);
  for (int n = 0; n < kHeaderLines; n++) WriteHeaderLine(n, dos_major);
  TextClose(g_batch_file);
  g_io_result = 0;
}

// Ends the run with the first failure's code, once the file is safe to run.
void CheckOutput(uint8_t dos_major) {
  if (g_io_result == 0) return;
  uint16_t code = g_io_result;
  CutBackToHeader(dos_major);
  RunError(code);
}

}  // namespace

void WriteBatchFile(const MenuRecord* menu) {
  ShortString<79> path;
  AssignShort(path, BatchFilePath());
  NoteCutPath(path, BatchFilePathLimit());
  TextAssign(g_batch_file, path);
  // A failed create leaves the old file as it was.
  TextRewrite(g_batch_file);
  CheckIoResult();

  uint8_t major, minor;
  DosGetVersion(&major, &minor);
  for (int n = 0; n < kHeaderLines; n++) {
    WriteHeaderLine(n, major);
    CheckOutput(major);
  }
  if (menu != nullptr) {
    for (int k = 0; k < menu->command_count && k < kMaxCommands; k++) {
      const ShortString<128>& command = menu->commands[k];
      WriteLine(command.bytes, command.length);
      CheckOutput(major);
    }
  }
  TextClose(g_batch_file);
  CheckOutput(major);
}
