// SPDX-License-Identifier: MIT
#include "platform/host/terminal/key_decoder.h"

#include <string.h>

namespace {

// PC-98 key codes of the keys that type no sign of their own.
constexpr uint8_t kCodeEsc = kKeyCodeEsc;
constexpr uint8_t kCodeBackSpace = 0x0E;
constexpr uint8_t kCodeTab = 0x0F;
constexpr uint8_t kCodeReturn = 0x1C;
constexpr uint8_t kCodeSpace = 0x34;
constexpr uint8_t kCodeRollUp = 0x36;
constexpr uint8_t kCodeRollDown = 0x37;
constexpr uint8_t kCodeIns = 0x38;
constexpr uint8_t kCodeDel = 0x39;
constexpr uint8_t kCodeUp = 0x3A;
constexpr uint8_t kCodeLeft = 0x3B;
constexpr uint8_t kCodeRight = 0x3C;
constexpr uint8_t kCodeDown = 0x3D;
constexpr uint8_t kCodeHomeClr = 0x3E;
constexpr uint8_t kCodeHelp = 0x3F;
constexpr uint8_t kCodeStop = 0x60;
constexpr uint8_t kCodeF1 = 0x62;
constexpr uint8_t kCodeShiftF1 = 0x82;
constexpr uint8_t kCodeCtrlF1 = 0x92;
constexpr uint8_t kCodeYen = 0x0D;

// The main keys 01h-33h: what each types unshifted and with SHIFT (a blank
// where it types nothing printable, or where the key is BS, TAB, RETURN).
constexpr char kUnshifted[] =
    " 1234567890-^\\  qwertyuiop@[ asdfghjkl;:]zxcvbnm,./_";
constexpr char kShifted[] =
    " !\"#$%&'() =`|  QWERTYUIOP~{ ASDFGHJKL+*}ZXCVBNM<>? ";
static_assert(sizeof kUnshifted == 0x35 && sizeof kShifted == 0x35,
              "one entry per key code 00h-33h");

// The numeric pad 40h-50h, in key-code order.
constexpr char kPad[] = "-/789*456+123=0,.";
constexpr uint8_t kCodePadFirst = 0x40;

// Escape sequences longer than this are not keys anyone types.
constexpr size_t kLongestSequence = 32;

KeyDecoding Key(size_t used, uint8_t code, uint8_t character) {
  return KeyDecoding{used, true, KeyEvent{code, character}};
}

KeyDecoding Nothing(size_t used) { return KeyDecoding{used, false, KeyEvent{}}; }

KeyDecoding Wait() { return Nothing(0); }

int MainKeyOf(uint8_t c) {
  if (c == ' ') return -1;
  for (int code = 1; code < 0x34; code++) {
    if (kUnshifted[code] == c || kShifted[code] == c) return code;
  }
  return -1;
}

// A byte below 20h or DEL: the keys that send one, or CTRL with the key
// of the sign that the byte is the control form of (01h: CTRL A).
KeyEvent ControlKey(uint8_t b) {
  switch (b) {
    case 0x0D:
    case 0x0A: return KeyEvent{kCodeReturn, 0x0D};
    case 0x08:
    case 0x7F: return KeyEvent{kCodeBackSpace, 0x08};
    case 0x09: return KeyEvent{kCodeTab, 0x09};
    case 0x1B: return KeyEvent{kCodeEsc, 0x1B};
    case 0x03: return KeyEvent{kCodeStop, 0x03};
    default: break;
  }
  uint8_t sign = static_cast<uint8_t>(b | 0x40);
  if (sign >= 'A' && sign <= 'Z') sign = static_cast<uint8_t>(sign - 'A' + 'a');
  return KeyEvent{static_cast<uint8_t>(MainKeyOf(sign)), b};
}

KeyDecoding AsciiKey(uint8_t b) {
  if (b < 0x20 || b == 0x7F) {
    KeyEvent key = ControlKey(b);
    return Key(1, key.key_code, key.character);
  }
  if (b == ' ') return Key(1, kCodeSpace, ' ');
  return Key(1, static_cast<uint8_t>(MainKeyOf(b)), b);
}

// f1-f10 (n from 0) with the xterm modifier parameter: 1 plus 1 for SHIFT,
// 2 for ALT, 4 for CTRL. CTRL wins over SHIFT; ALT has no PC-98 key.
KeyDecoding FunctionKey(size_t used, int n, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  uint8_t base = kCodeF1;
  if (bits & 4) {
    base = kCodeCtrlF1;
  } else if (bits & 1) {
    base = kCodeShiftF1;
  }
  return Key(used, static_cast<uint8_t>(base + n), 0);
}

// The finals that CSI and SS3 share: the cursor keys, Home and End, and
// f1-f4 in their SS3 form.
KeyDecoding CommonFinal(size_t used, uint8_t final, int modifier) {
  switch (final) {
    case 'A': return Key(used, kCodeUp, 0);
    case 'B': return Key(used, kCodeDown, 0);
    case 'C': return Key(used, kCodeRight, 0);
    case 'D': return Key(used, kCodeLeft, 0);
    case 'H': return Key(used, kCodeHomeClr, 0);
    case 'F': return Key(used, kCodeHelp, 0);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return FunctionKey(used, final - 'P', modifier);
    default: return Nothing(used);
  }
}

// ESC [ n ~ : the editing keys and f1-f10 by number.
KeyDecoding TildeKey(size_t used, int number, int modifier) {
  switch (number) {
    case 1:
    case 7: return Key(used, kCodeHomeClr, 0);
    case 2: return Key(used, kCodeIns, 0);
    case 3: return Key(used, kCodeDel, 0);
    case 4:
    case 8: return Key(used, kCodeHelp, 0);
    case 5: return Key(used, kCodeRollDown, 0);  // Page Up
    case 6: return Key(used, kCodeRollUp, 0);    // Page Down
    default: break;
  }
  if (number >= 11 && number <= 15) return FunctionKey(used, number - 11, modifier);
  if (number >= 17 && number <= 21) return FunctionKey(used, number - 12, modifier);
  return Nothing(used);
}

// The application keypad, ESC O and a letter from j to y, and its Enter.
KeyDecoding KeypadKey(size_t used, uint8_t final) {
  const char* signs = "*+,-./0123456789";  // ESC O j .. ESC O y
  if (final >= 'j' && final <= 'y') {
    char c = signs[final - 'j'];
    const char* at = strchr(kPad, c);
    if (at != nullptr) {
      return Key(used, static_cast<uint8_t>(kCodePadFirst + (at - kPad)),
                 static_cast<uint8_t>(c));
    }
  }
  if (final == 'X') return Key(used, static_cast<uint8_t>(kCodePadFirst + 13), '=');
  if (final == 'M') return Key(used, kCodeReturn, 0x0D);
  return Nothing(used);
}

// What an escape sequence looks like so far: where its final byte is (0 if
// it has not arrived), its first two numeric parameters, and whether it
// broke off at a byte that cannot belong to it.
struct Sequence {
  size_t final_at;
  size_t broken_at;
  int params[2];
  int param_count;
  bool private_marker;
  bool intermediate;
};

// Scans parameter, intermediate and final bytes from `start`.
Sequence ScanSequence(const uint8_t* bytes, size_t size, size_t start) {
  Sequence s{};
  s.params[0] = s.params[1] = 0;
  bool in_number = false;
  for (size_t i = start; i < size; i++) {
    uint8_t b = bytes[i];
    if (b >= 0x30 && b <= 0x3F) {
      if (b >= '0' && b <= '9') {
        if (!in_number) s.param_count++;
        in_number = true;
        int p = s.param_count - 1;
        if (p < 2 && s.params[p] < 10000) s.params[p] = s.params[p] * 10 + (b - '0');
      } else if (b == ';') {
        if (!in_number) s.param_count++;
        in_number = false;
      } else {
        s.private_marker = true;
      }
    } else if (b >= 0x20 && b <= 0x2F) {
      s.intermediate = true;
    } else if (b >= 0x40 && b <= 0x7E) {
      s.final_at = i;
      return s;
    } else {
      s.broken_at = i;
      return s;
    }
  }
  return s;
}

KeyDecoding DecodeAny(const uint8_t* bytes, size_t size, bool more_may_follow,
                      bool after_alt);

// A terminal sends ALT and a key as ESC before the key's own bytes, and
// the PC-98 keyboard has no ALT: the key alone. So ESC cancels only when
// nothing follows it; ESC RETURN, ESC DEL and ESC ESC [ B (rxvt's ALT and
// cursor down) are RETURN, BS and cursor down. `after_alt` is set for what
// follows such an ESC: there a second ESC is the ESC key, so that two ESC
// presses in quick succession still cancel.
KeyDecoding DecodeEscape(const uint8_t* bytes, size_t size, bool more_may_follow,
                         bool after_alt) {
  KeyDecoding lone_esc = Key(1, kCodeEsc, 0x1B);
  if (size == 1) return more_may_follow ? Wait() : lone_esc;
  uint8_t kind = bytes[1];
  if (kind != '[' && kind != 'O') {
    if (kind == 0x1B && after_alt) return lone_esc;
    KeyDecoding key = DecodeAny(bytes + 1, size - 1, more_may_follow, true);
    if (key.used == 0) return key;
    key.used++;
    return key;
  }
  // ESC [ and ESC O that go no further are ALT and the sign.
  if (size == 2) {
    if (more_may_follow) return Wait();
    KeyDecoding sign = AsciiKey(kind);
    sign.used = 2;
    return sign;
  }

  // The linux console's f1-f5: ESC [ [ A .. ESC [ [ E.
  if (kind == '[' && bytes[2] == '[') {
    if (size == 3) return more_may_follow ? Wait() : Nothing(3);
    uint8_t f = bytes[3];
    if (f >= 'A' && f <= 'E') return FunctionKey(4, f - 'A', 1);
    return Nothing(4);
  }

  Sequence s = ScanSequence(bytes, size, 2);
  if (s.broken_at != 0) return Nothing(s.broken_at);
  // A sequence cut short for good is no key, and not the ESC key either.
  if (s.final_at == 0) {
    if (size >= kLongestSequence || !more_may_follow) return Nothing(size);
    return Wait();
  }
  size_t used = s.final_at + 1;
  if (s.private_marker || s.intermediate) return Nothing(used);
  uint8_t final = bytes[s.final_at];
  int first = s.param_count >= 1 ? s.params[0] : 0;
  // The modifier is the second parameter (ESC [ 1 ; 5 A), or the only one
  // in the SS3 form some terminals send (ESC O 2 P).
  int modifier = s.param_count >= 2 ? s.params[1] : 1;
  if (kind == 'O') {
    if (s.param_count == 1) modifier = first;
    if (final >= 'j' || final == 'X' || final == 'M') return KeypadKey(used, final);
    return CommonFinal(used, final, modifier);
  }
  if (final == '~') return TildeKey(used, first, modifier);
  if (final == 'Z') return Key(used, kCodeTab, 0x09);  // Shift+Tab
  return CommonFinal(used, final, modifier);
}

KeyDecoding DecodeUtf8(const uint8_t* bytes, size_t size, bool more_may_follow) {
  uint8_t lead = bytes[0];
  size_t length;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return Nothing(1);
  }
  for (size_t i = 1; i < length; i++) {
    if (i == size) return more_may_follow ? Wait() : Nothing(size);
    if ((bytes[i] & 0xC0) != 0x80) return Nothing(i);
  }
  // The yen sign is what the PC-98 key right of ^ types.
  if (length == 2 && lead == 0xC2 && bytes[1] == 0xA5) return Key(2, kCodeYen, 0x5C);
  return Nothing(length);
}

KeyDecoding DecodeAny(const uint8_t* bytes, size_t size, bool more_may_follow,
                      bool after_alt) {
  if (size == 0) return Wait();
  uint8_t b = bytes[0];
  if (b == 0x1B) return DecodeEscape(bytes, size, more_may_follow, after_alt);
  if (b < 0x80) return AsciiKey(b);
  return DecodeUtf8(bytes, size, more_may_follow);
}

}  // namespace

int ParseEscapeDelay(const char* text) {
  if (text == nullptr || text[0] == '\0') return kDefaultEscapeDelayMs;
  long value = 0;
  for (const char* c = text; *c != '\0'; c++) {
    if (*c < '0' || *c > '9') return kDefaultEscapeDelayMs;
    if (value < kLongestEscapeDelayMs) value = value * 10 + (*c - '0');
  }
  return value > kLongestEscapeDelayMs ? kLongestEscapeDelayMs : static_cast<int>(value);
}

KeyDecoding DecodeKey(const uint8_t* bytes, size_t size, bool more_may_follow) {
  return DecodeAny(bytes, size, more_may_follow, false);
}
