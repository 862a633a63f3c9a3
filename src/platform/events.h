// SPDX-License-Identifier: MIT
// What arrives from outside the machine (keys, STOP, a request to end the
// run) is acted on at the run's safe points: every console write, every
// DOS file call that may wait, every key wait. Acting on it may end the
// run, so it sits above the machine and the termination sequence both.
#ifndef VELMORA_PLATFORM_EVENTS_H_
#define VELMORA_PLATFORM_EVENTS_H_

#include <stdint.h>

// Acts on what arrived from outside since the last call: a pending end
// request ends the run; a pending STOP calls the break handler. Called by
// every console write and every keyboard wait.
void TakePendingEvents();

// INT 18h function 00h: waits for a key, takes it out of the buffer and
// returns key code << 8 | character code. A break taken while waiting does
// not return. A screen change is taken while it waits, before the keys
// typed, so that they act on the screen as it is now laid out.
uint16_t BiosReadKey();

#endif  // VELMORA_PLATFORM_EVENTS_H_
