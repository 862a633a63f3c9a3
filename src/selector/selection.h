// SPDX-License-Identifier: MIT
// The interactive pick: the box, one line per menu, a highlight moved with
// the cursor keys, a menu chosen with RETURN, SPACE or its key letter.
#ifndef VELMORA_SELECTOR_SELECTION_H_
#define VELMORA_SELECTOR_SELECTION_H_

#include <stdint.h>

#include "menu/menu_store.h"

// The chosen menu, or nullptr when ESC was pressed.
MenuRecord* SelectMenu(MenuRecord* root);

// The key code of the next keystroke, from the keyboard BIOS; keys typed
// earlier are read in turn.
uint8_t ReadKeyCode();

// True when some key of the key table picks a menu of this key letter:
// the cursor keys, RETURN, SPACE and ESC have their own meaning, and a
// blank or a byte no key stands for is picked by no key. Of menus with the
// same key letter the key picks the last.
bool KeyLetterReachable(uint8_t key_letter);

// True when only keys of the numeric pad (40h-50h) give this key letter,
// as with '+', '*' and '=', whose main keys are those of ';', ':' and '-'.
// A terminal sends the pad's own keys only in its keypad transmit mode.
bool KeyLetterOnKeypadOnly(uint8_t key_letter);

// The box, its lines and the highlight drawn again for the screen rows as
// they are now (the text mode changed), the highlighted menu on one of the
// item rows. Only while SelectMenu waits for a key.
void RedrawSelection();

// The line of menu i (from 1), in the current style.
void DrawMenuItem(uint16_t i);
// Line `previous` plain, then line i highlighted.
void MoveHighlight(uint16_t i);

#endif  // VELMORA_SELECTOR_SELECTION_H_
