/*
 * Checks the tree that the parser builds, looking at names, line numbers, optional parts, text
 * rendering and copying. Tree runs lexer and parser on a schema text and returns the root by
 * value, and RovaOf and EnumOf pick the matching alternative out of a type's variant. Much of the
 * checking concerns pairs of inputs that give the same number and differ only in a present flag.
 */
#include "compiler/syntax_tree.h"

#include <gtest/gtest.h>

#include "compile_support.h"
#include "compiler/syntax_analyzer.h"
#include "core/type_model.h"

namespace rova {
namespace {

// Errors are reported with EXPECT and do not stop the function, so the tests check the number of
// types before indexing where the text has several.
RovaSyntaxTree Tree(std::string_view text) {
  RovaLexicalAnalyzer lexer;
  EXPECT_TRUE(lexer.Tokenize("t", Units(text))) << StatusToText(lexer.GetStatus());
  RovaSyntaxAnalyzer parser;
  EXPECT_TRUE(parser.Parse("t", lexer.GetTokens())) << StatusToText(parser.GetStatus());
  return parser.GetResult();
}

// std::get throws std::bad_variant_access if the declaration is an enum. The result refers into
// the declaration and must not outlive it.
const RovaTypeDefine& RovaOf(const TypeDeclare& declare) {
  return std::get<RovaTypeDefine>(declare.type_define.definition);
}

const EnumTypeDefine& EnumOf(const TypeDeclare& declare) {
  return std::get<EnumTypeDefine>(declare.type_define.definition);
}

TEST(SyntaxTreeTest, TypesInSourceOrderDatedByTheirKindKeyword) {
  const RovaSyntaxTree tree = Tree(
      "[BuiltIn]\n"
      "[Flags]\n"
      "enum\n"
      "  E { A, }\n"
      "struct S {}\n"
      "config C {}\n");
  ASSERT_EQ(tree.types.size(), 3u);
  const TypeDeclare& e = tree.types[0];
  EXPECT_EQ(e.line, 3u);
  EXPECT_EQ(e.type_define.line, 3u);
  EXPECT_EQ(e.type_define.kind, static_cast<uint32_t>(TypeMetaType::ENUM));
  EXPECT_EQ(e.type_define.name, "E");
  EXPECT_EQ(EnumOf(e).line, 3u);
  ASSERT_EQ(e.attributes.attributes.size(), 2u);
  EXPECT_EQ(e.attributes.line, 1u);
  EXPECT_EQ(e.attributes.attributes[0].name, "BuiltIn");
  EXPECT_EQ(e.attributes.attributes[1].name, "Flags");
  EXPECT_EQ(e.attributes.attributes[1].line, 2u);

  EXPECT_EQ(tree.types[1].type_define.kind, static_cast<uint32_t>(TypeMetaType::ROVA));
  // Struct and config share the kind ROVA, so only this keyword text tells them apart.
  EXPECT_EQ(RovaOf(tree.types[1]).rova_type, "struct");
  EXPECT_EQ(tree.types[1].line, 5u);
  EXPECT_TRUE(tree.types[1].attributes.attributes.empty());
  EXPECT_EQ(tree.types[1].attributes.line, 0u);
  EXPECT_EQ(RovaOf(tree.types[2]).rova_type, "config");
  EXPECT_EQ(tree.types[2].type_define.name, "C");
}

TEST(SyntaxTreeTest, FieldsCarryTheLineOfTheirTypeAndTheirParts) {
  const RovaSyntaxTree tree = Tree(
      "struct Game.S {\n"
      "  int\n"
      "    a;\n"
      "  [ReadOnly] Game.Item[] b;\n"
      "  <string,\n"
      "   Game.Item> c;\n"
      "  float[0] d;\n"
      "  bool[007] e;\n"
      "}\n");
  ASSERT_EQ(tree.types.size(), 1u);
  EXPECT_EQ(tree.types[0].type_define.name, "Game.S");
  const std::vector<FieldDefine>& fields = RovaOf(tree.types[0]).field_list.fields;
  ASSERT_EQ(fields.size(), 5u);

  EXPECT_EQ(fields[0].name, "a");
  EXPECT_EQ(fields[0].line, 2u);
  EXPECT_FALSE(fields[0].type_define.is_map);
  EXPECT_EQ(std::get<FieldTypeName>(fields[0].type_define.type).name, "int");
  EXPECT_FALSE(fields[0].extension.present);

  EXPECT_EQ(fields[1].line, 4u);
  EXPECT_EQ(std::get<FieldTypeName>(fields[1].type_define.type).name, "Game.Item");
  // Two flags are nested here: the outer one says that brackets were written, the inner one that
  // they held a number. Thus b with [] and d with [0] both have length 0 and differ only in the
  // inner flag.
  EXPECT_TRUE(fields[1].extension.present);
  EXPECT_FALSE(fields[1].extension.value.present);
  EXPECT_EQ(fields[1].extension.value.length, 0u);
  ASSERT_EQ(fields[1].attributes.attributes.size(), 1u);
  EXPECT_EQ(fields[1].attributes.attributes[0].name, "ReadOnly");

  EXPECT_EQ(fields[2].line, 5u);
  ASSERT_TRUE(fields[2].type_define.is_map);
  const MapTypeDefine& map = std::get<MapTypeDefine>(fields[2].type_define.type);
  EXPECT_EQ(map.key.name, "string");
  EXPECT_EQ(map.value.name, "Game.Item");
  // The map is dated by its opening bracket, while its value type keeps its own line.
  EXPECT_EQ(map.line, 5u);
  EXPECT_EQ(map.value.line, 6u);

  EXPECT_TRUE(fields[3].extension.present);
  EXPECT_TRUE(fields[3].extension.value.present);
  EXPECT_EQ(fields[3].extension.value.length, 0u);
  // Leading zeros are accepted and the number is read as decimal, so 007 gives 7.
  EXPECT_EQ(fields[4].extension.value.length, 7u);
}

TEST(SyntaxTreeTest, EnumMembersAndAttributeParameters) {
  const RovaSyntaxTree tree = Tree(
      "[BuiltIn(Name)] [Flags(0)] enum E {\n"
      "  A,\n"
      "  B = 0,\n"
      "  [Key(12)] C = 2147483647,\n"
      "}\n");
  const EnumTypeDefine& e = EnumOf(tree.types[0]);
  const std::vector<EnumMemberDefine>& members = e.member_list.members;
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].name, "A");
  EXPECT_EQ(members[0].line, 2u);
  // A and B both have extension value 0, but only B was written with one. The flag must be
  // consulted before the value, because a member without it takes its number from the one before.
  EXPECT_FALSE(members[0].extension.present);
  EXPECT_EQ(members[0].extension.value, 0u);
  EXPECT_TRUE(members[1].extension.present);
  EXPECT_EQ(members[1].extension.value, 0u);
  EXPECT_EQ(members[2].extension.value, 2147483647u);
  ASSERT_EQ(members[2].attributes.attributes.size(), 1u);
  EXPECT_EQ(members[2].attributes.line, 4u);
  EXPECT_EQ(members[2].attributes.attributes[0].params.value.integer, 12u);

