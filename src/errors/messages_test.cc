// SPDX-License-Identifier: MIT
#include "errors/messages.h"

#include <iconv.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// Checks the error texts through ErrorMessageText: the stored bytes are decoded to UTF-8 with
// iconv and compared, with their lengths, to a readable list. Further tests look at the raw bytes
// for double-byte form, try codes without an entry and compare two ASCII texts directly.
std::string DecodeShiftJis(const std::string& bytes) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open("UTF-8", "CP932");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = bytes;
  // Four bytes of room for each input byte is enough, as no character takes more than four in
  // UTF-8.
  std::string out(bytes.size() * 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  size_t inleft = in.size();
  size_t outleft = out.size();
  size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<size_t>(-1)) << "not Shift-JIS";
  // outleft is the unused room; cutting it off removes the NUL fill, which would otherwise spoil
  // the comparison.
  out.resize(out.size() - outleft);
  return out;
}

// The stored length is written out because the UTF-8 text does not show it: the twelve characters
// of code 2 take 36 bytes here but 24 in Shift-JIS.
struct Expected {
  uint16_t code;
  const char* text;  // UTF-8, as the table reads
  int bytes;         // of the stored Shift-JIS form
};

const Expected kExpected[] = {
      {2, "ファイルが見つかりません", 24},
      {3, "パスが見つかりません", 20},
      {4, "オープンファイルが多すぎます", 28},
      {5, "ファイルがアクセスできません", 28},
      {6, "ファイルハンドルが間違っています", 32},
      {12, "ファイルアクセスコードが間違っています", 38},
      {15, "ドライブ番号が間違っています", 28},
      {16, "カレントディレクトリは削除できません", 36},
      {17, "ドライブ名が一致していません", 28},
      {100, "DIsk read error.", 16},
      {101, "Disk write error.", 17},
      {102, "File not assigned.", 18},
      {103, "File not open.", 14},
      {104, "File not open for input.", 24},
      {105, "File not open for output.", 25},
      {106, "Invalid numeric format.", 23},
      {150, "このディスクは書き込み禁止です", 30},
      {151, "このドライブは存在しません", 26},
      {152, "ドライブの準備ができていません", 30},
      {153, "コマンド名が違います", 20},
      {154, "ＣＲＣエラーが発生しました", 26},
      {155, "ドライブリクエストストラクチャの長さが違います", 46},
      {156, "ディスクシークエラーです", 24},
      {157, "メディアタイプが違います", 24},
      {158, "セクタが見つかりません", 22},
      {159, "プリンタの用紙がありません", 26},
      {160, "デバイスで書き込みに失敗しました", 32},
      {161, "デバイスで読み込みに失敗しました", 32},
      {162, "ハードウェアが異常です", 22},
      {200, "０で除算はできません", 20},
      {201, "値の範囲が違います", 18},
      {202, "スタックがオーバーフローしました", 32},
      {203, "ヒープがオーバーフローしました", 30},
      {204, "ポインタ演算は無効です", 22},
      {205, "浮動小数点がオーバーフローしました", 34},
      {206, "浮動小数点がアンダーフローしました", 34},
      {207, "この浮動小数点演算はできません", 30},
      {208, "オーバーレイマネージャがインストールされていません", 50},
      {209, "オーバーレイファイルが読めませんでした", 38},
};

}  // namespace

TEST(Messages, EveryTextDecodesToTheTableTextWithItsByteCount) {
  // Catches a row dropped from the list, whose code would otherwise go unchecked.
  ASSERT_EQ(sizeof kExpected / sizeof kExpected[0], 39u);
  for (const Expected& e : kExpected) {
    ShortString<255> text = ErrorMessageText(e.code);
    EXPECT_EQ(text.length, e.bytes) << "code " << e.code;
    EXPECT_EQ(DecodeShiftJis(ShortText(text)), e.text) << "code " << e.code;
  }
}

TEST(Messages, JapaneseTextsAreDoubleByteOnly) {
  for (const MessageEntry& entry : kMessageTable) {
    // These texts are ASCII, whose bytes lie below both lead ranges.
    if (entry.code >= 100 && entry.code <= 106) continue;
    ShortString<255> text = ErrorMessageText(entry.code);
    // Steps from lead byte to lead byte; a single-byte character, ASCII or half-width kana, falls
    // outside both ranges and fails.
    for (int i = 0; i < text.length; i += 2) {
      uint8_t lead = text.bytes[i];
      EXPECT_TRUE((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC))
          << "code " << entry.code << " byte " << i;
    }
  }
}

TEST(Messages, CodesOutsideTheTableHaveTheEmptyText) {
  // Takes the neighbours of the table's runs, such as 99 and 107 around 100 to 106, and the
  // largest 16-bit code.
  for (uint16_t code : {0, 1, 7, 32, 99, 107, 149, 163, 199, 210, 255, 65535}) {
    EXPECT_EQ(ErrorMessageText(code).length, 0) << "code " << code;
  }
}

TEST(Messages, FileStateTextsAreExactlyAsStored) {
  EXPECT_EQ(ShortText(ErrorMessageText(100)), "DIsk read error.");
  EXPECT_EQ(ShortText(ErrorMessageText(101)), "Disk write error.");
}
