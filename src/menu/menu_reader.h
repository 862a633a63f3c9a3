// The menu file reader: reads the menu file named by the first argument
// into the menu store. Any failure ends the run.
#ifndef VELMORA_MENU_MENU_READER_H_
#define VELMORA_MENU_MENU_READER_H_

#include "menu/menu_store.h"

void LoadMenuFile(MenuRecord* root);

#endif  // VELMORA_MENU_MENU_READER_H_
