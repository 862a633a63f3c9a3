// SPDX-License-Identifier: MIT
// What the user is told beside the DOS screen: the DOS message line names
// no file, so after a run-time error from a file operation one English
// line on standard error names the host path involved and why it failed,
// and a menu file that reads but is not what its writer meant gets a
// pointer to `velmora --check`. The DOS file calls and the system's notes
// (host.h) fill the record; the host writes it as the process ends.
#ifndef VELMORA_PLATFORM_HOST_HOST_DIAGNOSTICS_H_
#define VELMORA_PLATFORM_HOST_HOST_DIAGNOSTICS_H_

#include <stdint.h>

#include <string>

#include "platform/host/mapping/path_mapping.h"

// The program's first argument as the user typed it (null: none), for the
// hints that repeat it.
void SetDiagnosticArgument(const char* first_argument);

// velmora runs as a line of vlm's batch (HostProcess::from_batch_line):
// the hint for a run by hand is not given then.
void SetDiagnosticBatchLine(bool from_batch_line);

// From the DOS file calls. `error` is the host's errno, 0 when there was
// none. The notes keep errno as it was.
void NoteOpenTrouble(uint16_t code, const char* dos_path, const HostPath& host,
                     int error, bool creating);
// After NoteOpenTrouble: the file was there but refused, for this reason.
void NoteOpenRefusal(const char* reason);
void NoteOpenedFile(int fd, const std::string& host_path);
void NoteFileCallTrouble(uint16_t code, int fd, int error, const char* doing);
void NoteClosedFile(int fd);

// The line about the failed file operation when the run ends with its
// code after a run-time error, else "". No line end.
std::string DescribeFileTrouble(uint16_t exit_code, bool error_recorded);
// The hint about the menu file, else "". No line end.
std::string DescribeMenuFileHint();
// What an empty box shows while it waits, in ASCII and at most `width`
// bytes: that there is nothing to pick, and the command that tells why.
std::string DescribeEmptyBox(size_t width);
// When a blank inside the first argument ends the name DOS reads (DOS
// splits its command tail at blanks), what was taken of it, else "".
std::string DescribeBlankCut();

// When a DOS limit cut a path that was then opened or created all the
// same, the line that says which file was used and why, else "": a cut
// name may well name another file. No line end.
std::string DescribePathCut(uint16_t exit_code, bool error_recorded);

// The line for a run-time error that no file or menu line explains: the
// DOS message in English, and for the heap what sets its size. No line end.
std::string DescribeEnding(uint16_t exit_code);

// The absolute host path a DOS path leads to, for showing.
std::string ShownHostPath(const std::string& dos_path);

// Both lines, as they apply, on standard error.
void WriteDiagnostics(uint16_t exit_code, bool error_recorded);

// For tests: nothing noted.
void ResetDiagnostics();

#endif  // VELMORA_PLATFORM_HOST_HOST_DIAGNOSTICS_H_
