// SPDX-License-Identifier: MIT
// The codeset of the user's locale, in which text for the user goes out:
// the terminal's pictures, and vlm's lines, output and file names.
#ifndef VELMORA_PLATFORM_HOST_BASE_LOCALE_CODESET_H_
#define VELMORA_PLATFORM_HOST_BASE_LOCALE_CODESET_H_

#include <string>

// The codeset of the locale that LC_ALL, LC_CTYPE and LANG name, as iconv
// knows it ("EUC-JP", "SHIFT_JIS"), asked without making it the program's
// own locale. "UTF-8" for a UTF-8 locale, and for C/POSIX (whose ASCII is
// a part of UTF-8) or a locale the system does not have, which the C
// library takes for C.
std::string LocaleCodeset();

// Upper-case letters and digits alone: "eucJP", "EUC-JP" and "euc_jp" are
// one codeset. `plain` is the name so written ("EUCJP").
bool SameCodesetName(const char* name, const char* plain);

#endif  // VELMORA_PLATFORM_HOST_BASE_LOCALE_CODESET_H_
