// SPDX-License-Identifier: MIT
// The batch file writer: rewrites vlm.bat from byte 0 with its three header
// lines and the command lines of the chosen menu, if any.
#ifndef VELMORA_BATCH_BATCH_WRITER_H_
#define VELMORA_BATCH_BATCH_WRITER_H_

#include "menu/menu_store.h"

// menu: the chosen record, or nullptr for none. Any failure ends the run.
void WriteBatchFile(const MenuRecord* menu);

#endif  // VELMORA_BATCH_BATCH_WRITER_H_
