// SPDX-License-Identifier: MIT
#include "menu/menu_reader.h"

#include <stdio.h>
#include <string.h>

#include "driver/paths.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/termination.h"

namespace {

MenuFileReader g_reader;

// Byte 3 of a header is skipped whatever it is; the title begins after it.
MenuRecord* AppendHeaderMenu(MenuRecord* last, const ShortString<255>& line) {
  const uint8_t* title = line.bytes + 3;
  size_t title_size = line.length > 3 ? line.length - 3u : 0;
  return AppendMenu(last, HeaderKeyLetter(line), title, title_size);
}

enum Utf8Form : uint8_t { kUtf8Ascii, kUtf8Multibyte, kUtf8Invalid };

size_t Utf8SequenceSize(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// A sequence cut off where the line itself was cut counts as whole: the
// bytes after it were never read.
Utf8Form ClassifyUtf8(const uint8_t* bytes, size_t size, bool cut) {
  Utf8Form form = kUtf8Ascii;
  size_t i = 0;
  while (i < size) {
    if (bytes[i] < 0x80) {
      i++;
      continue;
    }
    size_t n = Utf8SequenceSize(bytes[i]);
    if (n == 0) return kUtf8Invalid;
    for (size_t k = 1; k < n; k++) {
      if (i + k == size) return cut ? form : kUtf8Invalid;
      if ((bytes[i + k] & 0xC0) != 0x80) return kUtf8Invalid;
    }
    form = kUtf8Multibyte;
    i += n;
  }
  return form;
}

void NoteLineForm(MenuFileReader& reader) {
  const TextLineShape& shape = reader.shape;
  if (reader.line_number == 1 && shape.line_feeds > 0 &&
      (shape.end == kTextLineEndNone || shape.end == kTextLineEndMarker)) {
    reader.line_feeds_only = true;
  }
  // Once a line is not UTF-8 the answer is settled; past the lines to judge
  // it is what they said.
  if (reader.not_utf8 || reader.line_number > reader.utf8_lines_judged) return;
  bool cut = shape.size > reader.line.length;
  Utf8Form form = ClassifyUtf8(reader.line.bytes, reader.line.length, cut);
  if (form == kUtf8Invalid) reader.not_utf8 = true;
  if (form == kUtf8Multibyte && reader.first_utf8_line == 0) {
    reader.first_utf8_line = reader.line_number;
  }
}

// A file that reads without a failure but is not what its writer meant:
// the host tells the user where to look once the run is over.
void NoteHint(const MenuFileReader& reader, const char* what) {
  char path[80];
  memcpy(path, reader.file.path.bytes, reader.file.path.length);
  path[reader.file.path.length] = '\0';
  HostNoteMenuFileHint(path, what);
}

// The DOS message for code 201 says only that a value was out of range.
void NoteTooManyCommands(const MenuFileReader& reader) {
  char what[96];
  snprintf(what, sizeof what, "has a menu of more than 60 command lines (line %u is the 61st)",
           static_cast<unsigned>(reader.line_number));
  NoteHint(reader, what);
}

void NoteMenuFileHint(const MenuFileReader& reader) {
  char what[128] = "";
  if (reader.root->link == nullptr) strcat(what, "has no menus");
  if (reader.line_feeds_only) {
    strcat(what, what[0] ? ", and its lines end in LF alone" : "has lines that end in LF alone");
  }
  if (MenuFileLooksLikeUtf8(reader)) {
    strcat(what, what[0] ? ", and it looks like UTF-8" : "looks like UTF-8, not Shift-JIS");
  }
  if (what[0] != '\0') NoteHint(reader, what);
}

}  // namespace

bool MenuFileLooksLikeUtf8(const MenuFileReader& reader) {
  return reader.first_utf8_line != 0 && !reader.not_utf8;
}

MenuLineKind ClassifyMenuLine(const ShortString<255>& line) {
  if (line.length == 0) return kMenuLineEmpty;
  switch (line.bytes[0]) {
    case ';':
      return kMenuLineComment;
    case '*':
      return kMenuLineHeader;
    case '#':
      return kMenuLineHeading;
    default:
      return kMenuLineCommand;
  }
}

uint8_t HeaderKeyLetter(const ShortString<255>& line) {
  // "*" alone has no key letter; a blank shows as nothing beside the empty
  // title and no typed key picks it by accident.
  if (line.length < 2) return ' ';
  uint8_t key = line.bytes[1];
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  return key;
}

void OpenMenuFile(MenuFileReader& reader, MenuRecord* root) {
  reader.root = root;
  reader.current = root;
  reader.last = root;
  reader.line_number = 0;
  reader.line.length = 0;
  reader.end_marker_cut = false;
  reader.line_feeds_only = false;
  reader.first_utf8_line = 0;
  reader.not_utf8 = false;
  reader.utf8_lines_judged = kUtf8HintLines;
  ShortString<79> path = MenuFilePath();
  NoteCutPath(path, MenuFilePathLimit());
  TextAssign(reader.file, path);
  TextReset(reader.file);
}

bool ReadMenuLine(MenuFileReader& reader) {
  // Past the lines the hint judges, a comment line changes nothing: it is
  // passed over, not read (the checker judges every line, so reads them).
  if (reader.line_number >= reader.utf8_lines_judged) {
    reader.line_number += TextSkipLines(reader.file, ';');
  }
  if (TextEof(reader.file)) return false;
  TextReadLine(reader.file, reader.line, &reader.shape);
  reader.line_number++;
  reader.kind = ClassifyMenuLine(reader.line);
  // The file ends at its first 1Ah; only a command line is run, so only its
  // rest past the 1Ah is looked at, and only to tell that it was there.
  reader.end_marker_cut = reader.kind == kMenuLineCommand &&
                          reader.shape.end == kTextLineEndMarker &&
                          TextLineGoesOnPastEnd(reader.file);
  NoteLineForm(reader);
  return true;
}

bool StoreMenuLine(MenuFileReader& reader) {
  const ShortString<255>& line = reader.line;
  switch (reader.kind) {
    case kMenuLineEmpty:
    case kMenuLineComment:
      return true;
    case kMenuLineHeader:
      reader.last = AppendHeaderMenu(reader.last, line);
      reader.current = reader.last;
      return true;
    case kMenuLineHeading:
      SetMenuHeading(line.bytes + 1, line.length - 1u);
      return true;
    case kMenuLineCommand:
      break;
  }
  if (AppendCommand(reader.current, line.bytes, line.length)) {
    if (reader.end_marker_cut || reader.shape.size > kCommandCapacity) {
      NoteCutCommand(reader.current, reader.line_number, reader.shape.size,
                     reader.end_marker_cut);
    }
    return true;
  }
  // Lines before the first header are never run, so a surplus of them is
  // harmless; in a menu a lost command would run the rest without it.
  return reader.current == reader.root;
}

void CloseMenuFile(MenuFileReader& reader) { TextClose(reader.file); }

void RefuseCutMenu(const MenuRecord* menu) {
  if (menu == nullptr || menu->cut_line == 0) return;
  char what[160];
  if (menu->cut_at_end_marker) {
    snprintf(what, sizeof what,
             "has a command line in the picked menu (line %u) that a 1Ah byte, the end of "
             "the file, cuts after %u bytes; nothing of the menu ran",
             static_cast<unsigned>(menu->cut_line), static_cast<unsigned>(menu->cut_size));
  } else {
    snprintf(what, sizeof what,
             "has a command line of %u bytes in the picked menu (line %u), %u more than the "
             "%u a command line holds; nothing of the menu ran",
             static_cast<unsigned>(menu->cut_size), static_cast<unsigned>(menu->cut_line),
             static_cast<unsigned>(menu->cut_size - kCommandCapacity),
             static_cast<unsigned>(kCommandCapacity));
  }
  NoteHint(g_reader, what);
  RunError(kRangeError);
}

void LoadMenuFile(MenuRecord* root) {
  OpenMenuFile(g_reader, root);
  CheckIoResult();
  for (;;) {
    bool more = ReadMenuLine(g_reader);
    CheckIoResult();
    if (!more) break;
    if (!StoreMenuLine(g_reader)) {
      NoteTooManyCommands(g_reader);
      RunError(kRangeError);
    }
  }
  CloseMenuFile(g_reader);
  CheckIoResult();
  NoteMenuFileHint(g_reader);
}
