// SPDX-License-Identifier: MIT
// The emulated DOS world speaks Shift-JIS (code page 932), the host UTF-8
// unless told its codeset (vlm speaks the locale's). Only what crosses
// between them as text is converted: file names, the command line, the
// environment strings and the program's own path, and vlm's batch lines.
// File contents never are.
#ifndef VELMORA_PLATFORM_HOST_MAPPING_ENCODING_H_
#define VELMORA_PLATFORM_HOST_MAPPING_ENCODING_H_

#include <string>
#include <string_view>

// Opens the converters, once: the conversions call it at the first
// character that is not ASCII, which is the same in both. iconv may need
// file descriptors to load its tables, so where they are scarce the start
// calls it before the terminal takes any and before the limit can bite.
// When a converter cannot be opened, text passes through unchanged.
void OpenEncodings();

// Speaks `codeset` (an iconv name: "EUC-JP", "SHIFT_JIS", "UTF-8") as the
// host's from now on. False, and the codeset before kept, when iconv
// cannot convert between it and Shift-JIS.
bool UseHostCodeset(const char* codeset);

// Host text to Shift-JIS, character by character: a character that has no
// Shift-JIS form, and any byte that starts no character, passes unchanged.
std::string HostToDos(std::string_view host);

// Shift-JIS to host text. A lead byte (81h-9Fh, E0h-FCh) takes the byte
// after it; a pair or byte that does not convert passes unchanged.
std::string DosToHost(std::string_view sjis);

#endif  // VELMORA_PLATFORM_HOST_MAPPING_ENCODING_H_
