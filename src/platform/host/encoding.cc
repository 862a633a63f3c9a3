// SPDX-License-Identifier: MIT
#include "platform/host/encoding.h"

#include <iconv.h>
#include <stdint.h>

#include "platform/host/utf8_sequence.h"
#include "platform/shift_jis.h"

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool g_opened = false;
iconv_t g_to_dos = kNoConverter;
iconv_t g_to_host = kNoConverter;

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

}  // namespace

void OpenEncodings() {
  if (g_opened) return;
  g_opened = true;
  g_to_dos = iconv_open("CP932", "UTF-8");
  g_to_host = iconv_open("UTF-8", "CP932");
}

std::string HostToDos(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    size_t length = WholeUtf8SequenceAt(utf8.data(), utf8.size(), at);
    if (length == 0) {
      out += utf8[at];
      at++;
      continue;
    }
    OpenEncodings();
    if (!ConvertCharacter(g_to_dos, utf8.data() + at, length, out)) {
      out.append(utf8.data() + at, length);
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
