// SPDX-License-Identifier: MIT
#include "platform/machine.h"

#include <string.h>

Pc98Machine g_machine;

namespace {

Pc98Machine MachineAtStart() {
  Pc98Machine m;
  memset(&m, 0, sizeof m);
  // Fills all 4096 cells, beyond the 25 rows shown. Each is a word whose high byte stays zero from
  // the memset.
  for (int cell = 0; cell < kAttributeArea; cell += 2) {
    m.text_memory[cell] = ' ';
    m.text_memory[kAttributeArea + cell] = kAttrWhite;
  }
  m.work_area[kWorkTextRowsMinusOne] = 24;
  m.work_area[kWorkAttribute] = kAttrWhite;
  return m;
}

}  // namespace

// Laid out once and copied: the tests and the fuzz targets reset the
// machine for every case.
void ResetMachine() {
  static const Pc98Machine at_start = MachineAtStart();
  memcpy(&g_machine, &at_start, sizeof g_machine);
}

// The address is not checked: it must lie from 0 to kWorkAreaSize - 1.
uint8_t WorkByte(int address) { return g_machine.work_area[address]; }

void SetWorkByte(int address, uint8_t value) {
  g_machine.work_area[address] = value;
}

bool PushKey(uint8_t key_code, uint8_t character) {
  if (g_machine.key_count == kKeyBufferSize) return false;
  // The buffer is a ring: with key_first 62 and 5 keys waiting, the next goes to slot 67 % 64 = 3.
  int slot = (g_machine.key_first + g_machine.key_count) % kKeyBufferSize;
  g_machine.keys[slot] = static_cast<uint16_t>(key_code << 8 | character);
  g_machine.key_count++;
  return true;
}

// Gives the oldest key; when there is none, *key is left as it was.
bool TakeKey(uint16_t* key) {
  if (g_machine.key_count == 0) return false;
  *key = g_machine.keys[g_machine.key_first];
  g_machine.key_first = (g_machine.key_first + 1) % kKeyBufferSize;
  g_machine.key_count--;
  return true;
}

void DiscardKeys() {
  g_machine.key_first = 0;
  g_machine.key_count = 0;
}

bool TakeScreenChange() {
  if (!g_machine.screen_change.pending) return false;
  // Cleared before the handler runs, so a nested call finds nothing pending; the work area is also
  // set first, so the handler sees the new mode.
  g_machine.screen_change.pending = false;
  SetWorkByte(kWorkModeFlags, g_machine.screen_change.mode_flags);
  SetWorkByte(kWorkTextRowsMinusOne, g_machine.screen_change.rows_minus_one);
  if (g_machine.screen_change_handler != nullptr) g_machine.screen_change_handler();
  return true;
}
