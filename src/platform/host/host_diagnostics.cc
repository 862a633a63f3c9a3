// SPDX-License-Identifier: MIT
#include "platform/host/host_diagnostics.h"

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/host/base/write_all.h"
#include "platform/host/mapping/encoding.h"
#include "platform/host/mapping/settings.h"
#include "platform/host/program_drive.h"
#include "platform/host/run_settings.h"
#include "session/batch_file_name.h"

namespace {

// Remembers what went wrong with the program's files while it runs and turns it into lines on
// standard error at the end. The noting functions fill the globals below, and the describing
// functions read them without changing them and return an empty string when there is nothing to
// say. Order matters for a failed open: a cut path must be noted before the failure that it
// caused, and a refusal after it, since noting a failure clears the one before. WriteDiagnostics
// puts the lines together so that no cause is told twice.
struct FileTrouble {
  bool noted;
  uint16_t code;
  std::string doing;      // "open", "create", "read", "write", "close"
  std::string dos_path;   // Shift-JIS, as the program gave it
  std::string host_path;  // absolute where it could be made so
  PathTrouble path_trouble;
  bool names_no_file;
  // An errno, or 0 when the host gave none. Reason then falls back on the DOS code.
  int error;
  uint16_t cut_limit;     // 0, or the DOS limit that cut the path
  std::string refusal;    // why a file that was there was not taken, or ""
};

// The latest path that was cut to fit a DOS limit, as it stood when noted. A limit of 0 means none
// was.
struct PathCut {
  std::string dos_path;
  uint16_t limit;
};

// A remark on the menu file. The text in what follows the path directly in the sentence, so it has
// to read on from there.
struct MenuFileHint {
  bool noted;
  std::string dos_path;
  std::string what;
};

// Holds the latest failure only. Each new one replaces it whole.
FileTrouble g_trouble;
PathCut g_cut;
MenuFileHint g_hint;
// Host paths by descriptor, because a failed read, write or close knows only the number. There is
// at most one entry for a descriptor.
std::vector<std::pair<int, std::string>> g_open_files;
std::string g_first_argument;
// Tells a run without an argument from one whose argument was empty.
bool g_has_argument;
bool g_from_batch_line;

// The session's directory is reached as /proc/self/fd/N; the user knows
// it by its name.
std::string ShownSessionPath(const std::string& path) {
  if (!InSessionDirectory(path)) return path;
  char dir[PATH_MAX];
  // readlink writes no ending zero, so the string is built from the length it returns. If the link
  // cannot be read, the path is shown as it came.
  ssize_t n = readlink(g_session_root.c_str(), dir, sizeof dir - 1);
  if (n <= 0) return path;
  // With the root /proc/self/fd/7 leading to /home/me/s, the path /proc/self/fd/7/a.bat is shown
  // as /home/me/s/a.bat.
  return std::string(dir, static_cast<size_t>(n)) + path.substr(g_session_root.size());
}

// Joins text only: links are not followed and ".." stays. The noting functions call it at once,
// because a relative path would mean something else after a change of directory.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return ShownSessionPath(path);
  std::string cwd = CurrentDirectory();
  if (cwd.empty()) return path;
  if (path == ".") return cwd;
  // At the root the separator is already there: "a.mnu" becomes "/a.mnu" and not "//a.mnu".
  return cwd == "/" ? "/" + path : cwd + "/" + path;
}

std::string HostPathOf(int fd) {
  for (const auto& entry : g_open_files) {
    if (entry.first == fd) return entry.second;
  }
  return std::string();
}

