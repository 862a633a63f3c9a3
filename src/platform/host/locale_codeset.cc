// SPDX-License-Identifier: MIT
#include "platform/host/locale_codeset.h"

#include <ctype.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>

// Asks the environment's locale through a locale object of its own, so the process's locale stays
// unchanged.
std::string LocaleCodeset() {
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return "UTF-8";
  const char* name = nl_langinfo_l(CODESET, user);
  std::string codeset = name != nullptr && strcmp(name, "ANSI_X3.4-1968") != 0 ? name : "UTF-8";
  // Freed only after the copy: `name` may point into the locale.
  freelocale(user);
  return codeset;
}

// `plain` must be capitals and digits only: "utf-8" matches "UTF8".
bool SameCodesetName(const char* name, const char* plain) {
  for (; *name != '\0'; name++) {
    if (!isalnum(static_cast<unsigned char>(*name))) continue;
    // A longer `name` fails here, at `plain`'s terminator.
    if (toupper(static_cast<unsigned char>(*name)) != *plain) return false;
    plain++;
  }
  return *plain == '\0';
}
