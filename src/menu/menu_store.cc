// SPDX-License-Identifier: MIT
#include "menu/menu_store.h"

#include "platform/dos.h"

// Builds the menus as a singly linked chain and keeps the heading beside it. The caller holds the
// tail: each append returns the new record, which goes in as `last` next time, and command lines
// are added to the record in hand.
ShortString<255> MenuHeading;

namespace {

// Every record is one block at full size, whatever it will hold; the
// reservation comes back zero-filled: no link, no commands.
MenuRecord* ReserveRecord() {
  return static_cast<MenuRecord*>(ReserveMemory(sizeof(MenuRecord)));
}

}  // namespace

MenuRecord* CreateRootRecord() { return ReserveRecord(); }

MenuRecord* AppendMenu(MenuRecord* last, uint8_t key_letter,
                       const uint8_t* title, size_t title_size) {
  MenuRecord* record = ReserveRecord();
  record->key_letter = key_letter;
  AssignShort(record->title, title, title_size);
  record->command_count = 0;
  record->link = nullptr;
  record->cut_line = 0;
  // Linked last: when the reservation above ends the run, the chain is still as it was.
  last->link = record;
  return record;
}

bool AppendCommand(MenuRecord* record, const uint8_t* line, size_t size) {
  if (record->command_count >= kMaxCommands) return false;
  AssignShort(record->commands[record->command_count], line, size);
  record->command_count++;
  return true;
}

void NoteCutCommand(MenuRecord* record, uint32_t line_number, uint32_t size,
                    bool at_end_marker) {
  if (record->cut_line != 0) return;
  record->cut_line = line_number;
  record->cut_size = size;
  record->cut_at_end_marker = at_end_marker;
}

void SetMenuHeading(const uint8_t* text, size_t size) {
  AssignShort(MenuHeading, text, size);
}

int CountMenus(const MenuRecord* root) {
  int count = 0;
  for (const MenuRecord* r = root->link; r != nullptr; r = r->link) count++;
  return count;
}