// Repeated so that it can be typed again into a POSIX shell.
std::string ShellWord(const std::string& word) {
  // An empty word must be quoted, or the shell would see no argument at all.
  bool plain = !word.empty();
  for (char c : word) {
    bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                (c >= '0' && c <= '9') || strchr("_./-+:=@%,", c) != nullptr;
    if (!safe) plain = false;
  }
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
      // and a new one begun: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// In quotes however plain, as it can be typed again.
std::string Quoted(const std::string& word) {
  std::string shown = ShellWord(word);
  // A quote is not among the plain characters, so a first character that is one shows that
  // ShellWord has quoted the word already.
  return shown[0] == '\'' ? shown : "'" + shown + "'";
}

// The byte counts are written out in the text, so a change to one of the constants needs its
// sentence changed as well.
std::string CutReason(uint16_t limit) {
  switch (limit) {
    case kDosPathLimit:
      return "the path was longer than the 79 bytes a DOS path holds, and was cut";
    case kDosDirectoryLimit:
      return "its directory was longer than the 67 bytes a DOS directory holds, and was cut";
    case kDosNameLimit:
      return "its name was longer than the 12 bytes a DOS file name holds, and was cut";
    default:
      return std::string();
  }
}

// Renaming helps only when the file name itself was too long. The other two limits are met by a
// shorter way to the file.
std::string CutRemedy(uint16_t limit) {
  return limit == kDosNameLimit
             ? "(rename it: a DOS name holds 8 bytes, a dot and 3, as MAINMENU.MNU)"
             : "(a shorter path, or a drive letter mapped with VELMORA_DRIVES, avoids it)";
}

// The first cause that applies wins, from the most telling to the least: trouble on the path, a
// path that names no file, a refusal, the host's error text, and last the bare DOS code.
std::string Reason(const FileTrouble& t) {
  switch (t.path_trouble) {
    case kPathUnmappedDrive:
      // The first two bytes of the path are the drive, such as "Q:".
      return std::string("drive ") + t.dos_path.substr(0, 2) +
             " is not mapped to a host directory (VELMORA_DRIVES)";
    case kPathMissingDirectory:
      return "there is no directory " + t.host_path;
    case kPathNotDirectory:
      return t.host_path + " is not a directory";
    case kPathAboveRoot:
      return "its \"..\" climbs above the root of its drive";
    case kPathFine:
      break;
  }
  if (t.names_no_file) return "the path names a directory, not a file";
  if (!t.refusal.empty()) return t.refusal;
  if (t.error == 0) return "DOS error " + std::to_string(t.code);
  return strerror(t.error);
}

// What the line names: the host path when the path led somewhere, else
// the DOS path as given.
std::string NamedPath(const FileTrouble& t) {
  // The DOS path is Shift-JIS and has to be converted before it joins the line. A failed read or
  // write has no DOS path, but its host path is filled in.
  if (t.path_trouble != kPathFine || t.host_path.empty()) return DosToHost(t.dos_path);
  return t.host_path;
}

bool EndsWithBatchFileName(const std::string& dos_path) {
  // The name has to stay an array, since sizeof counts its bytes and the ending zero is taken off.
  // It must be lower case too, because only the letters of the path are folded.
  size_t n = sizeof kBatchFileName - 1;
  if (dos_path.size() < n) return false;
  for (size_t i = 0; i < n; i++) {
    char c = dos_path[dos_path.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kBatchFileName[i]) return false;
  }
  return true;
}

// What the DOS message says, in English, for each code of its table.
const char* EndingMeaning(uint16_t code) {
  switch (code) {
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "file access denied";
    case 6: return "invalid file handle";
    case 12: return "invalid file access code";
    case 15: return "invalid drive number";
    case 16: return "the current directory cannot be removed";
    case 17: return "drive names do not match";
    case 100: return "disk read error";
    case 101: return "disk write error";
    case 102: return "file not assigned";
    case 103: return "file not open";
    case 104: return "file not open for input";
    case 105: return "file not open for output";
    case 106: return "invalid numeric format";
    case 150: return "the disk is write-protected";
    case 151: return "the drive does not exist";
    case 152: return "the drive is not ready";
    case 153: return "command not recognised";
    case 154: return "a CRC error occurred";
    case 155: return "wrong length of the drive request structure";
    case 156: return "disk seek error";
    case 157: return "wrong media type";
    case 158: return "sector not found";
    case 159: return "the printer is out of paper";
    case 160: return "writing to the device failed";
    case 161: return "reading from the device failed";
    case 162: return "hardware failure";
    case 200: return "division by zero";
    case 201: return "value out of range";
    case 202: return "stack overflow";
    case 203: return "heap overflow";
    case 204: return "invalid pointer operation";
    case 205: return "floating-point overflow";
    case 206: return "floating-point underflow";
    case 207: return "invalid floating-point operation";
    case 208: return "the overlay manager is not installed";
    case 209: return "reading the overlay file failed";
    // Lets DescribeEnding give the number alone for a code outside the table.
    default: return nullptr;
  }
}

// A slash also begins an ordinary host path, so "/?" counts only as the whole argument, while a
// leading "-" is enough.
bool ArgumentLooksLikeAnOption() {
  if (!g_has_argument) return false;
  return (!g_first_argument.empty() && g_first_argument[0] == '-') ||
         g_first_argument == "/?";
}

}  // namespace

// Null stands for a run without an argument. The text is copied, so the caller's string need not
// outlive the call.
void SetDiagnosticArgument(const char* first_argument) {
  g_has_argument = first_argument != nullptr;
  g_first_argument = first_argument != nullptr ? first_argument : "";
}

