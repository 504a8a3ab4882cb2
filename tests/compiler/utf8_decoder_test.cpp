/*
 * Tests the conversion of UTF-8 bytes to UTF-16 units and the exact position reported for
 * malformed input. Each test passes a path, the text and two output objects, then compares the
 * units or the status. On failure the units must come back empty.
 */
#include "compiler/utf8_decoder.h"

#include <gtest/gtest.h>

namespace rova {
namespace {

TEST(Utf8DecoderTest, OneUnitPerBmpCharacterAndPairsBeyond) {
  std::u16string units;
  Status status;
  ASSERT_TRUE(DecodeUtf8ToUtf16("p", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
                                &units, &status));
  // The first three characters take one unit each and the last two a surrogate pair each, seven
  // units in all.
  EXPECT_EQ(units, std::u16string(u"a\u00e9\u4e2d\U0001F600\U0010FFFF"));
  EXPECT_TRUE(status.IsOk());
}

TEST(Utf8DecoderTest, ByteOrderMarkAndNulStayInTheText) {
  std::u16string units;
  Status status;
  // The length is given because a plain literal would end at the NUL. Six bytes become four units,
  // as the mark takes three bytes.
  ASSERT_TRUE(DecodeUtf8ToUtf16("p", std::string_view("\xEF\xBB\xBFx\0y", 6), &units, &status));
  EXPECT_EQ(units, std::u16string(u"\ufeffx\0y", 4));
}

TEST(Utf8DecoderTest, MalformedTextIsRefusedWithTheBadBytesPlace) {
  // Columns count UTF-16 units: in the CR LF case the tab is 1, the accented letter 2 and the
  // astral character 3 and 4, so the bad byte is at 5. Line and column point to the start of a
  // broken sequence, while the offset names the byte that broke it: after \xC3 at column 1, z is
  // at offset 3. CR LF is one line break, LF CR two.
  const struct {
    const char* name;
    std::string text;
    uint32_t line, column;
    std::string message;
  } cases[] = {
      {"continuation byte as a start", "ab\x80", 1, 3, "invalid UTF-8: byte 0x80 at byte offset 2"},
      {"lead without continuation", "x\n\xC3z", 2, 1, "invalid UTF-8: byte 0x7A at byte offset 3"},
      {"cut off at the end", "# \xE4\xB8", 1, 3,
       "invalid UTF-8: sequence cut off at the end of the text (byte offset 4)"},
      {"overlong two-byte form", "\xC0\x80", 1, 1, "invalid UTF-8: byte 0xC0 at byte offset 0"},
      {"overlong three-byte form", "\xE0\x80\x80", 1, 1,
       "invalid UTF-8: byte 0x80 at byte offset 1"},
      {"encoded surrogate", "\xED\xA0\x80", 1, 1, "invalid UTF-8: byte 0xA0 at byte offset 1"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 1, 1, "invalid UTF-8: byte 0x90 at byte offset 1"},
      {"lead byte F5", "\xF5\x80\x80\x80", 1, 1, "invalid UTF-8: byte 0xF5 at byte offset 0"},
      {"after CR LF, a tab, a BMP and an astral character",
       "a\r\n\t\xC3\xA9\xF0\x9F\x98\x80\xFF", 2, 5, "invalid UTF-8: byte 0xFF at byte offset 10"},
      {"LF CR counts two lines", "\n\r\xFE", 3, 1, "invalid UTF-8: byte 0xFE at byte offset 2"},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so that the emptiness check proves the decoder clears old content.
    std::u16string units = u"stale";
    Status status;
    EXPECT_FALSE(DecodeUtf8ToUtf16("bad.rova", c.text, &units, &status)) << c.name;
    EXPECT_TRUE(units.empty()) << c.name;
    EXPECT_EQ(status.code, 2u) << c.name;
    EXPECT_EQ(status.path, "bad.rova") << c.name;
    EXPECT_EQ(status.line, c.line) << c.name;
    EXPECT_EQ(status.column, c.column) << c.name;
    EXPECT_EQ(status.message, c.message) << c.name;
  }
}

TEST(Utf8DecoderTest, TextBeyondTheUnitLimitIsRefused) {
  std::u16string units;
  Status status;
  // Four units: the astral character counts two.
  EXPECT_TRUE(DecodeUtf8ToUtf16("p", "ab\xF0\x9F\x98\x80", &units, &status, 4));
  // Three letters and a pair make five units, one over the limit of 4.
  EXPECT_FALSE(DecodeUtf8ToUtf16("p", "abc\xF0\x9F\x98\x80", &units, &status, 4));
  EXPECT_TRUE(units.empty());
  EXPECT_EQ(status.code, 2u);
  EXPECT_EQ(status.path, "p");
  // The figure in the message is fixed and does not follow the limit passed in.
  EXPECT_EQ(status.message, "source text too long: more than 2147483647 UTF-16 code units");
}

}  // namespace
}  // namespace rova
