/*
 * Parses JSON texts with ParseJsonDocument and holds the outcome against literals and against
 * RapidJSON's own parse of the same text. Texts meant to succeed mostly go through Parsed, while
 * texts meant to fail call ParseJsonDocument directly, so that the failure's code and offset can
 * be checked. Nested puts a value or a fault at a chosen depth. Two tests go further and use depth
 * or size that would exhaust the stack or the memory.
 */
#include "instances/json_document.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "support/address_space.h"

namespace rova {
namespace {

// Held by pointer: the document's strings point into the text it keeps.
std::unique_ptr<JsonDocument> Parsed(const std::string& text) {
  auto parsed = std::make_unique<JsonDocument>();
  JsonParseFailure failure;
  EXPECT_TRUE(ParseJsonDocument(text.c_str(), *parsed, failure)) << text;
  return parsed;
}

// Even levels open an array whose first element is 1, odd levels an object with the key k, so
// Nested(2, "0") gives [1, {"k": 0}]. Closers run from the innermost level outwards so that each
// meets its own opener. Depth 0 returns inner unchanged.
std::string Nested(int depth, const std::string& inner) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += i % 2 == 0 ? "[1, " : "{\"k\": ";
  text += inner;
  for (int i = depth - 1; i >= 0; --i) text += i % 2 == 0 ? "]" : "}";
  return text;
}

TEST(JsonDocumentTest, IntegersTakeRapidJsonsKindsByRange) {
  struct Case {
    const char* text;
    bool is_int, is_uint, is_int64, is_uint64, is_double;
  };
  // Kinds overlap: 2147483647 is all four integer kinds, one more loses int, and a negative number
  // is not unsigned. Outside the range from -2^63 to 2^64 - 1 an integer text becomes a double, as
  // does a number with a fraction or an exponent.
  const Case cases[] = {
      {"0", true, true, true, true, false},
      {"-0", true, true, true, true, false},
      {"2147483647", true, true, true, true, false},
      {"2147483648", false, true, true, true, false},
      {"-2147483648", true, false, true, false, false},
      {"-2147483649", false, false, true, false, false},
      {"4294967296", false, false, true, true, false},
      {"9223372036854775808", false, false, false, true, false},
      {"-9223372036854775808", false, false, true, false, false},
      {"18446744073709551615", false, false, false, true, false},
      {"18446744073709551616", false, false, false, false, true},
      {"-9223372036854775809", false, false, false, false, true},
      {"1.0", false, false, false, false, true},
      {"1e2", false, false, false, false, true},
  };
  for (const auto& c : cases) {
    const auto parsed = Parsed(c.text);
    const rapidjson::Document& document = parsed->document;
    // The same kinds as RapidJSON's own parse of the text.
    rapidjson::Document reference;
    reference.Parse(c.text);
    EXPECT_EQ(document.IsInt(), c.is_int) << c.text;
    EXPECT_EQ(document.IsUint(), c.is_uint) << c.text;
    EXPECT_EQ(document.IsInt64(), c.is_int64) << c.text;
    EXPECT_EQ(document.IsUint64(), c.is_uint64) << c.text;
    EXPECT_EQ(document.IsDouble(), c.is_double) << c.text;
    EXPECT_EQ(document.IsDouble(), reference.IsDouble()) << c.text;
    EXPECT_EQ(document.IsInt64(), reference.IsInt64()) << c.text;
    EXPECT_EQ(document.IsUint64(), reference.IsUint64()) << c.text;
    if (c.is_int64) {
      EXPECT_EQ(document.GetInt64(), reference.GetInt64()) << c.text;
    }
  }
}

TEST(JsonDocumentTest, DoublesAreCorrectlyRounded) {
  const double inf = std::numeric_limits<double>::infinity();
  // 2e-324 lies below half of the smallest denormal, about 2.47e-324, and rounds to zero. 9e308 is
  // past the largest double and is read as infinity, while 1e309 is an error in the test below.
  const std::pair<const char*, double> cases[] = {
      {"0.1", 0.1},
      {"0.10000000149011612", static_cast<double>(0.1f)},
      {"5e-324", std::numeric_limits<double>::denorm_min()},
      {"2e-324", 0.0},
      {"1e-400", 0.0},
      {"0e-302", 0.0},
      {"0.000e-300", 0.0},
      {"0.000000000000000000000000000000", 0.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"9e308", inf},
      {"-9e308", -inf},
      {"18446744073709551616", 18446744073709551616.0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(Parsed(text)->document.GetDouble(), value) << text;
  }
  // Zeros of either sign compare equal, so the sign bit is looked at by itself.
  EXPECT_TRUE(std::signbit(Parsed("-0e-302")->document.GetDouble()));
  EXPECT_TRUE(std::signbit(Parsed("-0.0")->document.GetDouble()));
}

TEST(JsonDocumentTest, ErrorsAreRapidJsonsOwn) {
  // Shallow faults, and faults inside nesting deeper than any recursion
  // would be allowed to go.
  const std::string texts[] = {
      "",
      " ",
      "[1,]",
      "{\"a\" 1}",
      "[1 2]",
      "[0e]",
      "[1.]",
      "01",
      "[1e400]",
      "[-]",
      "\"open",
      "[true, nul]",
      "{} {}",
      "[1e309]",
      "[\"\\u12\"]",
      Nested(300, "[1,]"),
      Nested(300, "\"\\x\""),
      Nested(300, "1") + " 2",
      Nested(300, "1").substr(0, 1700),
  };
  // The last text has 1801 characters before the cut: 150 pairs of openers at 4 + 6, the 1, and
  // 300 closers. Keeping 1700 drops 101 closers, so the text ends inside open levels.
  for (const std::string& text : texts) {
    JsonDocument parsed;
    JsonParseFailure failure;
    EXPECT_FALSE(ParseJsonDocument(text.c_str(), parsed, failure)) << text;
    rapidjson::Document reference;
    reference.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    ASSERT_TRUE(reference.HasParseError()) << text;
    EXPECT_EQ(failure.code, reference.GetParseError()) << text;
    EXPECT_EQ(failure.offset, reference.GetErrorOffset()) << text;
  }
}

TEST(JsonDocumentTest, DeepNestingNeedsNoStack) {
  const std::string deep(1000000, '[');
  JsonDocument parsed;
  JsonParseFailure failure;
  // A parser that made one call per level could overflow the stack here before it reported the
  // missing closers.
  EXPECT_FALSE(ParseJsonDocument(deep.c_str(), parsed, failure));
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_TRUE(Parsed(nested)->document.IsArray());
}

TEST(JsonDocumentTest, ATextWhoseDocumentCannotBeHadIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more than the limit";
#else
  // Ten million numbers need some 350 MB while parsed; the child's address
  // space is capped 200 MB above what it already uses. RapidJSON itself
  // would write through the null pointer of its failed allocation.
  const auto parse_in_little_room = [] {
    std::string text = "[";
    for (int i = 0; i < 10000000; ++i) text += "0,";
    text.back() = ']';
    // The cap comes after the text is built, so the 20 MB of text do not count against the 200 MB
    // left for the parse.
    const bool capped = testing::CapAddressSpaceAbove(200 << 20);
    JsonDocument parsed;
    JsonParseFailure failure;
    const bool ok = ParseJsonDocument(text.c_str(), parsed, failure);
    std::exit(capped && !ok && failure.code == rapidjson::kParseErrorTermination &&
                      failure.offset == 0
                  ? 0
                  : 1);
  };
  // EXPECT_EXIT runs the lambda in a child process, so the cap ends with it and the large text
  // below is parsed without it.
  EXPECT_EXIT(parse_in_little_room(), ::testing::ExitedWithCode(0), "");
  // Large texts that fit are read as always.
  std::string text = "[";
  for (int i = 0; i < 1000000; ++i) text += "1,";
  text.back() = ']';
  EXPECT_EQ(Parsed(text)->document.Size(), 1000000u);
#endif
}

TEST(JsonDocumentTest, DocumentsEqualRapidJsonsAtEveryDepth) {
  // Escapes that shorten strings in place, an embedded NUL, keys, numbers
  // right before separators, at depths on both sides of the recursion bound.
  const std::string inner =
      "{\"a\\u00e9b\": \"x\\ny\\u0000z\", \"q\": [\"\\\"\\\\\", 12, -7, 0.5, true, null], "
      "\"\": {}}";
  for (int depth : {0, 1, 60, 127, 128, 129, 130, 300}) {
    const std::string text = Nested(depth, inner);
    const auto parsed = Parsed(text);
    rapidjson::Document reference;
    reference.Parse(text.c_str());
    ASSERT_FALSE(reference.HasParseError());
    EXPECT_TRUE(parsed->document == reference) << depth;
  }
  const auto parsed = Parsed(inner);
  // The key is split into two literals because b is a hex digit and would otherwise be taken into
  // the escape before it.
  const auto& text = parsed->document
                         ["a\xC3\xA9"
                          "b"];
  // The length is passed along because the embedded NUL would end a plain C string after y.
  EXPECT_EQ(std::string(text.GetString(), text.GetStringLength()), std::string("x\ny\0z", 5));
}

}  // namespace
}  // namespace rova
