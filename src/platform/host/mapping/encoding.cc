// SPDX-License-Identifier: MIT
#include "platform/host/mapping/encoding.h"

#include <iconv.h>
#include <stdint.h>

#include "platform/host/base/locale_codeset.h"
#include "platform/host/base/utf8_sequence.h"
#include "platform/shift_jis.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool g_opened = false;
iconv_t g_to_dos = kNoConverter;
iconv_t g_to_host = kNoConverter;
// For a host codeset other than UTF-8: from it to UCS-4, only to find
// where each of its characters ends.
iconv_t g_measure = kNoConverter;

void CloseConverter(iconv_t& converter) {
  if (converter != kNoConverter) iconv_close(converter);
  converter = kNoConverter;
}

// Converts one character; false leaves `out` as it was. A conversion to
// nothing, or from a non-ASCII character to an ASCII byte (iconv maps the
// yen sign to 5Ch), is no conversion: it would make a path separator or a
// vanished character out of a name.
bool ConvertCharacter(iconv_t converter, const char* in, size_t size,
                      std::string& out) {
  if (converter == kNoConverter) return false;
  char buffer[16];
  char* in_at = const_cast<char*>(in);
  size_t in_left = size;
  char* out_at = buffer;
  size_t out_left = sizeof buffer;
  size_t result = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  if (result != static_cast<size_t>(-1)) {
    result = iconv(converter, nullptr, nullptr, &out_at, &out_left);
  }
  size_t produced = static_cast<size_t>(out_at - buffer);
  bool converted = result == 0 && in_left == 0 && produced > 0 &&
                   static_cast<uint8_t>(buffer[0]) >= 0x80;
  if (!converted) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    return false;
  }
  out.append(buffer, produced);
  return true;
}

// The length of the whole character of the host's codeset that starts at
// `at`, or 0 when the byte there is ASCII or starts none. With room for
// one UCS-4 character, iconv takes exactly one.
size_t HostCharacterAt(std::string_view text, size_t at) {
  if (g_measure == kNoConverter) return WholeUtf8SequenceAt(text.data(), text.size(), at);
  if (static_cast<uint8_t>(text[at]) < 0x80) return 0;
  char* in_at = const_cast<char*>(text.data() + at);
  size_t in_left = text.size() - at;
  char ucs4[4];
  char* out_at = ucs4;
  size_t out_left = sizeof ucs4;
  iconv(g_measure, nullptr, nullptr, nullptr, nullptr);
  iconv(g_measure, &in_at, &in_left, &out_at, &out_left);
  return out_left == 0 ? text.size() - at - in_left : 0;
}

}  // namespace

void OpenEncodings() {
  if (g_opened) return;
  g_opened = true;
  g_to_dos = iconv_open("CP932", "UTF-8");
  g_to_host = iconv_open("UTF-8", "CP932");
}

bool UseHostCodeset(const char* codeset) {
  bool utf8 = SameCodesetName(codeset, "UTF8");
  // UTF-8 is where the converters start: nothing to open before a use.
  if (utf8 && g_measure == kNoConverter) return true;
  OpenEncodings();
  iconv_t to_dos = iconv_open("CP932", codeset);
  iconv_t to_host = iconv_open(codeset, "CP932");
  iconv_t measure = utf8 ? kNoConverter : iconv_open("UCS-4", codeset);
  if (to_dos == kNoConverter || to_host == kNoConverter || (!utf8 && measure == kNoConverter)) {
    CloseConverter(to_dos);
    CloseConverter(to_host);
    CloseConverter(measure);
    return false;
  }
  CloseConverter(g_to_dos);
  CloseConverter(g_to_host);
  CloseConverter(g_measure);
  g_to_dos = to_dos;
  g_to_host = to_host;
  g_measure = measure;
  return true;
}

std::string HostToDos(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  size_t at = 0;
  while (at < host.size()) {
    size_t length = HostCharacterAt(host, at);
    if (length == 0) {
      out += host[at];
      at++;
      continue;
    }
    OpenEncodings();
    if (!ConvertCharacter(g_to_dos, host.data() + at, length, out)) {
      out.append(host.data() + at, length);
    }
    at += length;
  }
  return out;
}

std::string DosToHost(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 3 / 2);
  size_t at = 0;
  while (at < sjis.size()) {
    uint8_t b = static_cast<uint8_t>(sjis[at]);
    if (b < 0x80) {
      out += sjis[at];
      at++;
      continue;
    }
    size_t length = IsSjisLeadByte(b) && at + 1 < sjis.size() ? 2 : 1;
    OpenEncodings();
    if (!ConvertCharacter(g_to_host, sjis.data() + at, length, out)) {
      out.append(sjis.data() + at, length);
    }
    at += length;
  }
  return out;
}
