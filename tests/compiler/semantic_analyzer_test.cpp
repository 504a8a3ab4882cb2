/*
 * Tests the step that turns a syntax tree into a type table, covering both the rules it enforces
 * and the metadata it produces. Analyze runs the lexer, the parser and then the semantic analyzer
 * on a piece of schema text and hands back the result, status and table by value. The failure
 * tests compare the message and line, while the others look up types by full name and fields by
 * their position in the declaration. Configs get special attention, because each one adds a
 * second, generated container type to the table.
 */
#include "compiler/semantic_analyzer.h"

#include <gtest/gtest.h>

#include "compile_support.h"
#include "compiler/syntax_analyzer.h"

namespace rova {
namespace {

struct Analyzed {
  bool ok;
  Status status;
  TypeTable table;
};

// Lexer and parser problems are reported with EXPECT, so the function still goes on to the
// analysis; when such a failure shows up, read it first, since the later ones may only follow from
// it. The texts passed in must therefore be valid up to the syntax level.
Analyzed Analyze(std::string_view text) {
  RovaLexicalAnalyzer lexer;
  EXPECT_TRUE(lexer.Tokenize("s.rova", Units(text))) << StatusToText(lexer.GetStatus());
  RovaSyntaxAnalyzer parser;
  EXPECT_TRUE(parser.Parse("s.rova", lexer.GetTokens())) << StatusToText(parser.GetStatus());
  RovaSemanticAnalyzer analyzer;
  const bool ok = analyzer.Analyze("s.rova", parser.GetResult());
  return {ok, analyzer.GetStatus(), analyzer.GetTypeTable()};
}

// Both lookups use at(), so a wrong type name or index throws instead of reading out of bounds.
// The type must not be an enum, because rova_meta() is dereferenced unchecked. The reference
// points into the table, which has to outlive it.
const RovaField& Field(const TypeTable& table, const std::string& type, size_t index) {
  return table.at(type).rova_meta()->fields.at(index);
}

// The rule is only a label for failure output. There is no expected column, because semantic
// errors report column 0 throughout this table.
struct FailureCase {
  const char* rule;
  const char* text;
  uint32_t line;
  const char* message;
};

TEST(SemanticAnalyzerTest, EveryBrokenRuleFailsWithItsMessageAndLine) {
  const FailureCase cases[] = {
      {"attribute repeated on a field", "struct S {\n [ReadOnly]\n [ReadOnly] int x; }", 3,
       "duplicate symbol: 'ReadOnly'"},
      {"attribute repeated on a type", "[BuiltIn]\n[BuiltIn] struct S {}", 2,
       "duplicate symbol: 'BuiltIn'"},
      {"enum member with attributes", "enum E {\n A,\n [Key] B, }", 3, "illegal tag error"},
      {"dot in a member name", "enum E {\n A.B, }", 2, "illegal identifier name: 'A.B'"},
      {"member name repeated", "enum E { A,\n B,\n A = 7, }", 3, "duplicate symbol: 'A'"},
      {"explicit value repeated", "enum E { X = 1,\n Y = 0,\n Z, }", 3,
       "defined duplicate enum value: 'Z' = 1"},
      {"implicit successor of the largest value repeated",
       "enum E { A = 2147483647, B,\n C = 0, D, E, F, G, H, I, J, K,\n"
       "L = 2147483647, }",
       3, "defined duplicate enum value: 'L' = 2147483647"},
      {"field name repeated", "struct S {\n int a;\n float a; }", 3, "duplicate symbol: 'a'"},
      {"dotted field names report the dot at the first", "struct S {\n int a.b;\n int a.b; }", 2,
       "illegal identifier name: 'a.b'"},
      {"Key on a struct field", "struct S {\n [Key] int x; }", 2, "illegal tag error"},
      {"ThreadSafe on a config field", "config C {\n [ThreadSafe] int x; }", 2,
       "illegal tag error"},
      {"illegal tag reported at the first attribute of the list",
       "struct S {\n [ReadOnly]\n [Singleton] int x; }", 2, "illegal tag error"},
      {"Singleton on a struct", "[Singleton]\nstruct S {}", 1, "illegal tag error"},
      {"ReadOnly on a config", "[ReadOnly] config X {}", 1, "illegal tag error"},
      {"Key on an enum", "[Key] enum E {}", 1, "illegal tag error"},
      {"Flags on a tuple", "[Flags] tuple T {}", 1, "illegal tag error"},
      {"ThreadSafe on a component", "[ThreadSafe] component P {}", 1, "illegal tag error"},
      {"type attributes are judged after the fields", "[Singleton] struct S {\n int a;\n int a; }",
       3, "duplicate symbol: 'a'"},
      {"type name repeated", "struct A {}\nenum A {}", 2, "duplicate symbol: 'A'"},
      {"config name repeated", "config A {}\n\nconfig A {}", 3, "duplicate symbol: 'Config.A'"},
      {"config prefix collides with a struct", "struct Config.A {}\nconfig A {}", 2,
       "duplicate symbol: 'Config.A'"},
      {"container name taken by a later type", "config A {}\nstruct Config.AArray {}", 2,
       "duplicate symbol: 'Config.AArray'"},
      {"container name taken by an earlier type", "struct Config.AArray {}\nconfig A {}", 2,
       "duplicate symbol: 'Config.AArray'"},
      {"map container name taken", "struct Config.AMap {}\n config A { [Key] int id; }", 2,
       "duplicate symbol: 'Config.AMap'"},
      {"array of maps", "struct S {\n <int, int>[] x; }", 2,
       "illegal array of map: 'x' (a map type cannot take [] or [N])"},
      {"fixed array of maps", "component S {\n int a;\n <string, S>[4] x; }", 3,
       "illegal array of map: 'x' (a map type cannot take [] or [N])"},
  };
  for (const FailureCase& c : cases) {
    const Analyzed analyzed = Analyze(c.text);
    EXPECT_FALSE(analyzed.ok) << c.rule;
    EXPECT_EQ(analyzed.status.code, 4u) << c.rule;
    EXPECT_EQ(analyzed.status.path, "s.rova") << c.rule;
    EXPECT_EQ(analyzed.status.line, c.line) << c.rule;
    EXPECT_EQ(analyzed.status.column, 0u) << c.rule;
    EXPECT_EQ(analyzed.status.message, c.message) << c.rule;
  }
}

TEST(SemanticAnalyzerTest, AllowedAttributesAreAccepted) {
  // These mark the other side of the attribute rules. Key is refused on a struct field but
  // accepted on config and component fields, and two Key fields in one config are no error.
  // Singleton is refused on a struct but accepted on a component. Attribute parameters, as in
  // BuiltIn(x), do not make an attribute illegal.
  const char* accepted[] = {
      "config C { [Key] int x; [ReadOnly] int y; [ReadOnly] [Key] string z; }",
      "component P { [Key] [ThreadSafe] [BuiltIn] [Flags] int x; }",
      "tuple T { [Singleton] [ThreadSafe] int x; }",
      "[Singleton] [BuiltIn] component P {}",
      "[Flags] [BuiltIn] enum F {}",
      "[BuiltIn(x)] struct S { [ReadOnly(3)] int x; }",
  };
  for (const char* text : accepted) {
    const Analyzed analyzed = Analyze(text);
    EXPECT_TRUE(analyzed.ok) << text << ": " << StatusToText(analyzed.status);
  }
}

TEST(SemanticAnalyzerTest, TypeMetasCarryNameKindTagsAndLines) {
  const Analyzed analyzed = Analyze(
      "[Flags]\n"
      "enum Game.F { A, }\n"
      "[Singleton] component Game.P {\n"
      "  [ThreadSafe] int hp;\n"
      "  string name;\n"
      "}\n"
      "tuple T {}\n");
  ASSERT_TRUE(analyzed.ok) << StatusToText(analyzed.status);
  ASSERT_EQ(analyzed.table.size(), 3u);
  const TypeMeta& f = analyzed.table.at("Game.F");
  EXPECT_EQ(f.type, TypeMetaType::ENUM);
  EXPECT_EQ(f.name, "Game.F");
  EXPECT_EQ(f.src_path, "s.rova");
  EXPECT_EQ(f.defined_line, 2u);
  EXPECT_EQ(f.tag, RovaTag::FLAGS);
  // The analysis leaves the type id at 0, and likewise the size of Game.P below.
  EXPECT_EQ(f.id, 0u);
  ASSERT_NE(f.enum_meta(), nullptr);

  const TypeMeta& p = analyzed.table.at("Game.P");
  EXPECT_EQ(p.type, TypeMetaType::ROVA);
  EXPECT_EQ(p.tag, RovaTag::SINGLETON);
  EXPECT_EQ(p.defined_line, 3u);
  const RovaMeta& meta = *p.rova_meta();
  EXPECT_EQ(meta.type, RovaType::COMPONENT);
  EXPECT_EQ(meta.size, 0u);
  ASSERT_EQ(meta.fields.size(), 2u);
  EXPECT_EQ(meta.fields[0].name, "hp");
  EXPECT_EQ(meta.fields[0].tag, RovaTag::THREAD_SAFE);
  EXPECT_EQ(meta.fields[0].defined_line, 4u);
  EXPECT_EQ(meta.fields[1].defined_line, 5u);
  // The map gives the position in the fields vector, so the two must stay in step: hp is field 0
  // and name is field 1.
  EXPECT_EQ(meta.field_index_map.at("hp"), 0);
  EXPECT_EQ(meta.field_index_map.at("name"), 1);
  EXPECT_EQ(analyzed.table.at("T").rova_meta()->type, RovaType::TUPLE);
}

TEST(SemanticAnalyzerTest, EnumValuesFollowThePreviousOne) {
  const Analyzed analyzed = Analyze(
      "enum E { X, Y = 5, Z, }\n"
      "enum W { A = 2147483647, B, }\n"
      "enum Empty {}\n");
  ASSERT_TRUE(analyzed.ok) << StatusToText(analyzed.status);
  const auto& e = analyzed.table.at("E").enum_meta()->members;
  // Without a value the first member is 0 and each later one is its predecessor plus one, so after
  // Y = 5 comes Z = 6.
  EXPECT_EQ(e.at("X"), 0);
  EXPECT_EQ(e.at("Y"), 5);
  EXPECT_EQ(e.at("Z"), 6);
  const auto& w = analyzed.table.at("W").enum_meta()->members;
  // The successor of 2147483647 wraps to the smallest int32_t and is accepted as long as no other
  // member has that value.
  EXPECT_EQ(w.at("B"), INT32_MIN);
  EXPECT_TRUE(analyzed.table.at("Empty").enum_meta()->members.empty());
}

TEST(SemanticAnalyzerTest, FieldMetasByTheWayTheTypeIsWritten) {
  // The fields are addressed below by position: a, t, ref, ints, items, slots, fixed, by_name and
  // by_id are 0 to 8.
  const Analyzed analyzed = Analyze(
      "struct S {\n"
      "  int a; Texture t; Item ref; int[] ints; Item[] items; int[0] slots;\n"
      "  Item[12] fixed; <string, Item> by_name; <Key.Id, float> by_id;\n"
      "}\n");
  ASSERT_TRUE(analyzed.ok) << StatusToText(analyzed.status);
  const TypeTable& t = analyzed.table;

  const RovaFieldMeta& a = Field(t, "S", 0).meta;
  EXPECT_EQ(a.type, RovaFieldType::INT);
  EXPECT_EQ(a.size, 4u);
  EXPECT_EQ(a.id, 1u);
  const RovaFieldMeta& texture = Field(t, "S", 1).meta;
  EXPECT_EQ(texture.type, RovaFieldType::TEXTURE);
  EXPECT_EQ(texture.size, GetBuiltinFieldMeta(RovaFieldType::TEXTURE).size);
  EXPECT_EQ(texture.id, 19u);

  // Item is not declared in this text, yet the analysis succeeds. A name that is not a built-in
  // type becomes an OBJECT with the name kept in extern_name, and its size and id stay 0.
  const RovaFieldMeta& ref = Field(t, "S", 2).meta;
  EXPECT_EQ(ref.type, RovaFieldType::OBJECT);
  EXPECT_EQ(ref.extern_name, "Item");
  EXPECT_EQ(ref.size, 0u);
  EXPECT_EQ(ref.id, 0u);

  // For arrays the names move to the element members: extern_name stays empty, and
  // element_extern_name is filled only when the element is an OBJECT.
  const RovaFieldMeta& ints = Field(t, "S", 3).meta;
  EXPECT_EQ(ints.type, RovaFieldType::ARRAY);
  EXPECT_EQ(ints.element_type, RovaFieldType::INT);
  EXPECT_EQ(ints.element_extern_name, "");
  EXPECT_EQ(ints.extern_name, "");
  const RovaFieldMeta& items = Field(t, "S", 4).meta;
  EXPECT_EQ(items.element_type, RovaFieldType::OBJECT);
  EXPECT_EQ(items.element_extern_name, "Item");

  // A length of 0 is legal for a fixed array, so the type has to be used to tell int[0] from
  // int[], not the length.
  const RovaFieldMeta& slots = Field(t, "S", 5).meta;
  EXPECT_EQ(slots.type, RovaFieldType::FIXED_ARRAY);
  EXPECT_EQ(slots.length, 0u);
  const RovaFieldMeta& fixed = Field(t, "S", 6).meta;
  EXPECT_EQ(fixed.type, RovaFieldType::FIXED_ARRAY);
  EXPECT_EQ(fixed.length, 12u);
  EXPECT_EQ(fixed.element_extern_name, "Item");
  EXPECT_EQ(Field(t, "S", 6).defined_line, 3u);

  // In a map the key is described by the element members and the value by the element2 members.
  const RovaFieldMeta& by_name = Field(t, "S", 7).meta;
  EXPECT_EQ(by_name.type, RovaFieldType::MAP);
  EXPECT_EQ(by_name.element_type, RovaFieldType::STRING);
  EXPECT_EQ(by_name.element_extern_name, "");
  EXPECT_EQ(by_name.element2_type, RovaFieldType::OBJECT);
  EXPECT_EQ(by_name.element2_extern_name, "Item");
  // The key may be a type name of its own; it is stored by name in the same way as a value, dots
  // included.
  const RovaFieldMeta& by_id = Field(t, "S", 8).meta;
  EXPECT_EQ(by_id.element_type, RovaFieldType::OBJECT);
  EXPECT_EQ(by_id.element_extern_name, "Key.Id");
  EXPECT_EQ(by_id.element2_type, RovaFieldType::FLOAT);
  EXPECT_EQ(by_id.element2_extern_name, "");
}

TEST(SemanticAnalyzerTest, ConfigContainerForms) {
  const Analyzed analyzed = Analyze(
      "config Item {\n string name;\n [Key] int id;\n [Key] string other; }\n"
      "config Plain { string name; }\n"
      "config Empty {}\n"
      "config Ranked { [Key] Rank rank; }\n");
  ASSERT_TRUE(analyzed.ok) << StatusToText(analyzed.status);
  const TypeTable& t = analyzed.table;
  // Four configs give eight entries, since each adds a container: a Map when it has a Key field
  // and an Array otherwise. The configs themselves are stored under the Config. prefix, so plain
  // Item is not found.
  EXPECT_EQ(t.size(), 8u);
  EXPECT_EQ(t.count("Item"), 0u);
  EXPECT_EQ(t.at("Config.Item").rova_meta()->type, RovaType::CONFIG);

  // The container is an ordinary struct with a single field called Values. Type and field both
  // take the line of the config they come from.
  const TypeMeta& map = t.at("Config.ItemMap");
  EXPECT_EQ(map.type, TypeMetaType::ROVA);
  EXPECT_EQ(map.src_path, "s.rova");
  EXPECT_EQ(map.defined_line, 1u);
  EXPECT_EQ(map.tag, 0u);
  EXPECT_EQ(map.rova_meta()->type, RovaType::STRUCT);
  ASSERT_EQ(map.rova_meta()->fields.size(), 1u);
  EXPECT_EQ(map.rova_meta()->field_index_map.at("Values"), 0);
  const RovaField& values = Field(t, "Config.ItemMap", 0);
  EXPECT_EQ(values.name, "Values");
  EXPECT_EQ(values.tag, 0u);
  EXPECT_EQ(values.defined_line, 1u);
  EXPECT_EQ(values.meta.type, RovaFieldType::MAP);
  EXPECT_EQ(values.meta.element_type, RovaFieldType::INT);  // the first KEY field decides
  EXPECT_EQ(values.meta.element_extern_name, "");
  EXPECT_EQ(values.meta.element2_type, RovaFieldType::OBJECT);
  EXPECT_EQ(values.meta.element2_extern_name, "Config.Item");
  EXPECT_EQ(values.meta.size, 0u);

  // Without a Key field, Values is an array of the config, and the element2 members, which only
  // maps use, stay UNKNOWN.
  const RovaFieldMeta& plain = Field(t, "Config.PlainArray", 0).meta;
  EXPECT_EQ(plain.type, RovaFieldType::ARRAY);
  EXPECT_EQ(plain.element_type, RovaFieldType::OBJECT);
  EXPECT_EQ(plain.element_extern_name, "Config.Plain");
  EXPECT_EQ(plain.element2_type, RovaFieldType::UNKNOWN);
  EXPECT_EQ(t.count("Config.EmptyArray"), 1u);
  EXPECT_EQ(t.at("Config.EmptyArray").defined_line, 6u);

  // A key of a type that is not built in is kept by name exactly as written, without the Config.
  // prefix.
  const RovaFieldMeta& ranked = Field(t, "Config.RankedMap", 0).meta;
  EXPECT_EQ(ranked.element_type, RovaFieldType::OBJECT);
  EXPECT_EQ(ranked.element_extern_name, "Rank");
}

TEST(SemanticAnalyzerTest, EmptyTreeGivesAnEmptyTable) {
  RovaSemanticAnalyzer analyzer;
  EXPECT_TRUE(analyzer.Analyze("x", RovaSyntaxTree()));
  EXPECT_TRUE(analyzer.GetTypeTable().empty());
  EXPECT_TRUE(analyzer.GetStatus().IsOk());
}

}  // namespace
}  // namespace rova
