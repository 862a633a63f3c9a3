// SPDX-License-Identifier: MIT
#include "platform/host/terminal/key_decoder.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

KeyDecoding Decode(const std::string& bytes, bool more_may_follow = false) {
  return DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                   more_may_follow);
}

// Every key the bytes make, decoding to the end as the terminal does once
// nothing more arrives.
std::vector<int> KeyCodes(const std::string& bytes) {
  std::vector<int> codes;
  size_t at = 0;
  while (at < bytes.size()) {
    KeyDecoding d = Decode(bytes.substr(at));
    if (d.used == 0) break;
    if (d.has_key) codes.push_back(d.key.key_code);
    at += d.used;
  }
  return codes;
}

struct KeyCase {
  const char* bytes;
  uint8_t key_code;
  uint8_t character;
};

TEST(DecodeKeyTest, TypedCharactersGiveTheirPc98Keys) {
  const KeyCase cases[] = {
      // Letters: either case gives the letter's key; the character is the byte.
      {"a", 0x1D, 'a'}, {"A", 0x1D, 'A'}, {"q", 0x10, 'q'}, {"P", 0x19, 'P'},
      {"z", 0x29, 'z'}, {"M", 0x2F, 'M'}, {"l", 0x25, 'l'},
      {"1", 0x01, '1'}, {"9", 0x09, '9'}, {"0", 0x0A, '0'},
      // Unshifted signs at their keys.
      {"-", 0x0B, '-'}, {"^", 0x0C, '^'}, {"\\", 0x0D, '\\'}, {"@", 0x1A, '@'},
      {"[", 0x1B, '['}, {";", 0x26, ';'}, {":", 0x27, ':'}, {"]", 0x28, ']'},
      {",", 0x30, ','}, {".", 0x31, '.'}, {"/", 0x32, '/'}, {"_", 0x33, '_'},
      // Shifted signs at the keys that type them on the PC-98 keyboard.
      {"!", 0x01, '!'}, {"\"", 0x02, '"'}, {"#", 0x03, '#'}, {"$", 0x04, '$'},
      {"%", 0x05, '%'}, {"&", 0x06, '&'}, {"'", 0x07, '\''}, {"(", 0x08, '('},
      {")", 0x09, ')'}, {"=", 0x0B, '='}, {"`", 0x0C, '`'}, {"|", 0x0D, '|'},
      {"~", 0x1A, '~'}, {"{", 0x1B, '{'}, {"+", 0x26, '+'}, {"*", 0x27, '*'},
      {"}", 0x28, '}'}, {"<", 0x30, '<'}, {">", 0x31, '>'}, {"?", 0x32, '?'},
      {" ", 0x34, ' '},
      // Keys that send control bytes.
      {"\r", 0x1C, 0x0D}, {"\n", 0x1C, 0x0D}, {"\b", 0x0E, 0x08},
      {"\x7F", 0x0E, 0x08}, {"\t", 0x0F, 0x09}, {"\x03", 0x60, 0x03},
      // Other control bytes: CTRL and the key of the letter or sign.
      {"\x01", 0x1D, 0x01}, {"\x1A", 0x29, 0x1A}, {"\x11", 0x10, 0x11},
      {"\x1D", 0x28, 0x1D}, {"\x1F", 0x33, 0x1F},
      // The yen sign, typed as UTF-8.
      {"\xC2\xA5", 0x0D, 0x5C},
  };
  for (const KeyCase& c : cases) {
    std::string bytes = c.bytes;
    KeyDecoding d = Decode(bytes);
    ASSERT_TRUE(d.has_key) << bytes;
    EXPECT_EQ(d.used, bytes.size()) << bytes;
    EXPECT_EQ(d.key.key_code, c.key_code) << bytes;
    EXPECT_EQ(d.key.character, c.character) << bytes;
  }
}

TEST(DecodeKeyTest, CtrlAtIsTheAtKey) {
  KeyDecoding d = DecodeKey(reinterpret_cast<const uint8_t*>("\0"), 1, false);
  ASSERT_TRUE(d.has_key);
  EXPECT_EQ(d.key.key_code, 0x1A);
  EXPECT_EQ(d.key.character, 0x00);
}