  const std::vector<Attribute>& attributes = tree.types[0].attributes.attributes;
  ASSERT_EQ(attributes.size(), 2u);
  // A parameter is either an identifier or an integer, and the member that was not written keeps
  // its default.
  EXPECT_TRUE(attributes[0].params.present);
  EXPECT_EQ(attributes[0].params.value.identifier, "Name");
  EXPECT_EQ(attributes[0].params.value.integer, 0u);
  EXPECT_TRUE(attributes[1].params.present);
  EXPECT_EQ(attributes[1].params.value.identifier, "");
  EXPECT_EQ(attributes[1].params.value.integer, 0u);
  // The rendering puts the parameter after the bracket, unlike the source form [Flags(0)].
  EXPECT_EQ(attributes[1].ToString(), "[Flags](0)");
  EXPECT_EQ(attributes[0].ToString(), "[BuiltIn](Name)");
}

TEST(SyntaxTreeTest, AttributesOfFieldsAndTypesDoNotMix) {
  // The undecorated y stands between two fields with attributes, and B follows a type with one, so
  // an attribute list carried over from a neighbour would show up.
  const RovaSyntaxTree tree = Tree(
      "[BuiltIn] struct A { [ReadOnly] [Key] int x; int y; [ThreadSafe] <int, A> z; }\n"
      "struct B { [ReadOnly] B b; }");
  ASSERT_EQ(tree.types.size(), 2u);
  EXPECT_EQ(tree.types[0].attributes.ToString(), "[BuiltIn]");
  const std::vector<FieldDefine>& a = RovaOf(tree.types[0]).field_list.fields;
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].attributes.ToString(), "[ReadOnly],[Key]");
  EXPECT_TRUE(a[1].attributes.attributes.empty());
  EXPECT_EQ(a[2].attributes.ToString(), "[ThreadSafe]");
  EXPECT_TRUE(tree.types[1].attributes.attributes.empty());
  EXPECT_EQ(RovaOf(tree.types[1]).field_list.fields[0].attributes.ToString(), "[ReadOnly]");
}

TEST(SyntaxTreeTest, ToStringRendersSchemaLikeText) {
  const RovaSyntaxTree tree = Tree(
      "[BuiltIn] struct A { int[] x; [ReadOnly] <int, B> m; C[3] f; }\n"
      "enum E { X, Y = 5, }");
  // The text resembles the schema but cannot be loaded again: maps gain the word map, braces and
  // semicolons are dropped. The leading blanks come from declarations without attributes, where
  // the separating space is still written. Types are set apart by an empty line.
  EXPECT_EQ(tree.ToString(),
            "[BuiltIn] struct A\n"
            " int[] x\n"
            "[ReadOnly] map<int,B> m\n"
            " C[3] f"
            "\n\n"
            " enum E\n"
            " X\n"
            " Y=5");
  EXPECT_EQ(RovaSyntaxTree().ToString(), "");
  // With its kind left at the default, the define renders as nothing even though it has a name.
  TypeDefine unknown_kind;
  unknown_kind.name = "X";
  EXPECT_EQ(unknown_kind.ToString(), "");
  EXPECT_EQ(TypeDeclare().ToString(), " ");
}

TEST(SyntaxTreeTest, NodesAreDeepCopiedValues) {
  RovaSyntaxTree original = Tree("struct A { int x; }");
  RovaSyntaxTree copy = original;
  // The change is made at the bottom of the copied tree, so any level that shared its data with
  // the original would let it through.
  std::get<RovaTypeDefine>(copy.types[0].type_define.definition).field_list.fields[0].name = "y";
  EXPECT_EQ(RovaOf(original.types[0]).field_list.fields[0].name, "x");

  RovaSyntaxTree moved = std::move(original);
  EXPECT_EQ(moved.types.size(), 1u);
  EXPECT_TRUE(original.types.empty());  // NOLINT: moved-from state is specified

  TypeDefine define;
  define.definition = EnumTypeDefine();
  // The target holds the enum alternative, so this assignment has to switch the variant to the
  // other one, not just copy members.
  define = copy.types[0].type_define;
  EXPECT_EQ(define.definition.index(), 0u);
  EXPECT_EQ(std::get<RovaTypeDefine>(define.definition).name, "A");
}

}  // namespace
}  // namespace rova
