// SPDX-License-Identifier: MIT
#include "vlm/shell_reading.h"

#include <langinfo.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

namespace {

constexpr char kMaskByte = '\x80';

// The shell sees the environment's names in their own case only.
std::string_view ExactVariable(const BatchEnvironment& env, std::string_view name) {
  for (const std::string& entry : env.entries) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=') {
      return std::string_view(entry).substr(name.size() + 1);
    }
  }
  return {};
}

// As the C library picks the locale of character types.
std::string CtypeLocaleName(const BatchEnvironment& env) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string_view value = ExactVariable(env, name);
    if (!value.empty()) return std::string(value);
  }
  return "C";
}

// The bytes of the character at `at`: one for ASCII, and for a byte that
// starts no character, which a reader of characters takes alone too; so
// is a character cut off by the end of the text, since what follows the
// line in the script is a blank or nothing.
size_t CharacterSize(std::string_view text, size_t at) {
  if (static_cast<uint8_t>(text[at]) < 0x80) return 1;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  wchar_t c;
  size_t n = mbrtowc(&c, text.data() + at, text.size() - at, &state);
  if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) return 1;
  return n;
}

bool HoldsAscii(std::string_view character) {
  for (char c : character.substr(1)) {
    if (static_cast<uint8_t>(c) < 0x80) return true;
  }
  return false;
}

bool HoldsValue(std::string_view line, const BatchArguments& args, const BatchEnvironment& env) {
  for (size_t i = line.find('%'); i != std::string_view::npos; i = line.find('%', i)) {
    PercentForm form = ReadPercentForm(line, i, args, env);
    if (form.is_value) return true;
    i += form.length;
  }
  return false;
}

std::string Refusal(std::string_view character, locale_t locale) {
  char ascii = 0;
  for (char c : character.substr(1)) {
    if (static_cast<uint8_t>(c) < 0x80 && (ascii == 0 || strchr("\\`|", c) != nullptr)) {
      ascii = c;
    }
  }
  const char* codeset = nl_langinfo_l(CODESET, locale);
  return std::string(character) + " holds the byte \"" + ascii + "\", read as \"" + ascii +
         "\" by dash and as part of the character by bash (" +
         (codeset != nullptr ? codeset : "the locale's codeset") + ")";
}

}  // namespace

locale_t ShellInputLocale(const BatchEnvironment& env) {
  static std::string name;
  static locale_t locale = static_cast<locale_t>(nullptr);
  std::string wanted = CtypeLocaleName(env);
  if (wanted == name) return locale;
  if (locale != static_cast<locale_t>(nullptr)) freelocale(locale);
  name = wanted;
  locale = static_cast<locale_t>(nullptr);
  if (wanted != "C" && wanted != "POSIX") {
    locale = newlocale(LC_CTYPE_MASK, wanted.c_str(), static_cast<locale_t>(nullptr));
  }
  return locale;
}

std::string MaskHiddenAscii(std::string_view text, locale_t locale, std::string* named) {
  std::string masked(text);
  if (named != nullptr) named->clear();
  if (locale == static_cast<locale_t>(nullptr)) return masked;
  bool telling = false;
  locale_t before = uselocale(locale);
  for (size_t at = 0; at < text.size();) {
    size_t n = CharacterSize(text, at);
    std::string_view character = text.substr(at, n);
    if (n > 1 && HoldsAscii(character)) {
      masked.replace(at, n, n, kMaskByte);
      bool tells = character.find_first_of("\\`|") != std::string_view::npos;
      if (named != nullptr && (named->empty() || (tells && !telling))) {
        named->assign(character);
        telling = tells;
      }
    }
    at += n;
  }
  uselocale(before);
  return masked;
}

ShellLine ShellFormReadAlike(std::string_view line, const BatchArguments& args,
                             const BatchEnvironment& env) {
  ShellLine form = ShellFormOfLine(line, args, env);
  if (!form.refused.empty() || !HoldsValue(line, args, env)) return form;
  locale_t locale = ShellInputLocale(env);
  std::string named;
  std::string as_characters = MaskHiddenAscii(line, locale, &named);
  if (named.empty()) return form;
  // The shell form of the line as a reader of characters reads it, and that
  // of the line as a reader of bytes reads it, seen as a reader of
  // characters sees it: where the two agree, every shell reads the line,
  // and the values in it, alike.
  ShellLine read = ShellFormOfLine(as_characters, args, env);
  if (read.refused.empty() && read.values == form.values &&
      read.script == MaskHiddenAscii(form.script, locale) &&
      read.prelude == MaskHiddenAscii(form.prelude, locale)) {
    return form;
  }
  ShellLine refused;
  refused.refused = Refusal(named, locale);
  return refused;
}