struct SequenceCase {
  const char* bytes;
  uint8_t key_code;
};

TEST(DecodeKeyTest, EscapeSequencesGiveTheirKeys) {
  const SequenceCase cases[] = {
      // Cursor keys in both forms, with and without modifiers.
      {"\x1B[A", 0x3A}, {"\x1B[B", 0x3D}, {"\x1B[C", 0x3C}, {"\x1B[D", 0x3B},
      {"\x1BOA", 0x3A}, {"\x1BOB", 0x3D}, {"\x1BOC", 0x3C}, {"\x1BOD", 0x3B},
      {"\x1B[1;5A", 0x3A}, {"\x1B[1;2D", 0x3B},
      // Editing keys.
      {"\x1B[H", 0x3E}, {"\x1BOH", 0x3E}, {"\x1B[1~", 0x3E}, {"\x1B[7~", 0x3E},
      {"\x1B[F", 0x3F}, {"\x1BOF", 0x3F}, {"\x1B[4~", 0x3F}, {"\x1B[8~", 0x3F},
      {"\x1B[2~", 0x38}, {"\x1B[3~", 0x39},
      {"\x1B[6~", 0x36},  // Page Down: ROLL UP
      {"\x1B[5~", 0x37},  // Page Up: ROLL DOWN
      {"\x1B[Z", 0x0F},   // Shift+Tab
      // f1-f10 in each form, and with SHIFT and CTRL.
      {"\x1BOP", 0x62}, {"\x1BOS", 0x65}, {"\x1B[11~", 0x62}, {"\x1B[15~", 0x66},
      {"\x1B[17~", 0x67}, {"\x1B[21~", 0x6B}, {"\x1B[[A", 0x62}, {"\x1B[[E", 0x66},
      {"\x1B[1;2P", 0x82}, {"\x1BO2Q", 0x83}, {"\x1B[15;2~", 0x86},
      {"\x1B[21;2~", 0x8B}, {"\x1B[1;5P", 0x92}, {"\x1B[21;5~", 0x9B},
      {"\x1B[17;6~", 0x97},  // CTRL+SHIFT: CTRL
      // The application keypad.
      {"\x1BOp", 0x4E}, {"\x1BOq", 0x4A}, {"\x1BOu", 0x47}, {"\x1BOy", 0x44},
      {"\x1BOj", 0x45}, {"\x1BOk", 0x49}, {"\x1BOm", 0x40}, {"\x1BOn", 0x50},
      {"\x1BOo", 0x41}, {"\x1BOl", 0x4F}, {"\x1BOX", 0x4D}, {"\x1BOM", 0x1C},
  };
  for (const SequenceCase& c : cases) {
    std::string bytes = c.bytes;
    KeyDecoding d = Decode(bytes, true);
    ASSERT_TRUE(d.has_key) << bytes.substr(1);
    EXPECT_EQ(d.used, bytes.size()) << bytes.substr(1);
    EXPECT_EQ(d.key.key_code, c.key_code) << bytes.substr(1);
  }
}

TEST(DecodeKeyTest, KeypadCharactersMatchTheirMainKeys) {
  KeyDecoding d = Decode("\x1BOq");
  EXPECT_EQ(d.key.character, '1');
  d = Decode("\x1BOM");
  EXPECT_EQ(d.key.character, 0x0D);
}

TEST(DecodeKeyTest, LoneEscWaitsUntilNothingMoreCanArrive) {
  KeyDecoding waiting = Decode("\x1B", true);
  EXPECT_EQ(waiting.used, 0u);
  KeyDecoding esc = Decode("\x1B", false);
  ASSERT_TRUE(esc.has_key);
  EXPECT_EQ(esc.used, 1u);
  EXPECT_EQ(esc.key.key_code, 0x00);
  EXPECT_EQ(esc.key.character, 0x1B);
}