// When set, the advice about running the program by hand is left out of a failed create.
void SetDiagnosticBatchLine(bool from_batch_line) { g_from_batch_line = from_batch_line; }

void NoteOpenTrouble(uint16_t code, const char* dos_path, const HostPath& host,
                     int error, bool creating) {
  // Building the strings and asking for the current directory can change errno. The caller gets it
  // back as it was.
  int saved = errno;
  g_trouble = FileTrouble{};
  g_trouble.noted = true;
  g_trouble.code = code;
  g_trouble.doing = creating ? "create" : "open";
  g_trouble.dos_path = dos_path;
  g_trouble.host_path = Absolute(host.path);
  g_trouble.path_trouble = host.trouble;
  g_trouble.names_no_file = host.names_no_file;
  g_trouble.error = error;
  // An earlier cut belongs to this failure only if the program now used that same path. The texts
  // are compared, not the pointers.
  if (g_cut.limit != 0 && g_cut.dos_path == dos_path) g_trouble.cut_limit = g_cut.limit;
  errno = saved;
}

// Has to come after NoteOpenTrouble, which would clear it. Reason shows it only when the path
// itself was in order.
void NoteOpenRefusal(const char* reason) { g_trouble.refusal = reason; }

void NoteOpenedFile(int fd, const std::string& host_path) {
  // The host gives freed descriptor numbers out again. An entry left from an earlier file would be
  // found first and put the wrong name in a message.
  NoteClosedFile(fd);
  g_open_files.emplace_back(fd, Absolute(host_path));
}

// The name is looked up by descriptor, so a failed close must be noted before NoteClosedFile drops
// the entry.
void NoteFileCallTrouble(uint16_t code, int fd, int error, const char* doing) {
  int saved = errno;
  g_trouble = FileTrouble{};
  g_trouble.noted = true;
  g_trouble.code = code;
  g_trouble.doing = doing;
  g_trouble.host_path = HostPathOf(fd);
  // A descriptor that was never noted still gets a name, as "file handle 9".
  if (g_trouble.host_path.empty()) g_trouble.host_path = "file handle " + std::to_string(fd);
  g_trouble.error = error;
  errno = saved;
}

void NoteClosedFile(int fd) {
  for (size_t i = 0; i < g_open_files.size(); i++) {
    if (g_open_files[i].first == fd) {
      g_open_files.erase(g_open_files.begin() + static_cast<long>(i));
      // One entry at most can match, and the erase has moved the ones behind it. A descriptor not
      // in the list is ignored.
      return;
    }
  }
}

void HostNotePathCut(const char* dos_path, uint16_t limit) {
  g_cut.dos_path = dos_path;
  g_cut.limit = limit;
}

void HostNoteMenuFileHint(const char* dos_path, const char* what) {
  g_hint.noted = true;
  g_hint.dos_path = dos_path;
  g_hint.what = what;
}

std::string DescribeFileTrouble(uint16_t exit_code, bool error_recorded) {
  const FileTrouble& t = g_trouble;
  // A failure is blamed only if the run ended with its code. An open that failed with 2 and was
  // dealt with says nothing about a later end with 200.
  if (!t.noted || !error_recorded || t.code != exit_code) return std::string();
  std::string line = "velmora: cannot " + t.doing + " " + NamedPath(t) + ": " + Reason(t);
  if (t.cut_limit != 0) line += "; " + CutReason(t.cut_limit) + " " + CutRemedy(t.cut_limit);
  if (t.doing == "open" && !DescribeBlankCut().empty()) line += "; " + DescribeBlankCut();
  if (t.doing == "open" && ArgumentLooksLikeAnOption()) {
    line += "; velmora --help shows the options";
  }
  // Only for a run started by hand, where the batch file lands in whatever directory is current
  // and may not be writable.
  if (t.doing == "create" && EndsWithBatchFileName(t.dos_path) && !g_from_batch_line) {
    line += "; run by hand, velmora writes vlm.bat beside the program, as under DOS, and only "
            "in a directory of your own: menus are run through vlm (vlm MENUFILE)";
  }
  return line;
}

// Tells whether the argument held more than DOS would take as one name. Blanks before or after the
// name are no cut.
std::string DescribeBlankCut() {
  if (!g_has_argument) return std::string();
  const std::string& a = g_first_argument;
  const char* blanks = " \t";
  size_t start = a.find_first_not_of(blanks);
  if (start == std::string::npos) return std::string();
  size_t end = a.find_first_of(blanks, start);
  // For "my menus/a.mnu" the first blank is at 2 and more text follows, so "my" was taken. For
  // "a.mnu " only blanks follow, and nothing is said.
  if (end == std::string::npos || a.find_first_not_of(blanks, end) == std::string::npos) {
    return std::string();
  }
  return "DOS ends a name at a blank, so of " + Quoted(a) + " only " +
         Quoted(a.substr(start, end - start)) +
         " was taken (VELMPATH, or a drive mapped with VELMORA_DRIVES, can name a "
         "directory with blanks in it)";
}

