// SPDX-License-Identifier: MIT
#include "platform/host/terminal/pc98_charset.h"

#include <iconv.h>

#include "platform/host/base/utf8_sequence.h"
#include "platform/text_cell.h"

namespace {

// What a control code looks like on the screen: the PC-9801 font has
// glyphs there, but none that a terminal font would share.
constexpr char32_t kControlPlaceholder = 0x00B7;  // ·

// 80h-9Fh: blocks growing from below and from the left, then lines and
// corners. CP932 has lead bytes here, so this cannot come from iconv.
constexpr char32_t kGraphics80[32] = {
    U' ',    U'\u2581', U'\u2582', U'\u2583', U'\u2584', U'\u2585', U'\u2586', U'\u2587',
    U'\u2588', U'\u258F', U'\u258E', U'\u258D', U'\u258C', U'\u258B', U'\u258A', U'\u2589',
    U'\u253C', U'\u2534', U'\u252C', U'\u2524', U'\u251C', U'\u2500', U'\u2502', U'\u2595',
    U'\u250C', U'\u2510', U'\u2514', U'\u2518', U'\u256D', U'\u256E', U'\u2570', U'\u256F',
};

// E0h-FFh: double lines, triangles, card suits, circles, diagonals and the
// kanji of dates and prices.
constexpr char32_t kGraphicsE0[32] = {
    U'\u2550', U'\u255E', U'\u256A', U'\u2561', U'\u25E2', U'\u25E3', U'\u25E5', U'\u25E4',
    U'\u2660', U'\u2665', U'\u2666', U'\u2663', U'\u25CF', U'\u25CB', U'\u2571', U'\u2572',
    U'\u2573', U'\u5186', U'\u5E74', U'\u6708', U'\u65E5', U'\u6642', U'\u5206', U'\u79D2',
    U' ',    U' ',    U' ',    U' ',    U'\\',   U' ',    U' ',    U' ',
};

// Shift-JIS codes looked up through iconv, kept once found: lead bytes
// 81h-9Fh and E0h-FCh, second bytes 40h-FCh. Zero: not looked up yet.
constexpr int kLeadCount = 31 + 29;
constexpr int kTrailCount = 0xFC - 0x40 + 1;
char32_t g_double_byte_cache[kLeadCount][kTrailCount];

bool g_iconv_tried;
iconv_t g_iconv = reinterpret_cast<iconv_t>(-1);

int LeadIndex(uint8_t lead) {
  if (lead >= 0x81 && lead <= 0x9F) return lead - 0x81;
  if (lead >= 0xE0 && lead <= 0xFC) return 31 + lead - 0xE0;
  return -1;
}

// The `made` bytes iconv wrote are one character, ASCII or a whole
// sequence.
bool OneCharacter(const char* out, size_t made) {
  if (made == 1) return static_cast<uint8_t>(out[0]) < 0x80;
  return made > 1 && WholeUtf8SequenceAt(out, made, 0) == made;
}

char32_t ConvertThroughIconv(uint8_t lead, uint8_t trail) {
  OpenDoubleByteConversion();
  if (g_iconv == reinterpret_cast<iconv_t>(-1)) return kNoCharacter;
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char out[8];
  char* in_at = in;
  char* out_at = out;
  size_t in_left = sizeof in;
  size_t out_left = sizeof out;
  iconv(g_iconv, nullptr, nullptr, nullptr, nullptr);
  size_t done = iconv(g_iconv, &in_at, &in_left, &out_at, &out_left);
  // One pair must make exactly one character.
  size_t made = sizeof out - out_left;
  if (done == static_cast<size_t>(-1) || in_left != 0 || !OneCharacter(out, made)) {
    return kNoCharacter;
  }
  char32_t c = DecodeUtf8(out, made);
  // The user-defined area converts to private-use characters, which no
  // terminal font can be expected to show as the user defined them.
  if (c >= 0xE000 && c <= 0xF8FF) return kNoCharacter;
  if (c < 0x20 || c == 0x7F) return kNoCharacter;
  return c;
}

// NEC's half-width rows 9-11 (Shift-JIS 8540h-869Eh): row 9 repeats ASCII,
// row 10 the single-byte codes A1h-FEh, row 11 what those two rows leave
// out, the graphic characters 80h-9Fh and then the control codes.
char32_t OneCellCharacter(uint8_t j1, uint8_t j2) {
  if (j1 == 0x29) return j2;
  if (j1 == 0x2A) return SingleByteCharacter(static_cast<uint8_t>(j2 + 0x80));
  if (j2 <= 0x40) return SingleByteCharacter(static_cast<uint8_t>(0x80 + j2 - 0x21));
  if (j2 <= 0x60) return SingleByteCharacter(static_cast<uint8_t>(j2 - 0x41));
  return kControlPlaceholder;
}

void AppendByte(char* out, size_t* n, uint8_t b) { out[(*n)++] = static_cast<char>(b); }

void AppendCharacter(char* out, size_t* n, char32_t c) {
  *n += static_cast<size_t>(EncodeUtf8(c, out + *n));
}

void AppendSingleByte(char* out, size_t* n, uint8_t b) {
  // The bytes the console acts on instead of showing them.
  if (b == '\r' || b == '\n' || b == '\b' || b == '\a') {
    AppendByte(out, n, b);
  } else {
    AppendCharacter(out, n, SingleByteCharacter(b));
  }
}

}  // namespace

