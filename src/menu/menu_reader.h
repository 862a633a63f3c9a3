// SPDX-License-Identifier: MIT
// The menu file reader: reads the menu file named by the first argument
// into the menu store. LoadMenuFile ends the run on any failure; the menu
// file checker reads through the same steps and reports instead.
#ifndef VELMORA_MENU_MENU_READER_H_
#define VELMORA_MENU_MENU_READER_H_

#include <stdint.h>

#include "menu/menu_store.h"
#include "platform/short_string.h"
#include "platform/text_file.h"

// What a line is, decided by its first byte.
enum MenuLineKind : uint8_t {
  kMenuLineEmpty,
  kMenuLineComment,  // ";"
  kMenuLineHeader,   // "*", the key letter, one byte skipped, the title
  kMenuLineHeading,  // "#" and the heading
  kMenuLineCommand,  // any other first byte
};

// One pass over the menu file, a line at a time.
struct MenuFileReader {
  TextFile file;
  MenuRecord* root;
  MenuRecord* current;  // where command lines go: the root before any header
  MenuRecord* last;     // kept so that appending a menu needs no walk
  uint32_t line_number; // of the line just read, from 1
  ShortString<255> line;
  TextLineShape shape;
  MenuLineKind kind;
  // A command line that a 1Ah byte cut: the file ends inside it, and more
  // of the line stood after the 1Ah.
  bool end_marker_cut;
  // What the file is like, for a writer who meant something else: an
  // editor's LF line ends, or UTF-8 where Shift-JIS belongs.
  bool line_feeds_only;      // LF bytes in the first line and no CR after it
  uint32_t first_utf8_line;  // the first line with UTF-8 beyond ASCII; 0: none
  bool not_utf8;             // a line that is not UTF-8
  // The lines judged for UTF-8: a run's hint looks at the first ones only,
  // so that a large file is not gone over byte by byte for it; the checker
  // judges them all.
  uint32_t utf8_lines_judged;
};

// How many lines from the top a run judges for its UTF-8 hint. An editor's
// UTF-8 shows in the first titles; a file of that many plain ASCII lines
// reads the same in either code.
constexpr uint32_t kUtf8HintLines = 1000;

// UTF-8 beyond ASCII somewhere, and nothing that is not UTF-8.
bool MenuFileLooksLikeUtf8(const MenuFileReader& reader);

MenuLineKind ClassifyMenuLine(const ShortString<255>& line);

// The key letter a header line gives its menu.
uint8_t HeaderKeyLetter(const ShortString<255>& line);

// The steps of a pass. A failure is left in the I/O result (termination.h)
// for the caller to check after each step.
void OpenMenuFile(MenuFileReader& reader, MenuRecord* root);
// Reads and classifies the next line; false at the end of the file.
bool ReadMenuLine(MenuFileReader& reader);
// Stores the line just read in the menu store. False, and nothing stored,
// for a command line the current menu has no room for (a 61st); surplus
// lines before the first header are dropped without complaint, since they
// never run.
bool StoreMenuLine(MenuFileReader& reader);
void CloseMenuFile(MenuFileReader& reader);

// The whole pass; any failure ends the run.
void LoadMenuFile(MenuRecord* root);

// A picked menu that holds a command line cut to 128 bytes, or by a 1Ah
// byte, ends the run with code 201 (a value out of range, as for a 61st
// line), naming the line for the user, before anything of it is written
// to run.
void RefuseCutMenu(const MenuRecord* menu);

#endif  // VELMORA_MENU_MENU_READER_H_
