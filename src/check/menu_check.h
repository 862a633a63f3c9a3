// SPDX-License-Identifier: MIT
// The menu file checker: reads the menu file named by the first argument
// by the reader's own steps (menu_reader.h), into the menu store as a run
// would, and notes what a run would do that its writer may not expect:
// line ends that end no line, bytes that are not Shift-JIS, what is cut,
// menus no key reaches, a box that does not fit. It draws nothing and
// writes no file; what it found is for the caller to show.
#ifndef VELMORA_CHECK_MENU_CHECK_H_
#define VELMORA_CHECK_MENU_CHECK_H_

#include <stddef.h>
#include <stdint.h>

#include "platform/short_string.h"

enum MenuFindingKind : uint8_t {
  kFindingLineFeedsOnly,       // number: the bytes of the one line
  kFindingLineFeedInLine,      // number: the LF bytes in the line
  kFindingNotShiftJis,         // number: the byte's place in the line; byte
  kFindingLooksLikeUtf8,
  kFindingLongLine,            // number: the line's bytes
  kFindingLongCommand,         // number: the line's bytes
  kFindingEndMarkerInCommand,  // number: the line's bytes before the 1Ah
  kFindingTooManyCommands,     // number: the line of the menu's header
  kFindingCommandBeforeMenus,
  kFindingNoMenus,
  kFindingKeyBlank,
  kFindingKeyDuplicate,        // number: the line of the menu the key picks; byte
  kFindingKeyUnreachable,      // byte: the key letter
  kFindingKeyKeypadOnly,       // byte: the key letter
  kFindingTitleLoneLeadByte,   // byte: the lead byte
  kFindingTitleTooLong,        // number: the title's bytes
  kFindingTooManyMenus,        // number: the menus the box shows at a time
  kFindingHeapUsedUp,          // number: the heap's size
  kFindingHeadingTooLong,      // number: the heading's cells; byte: the room
  kFindingByteOrderMark,
  kFindingSkippedLeadByte,     // byte: the skipped lead byte
  kFindingEndsMidLine,         // number: the lines before that end in CR LF
};

struct MenuFinding {
  uint32_t line;  // from 1; a finding about the whole file is on line 1
  MenuFindingKind kind;
  uint32_t number;
  uint8_t byte;  // a byte of the file, or a second small number
};

// The box is judged on the PC-98's usual screen.
constexpr uint16_t kCheckedColumns = 80;
constexpr uint16_t kCheckedRows = 25;

// Findings beyond this many are only counted.
constexpr int kMostFindings = 100;

struct MenuCheck {
  ShortString<79> path;  // the DOS path read, found as a run finds it
  uint16_t path_limit;   // not 0: the DOS limit that cut the path given
  uint16_t io_result;  // not 0: the file could not be read, the DOS code
  int count;           // findings, in the order of their lines
  uint32_t more;       // findings past the first kMostFindings
  MenuFinding findings[kMostFindings];
};

// `heap_kept` is what a run reserves before it reads the menus.
void CheckMenuFile(MenuCheck& check, size_t heap_kept);

// The finding in English, without its line number.
ShortString<255> DescribeMenuFinding(const MenuFinding& finding);
// What a cut path means, in English, and what avoids the cut.
ShortString<255> DescribePathLimit(uint16_t limit);
ShortString<255> DescribePathLimitRemedy(uint16_t limit);

#endif  // VELMORA_CHECK_MENU_CHECK_H_
