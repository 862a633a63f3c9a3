// SPDX-License-Identifier: MIT
// The run-wide screen size the main sequence sets before the selector runs;
// the menu box and the final window are its only readers. Global by the
// system's own design: the main sequence owns it, and its readers take it
// from there rather than as a parameter.
#ifndef VELMORA_DRIVER_SCREEN_SIZE_H_
#define VELMORA_DRIVER_SCREEN_SIZE_H_

#include <stdint.h>

extern uint16_t g_screen_columns;
extern uint16_t g_screen_rows;

#endif  // VELMORA_DRIVER_SCREEN_SIZE_H_
