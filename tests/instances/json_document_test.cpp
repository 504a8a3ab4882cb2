#include "instances/json_document.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace rova {
namespace {

rapidjson::Document Parsed(const std::string& text) {
  rapidjson::Document document;
  JsonParseFailure failure;
  EXPECT_TRUE(ParseJsonDocument(text.c_str(), document, failure)) << text;
  return document;
}

TEST(JsonDocumentTest, IntegersTakeRapidJsonsKindsByRange) {
  struct Case {
    const char* text;
    bool is_int, is_uint, is_int64, is_uint64, is_double;
  };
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
    const rapidjson::Document document = Parsed(c.text);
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
    EXPECT_EQ(Parsed(text).GetDouble(), value) << text;
  }
  EXPECT_TRUE(std::signbit(Parsed("-0e-302").GetDouble()));
  EXPECT_TRUE(std::signbit(Parsed("-0.0").GetDouble()));
}

TEST(JsonDocumentTest, ErrorsAreRapidJsonsOwn) {
  const char* const texts[] = {
      "",        " ",   "[1,]",   "{\"a\" 1}",   "[1 2]", "[0e]",    "[1.]",        "01",
      "[1e400]", "[-]", "\"open", "[true, nul]", "{} {}", "[1e309]", "[\"\\u12\"]",
  };
  for (const char* text : texts) {
    rapidjson::Document document;
    JsonParseFailure failure;
    EXPECT_FALSE(ParseJsonDocument(text, document, failure)) << text;
    rapidjson::Document reference;
    reference.Parse<rapidjson::kParseIterativeFlag>(text);
    ASSERT_TRUE(reference.HasParseError()) << text;
    EXPECT_EQ(failure.code, reference.GetParseError()) << text;
    EXPECT_EQ(failure.offset, reference.GetErrorOffset()) << text;
  }
}

TEST(JsonDocumentTest, DeepNestingNeedsNoStack) {
  const std::string deep(1000000, '[');
  rapidjson::Document document;
  JsonParseFailure failure;
  EXPECT_FALSE(ParseJsonDocument(deep.c_str(), document, failure));
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_TRUE(Parsed(nested).IsArray());
}

}  // namespace
}  // namespace rova