// Maps the path anew, with the drives and current directory of this moment, so the result can
// differ from a path stored when a failure was noted.
std::string ShownHostPath(const std::string& dos_path) {
  HostPath host = MapDosPath(dos_path, g_host_settings.drives, CurrentDirectory());
  return host.trouble == kPathFine ? Absolute(host.path) : DosToHost(dos_path);
}

std::string DescribeMenuFileHint() {
  if (!g_hint.noted) return std::string();
  // The argument as typed is preferred, so that the suggested command works from the user's shell.
  std::string argument = g_has_argument ? g_first_argument : DosToHost(g_hint.dos_path);
  return "velmora: the menu file " + ShownHostPath(g_hint.dos_path) + " " + g_hint.what +
         "; velmora --check " + ShellWord(argument) + " tells more";
}

// A cut path is worth a line even when the run went well, since another file may have been used
// than the one meant. A described failure silences this line only if it mentions the cut itself.
std::string DescribePathCut(uint16_t exit_code, bool error_recorded) {
  if (g_cut.limit == 0) return std::string();
  // Said within the line about the failed open or create, when there is one.
  if (!DescribeFileTrouble(exit_code, error_recorded).empty() && g_trouble.cut_limit != 0) {
    return std::string();
  }
  return "velmora: used " + ShownHostPath(g_cut.dos_path) + ": " + CutReason(g_cut.limit) + " " +
         CutRemedy(g_cut.limit);
}

std::string DescribeEnding(uint16_t exit_code) {
  std::string line = "velmora: run-time error " + std::to_string(exit_code);
  const char* meaning = EndingMeaning(exit_code);
  if (meaning != nullptr) line += std::string(", ") + meaning;
  if (exit_code == kHeapOverflow) {
    line += ": the heap of " + std::to_string(g_dos.heap_size) +
            " bytes is used up (VELMORA_HEAP sets it; a menu takes about 8 KB)";
  }
  return line;
}

std::string DescribeEmptyBox(size_t width) {
  std::string argument = g_has_argument ? ShellWord(g_first_argument) : "MENUFILE";
  for (char c : argument) {
    if (static_cast<unsigned char>(c) >= 0x80) argument = "MENUFILE";
  }
  std::string line = "No menus to pick: ESC, then velmora --check " + argument + " tells why";
  // Rather than break the command in the middle, the argument is dropped first. With MENUFILE the
  // line takes 62 bytes and without it 53, so a width of 60 gets the shorter one and only a width
  // below 53 cuts the text.
  if (line.size() > width) line = "No menus to pick: ESC, then velmora --check tells why";
  return line.size() > width ? line.substr(0, width) : line;
}

// Each text is made before any is written, because some are left out when another already says the
// same. Without a recorded error the first two stay empty, but a hint, a cut path or a blank is
// still told.
void WriteDiagnostics(uint16_t exit_code, bool error_recorded) {
  std::string trouble = DescribeFileTrouble(exit_code, error_recorded);
  std::string hint = DescribeMenuFileHint();
  std::string blank = DescribeBlankCut();
  // Said once: within the line about a failed open, else on its own.
  if (!blank.empty()) blank = trouble.find(blank) == std::string::npos ? "velmora: " + blank : "";
  // Every DOS message gets its English line; the others name more.
  std::string ending = error_recorded && trouble.empty() && hint.empty()
                           ? DescribeEnding(exit_code) : std::string();
  std::string cut = DescribePathCut(exit_code, error_recorded);
  // This is the order in which the user reads them: what failed first, then what may explain it.
  for (const std::string& line : {trouble, ending, hint, cut, blank}) {
    if (line.empty()) continue;
    WriteAll(STDERR_FILENO, line.data(), line.size());
    WriteAll(STDERR_FILENO, "\n", 1);
  }
}

// Returns the notes to their state at start. Without it a second run in the same process could
// blame an old failure that happens to share its exit code. The files themselves are not closed,
// only their names forgotten.
void ResetDiagnostics() {
  g_trouble = FileTrouble{};
  g_cut = PathCut{};
  g_hint = MenuFileHint{};
  g_open_files.clear();
  g_first_argument.clear();
  g_has_argument = false;
  g_from_batch_line = false;
}
