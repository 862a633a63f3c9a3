// SPDX-License-Identifier: MIT
#include "check/menu_check.h"

#include <stdio.h>
#include <string.h>

#include "driver/paths.h"
#include "menu/menu_reader.h"
#include "menu/menu_store.h"
#include "platform/dos.h"
#include "platform/shift_jis.h"
#include "platform/termination.h"
#include "selector/menu_box.h"
#include "selector/selection.h"

namespace {

constexpr size_t kLineRead = 255;
constexpr size_t kCommandKept = 128;
// The box shows at most rows - 4 menus; the lines of the menus up to one
// past the most any screen shows are kept to name the first that is cut.
constexpr int kMenuLinesKept = 32;

// What the pass has seen so far, beside the menu store itself.
struct CheckState {
  MenuFileReader reader;
  uint32_t key_lines[256];  // the line of the last menu with each key letter
  uint32_t menu_lines[kMenuLinesKept];
  uint32_t menus;
  uint32_t header_line;     // of the current menu
  uint32_t heading_line;    // of the last heading line
  bool overflow_noted;      // the current menu's 61st line is reported
  uint32_t crlf_lines;      // lines that ended in CR LF
  bool ended_mid_line;      // the last line read ended at the file's end
                            // or in a lone CR
  uint32_t more_from_utf8;  // findings past the limit that UTF-8 explains
  // The earliest of the other findings past the limit: when the file turns
  // out to be UTF-8 and its byte errors leave the list, these take their
  // room, so that the list still holds the earliest findings.
  int waiting;
  MenuFinding waiting_findings[kMostFindings];
};

CheckState g_state;

// The findings that reading UTF-8 as Shift-JIS gives by the dozen.
bool ExplainedByUtf8(MenuFindingKind kind) {
  return kind == kFindingNotShiftJis || kind == kFindingTitleLoneLeadByte;
}

// Puts `finding` into `list`, kept in line order and at most kMostFindings
// long. Returns false when a finding, this one or the latest before it,
// had to go, and puts that one into `left`.
bool InsertByLine(MenuFinding* list, int& count, const MenuFinding& finding,
                  MenuFinding* left) {
  int at = count;
  while (at > 0 && list[at - 1].line > finding.line) at--;
  if (at == kMostFindings) {
    *left = finding;
    return false;
  }
  bool full = count == kMostFindings;
  if (full) *left = list[--count];
  memmove(&list[at + 1], &list[at], sizeof(MenuFinding) * static_cast<size_t>(count - at));
  list[at] = finding;
  count++;
  return !full;
}

// Counts a finding past the limit.
void CountFinding(MenuCheck& check, const MenuFinding& finding) {
  check.more++;
  if (ExplainedByUtf8(finding.kind)) {
    g_state.more_from_utf8++;
    return;
  }
  MenuFinding dropped;
  InsertByLine(g_state.waiting_findings, g_state.waiting, finding, &dropped);
}

// Keeps the findings in line order; past the capacity the latest lines go.
void AddFinding(MenuCheck& check, uint32_t line, MenuFindingKind kind,
                uint32_t number = 0, uint8_t byte = 0) {
  MenuFinding left;
  if (!InsertByLine(check.findings, check.count, MenuFinding{line, kind, number, byte}, &left)) {
    CountFinding(check, left);
  }
}

void DropFindingsExplainedByUtf8(MenuCheck& check) {
  int kept = 0;
  for (int i = 0; i < check.count; i++) {
    if (!ExplainedByUtf8(check.findings[i].kind)) check.findings[kept++] = check.findings[i];
  }
  check.count = kept;
  check.more -= g_state.more_from_utf8;
  g_state.more_from_utf8 = 0;
  // The findings that waited are no longer past the limit until they are
  // found to be once more.
  MenuFinding waiting[kMostFindings];
  int count = g_state.waiting;
  memcpy(waiting, g_state.waiting_findings, sizeof(MenuFinding) * static_cast<size_t>(count));
  g_state.waiting = 0;
  check.more -= static_cast<uint32_t>(count);
  for (int i = 0; i < count; i++) {
    AddFinding(check, waiting[i].line, waiting[i].kind, waiting[i].number, waiting[i].byte);
  }
}

bool TakeIoResult(MenuCheck& check) {
  if (g_io_result == 0) return false;
  check.io_result = g_io_result;
  g_io_result = 0;
  return true;
}

// The place (from 0) of the first byte that is not Shift-JIS, or `size`.
// A lead byte at the very end is let pass when `end_may_split`: the line
// was cut there, or the caller reports a lone lead byte itself.
size_t FirstNonShiftJis(const uint8_t* bytes, size_t size, bool end_may_split) {
  size_t i = 0;
  while (i < size) {
    uint8_t b = bytes[i];
    if (IsSjisLeadByte(b)) {
      if (i + 1 == size) return end_may_split ? size : i;
      if (!IsSjisTrailByte(bytes[i + 1])) return i;
      i += 2;
    } else if (IsSjisSingleByte(b)) {
      i++;
    } else {
      return i;
    }
  }
  return size;
}

bool EndsInLoneLeadByte(const ShortString<255>& text) {
  size_t i = 0;
  while (i < text.length) i += IsSjisLeadByte(text.bytes[i]) ? 2 : 1;
  return i > text.length;
}

void CheckShiftJis(MenuCheck& check, uint32_t line, size_t offset,
                   const uint8_t* bytes, size_t size, bool end_may_split) {
  size_t at = FirstNonShiftJis(bytes, size, end_may_split);
  if (at < size) {
    AddFinding(check, line, kFindingNotShiftJis, static_cast<uint32_t>(offset + at + 1),
               bytes[at]);
  }
}

// A line that ends neither in CR LF nor at a 1Ah byte, DOS's end of a text.
bool EndsMidLine(const MenuFileReader& r) {
  return r.shape.end == kTextLineEndCr || r.shape.end == kTextLineEndNone;
}

// What the bytes of the line are, whatever its kind.
void CheckLineBytes(MenuCheck& check) {
  const MenuFileReader& r = g_state.reader;
  const TextLineShape& shape = r.shape;
  if (shape.end == kTextLineEndCrLf) g_state.crlf_lines++;
  g_state.ended_mid_line = EndsMidLine(r);
  bool cut = shape.size > kLineRead;
  if (r.line_number == 1 && r.line.length >= 3 && memcmp(r.line.bytes, "\xEF\xBB\xBF", 3) == 0) {
    AddFinding(check, 1, kFindingByteOrderMark);
  }
  if (shape.line_feeds > 0) {
    if (r.line_feeds_only && r.line_number == 1) {
      AddFinding(check, 1, kFindingLineFeedsOnly, shape.size);
    } else {
      AddFinding(check, r.line_number, kFindingLineFeedInLine, shape.line_feeds);
    }
  }
  if (cut && r.kind != kMenuLineCommand) {
    AddFinding(check, r.line_number, kFindingLongLine, shape.size);
  }

  const uint8_t* bytes = r.line.bytes;
  size_t size = r.line.length;
  switch (r.kind) {
    case kMenuLineHeader:
      // The key letter is judged by the keys; the title by the box.
      if (size > 3 && IsSjisLeadByte(bytes[2])) {
        AddFinding(check, r.line_number, kFindingSkippedLeadByte, 0, bytes[2]);
      } else if (size > 3) {
        CheckShiftJis(check, r.line_number, 3, bytes + 3, size - 3, true);
      }
      break;
    case kMenuLineHeading:
      CheckShiftJis(check, r.line_number, 1, bytes + 1, size - 1, cut);
      break;
    case kMenuLineCommand: {
      size_t kept = size < kCommandKept ? size : kCommandKept;
      CheckShiftJis(check, r.line_number, 0, bytes, kept, shape.size > kept);
      if (r.end_marker_cut) {
        AddFinding(check, r.line_number, kFindingEndMarkerInCommand, shape.size);
      } else if (shape.size > kCommandKept) {
        AddFinding(check, r.line_number, kFindingLongCommand, shape.size);
      }
      break;
    }
    default:
      break;
  }
}

void CheckNewMenu(MenuCheck& check) {
  const MenuFileReader& r = g_state.reader;
  const MenuRecord* menu = r.last;
  uint32_t line = r.line_number;
  if (g_state.menus < kMenuLinesKept) g_state.menu_lines[g_state.menus] = line;
  g_state.menus++;
  g_state.header_line = line;
  g_state.overflow_noted = false;

  uint8_t key = menu->key_letter;
  if (key == ' ') {
    AddFinding(check, line, kFindingKeyBlank);
  } else if (!KeyLetterReachable(key)) {
    AddFinding(check, line, kFindingKeyUnreachable, 0, key);
  } else {
    if (KeyLetterOnKeypadOnly(key)) AddFinding(check, line, kFindingKeyKeypadOnly, 0, key);
    // The key picks the last menu of its letter: an earlier one is lost.
    if (g_state.key_lines[key] != 0) {
      AddFinding(check, g_state.key_lines[key], kFindingKeyDuplicate, line, key);
    }
    g_state.key_lines[key] = line;
  }

  if (EndsInLoneLeadByte(menu->title)) {
    AddFinding(check, line, kFindingTitleLoneLeadByte, 0,
               menu->title.bytes[menu->title.length - 1]);
  }
  if (menu->title.length > kMaxTitleShown) {
    AddFinding(check, line, kFindingTitleTooLong, menu->title.length);
  }
}

void CheckStoredLine(MenuCheck& check, bool stored) {
  const MenuFileReader& r = g_state.reader;
  if (r.kind == kMenuLineHeading) g_state.heading_line = r.line_number;
  if (r.kind == kMenuLineHeader) {
    CheckNewMenu(check);
  } else if (r.kind == kMenuLineCommand) {
    if (r.current == r.root) {
      AddFinding(check, r.line_number, kFindingCommandBeforeMenus);
    } else if (!stored && !g_state.overflow_noted) {
      AddFinding(check, r.line_number, kFindingTooManyCommands, g_state.header_line);
      g_state.overflow_noted = true;
    }
  }
}

// What only the whole file tells.
void CheckWholeFile(MenuCheck& check, const MenuRecord* root) {
  if (MenuFileLooksLikeUtf8(g_state.reader)) {
    // The one finding that explains the byte errors is enough.
    DropFindingsExplainedByUtf8(check);
    AddFinding(check, g_state.reader.first_utf8_line, kFindingLooksLikeUtf8);
  }
  if (root->link == nullptr) {
    AddFinding(check, 1, kFindingNoMenus);
    return;
  }
  MenuBoxLayout box = MeasureMenuBox(root, kCheckedColumns, kCheckedRows);
  if (box.menus > box.shown && box.shown < kMenuLinesKept) {
    AddFinding(check, g_state.menu_lines[box.shown], kFindingTooManyMenus, box.shown);
  }
  // The box is as wide as its longest title; the heading stands in its top
  // border between the corners, covers the right one when it takes one cell
  // more, and runs on over the frame and the menu lines when it is longer.
  uint16_t room = static_cast<uint16_t>(box.width - 1);
  uint16_t cells = HeadingCells(MenuHeading);
  if (cells > room) {
    AddFinding(check, g_state.heading_line, kFindingHeadingTooLong, cells,
               static_cast<uint8_t>(room));
  }
}

// A file whose lines end in CR LF up to a last one that ends otherwise was
// most likely cut short: a conversion that stopped halfway writes what it
// had and no more.
void CheckLastLine(MenuCheck& check) {
  if (g_state.crlf_lines > 0 && g_state.ended_mid_line) {
    AddFinding(check, g_state.reader.line_number, kFindingEndsMidLine, g_state.crlf_lines);
  }
}

void ReadAndCheck(MenuCheck& check, MenuRecord* root) {
  MenuFileReader& reader = g_state.reader;
  OpenMenuFile(reader, root);
  reader.utf8_lines_judged = UINT32_MAX;
  if (TakeIoResult(check)) return;
  for (;;) {
    bool more = ReadMenuLine(reader);
    if (TakeIoResult(check)) {
      CloseMenuFile(reader);
      g_io_result = 0;
      return;
    }
    if (!more) break;
    CheckLineBytes(check);
    if (reader.kind == kMenuLineHeader && HeapAvailable() < sizeof(MenuRecord)) {
      AddFinding(check, reader.line_number, kFindingHeapUsedUp,
                 static_cast<uint32_t>(g_dos.heap_size));
      break;
    }
    CheckStoredLine(check, StoreMenuLine(reader));
  }
  CloseMenuFile(reader);
  if (TakeIoResult(check)) return;
  CheckLastLine(check);
  CheckWholeFile(check, root);
}

}  // namespace

