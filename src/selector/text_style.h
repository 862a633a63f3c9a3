// SPDX-License-Identifier: MIT
// The style byte of the box and its lines, turned into console attributes.
#ifndef VELMORA_SELECTOR_TEXT_STYLE_H_
#define VELMORA_SELECTOR_TEXT_STYLE_H_

#include <stdint.h>

// Bits 0-3 colour (1 blue, 2 green, 4 red, 8 bright), 10h blink, 20h
// reverse, 40h underline; bit 7 is ignored.
using TextStyle = uint8_t;

constexpr TextStyle kStyleFrame = 3;         // cyan
constexpr TextStyle kStyleHeading = 14;      // yellow
constexpr TextStyle kStyleItem = 15;         // white
constexpr TextStyle kStyleHighlight = 47;    // white, reverse

// Colour first: the console's colour call also switches blink off.
void SetTextStyle(TextStyle style);

#endif  // VELMORA_SELECTOR_TEXT_STYLE_H_
