// SPDX-License-Identifier: MIT
// Where a batch's "cd" goes. Menus written for DOS say "cd \TOOLS",
// "cd C:\TOOLS" or "cd ..\X": those go through the same DOS-to-host path
// mapping as velmora's own paths (drives from VELMORA_DRIVES, "\" between
// names, names found without regard to case). A host path goes as it is,
// and one holding shell syntax ("~/src", "$HOME/x", "'a b'") is what the
// shell makes of it.
#ifndef VELMORA_VLM_BATCH_DIRECTORY_H_
#define VELMORA_VLM_BATCH_DIRECTORY_H_

#include <string>
#include <string_view>

#include "vlm/batch_command.h"
#include "vlm/batch_state.h"

// A drive letter and a colon in front, or a backslash anywhere.
bool IsDosDirectory(std::string_view dir);

// The host directory for a DOS path (host text), with the drives of a
// VELMORA_DRIVES value. A path without a drive letter that starts at "\"
// is on the drive whose root holds `cwd`, else on C when C is mapped, else
// at the host's root. False when a drive is not mapped or a directory on
// the way is missing.
bool MapDosDirectory(std::string_view dir, std::string_view drives_value,
                     std::string_view cwd, std::string* host);

// The host directory a "cd" of the batch names; false when it names none.
bool ResolveBatchDirectory(const BatchCommand& command, BatchRun* run, std::string* host);

#endif  // VELMORA_VLM_BATCH_DIRECTORY_H_
