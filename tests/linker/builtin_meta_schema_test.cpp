/*
 * Guards the schema text built into the linker, first as raw characters and then as the type table
 * it compiles to. The expected line numbers depend on the exact layout, so adding or removing a
 * line in the text means updating both tests.
 */
#include "linker/builtin_meta_schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "compiler/compiler.h"
#include "compiler/utf8_decoder.h"

namespace rova {
namespace {

TEST(BuiltinMetaSchemaTest, HasItsExactShape) {
  EXPECT_EQ(BuiltinMetaSchema.size(), 1263u);
  EXPECT_EQ(std::count(BuiltinMetaSchema.begin(), BuiltinMetaSchema.end(), '\n'), 85);
  EXPECT_EQ(BuiltinMetaSchema.front(), '\n');
  EXPECT_EQ(BuiltinMetaSchema.find('\r'), std::string_view::npos);
  EXPECT_EQ(BuiltinMetaSchema.find('\t'), std::string_view::npos);
  EXPECT_EQ(BuiltinMetaSchema.find(" \n"), std::string_view::npos);
  EXPECT_EQ(BuiltinMetaSchema.substr(BuiltinMetaSchema.size() - 2), "}\n");
}

TEST(BuiltinMetaSchemaTest, CompilesToTheTenMetaTypes) {
  std::u16string units;
  Status status;
  // The compiler takes UTF-16 units, so the text has to be decoded first.
  ASSERT_TRUE(DecodeUtf8ToUtf16(kBuiltinSourcePath, BuiltinMetaSchema, &units, &status));
  RovaCompiler compiler;
  ASSERT_TRUE(compiler.Compile(kBuiltinSourcePath, units)) << StatusToText(compiler.status);
  const TypeTable& table = compiler.GetTypeTable();
  ASSERT_EQ(table.size(), 10u);
  const std::pair<const char*, uint32_t> lines[] = {
      {"RovaRT.RovaType", 2},           {"RovaRT.RovaFieldType", 10}, {"RovaRT.RovaTag", 25},
      {"RovaRT.RovaFieldMeta", 34},     {"RovaRT.RovaField", 46},     {"RovaRT.RovaMeta", 54},
      {"RovaRT.EnumMeta", 61},          {"RovaRT.TypeMetaType", 65},  {"RovaRT.TypeMeta", 71},
      {"RovaRT.RovaModelMetaData", 83},
  };
  for (const auto& [name, line] : lines) {
    const TypeMeta& meta = table.at(name);
    EXPECT_EQ(meta.defined_line, line) << name;
    EXPECT_EQ(meta.src_path, "builtin") << name;
    // Only RovaTag is marked as FLAGS; the other nine types must carry no tag at all.
    EXPECT_EQ(meta.tag, std::string(name) == "RovaRT.RovaTag" ? RovaTag::FLAGS : 0u) << name;
  }
  const RovaMeta& field_meta = *table.at("RovaRT.RovaFieldMeta").rova_meta();
  EXPECT_EQ(field_meta.fields.at(0).name, "type");
  EXPECT_EQ(field_meta.fields.at(0).defined_line, 35u);
  EXPECT_EQ(field_meta.fields.at(8).name, "length");
  EXPECT_EQ(field_meta.fields.at(8).defined_line, 43u);
  const RovaField& metas = table.at("RovaRT.RovaModelMetaData").rova_meta()->fields.at(0);
  EXPECT_EQ(metas.defined_line, 84u);
  // For a map, element_type is the key's type and element2_type the value's, so this field maps
  // strings to TypeMeta objects.
  EXPECT_EQ(metas.meta.type, RovaFieldType::MAP);
  EXPECT_EQ(metas.meta.element_type, RovaFieldType::STRING);
  EXPECT_EQ(metas.meta.element2_type, RovaFieldType::OBJECT);
  EXPECT_EQ(metas.meta.element2_extern_name, "RovaRT.TypeMeta");
  const auto& members = table.at("RovaRT.RovaFieldType").enum_meta()->members;
  EXPECT_EQ(members.size(), 11u);
  EXPECT_EQ(members.at("OBJECT"), 4096);
  EXPECT_EQ(members.at("STRING"), 7);
  EXPECT_EQ(table.at("RovaRT.RovaTag").enum_meta()->members.at("KEY"), 16);
  EXPECT_EQ(table.count("RovaRT.Object"), 0u);
}

}  // namespace
}  // namespace rova
