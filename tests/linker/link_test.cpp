/*
 * Loads small schema texts into the runtime through the LinkTest fixture, links them and checks
 * the outcome. A good link fills `type_registry` with laid-out types whose ids count up from 256,
 * and fields are then read back for size, offset, kind and referenced id. A refused link leaves
 * the registry empty and reports through GetLinkErrors, with code 2 for an unknown type, 3 for an
 * illegal field type, 4 for a duplicate name and 5 for a cycle. Errors outlive the link that
 * raised them, so a test that tries unrelated schemas in turn must call Clear between them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/value.h"
#include "link_test_support.h"

namespace rova {
namespace {

using ::testing::ElementsAre;
using testing::LinkTest;

const char* const kBuiltinTypes[] = {
    "RovaRT.RovaType",  "RovaRT.RovaFieldType",     "RovaRT.RovaTag",  "RovaRT.RovaFieldMeta",
    "RovaRT.RovaField", "RovaRT.RovaMeta",          "RovaRT.EnumMeta", "RovaRT.TypeMetaType",
    "RovaRT.TypeMeta",  "RovaRT.RovaModelMetaData",
};

TEST_F(LinkTest, EmptyLinkGivesTheBuiltinTypesInDependencyOrder) {
  ASSERT_TRUE(runtime_.Link());
  ASSERT_EQ(runtime_.type_registry.size(), 10u);
  std::vector<uint32_t> ids;
  for (const char* name : kBuiltinTypes) {
    const TypeMeta& meta = runtime_.GetTypeMeta(name);
    ASSERT_EQ(meta.name, name);
    ids.push_back(meta.id);
    EXPECT_EQ(runtime_.type_names_by_id.at(meta.id), name);
  }
  // Sorting leaves the order within `kBuiltinTypes` free: the ids only have to be the ten
  // consecutive numbers 256 to 265, with 266 the next to hand out.
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], 256 + i);
  EXPECT_EQ(runtime_.next_type_id, 266u);
  // Every type comes after the types it refers to.
  for (const auto& [name, meta] : runtime_.type_registry) {
    if (!meta.IsRova()) continue;
    for (const RovaField& field : meta.rova_meta()->fields) {
      if (field.meta.type == RovaFieldType::OBJECT || field.meta.type == RovaFieldType::ENUM ||
          field.meta.type == RovaFieldType::ARRAY) {
        // An id of 0 names no type to compare with. The strict less-than below also rules out a
        // field that refers to its own type.
        if (field.meta.id != 0) {
          EXPECT_LT(field.meta.id, meta.id) << name << "." << field.name;
        }
      }
    }
  }
}

TEST_F(LinkTest, EnumReferencesBecomeEnumFieldsOfEightBytes) {
  ASSERT_TRUE(runtime_.Link());
  const RovaField& type = Field("RovaRT.RovaFieldMeta", "type");
  EXPECT_EQ(type.meta.type, RovaFieldType::ENUM);
  EXPECT_EQ(type.meta.size, 8u);
  EXPECT_EQ(type.meta.extern_name, "RovaRT.RovaFieldType");
  EXPECT_EQ(type.meta.id, runtime_.GetTypeMeta("RovaRT.RovaFieldType").id);
  // For an array field `id` is the element type's; for the map below it is the value type's, with
  // the value's kind in `element2_type`.
  const RovaField& fields = Field("RovaRT.RovaMeta", "fields");
  EXPECT_EQ(fields.meta.type, RovaFieldType::ARRAY);
  EXPECT_EQ(fields.meta.id, runtime_.GetTypeMeta("RovaRT.RovaField").id);
  const RovaField& metas = Field("RovaRT.RovaModelMetaData", "metas");
  EXPECT_EQ(metas.meta.element2_type, RovaFieldType::OBJECT);
  EXPECT_EQ(metas.meta.id, runtime_.GetTypeMeta("RovaRT.TypeMeta").id);
}

// Fields follow one another without alignment gaps: in Packed the int takes bytes 0 to 3, the long
// starts at 4 rather than 8, and the bool at 12 brings the size to 16.
TEST_F(LinkTest, LaysFieldsOutPacked) {
  Load("a", R"(
    struct Vec { float x; float y; float z; }
    struct Packed { int i; long l; bool b; }
    struct Arrays { int[3] ints; Vec[2] vecs; Color[5] colors; Vec[0] none; }
    enum Color { RED, }
    struct Refs { Color color; Vec vec; int[] list; <int, Vec> map; string text; Texture tex; }
  )");
  ASSERT_TRUE(runtime_.Link());
  EXPECT_EQ(Field("Packed", "i").offset, 0u);
  EXPECT_EQ(Field("Packed", "l").offset, 4u);
  EXPECT_EQ(Field("Packed", "b").offset, 12u);
  EXPECT_EQ(runtime_.GetTypeMeta("Packed").rova_meta()->size, 16u);

  // A fixed array counts in full towards its owner: 3 * 4 = 12, 2 * 12 = 24 for the three floats
  // of Vec, 5 * 4 = 20, and 0 for no elements, which add up to the 56 checked below.
  EXPECT_EQ(Field("Arrays", "ints").meta.size, 12u);
  EXPECT_EQ(Field("Arrays", "vecs").meta.size, 24u);
  EXPECT_EQ(Field("Arrays", "vecs").meta.id, runtime_.GetTypeMeta("Vec").id);
  EXPECT_EQ(Field("Arrays", "colors").meta.size, 20u);  // enum elements take 4
  EXPECT_EQ(Field("Arrays", "colors").meta.element_type, RovaFieldType::ENUM);
  EXPECT_EQ(Field("Arrays", "none").meta.size, 0u);
  EXPECT_EQ(runtime_.GetTypeMeta("Arrays").rova_meta()->size, 56u);

  // As a plain field Vec takes 8 bytes, although it takes 12 as an element of a fixed array; only
  // the texture needs 16. The running sum gives the offsets 0, 8, 16, 24, 32 and 40.
  const uint64_t sizes[] = {8, 8, 8, 8, 8, 16};
  const char* names[] = {"color", "vec", "list", "map", "text", "tex"};
  uint64_t offset = 0;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Field("Refs", names[i]).meta.size, sizes[i]) << names[i];
    EXPECT_EQ(Field("Refs", names[i]).offset, offset) << names[i];
    offset += sizes[i];
  }
  EXPECT_EQ(Field("Refs", "color").meta.type, RovaFieldType::ENUM);
  EXPECT_EQ(Field("Refs", "map").meta.id, runtime_.GetTypeMeta("Vec").id);
}

// The limit applies to the whole type, not just to one field. 1073741823 ints take 4294967292
// bytes, which still fits, so T is accepted; in S the 4 bytes of `a` push the total to 2^32, and
// the error lands on `b`, the field that crosses the limit.
TEST_F(LinkTest, LayoutThatDoesNotFitThirtyTwoBitsIsRefused) {
  Load("big",
       "struct S {\n  int a;\n  int[1073741823] b;\n}\nstruct T { int[1073741823] fits; }\n");
  EXPECT_FALSE(runtime_.Link());
  ASSERT_EQ(runtime_.GetLinkErrors().size(), 1u);
  const Status& error = runtime_.GetLinkErrors()[0];
  EXPECT_EQ(error.code, 3u);
  EXPECT_EQ(error.path, "big");
  EXPECT_EQ(error.line, 3u);
  EXPECT_EQ(error.message, "'b' has illegal type");
  EXPECT_TRUE(runtime_.type_registry.empty());
  EXPECT_EQ(runtime_.next_type_id, 256u);
}

// In takes 65536 * 4 = 2^18 bytes, and 65536 of them take 2^34. Cut to 32 bits that product is 0,
// so it has to be judged before any narrowing.
TEST_F(LinkTest, NestedFixedArraysThatOverflowAreRefused) {
  Load("big", "struct In { int[65536] a; }\nstruct Out { In[65536] b; }\n");
  EXPECT_FALSE(runtime_.Link());
  EXPECT_THAT(ErrorMessages(), ElementsAre("'b' has illegal type"));
}

TEST_F(LinkTest, DuplicatesAcrossSourcesGiveOneErrorNamingTheSecond) {
  Load("first", "struct Dup { }");
  Load("second", "\n\nstruct Dup { }");
  EXPECT_FALSE(runtime_.Link());
  ASSERT_EQ(runtime_.GetLinkErrors().size(), 1u);
  const Status& error = runtime_.GetLinkErrors()[0];
  EXPECT_EQ(error.code, 4u);
  EXPECT_EQ(error.message, "duplicate type define: 'Dup'");
  // The line is the definition's in the source merged second.
  EXPECT_EQ(error.line, error.path == "first" ? 1u : 3u);
  EXPECT_TRUE(runtime_.source_tables.empty());
  EXPECT_TRUE(runtime_.type_registry.empty());
}

TEST_F(LinkTest, MetaTypeNamesCannotBeRedefined) {
  Load("host", "struct RovaRT.TypeMeta { }");
  EXPECT_FALSE(runtime_.Link());
  ASSERT_EQ(runtime_.GetLinkErrors().size(), 1u);
  EXPECT_EQ(runtime_.GetLinkErrors()[0].code, 4u);
  EXPECT_EQ(runtime_.GetLinkErrors()[0].message, "duplicate type define: 'RovaRT.TypeMeta'");
}

// Link puts its own source under the name `builtin`, so a host source of that name is lost without
// an error.
TEST_F(LinkTest, ASourceNamedBuiltinIsReplaced) {
  Load("builtin", "struct Foo { }");
  ASSERT_TRUE(runtime_.Link());
  EXPECT_FALSE(runtime_.HasType("Foo"));
  EXPECT_EQ(runtime_.type_registry.size(), 10u);
}

TEST_F(LinkTest, EveryResolvedReferenceCanCloseACycle) {
  const char* const sources[] = {
      "struct A {\n  A self;\n}",
      "struct A {\n  A[] list;\n}",
      "struct A {\n  <int, A> map;\n}",
      "struct A {\n  A[2] fixed;\n}",
  };
  for (const char* text : sources) {
    runtime_.Clear();
    Load("cyclic", text);
    EXPECT_FALSE(runtime_.Link()) << text;
    ASSERT_EQ(runtime_.GetLinkErrors().size(), 1u) << text;
    const Status& error = runtime_.GetLinkErrors()[0];
    EXPECT_EQ(error.code, 5u);
    EXPECT_EQ(error.path, "cyclic");
    EXPECT_EQ(error.line, 0u);
    EXPECT_EQ(error.message, "'A' and 'A' cause a cycle");
  }
}

// An unresolved name does not end the link: `Nope` is reported first, then the cycle through A and
// B. Which of the two the cycle message names first is left open.
TEST_F(LinkTest, UnknownTypesAddNoEdgeAndCyclesAreStillFound) {
  Load("s", "struct A {\n  Nope n;\n  B b;\n}\nstruct B {\n  A a;\n}\n");
  EXPECT_FALSE(runtime_.Link());
  const auto& errors = runtime_.GetLinkErrors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].code, 2u);
  EXPECT_EQ(errors[0].line, 2u);
  EXPECT_EQ(errors[0].message, "type not found: 'Nope'");
  EXPECT_EQ(errors[1].code, 5u);
  EXPECT_TRUE(errors[1].message == "'A' and 'B' cause a cycle" ||
              errors[1].message == "'B' and 'A' cause a cycle")
      << errors[1].message;
}

// One schema linked next to the shared kinds, with the exact messages expected in order; an empty
// list means that Link must succeed.
struct KindRuleCase {
  const char* schema;
  std::vector<std::string> errors;
};

TEST_F(LinkTest, KindRules) {
  const char* const kinds =
      "component C { int x; }\n tuple T { C c; }\n struct S { int x; }\n"
      "config K { int x; }\n enum E { A, }\n";
  // In these cases components fit only into tuples and tuples take nothing else, while a config
  // takes strings, enums, other configs and lists, with [Key] allowed on a string or enum but not
  // on a list or config. A field that breaks two rules is reported twice: `<C, C>` for key and
  // value, a component in a config, and `Nope` in a tuple, which is both unknown and no component.
  const KindRuleCase cases[] = {
      {"struct X { C c; }", {"'c' has illegal type"}},
      {"struct X { T t; }", {"'t' has illegal type"}},
      {"struct X { S s; Config.K k; E e; }", {}},
      {"struct X { C[] list; }", {"'list' has illegal type"}},
      {"struct X { C[2] fixed; }", {"'fixed' has illegal type"}},
      {"struct X { <C, C> map; }", {"'map' has illegal type", "'map' has illegal type"}},
      {"component X { C c; S s; }", {"'c' has illegal type"}},
      {"tuple X { C a; C b; }", {}},
      {"tuple X { int a; }", {"'a' has illegal type"}},
      {"tuple X { S s; }", {"'s' has illegal type"}},
      {"tuple X { Nope n; }", {"type not found: 'Nope'", "'n' has illegal type"}},
      {"config X { float f; }", {"'f' has illegal type"}},
      {"config X { int[] ints; string s; string[] strings; E e; E[] es; Config.K k; Config.K[] ks; "
       "}",
       {}},
      {"config X { [Key] string s; }", {}},
      {"config X { [Key] E e; }", {}},
      {"config X { [Key] int[] ints; }", {"'ints' has illegal type"}},
      {"config X { [Key] Config.K k; }", {"'k' has illegal type"}},
      {"config X { S s; }", {"'s' has illegal type"}},
      {"config X { C c; }", {"'c' has illegal type", "'c' has illegal type"}},
      {"config X { long l; double d; bool b; Mesh m; int[2] f; <int, int> map; }",
       {"'l' has illegal type", "'d' has illegal type", "'b' has illegal type",
        "'m' has illegal type", "'f' has illegal type", "'map' has illegal type"}},
  };
  for (const auto& c : cases) {
    runtime_.Clear();
    Load("kinds", kinds);
    Load("case", c.schema);
    EXPECT_EQ(runtime_.Link(), c.errors.empty()) << c.schema;
    EXPECT_EQ(ErrorMessages(), c.errors) << c.schema;
  }
}

// The second link fails although `good` is valid, because the error of the first is still
// recorded. The count stays 1, so that error is not added again.
TEST_F(LinkTest, ErrorsStayUntilClear) {
  Load("bad", "struct A { Nope n; }");
  EXPECT_FALSE(runtime_.Link());
  Load("good", "struct G { int x; }");
  EXPECT_FALSE(runtime_.Link());
  EXPECT_TRUE(runtime_.source_tables.empty());
  EXPECT_EQ(runtime_.GetLinkErrors().size(), 1u);
  runtime_.Clear();
  Load("good", "struct G { int x; }");
  EXPECT_TRUE(runtime_.Link());
  EXPECT_TRUE(runtime_.HasType("G"));
}

// RovaRT.Object has the fixed id 64, outside the running sequence, and must not use up a number
// there: the other ids still run from 256 without a gap.
TEST_F(LinkTest, ObjectTypeTakesItsOwnId) {
  Load("a", "struct RovaRT.Object { int x; }\nstruct Other { RovaRT.Object o; }");
  ASSERT_TRUE(runtime_.Link());
  EXPECT_EQ(runtime_.GetTypeMeta("RovaRT.Object").id, 64u);
  EXPECT_EQ(runtime_.GetTypeMeta("Object").id, 64u);
  EXPECT_EQ(Field("Other", "o").meta.id, 64u);
  std::vector<uint32_t> ids;
  for (const auto& entry : runtime_.type_registry) {
    if (entry.first != "RovaRT.Object") ids.push_back(entry.second.id);
  }
  std::sort(ids.begin(), ids.end());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], 256 + i);
}

TEST_F(LinkTest, ShortMetaNamesResolveAsReferences) {
  Load("a", "struct Holder { TypeMeta meta; RovaField[] fields; }");
  ASSERT_TRUE(runtime_.Link());
  EXPECT_EQ(Field("Holder", "meta").meta.id, runtime_.GetTypeMeta("RovaRT.TypeMeta").id);
  EXPECT_EQ(Field("Holder", "fields").meta.id, runtime_.GetTypeMeta("RovaRT.RovaField").id);
}

TEST_F(LinkTest, LinkAgainRebuildsFromTheSources) {
  Load("a", "enum E { A, }\nstruct S { E e; }");
  ASSERT_TRUE(runtime_.Link());
  const uint32_t first_mask = IntValueMask;
  ASSERT_TRUE(runtime_.Link());
  EXPECT_EQ(Field("S", "e").meta.type, RovaFieldType::ENUM);
  // Linking turns the reference to E into an ENUM field in the registry but leaves the loaded
  // source at OBJECT, so a second link starts from unchanged input.
  EXPECT_EQ(runtime_.source_tables.at("a").at("S").rova_meta()->fields[0].meta.type,
            RovaFieldType::OBJECT);
  // Ids start afresh with each link: 256 + 10 built-in types + E and S = 268.
  EXPECT_EQ(runtime_.next_type_id, 268u);
  EXPECT_NE(IntValueMask, first_mask);  // redrawn (equal only by a 1 in 2^32 chance)
}

TEST_F(LinkTest, FailedLinkKeepsTheMask) {
  const uint32_t mask = IntValueMask;
  Load("a", "struct S { Nope n; }");
  EXPECT_FALSE(runtime_.Link());
  EXPECT_EQ(IntValueMask, mask);
  EXPECT_EQ(runtime_.GetMetaDataObject(), 0u);
}

}  // namespace
}  // namespace rova

namespace rova {
namespace {

// Type i holds type i + 1, the last an int: `count` types nested in a chain.
std::string ChainSchema(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "struct Chain.T" + std::to_string(i) + " {\n  ";
    text += i + 1 < count ? "Chain.T" + std::to_string(i + 1) + " next;\n}\n" : "int last;\n}\n";
  }
  return text;
}

// A chain of 1000 types is the longest accepted. One more is refused with a single error on the
// outermost field, not one per level.
TEST_F(LinkTest, NestingIsBoundedSoNoInstanceOverflowsTheStack) {
  Load("chain", ChainSchema(1000));
  EXPECT_TRUE(runtime_.Link());
  runtime_.Clear();
  Load("chain", ChainSchema(1001));
  EXPECT_FALSE(runtime_.Link());
  ASSERT_EQ(runtime_.GetLinkErrors().size(), 1u);
  const Status& error = runtime_.GetLinkErrors()[0];
  EXPECT_EQ(error.code, 3u);
  EXPECT_EQ(error.line, 2u);  // the outermost type's field
  EXPECT_EQ(error.message, "'next' has illegal type");
}

// T0 to T999 and the closing T1000 make 1001 types, one over the limit. If one kind of reference
// were left out of the count, the chain would seem short enough and link.
TEST_F(LinkTest, EveryKindOfReferenceCountsTowardsTheNesting) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    const std::string next = "Deep.T" + std::to_string(i + 1);
    // The form follows `i % 3`, with a map wherever `i % 4` is 3: value, list, fixed, map, list,
    // fixed, value, map. A fixed array is followed by a type with an 8-byte value or map, so it
    // stays at 16 bytes and layout size cannot cause the error instead.
    const char* const forms[] = {" value;", "[] list;", "[2] fixed;"};
    text += "struct Deep.T" + std::to_string(i) + " {\n  ";
    text += i % 4 == 3 ? "<int, " + next + "> map;" : next + forms[i % 3];
    text += "\n}\n";
  }
  text += "struct Deep.T1000 { int last; }\n";
  Load("deep", text);
  EXPECT_FALSE(runtime_.Link());
  EXPECT_EQ(ErrorMessages().size(), 1u);
}

}  // namespace
}  // namespace rova