char32_t SingleByteCharacter(uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return code;
  if (code >= 0xA1 && code <= 0xDF) return U'\uFF61' + (code - 0xA1);
  if (code >= 0x80 && code <= 0x9F) return kGraphics80[code - 0x80];
  if (code >= 0xE0) return kGraphicsE0[code - 0xE0];
  switch (code) {
    case 0x1C: return U'\u2192';  // →
    case 0x1D: return U'\u2190';  // ←
    case 0x1E: return U'\u2191';  // ↑
    case 0x1F: return U'\u2193';  // ↓
    case 0xA0: return U' ';
    default: return kControlPlaceholder;
  }
}

void OpenDoubleByteConversion() {
  if (g_iconv_tried) return;
  g_iconv_tried = true;
  // To UTF-8, which glibc converts to without a module of its own: CP932's
  // is the only one to load, and the host's file names load it anyway.
  g_iconv = iconv_open("UTF-8", "CP932");
}

char32_t DoubleByteCharacter(uint8_t j1, uint8_t j2, int* cells) {
  uint8_t lead, trail;
  JisToSjis(j1, j2, &lead, &trail);
  if (IsOneCellSjis(lead, trail)) {
    *cells = 1;
    return OneCellCharacter(j1, j2);
  }
  *cells = 2;
  if (j1 < 0x21 || j2 < 0x21 || j2 > 0x7E) return kNoCharacter;
  int row = LeadIndex(lead);
  if (row < 0 || trail < 0x40 || trail > 0xFC) return kNoCharacter;
  char32_t& cached = g_double_byte_cache[row][trail - 0x40];
  if (cached == 0) cached = ConvertThroughIconv(lead, trail);
  return cached;
}

char32_t DecodeUtf8(const char* s, size_t length) {
  static constexpr uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<uint8_t>(s[0]) & kLeadBits[length];
  for (size_t i = 1; i < length; i++) c = c << 6 | (static_cast<uint8_t>(s[i]) & 0x3F);
  return c;
}

int EncodeUtf8(char32_t c, char* out) {
  uint32_t v = c;
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = kNoCharacter;
  if (v < 0x80) {
    out[0] = static_cast<char>(v);
    return 1;
  }
  if (v < 0x800) {
    out[0] = static_cast<char>(0xC0 | v >> 6);
    out[1] = static_cast<char>(0x80 | (v & 0x3F));
    return 2;
  }
  if (v < 0x10000) {
    out[0] = static_cast<char>(0xE0 | v >> 12);
    out[1] = static_cast<char>(0x80 | (v >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (v & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | v >> 18);
  out[1] = static_cast<char>(0x80 | (v >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (v >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (v & 0x3F));
  return 4;
}

size_t DecodeSjisStream(SjisStreamDecoder* decoder, const uint8_t* bytes,
                        size_t size, bool double_byte, char* out) {
  size_t n = 0;
  // A lead byte cannot wait for a switch that has since been turned off:
  // it is a character of its own after all.
  if (decoder->lead_waiting && !double_byte) {
    decoder->lead_waiting = false;
    AppendSingleByte(out, &n, decoder->lead);
  }
  for (size_t i = 0; i < size; i++) {
    uint8_t b = bytes[i];
    if (decoder->lead_waiting) {
      decoder->lead_waiting = false;
      uint8_t j1, j2;
      SjisToJis(decoder->lead, b, &j1, &j2);
      int cells;
      AppendCharacter(out, &n, DoubleByteCharacter(j1, j2, &cells));
    } else if (double_byte && IsSjisLeadByte(b)) {
      decoder->lead_waiting = true;
      decoder->lead = b;
    } else {
      AppendSingleByte(out, &n, b);
    }
  }
  return n;
}
