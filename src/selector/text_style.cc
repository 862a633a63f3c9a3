// SPDX-License-Identifier: MIT
#include "selector/text_style.h"

#include "screen/console.h"

// Splits one style byte by masks: 47 gives colour 15 and reverse alone.
void SetTextStyle(TextStyle style) {
  ConsoleSetColour(style & 0x0F);
  ConsoleSetBlink(style & 0x10);
  ConsoleSetReverse(style & 0x20);
  ConsoleSetUnderline(style & 0x40);
}
