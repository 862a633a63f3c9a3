// SPDX-License-Identifier: MIT
// How many cells the terminal gives a character, and what to send instead
// when that is not the number of cells the emulated screen gives it.
//
// Terminals disagree about one class of characters: those Unicode calls
// East Asian "ambiguous" (box drawing, block elements, circles, Greek,
// Cyrillic, ①), which a terminal set up for Japanese draws two cells wide
// and others draw one cell wide. The C library's wcwidth says one; the
// terminal's own setting is learnt from VELMORA_AMBIGUOUS_WIDTH.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_CHARACTER_WIDTH_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_CHARACTER_WIDTH_H_

// 1 or 2 from the setting's text; 1 (what wcwidth assumes) when unset or
// not one of those.
int ParseAmbiguousWidth(const char* text);

bool IsAmbiguousWidth(char32_t c);

// The cells the terminal gives `c` (1 or 2), where it draws ambiguous
// characters `ambiguous_width` cells wide; `otherwise` when the C library
// does not know the character or gives it no cell.
int TerminalCharacterWidth(char32_t c, int ambiguous_width, int otherwise);

// The DEC line-drawing code that looks like `c` (q for a horizontal line,
// x for a vertical one, l k m j for the corners), or 0 when none does.
char LineDrawingCode(char32_t c);

// A plain ASCII character that stands in for `c` where `c` would take the
// wrong number of cells and no line-drawing code fits.
char NarrowStandIn(char32_t c);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_CHARACTER_WIDTH_H_