// A terminal sends ALT and a key as ESC and the key at once. The PC-98 has
// no ALT: the key alone, and above all not the ESC that cancels the menu.
TEST(DecodeKeyTest, AltAndAKeyIsTheKey) {
  struct Case { const char* bytes; uint8_t key_code; uint8_t character; };
  const Case cases[] = {
      {"\x1B" "a", 0x1D, 'a'}, {"\x1B" "E", 0x12, 'E'}, {"\x1B" "1", 0x01, '1'},
      {"\x1B ", 0x34, ' '},    {"\x1B" "@", 0x1A, '@'}, {"\x1B\xC2\xA5", 0x0D, 0x5C},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    KeyDecoding d = Decode(bytes, true);
    ASSERT_TRUE(d.has_key) << bytes.substr(1);
    EXPECT_EQ(d.used, bytes.size()) << bytes.substr(1);
    EXPECT_EQ(d.key.key_code, c.key_code) << bytes.substr(1);
    EXPECT_EQ(d.key.character, c.character) << bytes.substr(1);
  }
  // Half a UTF-8 character after ESC waits for its rest.
  EXPECT_EQ(Decode("\x1B\xC2", true).used, 0u);
  EXPECT_EQ(KeyCodes("\x1B" "a" "\x1B" "b"), (std::vector<int>{0x1D, 0x2D}));
}

// ALT with RETURN, BS, TAB or a cursor key is that key: ESC comes first,
// and before a cursor key's own ESC on rxvt and its kin.
TEST(DecodeKeyTest, AltWithAKeyOfItsOwnSequenceIsThatKey) {
  struct Case { const char* bytes; std::vector<int> codes; };
  const Case cases[] = {
      {"\x1B\r", {0x1C}},          {"\x1B\n", {0x1C}},
      {"\x1B\x7F", {0x0E}},        {"\x1B\b", {0x0E}},
      {"\x1B\t", {0x0F}},          {"\x1B\x03", {0x60}},
      {"\x1B\x1B[A", {0x3A}},      {"\x1B\x1B[B", {0x3D}},
      {"\x1B\x1BOB", {0x3D}},      {"\x1B\x1B[1;3B", {0x3D}},
      {"\x1B\x1B[6~", {0x36}},     {"\x1B\x1BOM", {0x1C}},
      {"\x1B\r\x1B\x1B[B\r", {0x1C, 0x3D, 0x1C}},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    EXPECT_EQ(KeyCodes(bytes), c.codes) << bytes.substr(1);
    // One key, whole, as soon as its bytes are there.
    KeyDecoding d = Decode(bytes, true);
    EXPECT_EQ(d.used, c.codes.size() == 1 ? bytes.size() : 2u) << bytes.substr(1);
  }
}

// Only an ESC that nothing follows cancels, or ESC pressed twice: no byte
// after ESC, nor after a cut sequence's start, makes the ESC key.
TEST(DecodeKeyTest, NothingButLoneEscIsTheEscKey) {
  const char* prefixes[] = {"\x1B", "\x1B\x1B", "\x1B[", "\x1BO",
                            "\x1B\x1B[", "\x1B\x1BO", "\x1B[1;"};
  for (const char* prefix : prefixes) {
    for (int b = 0; b < 256; b++) {
      if (b == 0x1B) continue;
      std::string bytes = std::string(prefix) + static_cast<char>(b);
      std::vector<int> codes = KeyCodes(bytes);
      EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x00), 0)
          << "after " << prefix + 1 << ": byte " << b;
    }
  }
  EXPECT_EQ(KeyCodes("\x1B"), (std::vector<int>{0x00}));
  EXPECT_EQ(KeyCodes("\x1B\x1B"), (std::vector<int>{0x00}));
  EXPECT_EQ(KeyCodes("\x1B\x1B\x1B"), (std::vector<int>{0x00, 0x00}));
}

TEST(ParseEscapeDelayTest, MillisecondsAsCursesReadsThem) {
  struct Case { const char* text; int ms; };
  const Case cases[] = {
      {nullptr, kDefaultEscapeDelayMs}, {"", kDefaultEscapeDelayMs},
      {"0", 0},                         {"25", 25},
      {"300", 300},                     {"1000", 1000},
      // Not a number: unset, as for curses.
      {"-5", kDefaultEscapeDelayMs},    {"10ms", kDefaultEscapeDelayMs},
      {" 50", kDefaultEscapeDelayMs},   {"1.5", kDefaultEscapeDelayMs},
      // No wait longer than a minute, however many digits.
      {"60001", kLongestEscapeDelayMs}, {"99999999999999999999", kLongestEscapeDelayMs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseEscapeDelay(c.text), c.ms) << (c.text ? c.text : "(unset)");
  }
}

