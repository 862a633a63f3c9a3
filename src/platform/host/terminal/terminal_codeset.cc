// SPDX-License-Identifier: MIT
#include "platform/host/terminal/terminal_codeset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "platform/host/base/locale_codeset.h"
#include "platform/host/base/utf8_sequence.h"
#include "platform/host/terminal/pc98_charset.h"

namespace {

// Also the state for a UTF-8 terminal: TerminalTakesUtf8 tests for this value, so no converter is
// opened for UTF-8.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The terminal's codeset, where it is not UTF-8: the converter to it, and
// the forms it has given, since every picture asks for the same few
// characters again.
struct TerminalCodeset {
  iconv_t converter = kNoConverter;
  // EUC-JP: a two-byte form that starts with SS2 (8Eh) is a half-width kana.
  bool euc_jp = false;
  struct Form {
    char32_t character;
    uint8_t size;  // 0: no form
    char bytes[kMostTerminalCharacterBytes];
  };
  static constexpr size_t kRemembered = 512;
  // One slot per character modulo 512, with no chaining: U+3042 and U+3242 both fall in slot 66,
  // and the later one replaces the earlier.
  Form remembered[kRemembered];
};

TerminalCodeset g_terminal;

// Lies above U+10FFFF, the last Unicode code point, so an emptied slot matches no real character.
constexpr char32_t kNotRemembered = 0xFFFFFFFF;
// The geta mark, the customary stand-in for a kanji that cannot be shown.
constexpr char32_t kGeta = 0x3013;

int ConvertToTerminal(char32_t c, char* out) {
  char utf8[4];
  int n = EncodeUtf8(c, utf8);
  char* in_at = utf8;
  size_t in_left = static_cast<size_t>(n);
  char* out_at = out;
  size_t out_left = kMostTerminalCharacterBytes;
  size_t result = iconv(g_terminal.converter, &in_at, &in_left, &out_at, &out_left);
  if (result != static_cast<size_t>(-1)) {
    // With no input, iconv writes whatever returns a stateful codeset to its initial state, so
    // that each remembered form stands on its own.
    result = iconv(g_terminal.converter, nullptr, nullptr, &out_at, &out_left);
  }
  if (result == static_cast<size_t>(-1) || in_left != 0) {
    // A failed conversion may leave the converter in mid-state; this resets it before the next
    // character.
    iconv(g_terminal.converter, nullptr, nullptr, nullptr, nullptr);
    return 0;
  }
  return static_cast<int>(out_at - out);
}

bool g_codeset_found = false;

bool HasNonAscii(const char* text, size_t size) {
  for (size_t i = 0; i < size; i++) {
    if (static_cast<uint8_t>(text[i]) >= 0x80) return true;
  }
  return false;
}

}  // namespace

void OpenTerminalCodeset() {
  if (g_codeset_found) return;
  g_codeset_found = true;
  UseTerminalCodeset(LocaleCodeset().c_str());
}

void TakeUtf8CharacterType() {
  static bool taken = false;
  if (taken) return;
  taken = true;
  setlocale(LC_CTYPE, "");
  if (strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

bool UseTerminalCodeset(const char* codeset) {
  // Set here too, so that a codeset chosen explicitly is not replaced by the locale's at the first
  // character beyond ASCII.
  g_codeset_found = true;
  if (g_terminal.converter != kNoConverter) iconv_close(g_terminal.converter);
  // Cleared before either early return, which leaves the terminal in UTF-8.
  g_terminal.converter = kNoConverter;
  if (SameCodesetName(codeset, "UTF8")) return true;
  iconv_t converter = iconv_open(codeset, "UTF-8");
  if (converter == kNoConverter) return false;
  g_terminal.converter = converter;
  g_terminal.euc_jp = SameCodesetName(codeset, "EUCJP");
  // The forms kept so far are bytes of the previous codeset.
  for (TerminalCodeset::Form& f : g_terminal.remembered) f.character = kNotRemembered;
  return true;
}

bool TerminalTakesUtf8() {
  OpenTerminalCodeset();
  return g_terminal.converter == kNoConverter;
}

int EncodeTerminalCharacter(char32_t c, char* out) {
  // ASCII is tested first, so that it never causes the codeset to be looked up.
  if (c < 0x80 || TerminalTakesUtf8()) return EncodeUtf8(c, out);
  TerminalCodeset::Form& f = g_terminal.remembered[c % TerminalCodeset::kRemembered];
  if (f.character != c) {
    f.character = c;
    // A size of 0 is remembered as well, so a character without a form is not put to iconv again
    // while it keeps its slot.
    f.size = static_cast<uint8_t>(ConvertToTerminal(c, f.bytes));
  }
  memcpy(out, f.bytes, f.size);
  return f.size;
}

int CodesetCharacterWidth(char32_t c) {
  char bytes[kMostTerminalCharacterBytes];
  int n = EncodeTerminalCharacter(c, bytes);
  if (n <= 1) return n;
  // In EUC-JP U+FF71 is 8E B1, two bytes but one cell, while U+3042 is A4 A2 and takes two.
  if (n == 2 && g_terminal.euc_jp && static_cast<uint8_t>(bytes[0]) == 0x8E) return 1;
  return 2;
}

namespace {

bool WideInLocale(char32_t c) {
  TakeUtf8CharacterType();
  return wcwidth(static_cast<wchar_t>(c)) == 2;
}

}  // namespace

size_t ConvertForTerminal(const char* utf8, size_t size, char* out) {
  if (!HasNonAscii(utf8, size) || TerminalTakesUtf8()) {
    memcpy(out, utf8, size);
    return size;
  }
  size_t made = 0;
  size_t at = 0;
  while (at < size) {
    uint8_t b = static_cast<uint8_t>(utf8[at]);
    size_t length = WholeUtf8SequenceAt(utf8, size, at);
    if (length == 0) {
      // A byte outside any whole sequence costs one ? and one step, so reading resumes at the very
      // next byte.
      out[made++] = b < 0x80 ? static_cast<char>(b) : '?';
      at++;
      continue;
    }
    char32_t c = DecodeUtf8(utf8 + at, length);
    at += length;
    int n = EncodeTerminalCharacter(c, out + made);
    if (n > 0) {
      made += static_cast<size_t>(n);
    } else if (WideInLocale(c)) {
      n = EncodeTerminalCharacter(kGeta, out + made);
      if (n == 0) {
        out[made] = out[made + 1] = '?';
        n = 2;
      }
      made += static_cast<size_t>(n);
    } else {
      out[made++] = '?';
    }
  }
  return made;
}
