/*
 * Checks how field types turn into C# type names: ValueTypeName for a single type code,
 * CSharpFieldTypeName for a whole field meta with its extern name and element types. A type with
 * no C# name gives the text ERROR instead of a failure.
 */
#include "codegen/csharp_type_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace rova {
namespace {

// Codes are cast from raw numbers to reach values that may have no enumerator. 257 is 256 + 1, so
// a lookup that kept only the low byte would wrongly answer INT_VALUE.
TEST(ValueTypeNameTest, NamesTheHeaderAliasesAndNothingElse) {
  const struct {
    uint32_t code;
    const char* expected;
  } cases[] = {
      {0, "ERROR"},        {1, "INT_VALUE"},       {2, "LONG_VALUE"}, {3, "FLOAT_VALUE"},
      {4, "DOUBLE_VALUE"}, {5, "BOOLEAN_VALUE"},   {6, "ERROR"},      {7, "STRING_VALUE"},
      {8, "ERROR"},        {17, "ERROR"},          {18, "ERROR"},     {19, "ERROR"},
      {20, "ERROR"},       {153, "ERROR"},         {256, "ERROR"},    {257, "ERROR"},
      {4096, "ERROR"},     {0xFFFFFFFFu, "ERROR"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ValueTypeName(static_cast<RovaFieldType>(c.code)), c.expected) << c.code;
  }
}

// For an array the first element type is the item; for a map it is the key and element2 the value.
RovaFieldMeta Meta(RovaFieldType type, std::string extern_name = "",
                   RovaFieldType element = RovaFieldType::UNKNOWN, std::string element_name = "",
                   RovaFieldType element2 = RovaFieldType::UNKNOWN,
                   std::string element2_name = "") {
  RovaFieldMeta meta;
  meta.type = type;
  meta.extern_name = std::move(extern_name);
  meta.element_type = element;
  meta.element_extern_name = std::move(element_name);
  meta.element2_type = element2;
  meta.element2_extern_name = std::move(element2_name);
  return meta;
}

// The extern name counts only for OBJECT and ENUM, so INT with "Ignored" is still INT_VALUE. It is
// written as given, without a check that such a type exists. An unsupported element spoils only
// its own place, as in RovaMap<INT_VALUE, ERROR>.
TEST(CSharpFieldTypeNameTest, WritesEveryFieldForm) {
  using T = RovaFieldType;
  // Even with a supported element type and a length, a fixed array has no C# form here and gives
  // ERROR.
  RovaFieldMeta fixed_array = Meta(T::FIXED_ARRAY, "", T::INT);
  fixed_array.length = 4;
  const struct {
    RovaFieldMeta meta;
    std::string expected;
  } cases[] = {
      {Meta(T::INT), "INT_VALUE"},
      {Meta(T::STRING), "STRING_VALUE"},
      {Meta(T::INT, "Ignored"), "INT_VALUE"},
      {Meta(T::OBJECT, "a.Foo"), "a.Foo"},
      {Meta(T::OBJECT, "Undeclared"), "Undeclared"},
      {Meta(T::ENUM, "Color"), "Color"},
      {Meta(T::ARRAY, "", T::INT), "RovaArray<INT_VALUE>"},
      {Meta(T::ARRAY, "", T::OBJECT, "a.Foo"), "RovaArray<a.Foo>"},
      {Meta(T::ARRAY, "", T::ENUM, "Color"), "RovaArray<Color>"},
      {Meta(T::ARRAY, "", T::TEXTURE), "RovaArray<ERROR>"},
      {Meta(T::MAP, "", T::STRING, "", T::OBJECT, "a.Foo"), "RovaMap<STRING_VALUE, a.Foo>"},
      {Meta(T::MAP, "", T::ENUM, "Color", T::BOOL), "RovaMap<Color, BOOLEAN_VALUE>"},
      {Meta(T::MAP, "", T::INT, "", T::MESH), "RovaMap<INT_VALUE, ERROR>"},
      {fixed_array, "ERROR"},
      {Meta(T::MESH), "ERROR"},
      {Meta(T::SHADER), "ERROR"},
      {Meta(T::TEXTURE), "ERROR"},
      {Meta(T::PREFAB), "ERROR"},
      {Meta(T::UNKNOWN), "ERROR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSharpFieldTypeName(c.meta), c.expected)
        << "type " << static_cast<uint32_t>(c.meta.type);
  }
}

}  // namespace
}  // namespace rova
