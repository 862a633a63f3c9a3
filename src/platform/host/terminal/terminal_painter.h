// SPDX-License-Identifier: MIT
// Sends a terminal what changed in the picture it shows, through its
// terminfo capabilities: the cells that differ, reached with the shortest
// cursor motion, and an attribute change only where the attributes change.
// Everything goes into one buffer that is sent with one write, so that a
// picture travels over a remote link as one piece.
#ifndef VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_PAINTER_H_
#define VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_PAINTER_H_

#include <stddef.h>
#include <stdint.h>

#include "platform/host/terminal/terminal_capabilities.h"

// One cell as the terminal shows it.
struct PaintedCell {
  // 0: the right-hand cell of the wide character to its left.
  char32_t character;
  uint8_t style;
};

// The bits of a cell's style.
constexpr uint8_t kPaintColourMask = 0x07;   // ANSI: 1 red, 2 green, 4 blue
constexpr uint8_t kPaintColoured = 0x08;     // that colour on black
constexpr uint8_t kPaintReverse = 0x10;
constexpr uint8_t kPaintBlink = 0x20;
constexpr uint8_t kPaintUnderline = 0x40;
constexpr uint8_t kPaintLineDrawing = 0x80;  // the character is sent in the line-drawing set

constexpr int kMostPaintedColumns = 80;
// Large enough for any whole picture; a larger update goes out in pieces.
constexpr size_t kPaintBufferSize = 32768;

struct Painter {
  TerminalCapabilities caps;
  int lines, columns;  // the terminal's size
  // Where the terminal's cursor is, when that is known.
  bool cursor_known;
  int row, column;
  // The attributes the terminal writes with, when known.
  bool pen_known;
  uint8_t pen;
  size_t size;
  char out[kPaintBufferSize];
};

// Starts on a terminal whose cursor and attributes are not known.
void StartPainter(Painter* p, const TerminalCapabilities& caps, int lines, int columns);

void PaintBytes(Painter* p, const char* bytes, size_t size);
// A capability without parameters, padding included; a missing one sends
// nothing. The second form is for one that affects `lines` lines.
void PaintCapability(Painter* p, const char* capability);
void PaintCapabilityFor(Painter* p, const char* capability, int lines);

void PaintMoveCursor(Painter* p, int row, int column);
void PaintStyle(Painter* p, uint8_t style);

// Clears the terminal, in the style that blanks are wanted in; returns the
// style the cleared cells then have.
uint8_t PaintClear(Painter* p, uint8_t blank_style);

// Cells 0 to count - 1 of terminal row `row`, from column `left` on: those
// that differ from `shown` are sent, and `shown` then holds `wanted`.
void PaintRow(Painter* p, int row, int left, const PaintedCell* wanted, PaintedCell* shown,
              int count);

// Whether the terminal can show a reverse cell as anything but plain:
// reverse, standout, bold or underline, the first it has.
bool ShowsReverse(const TerminalCapabilities& caps);

// What the terminal takes for DEC line-drawing code `code`, or 0 when it
// cannot draw it (also where its set cannot be used in UTF-8 and the
// terminal is written in UTF-8).
char LineDrawingByte(const TerminalCapabilities& caps, char code);

// Writes the buffer to the terminal in one write and empties it.
void SendPainted(Painter* p);

#endif  // VELMORA_PLATFORM_HOST_TERMINAL_TERMINAL_PAINTER_H_
