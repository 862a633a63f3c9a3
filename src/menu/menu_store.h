// SPDX-License-Identifier: MIT
// The menu store: the in-memory form of one menu file, a chain of menu
// records headed by the root record, and the heading.
#ifndef VELMORA_MENU_MENU_STORE_H_
#define VELMORA_MENU_MENU_STORE_H_

#include <stddef.h>
#include <stdint.h>

#include "platform/short_string.h"

constexpr int kMaxCommands = 60;
constexpr uint32_t kCommandCapacity = 128;

struct MenuRecord {
  uint8_t key_letter;
  ShortString<255> title;
  uint8_t command_count;
  ShortString<kCommandCapacity> commands[kMaxCommands];  // 1 to command_count are held
  MenuRecord* link;
  // The first command line that is cut: its line number in the menu file
  // (0: none), its length there, and whether a 1Ah byte cut it, ending the
  // file inside the line, rather than the 128 bytes. What is left of it
  // would run something else than the file says, so such a menu is never
  // run.
  uint32_t cut_line;
  uint32_t cut_size;  // with a 1Ah, the bytes before it
  bool cut_at_end_marker;
};

// Replaced as a whole by every heading line; empty at start. Global by the
// system's own design: the reader fills it and the box reads it, beside
// the chain of menus.
extern ShortString<255> MenuHeading;

// Reserves the root record: no link, no commands. Heap exhaustion ends the
// run with code 203, as for every record.
MenuRecord* CreateRootRecord();

// Reserves a menu and links it behind `last`, the last record of the chain.
MenuRecord* AppendMenu(MenuRecord* last, uint8_t key_letter,
                       const uint8_t* title, size_t title_size);

// Appends a command line, cut to 128 bytes. False, and nothing stored, when
// the record already holds 60.
bool AppendCommand(MenuRecord* record, const uint8_t* line, size_t size);

// Notes that the command line just appended to the record was cut; the
// first such line is kept.
void NoteCutCommand(MenuRecord* record, uint32_t line_number, uint32_t size,
                    bool at_end_marker);

void SetMenuHeading(const uint8_t* text, size_t size);

// The number of menus in the chain; the root record does not count.
int CountMenus(const MenuRecord* root);

#endif  // VELMORA_MENU_MENU_STORE_H_
