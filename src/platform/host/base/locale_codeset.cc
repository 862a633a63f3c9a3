// SPDX-License-Identifier: MIT
#include "platform/host/base/locale_codeset.h"

#include <ctype.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>

namespace {

// The last locale asked, kept: a program that takes the same locale's
// character type later (the terminal's, for terminfo) finds it loaded
// instead of reading its files a second time.
locale_t g_kept = static_cast<locale_t>(nullptr);

}  // namespace

std::string LocaleCodeset() {
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return "UTF-8";
  const char* name = nl_langinfo_l(CODESET, user);
  std::string codeset = name != nullptr && strcmp(name, "ANSI_X3.4-1968") != 0 ? name : "UTF-8";
  if (g_kept != static_cast<locale_t>(nullptr)) freelocale(g_kept);
  g_kept = user;
  return codeset;
}

bool SameCodesetName(const char* name, const char* plain) {
  for (; *name != '\0'; name++) {
    if (!isalnum(static_cast<unsigned char>(*name))) continue;
    if (toupper(static_cast<unsigned char>(*name)) != *plain) return false;
    plain++;
  }
  return *plain == '\0';
}