void CheckMenuFile(MenuCheck& check, size_t heap_kept) {
  check.path = MenuFilePath();
  check.path_limit = MenuFilePathLimit();
  check.io_result = 0;
  check.count = 0;
  check.more = 0;
  g_state = CheckState{};
  SetMenuHeading(nullptr, 0);
  if (HeapAvailable() < heap_kept + sizeof(MenuRecord)) {
    AddFinding(check, 1, kFindingHeapUsedUp, static_cast<uint32_t>(g_dos.heap_size));
    return;
  }
  if (heap_kept > 0) ReserveMemory(heap_kept);
  ReadAndCheck(check, CreateRootRecord());
}

namespace {

// A key letter as the reader can type it, or its code.
void FormatKey(char (&out)[8], uint8_t key) {
  if (key > 0x20 && key < 0x7F) {
    snprintf(out, sizeof out, "'%c'", key);
  } else {
    snprintf(out, sizeof out, "%02Xh", key);
  }
}

}  // namespace

ShortString<255> DescribeMenuFinding(const MenuFinding& f) {
  char key[8];
  FormatKey(key, f.byte);
  char text[256];
  unsigned n = f.number;
  switch (f.kind) {
    case kFindingLineFeedsOnly:
      snprintf(text, sizeof text,
               "the lines end in LF alone; only CR ends a line, so the whole file is "
               "one line of %u bytes (convert it to CR LF line ends)", n);
      break;
    case kFindingLineFeedInLine:
      snprintf(text, sizeof text,
               "%u LF %s without a CR before %s: LF ends no line, so what follows "
               "belongs to this line", n, n == 1 ? "byte" : "bytes", n == 1 ? "it" : "them");
      break;
    case kFindingNotShiftJis:
      snprintf(text, sizeof text, "byte %u (%02Xh) is not Shift-JIS", n, f.byte);
      break;
    case kFindingLooksLikeUtf8:
      snprintf(text, sizeof text,
               "the file looks like UTF-8 from this line on; menu files are Shift-JIS "
               "(convert it with iconv -f UTF-8 -t CP932)");
      break;
    case kFindingLongLine:
      snprintf(text, sizeof text,
               "the line has %u bytes: only the first 255 are read, the last %u are skipped",
               n, n - 255u);
      break;
    case kFindingLongCommand:
      snprintf(text, sizeof text,
               "the command line has %u bytes, %u more than the 128 a command line holds: "
               "picking its menu runs none of it and ends with code 201", n, n - 128u);
      break;
    case kFindingEndMarkerInCommand:
      snprintf(text, sizeof text,
               "a 1Ah byte after %u bytes of the command line ends the file, and the line "
               "goes on after it: picking its menu runs none of it and ends with code 201",
               n);
      break;
    case kFindingTooManyCommands:
      snprintf(text, sizeof text,
               "a 61st command line for the menu of line %u: a menu holds 60, a run ends "
               "here with code 201", n);
      break;
    case kFindingCommandBeforeMenus:
      snprintf(text, sizeof text,
               "a command line before the first menu header (\"*\"): it never runs");
      break;
    case kFindingNoMenus:
      snprintf(text, sizeof text,
               "the file has no menu header (a line beginning with \"*\"): the box is "
               "empty and nothing can be picked");
      break;
    case kFindingKeyBlank:
      snprintf(text, sizeof text,
               "the menu's key letter (the byte after \"*\") is blank: no key picks it, "
               "only the cursor keys");
      break;
    case kFindingKeyDuplicate:
      snprintf(text, sizeof text,
               "key letter %s is also that of the menu on line %u, which the key picks: "
               "only the cursor keys reach this one", key, n);
      break;
    case kFindingKeyUnreachable:
      snprintf(text, sizeof text,
               "no key gives the key letter %s: only the cursor keys reach this menu", key);
      break;
    case kFindingKeyKeypadOnly:
      snprintf(text, sizeof text,
               "only the numeric keypad gives the key letter %s (typed on the main keys it "
               "is the key of another sign), and a terminal without a keypad transmit mode, "
               "such as TERM=linux, cannot send it: there only the cursor keys reach this "
               "menu", key);
      break;
    case kFindingTitleLoneLeadByte:
      snprintf(text, sizeof text,
               "the title ends in %02Xh, the first byte of a double-byte character "
               "without its second", f.byte);
      break;
    case kFindingTitleTooLong:
      snprintf(text, sizeof text,
               "the title has %u bytes: the box shows %u, so it is cut on the screen", n,
               static_cast<unsigned>(kMaxTitleShown));
      break;
    case kFindingTooManyMenus:
      snprintf(text, sizeof text,
               "from this menu on the box does not fit an %ux%u screen, which shows %u "
               "menus at a time: the box scrolls", static_cast<unsigned>(kCheckedColumns),
               static_cast<unsigned>(kCheckedRows), n);
      break;
    case kFindingHeadingTooLong:
      if (n == f.byte + 1u) {
        snprintf(text, sizeof text,
                 "the heading takes %u cells, one more than the %u between the corners of "
                 "the box, as wide as its longest title: it covers the top right corner",
                 n, f.byte);
      } else {
        snprintf(text, sizeof text,
                 "the heading takes %u cells, but the box, as wide as its longest title, has "
                 "room for %u: the heading runs over the frame and the menu lines", n, f.byte);
      }
      break;
    case kFindingEndsMidLine:
      snprintf(text, sizeof text,
               "the file ends in this line, without the CR LF the %u %s before it end in: "
               "was it cut short (a conversion that stopped)? End the line with CR LF if "
               "the file is whole", n, n == 1 ? "line" : "lines");
      break;
    case kFindingSkippedLeadByte:
      snprintf(text, sizeof text,
               "the byte after the key letter is skipped, and here it is %02Xh, the first "
               "byte of a double-byte character: the title begins with its second byte "
               "(put a blank after the key letter)", f.byte);
      break;
    case kFindingByteOrderMark:
      snprintf(text, sizeof text,
               "the file begins with a UTF-8 byte order mark (EFh BBh BFh), which is read "
               "as the first bytes of this line; remove it");
      break;
    case kFindingHeapUsedUp:
      snprintf(text, sizeof text,
               "the menus so far fill the heap of %u bytes (VELMORA_HEAP): a run ends "
               "here with code 203; the rest of the file is not checked", n);
      break;
  }
  return MakeShort<255>(text);
}

ShortString<255> DescribePathLimit(uint16_t limit) {
  char text[256];
  const char* part = limit == kDosPathLimit        ? "the path"
                     : limit == kDosDirectoryLimit ? "its directory"
                                                   : "its name";
  snprintf(text, sizeof text,
           "%s is longer than the %u bytes DOS allows, and is cut: velmora reads another "
           "name", part, static_cast<unsigned>(limit));
  return MakeShort<255>(text);
}

ShortString<255> DescribePathLimitRemedy(uint16_t limit) {
  // A drive letter shortens the directory part, never the name.
  const char* text = limit == kDosNameLimit
                         ? "rename it to at most 12 bytes, in DOS's 8.3 form (MAINMENU.MNU)"
                         : "a drive letter mapped to its directory with VELMORA_DRIVES "
                           "shortens it";
  return MakeShort<255>(text);
}