TEST(DecodeKeyTest, SplitSequenceWaitsForItsRest) {
  const char* prefixes[] = {"\x1B[", "\x1B[1", "\x1B[1;", "\x1B[15;2", "\x1BO",
                            "\x1B[[", "\xE3\x81", "\x1B\x1B", "\x1B\x1B[",
                            "\x1B\x1B[1;3"};
  for (const char* prefix : prefixes) {
    EXPECT_EQ(Decode(prefix, true).used, 0u) << prefix + 1;
  }
  // Once the rest has arrived, the whole sequence is one key.
  KeyDecoding d = Decode("\x1B[15;2~", true);
  EXPECT_EQ(d.used, 7u);
  EXPECT_EQ(d.key.key_code, 0x86);
}

TEST(DecodeKeyTest, IncompleteSequenceGivenUpIsAltAndItsSignOrNothing) {
  // The rest never came: ESC [ and ESC O are ALT with '[' and 'O'.
  EXPECT_EQ(KeyCodes("\x1B["), (std::vector<int>{0x1B}));
  EXPECT_EQ(KeyCodes("\x1BO"), (std::vector<int>{0x18}));
  EXPECT_EQ(KeyCodes("\x1B\x1B["), (std::vector<int>{0x1B}));
  // Longer starts are cut keys: nothing, and none of their digits either.
  const char* cut[] = {"\x1B[1", "\x1B[1;", "\x1B[15;2", "\x1B[[", "\x1B\x1B[1;3"};
  for (const char* bytes : cut) {
    KeyDecoding d = Decode(bytes, false);
    EXPECT_FALSE(d.has_key) << bytes + 1;
    EXPECT_EQ(d.used, strlen(bytes)) << bytes + 1;
  }
}

TEST(DecodeKeyTest, UnknownSequencesAreTakenWholeAndGiveNothing) {
  const char* unknown[] = {
      "\x1B[99~",     "\x1B[24~",        "\x1B[?1;2c",  "\x1B[<0;10;5M",
      "\x1B[1 q",     "\x1BOz",          "\x1B[[Z",     "\x1B[I",
  };
  for (const char* bytes : unknown) {
    KeyDecoding d = Decode(bytes, true);
    EXPECT_FALSE(d.has_key) << bytes + 1;
    EXPECT_EQ(d.used, strlen(bytes)) << bytes + 1;
  }
  // Keys after an unknown sequence still arrive.
  EXPECT_EQ(KeyCodes("\x1B[200~x\x1B[201~"), (std::vector<int>{0x2A}));
}

TEST(DecodeKeyTest, SequenceBrokenByAControlByteEndsThere) {
  KeyDecoding d = Decode("\x1B[1\r", true);
  EXPECT_FALSE(d.has_key);
  EXPECT_EQ(d.used, 3u);
  EXPECT_EQ(KeyCodes("\x1B[1\x1B[B"), (std::vector<int>{0x3D}));
}

TEST(DecodeKeyTest, EndlessSequenceIsDropped) {
  std::string bytes = "\x1B[" + std::string(40, '1');
  KeyDecoding d = Decode(bytes, true);
  EXPECT_FALSE(d.has_key);
  EXPECT_EQ(d.used, bytes.size());
}

TEST(DecodeKeyTest, NonAsciiCharactersGiveNothing) {
  const char* characters[] = {"\xC3\xA9", "\xE3\x81\x82", "\xF0\x9F\x98\x80",
                              "\x80", "\xFF"};
  for (const char* bytes : characters) {
    KeyDecoding d = Decode(bytes, true);
    EXPECT_FALSE(d.has_key) << bytes;
    EXPECT_EQ(d.used, strlen(bytes)) << bytes;
  }
  // A broken character ends at the byte that cannot continue it.
  EXPECT_EQ(KeyCodes("\xE3" "a"), (std::vector<int>{0x1D}));
  // A character cut short for good gives nothing.
  KeyDecoding cut = Decode("\xE3\x81", false);
  EXPECT_FALSE(cut.has_key);
  EXPECT_EQ(cut.used, 2u);
}

}  // namespace
