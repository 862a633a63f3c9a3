#include "menu/menu_reader.h"

#include "driver/paths.h"
#include "platform/termination.h"
#include "platform/text_file.h"

namespace {

// Ends the run when a menu has more command lines than a record holds.
constexpr uint16_t kRangeError = 201;

TextFile g_menu_file;

uint8_t KeyLetter(const ShortString<255>& line) {
  // "*" alone has no key letter; a blank shows as nothing beside the empty
  // title and no typed key picks it by accident.
  if (line.length < 2) return ' ';
  uint8_t key = line.bytes[1];
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
  return key;
}

// Byte 3 of a header is skipped whatever it is; the title begins after it.
MenuRecord* AppendHeaderMenu(MenuRecord* last, const ShortString<255>& line) {
  const uint8_t* title = line.bytes + 3;
  size_t title_size = line.length > 3 ? line.length - 3u : 0;
  return AppendMenu(last, KeyLetter(line), title, title_size);
}

void AppendCommandLine(MenuRecord* current, MenuRecord* root,
                       const ShortString<255>& line) {
  if (AppendCommand(current, line.bytes, line.length)) return;
  // Lines before the first header are never run, so a surplus of them is
  // harmless; in a menu a lost command would run the rest without it.
  if (current != root) RunError(kRangeError);
}

}  // namespace

void LoadMenuFile(MenuRecord* root) {
  TextAssign(g_menu_file, MenuFilePath());
  TextReset(g_menu_file);
  CheckIoResult();

  MenuRecord* current = root;
  MenuRecord* last = root;  // kept so that appending a menu needs no walk
  ShortString<255> line;
  for (;;) {
    bool at_end = TextEof(g_menu_file);
    CheckIoResult();
    if (at_end) break;
    TextReadLine(g_menu_file, line);
    CheckIoResult();
    if (line.length == 0) continue;
    switch (line.bytes[0]) {
      case ';':
        break;
      case '*':
        last = AppendHeaderMenu(last, line);
        current = last;
        break;
      case '#':
        SetMenuHeading(line.bytes + 1, line.length - 1u);
        break;
      default:
        AppendCommandLine(current, root, line);
        break;
    }
  }

  TextClose(g_menu_file);
  CheckIoResult();
}
