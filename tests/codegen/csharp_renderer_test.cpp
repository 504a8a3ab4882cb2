/*
 * Compares the text RenderTypeTable writes for hand-built type tables with the expected C#, byte
 * for byte. Small builders make fields, structs and enums, Table keys them by name, and Render
 * runs the renderer into a fresh string. The expected side is put together from CSharpHeader,
 * CSharpProperty and CrLfLines, so the cases are about how the pieces are joined, ordered,
 * indented and ended.
 */
#include "codegen/csharp_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codegen/csharp_test_support.h"

namespace rova {
namespace {

// Takes the meta from the builtin entry for the type, so fields made here differ only in name and
// type.
RovaField Field(std::string name, RovaFieldType type) {
  RovaField field;
  field.name = std::move(name);
  field.meta = GetBuiltinFieldMeta(type);
  return field;
}

TypeMeta Struct(std::string name, std::vector<RovaField> fields = {}) {
  TypeMeta type;
  type.type = TypeMetaType::ROVA;
  type.name = std::move(name);
  RovaMeta meta;
  meta.type = RovaType::STRUCT;
  meta.fields = std::move(fields);
  type.meta = std::move(meta);
  return type;
}

// Members are stored by name, so the order of the pairs is not a promise about the output, and a
// repeated name keeps its last value.
TypeMeta Enum(std::string name, std::vector<std::pair<std::string, int32_t>> members,
              uint32_t tag = RovaTag::NONE) {
  TypeMeta type;
  type.type = TypeMetaType::ENUM;
  type.name = std::move(name);
  type.tag = tag;
  EnumMeta meta;
  for (auto& [member, value] : members) meta.members[member] = value;
  type.meta = std::move(meta);
  return type;
}

// The key is copied before the type is moved, so it never depends on a moved-from name. Of two
// types with the same name the later one stays.
TypeTable Table(std::vector<TypeMeta> types) {
  TypeTable table;
  for (TypeMeta& type : types) {
    std::string key = type.name;
    table[key] = std::move(type);
  }
  return table;
}

std::string Render(const TypeTable& table, const std::string& path = "t.schema") {
  std::string output;
  RenderTypeTable(path, table, &output);
  return output;
}

// Header and the empty line after it.
std::string Prologue(const std::string& path = "t.schema") { return CSharpHeader(path) + "\r\n"; }

TEST(RenderTypeTableTest, EmptyTableGivesTheHeaderAndOneEmptyLine) {
  const std::string output = Render(TypeTable());
  EXPECT_EQ(output, Prologue());
  // Without this guard a shorter output would make size() - 4 wrap around, and substr would throw
  // instead of failing the test.
  ASSERT_GE(output.size(), 4u);
  EXPECT_EQ(output.substr(output.size() - 4), "\r\n\r\n");
}

// A name without a dot gets no namespace block, so the class has no indent and its properties get
// four spaces. The leading "" in the expected lines is the empty line that opens a type's block.
TEST(RenderTypeTableTest, TypeWithoutNamespaceStartsInColumnOne) {
  const std::string output = Render(Table({Struct("Foo", {Field("x", RovaFieldType::INT)})}));
  EXPECT_EQ(output, Prologue() + CrLfLines({"", "public partial class Foo : RovaObject", "{"}) +
                        CSharpProperty("    ", "INT_VALUE", "x") + CrLfLines({"}"}));
}

// The split is at the last dot: "a.b.Foo" becomes namespace a.b and class Foo. The block pushes
// everything one level in, so the class stands at four spaces and its properties at eight.
TEST(RenderTypeTableTest, SplitsAtTheLastDotIntoANamespaceBlock) {
  const std::string output = Render(
      Table({Struct("a.b.Foo", {Field("x", RovaFieldType::INT), Field("y", RovaFieldType::INT)})}));
  EXPECT_EQ(output, Prologue() +
                        CrLfLines({"", "namespace a.b", "{",
                                   "    public partial class Foo : RovaObject", "    {"}) +
                        CSharpProperty("        ", "INT_VALUE", "x") +
                        CSharpProperty("        ", "INT_VALUE", "y") + CrLfLines({"    }", "}"}));
}

TEST(RenderTypeTableTest, StructWithoutFieldsEnclosesOneEmptyLine) {
  EXPECT_EQ(Render(Table({Struct("Empty")})),
            Prologue() + CrLfLines({"", "public partial class Empty : RovaObject", "{", "", "}"}));
}

TEST(RenderTypeTableTest, TwoTypesOfOneNamespaceGetTwoBlocks) {
  const TypeTable table = Table({Struct("n.A"), Struct("n.B")});
  const std::map<std::string, std::string> blocks = {
      {"n.A", CrLfLines({"", "namespace n", "{", "    public partial class A : RovaObject", "    {",
                         "", "    }", "}"})},
      {"n.B", CrLfLines({"", "namespace n", "{", "    public partial class B : RovaObject", "    {",
                         "", "    }", "}"})},
  };
  std::string expected = Prologue();
  // The expected blocks are joined in the table's own iteration order, so the test does not depend
  // on whether n.A or n.B comes first.
  for (const auto& entry : table) expected += blocks.at(entry.first);
  EXPECT_EQ(Render(table), expected);
}

// The members are given as B, A but must come out as A, B. The second case sets another tag bit
// beside FLAGS, so a renderer comparing the whole tag for equality would fail it.
TEST(RenderTypeTableTest, FlagsAttributeFollowsTheEnumsIndent) {
  const std::vector<std::pair<std::string, int32_t>> members = {{"B", 1}, {"A", 0}};
  const struct {
    TypeMeta type;
    std::string block;
  } cases[] = {
      {Enum("F", members, RovaTag::FLAGS),
       CrLfLines({"", "[Flags]", "public enum F : int", "{", "    A = 0,", "    B = 1,", "}"})},
      {Enum("n.F", members, RovaTag::FLAGS | RovaTag::BUILT_IN),
       CrLfLines({"", "namespace n", "{", "    [Flags]", "    public enum F : int", "    {",
                  "        A = 0,", "        B = 1,", "    }", "}"})},
      {Enum("n.P", members), CrLfLines({"", "namespace n", "{", "    public enum P : int", "    {",
                                        "        A = 0,", "        B = 1,", "    }", "}"})},
      {Enum("None", {}, RovaTag::FLAGS),
       CrLfLines({"", "[Flags]", "public enum None : int", "{", "", "}"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Render(Table({c.type})), Prologue() + c.block) << c.type.name;
  }
}

// Values are ordered and printed as uint32: INT32_MIN becomes 2147483648 and -1 becomes
// 4294967295, which puts C and E last. A signed order would start with C, and an order by name
// with A.
TEST(RenderTypeTableTest, MembersAreSortedByUnsignedValue) {
  const TypeMeta type =
      Enum("E", {{"C", INT32_MIN}, {"A", 5}, {"E", -1}, {"B", 0}, {"D", INT32_MAX}});
  EXPECT_EQ(Render(Table({type})),
            Prologue() + CrLfLines({"", "public enum E : int", "{", "    B = 0,", "    A = 5,",
                                    "    D = 2147483647,", "    C = 2147483648,",
                                    "    E = 4294967295,", "}"}));
}

// Widening turns each line feed into CR LF without looking at what precedes it, so "a\r\nb" gains
// a second carriage return while a lone "\r" stays. Placeholder and percent texts in the path are
// plain data and must not be expanded.
TEST(RenderTypeTableTest, PathGoesInUnchangedBeforeLineEndsAreWidened) {
  const struct {
    std::string path;
    std::string in_header;
  } cases[] = {
      {"", ""},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\r\nb"},
      {"a\rb", "a\rb"},
      {"${src_path}", "${src_path}"},
      {"${define}${indent}", "${define}${indent}"},
      {"100%s %d", "100%s %d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Render(TypeTable(), c.path), CSharpHeader(c.in_header) + "\r\n") << c.path;
  }
}

TEST(RenderTypeTableTest, ReplacesWhatTheOutputHeldBefore) {
  std::string output = "left over from an earlier call\n";
  RenderTypeTable("t.schema", TypeTable(), &output);
  EXPECT_EQ(output, Prologue());
}

// Checked in both directions: no line feed without a carriage return before it, and no carriage
// return without a line feed after it.
TEST(RenderTypeTableTest, EveryLineEndIsCarriageReturnLineFeed) {
  const std::string output =
      Render(Table({Struct("a.S", {Field("x", RovaFieldType::INT)}), Struct("T"),
                    Enum("a.b.E", {{"X", 1}}, RovaTag::FLAGS), Enum("G", {{"Y", 2}})}));
  for (size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\n') {
      ASSERT_TRUE(i > 0 && output[i - 1] == '\r') << "at " << i;
    }
    if (output[i] == '\r') {
      ASSERT_TRUE(i + 1 < output.size() && output[i + 1] == '\n') << "at " << i;
    }
  }
  // The output ends with the last block's closing brace and its line end, with no empty line after
  // it.
  EXPECT_EQ(output.substr(output.size() - 3), "}\r\n");
}

}  // namespace
}  // namespace rova
