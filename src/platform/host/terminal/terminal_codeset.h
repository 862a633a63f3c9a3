// SPDX-License-Identifier: MIT
// The codeset the terminal is written in: that of the user's locale. UTF-8
// for a UTF-8 locale and for C/POSIX (whose ASCII is a part of it), any
// other codeset (EUC-JP, Shift_JIS, ISO-8859-1...) through iconv, with a
// stand-in for a character that has no form there.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_CODESET_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_CODESET_H_

#include <stddef.h>

// Finds the locale's codeset (LC_ALL, LC_CTYPE, LANG) and opens its
// converter, once. The program's own locale is not changed. What follows
// calls it at the first character beyond ASCII, so that a run whose text
// is all ASCII (a banner) never reads the locale's files; where file
// descriptors are scarce the start calls it first, since the locale's
// files and iconv's tables take some to load.
void OpenTerminalCodeset();

// The program's character type (LC_CTYPE, which wcwidth follows) becomes
// the user's locale where that is UTF-8, else C.UTF-8; the other
// categories stay "C". Once: the character widths call it before they ask
// wcwidth.
void TakeUtf8CharacterType();

// The most bytes one character takes in the terminal's codeset.
constexpr int kMostTerminalCharacterBytes = 8;

// Writes the terminal in `codeset` (an iconv name) from now on; "UTF-8"
// for UTF-8. False, and UTF-8 kept, when iconv cannot convert to it.
// OpenTerminalCodeset picks the locale's codeset this way, unless one was
// set before.
bool UseTerminalCodeset(const char* codeset);

bool TerminalTakesUtf8();

// The bytes of `c` in the terminal's codeset; 0 when it has no form there.
int EncodeTerminalCharacter(char32_t c, char* out);

// The cells the terminal gives `c` where it is written in a codeset other
// than UTF-8, from the form `c` has there: one byte, or a half-width kana
// of EUC-JP, takes one cell, anything longer two; 0 when `c` has no form.
int CodesetCharacterWidth(char32_t c);

// UTF-8 text in the terminal's codeset, for text that flows as a stream
// (lines before and after the box): a character without a form there
// becomes a stand-in of its width (? or, for a wide one, the geta mark
// where the codeset has it). Writes at most 2 * size + 8 bytes to `out`,
// which must have room for them; returns how many it wrote.
size_t ConvertForTerminal(const char* utf8, size_t size, char* out);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_CODESET_H_
