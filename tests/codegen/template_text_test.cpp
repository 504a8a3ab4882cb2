/*
 * Exercises the two text helpers: ReplaceAll, which edits a string in place, and MakeIndent, which
 * turns a nesting level into spaces.
 */
#include "codegen/template_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace rova {
namespace {

struct ReplaceCase {
  std::string text;
  std::string from;
  std::string to;
  std::string expected;
};

// The scan goes on after the inserted text: "aaaa" with "aa" to "a" matches at 0 and 2 and gives
// "aa", not "a". An empty search text changes nothing.
TEST(ReplaceAllTest, ReplacesLeftToRightWithoutRescanningInsertedText) {
  const ReplaceCase cases[] = {
      {"abc", "", "x", "abc"},
      {"", "", "x", ""},
      {"a\r\nb", "\n", "\r\n", "a\r\r\nb"},
      {"a\nb\n", "\n", "\r\n", "a\r\nb\r\n"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"aaaa", "aa", "a", "aa"},
      {"aaa", "aa", "b", "ba"},
      {"${x}-${x}", "${x}", "${x}${x}", "${x}${x}-${x}${x}"},
      {"abab", "ab", "", ""},
      {"no match", "z", "q", "no match"},
      {"", "a", "b", ""},
      {"x", "xyz", "q", "x"},
      {"${indent}${type_name}", "${indent}", "    ", "    ${type_name}"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceAll(&text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << "text '" << c.text << "' from '" << c.from << "'";
  }
}

// With 64 characters reserved, growing from 3 to 4 must not reallocate. Building the result in a
// second string and swapping it in would change the data pointer and fail.
TEST(ReplaceAllTest, KeepsTheTargetsStorageWhenItIsLargeEnough) {
  std::string text = "a\nb";
  text.reserve(64);
  const char* storage = text.data();
  ReplaceAll(&text, "\n", "\r\n");
  EXPECT_EQ(text, "a\r\nb");
  EXPECT_EQ(text.data(), storage);
}

TEST(MakeIndentTest, RepeatsFourSpacesAndIsEmptyBelowOne) {
  const struct {
    int32_t count;
    std::string expected;
  } cases[] = {
      {INT32_MIN, ""}, {-1, ""}, {0, ""}, {1, "    "}, {2, "        "}, {3, std::string(12, ' ')},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeIndent(c.count), c.expected) << c.count;
}

}  // namespace
}  // namespace rova
