/*
 * Tests the tree of objects that a link builds to describe the registered types, read with the
 * same field, array and map calls as other instances. The root's "metas" map leads from a type
 * name to its type object, and from there to "rova_meta" with the fields of a struct or to
 * "enum_meta" with the members of an enum. The helpers follow this path, so they need a successful
 * link first. Tests load definitions, link, and compare the tree with the text or with the
 * runtime's registry; that runtime is shared, so it is cleared before and after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/runtime.h"
#include "core/value.h"
#include "rovart/rova_api.h"

namespace rova {
namespace {

class MetaDataObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { RovaAPI_Clear(); }
  void TearDown() override { RovaAPI_Clear(); }

  void LoadAndLink(const char* text) {
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_TRUE(RovaAPI_Load("meta_test.rova", text));
    ASSERT_TRUE(RovaAPI_Link());
  }

  static InstanceHandle Get(InstanceHandle object, const char* field) {
    return RovaAPI_GetFieldValue(object, field);
  }
  static int32_t GetInt(InstanceHandle object, const char* field) {
    return SlotToInt32(RovaAPI_GetFieldValue(object, field));
  }
  static const char* GetText(InstanceHandle object, const char* field) {
    return SlotToText(RovaAPI_GetFieldValue(object, field));
  }
  static int32_t RefCount(InstanceHandle handle) {
    // The result of the lookup is used at once, so the handle must belong to a live instance.
    return GetRuntime().FindInstance(handle)->GetRefCount();
  }

  // The RovaRT.TypeMeta object of a type.
  static InstanceHandle TypeObject(const char* name) {
    // Fetched from the root on each call, because another link replaces the whole tree and its
    // handles.
    const InstanceHandle metas = Get(RovaAPI_GetMetaDataObject(), "metas");
    return RovaAPI_GetMapItemValue(metas, TextToSlot(name));
  }

  // The RovaRT.RovaField object of a type's field.
  static InstanceHandle FieldObject(const char* type, int32_t index) {
    // The index counts fields in the order of their definition, starting at 0.
    const InstanceHandle fields = Get(Get(TypeObject(type), "rova_meta"), "fields");
    return RovaAPI_GetArrayItemValue(fields, index);
  }
};

TEST_F(MetaDataObjectTest, EmptyLinkDescribesTheTenBuiltInTypes) {
  ASSERT_TRUE(RovaAPI_Link());
  const InstanceHandle root = RovaAPI_GetMetaDataObject();
  ASSERT_NE(root, 0u);
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(root), "RovaRT.RovaModelMetaData");
  // The test has not retained the root, so this one reference is held on the runtime's side.
  EXPECT_EQ(RefCount(root), 1);
  const InstanceHandle metas = Get(root, "metas");
  EXPECT_EQ(RovaAPI_GetMapCount(metas), 10u);
  std::set<std::string> keys;
  const InstanceHandle iter = RovaAPI_GetMapIter(metas);
  for (; !RovaAPI_IsMapIterEnd(iter); RovaAPI_MoveMapIterNext(iter)) {
    keys.insert(SlotToText(RovaAPI_GetMapIterKey(iter)));
  }
  // The iterator starts without a reference; retaining and then releasing it brings the count back
  // to zero and destroys it.
  RovaAPI_RetainObject(iter);
  RovaAPI_ReleaseObject(iter);
  const std::set<std::string> expected = {
      "RovaRT.RovaFieldMeta", "RovaRT.RovaField",         "RovaRT.RovaMeta", "RovaRT.EnumMeta",
      "RovaRT.TypeMeta",      "RovaRT.RovaModelMetaData", "RovaRT.RovaType", "RovaRT.RovaFieldType",
      "RovaRT.RovaTag",       "RovaRT.TypeMetaType",
  };
  EXPECT_EQ(keys, expected);
}

TEST_F(MetaDataObjectTest, EnumEntries) {
  LoadAndLink("[Flags]\nenum Game.Mode { OFF, ON = 4, }\n");
  const InstanceHandle type = TypeObject("Game.Mode");
  ASSERT_NE(type, 0u);
  EXPECT_EQ(GetInt(type, "type"), 2);
  EXPECT_EQ(GetInt(type, "size"), 4);
  EXPECT_EQ(GetInt(type, "tag"), 8);
  // The line of the enum keyword counts, not that of the attribute above it.
  EXPECT_EQ(GetInt(type, "defined_line"), 2);
  // The tree keeps the id in a signed int field, so it is cast back before the comparison with the
  // unsigned id.
  EXPECT_EQ(static_cast<uint32_t>(GetInt(type, "id")), GetRuntime().GetTypeMeta("Game.Mode").id);
  EXPECT_STREQ(GetText(type, "name"), "Game.Mode");
  EXPECT_STREQ(GetText(type, "src_path"), "meta_test.rova");
  EXPECT_EQ(Get(type, "rova_meta"), 0u);
  const InstanceHandle members = Get(Get(type, "enum_meta"), "members");
  EXPECT_EQ(RovaAPI_GetMapCount(members), 2u);
  EXPECT_EQ(RovaAPI_GetMapItemValue(members, TextToSlot("OFF")), 0u);
  EXPECT_EQ(RovaAPI_GetMapItemValue(members, TextToSlot("ON")), 4u);
}

TEST_F(MetaDataObjectTest, StructEntries) {
  LoadAndLink(
      "enum Game.Mode { OFF, }\n"
      "struct Game.Unit {\n"
      "  int hp;\n"
      "  [ReadOnly] string name;\n"
      "  Game.Mode mode;\n"
      "  Game.Tag[] tags;\n"
      "}\n"
      "struct Game.Tag { int t; }\n"
      "\n"
      "struct Game.Squad { Game.Unit leader; double[2] pos; }\n");
  const InstanceHandle type = TypeObject("Game.Squad");
  EXPECT_EQ(GetInt(type, "type"), 1);
  // The leader takes 8 bytes at offset 0 and the two doubles take 16 at offset 8, which makes 24.
  EXPECT_EQ(GetInt(type, "size"), 24);
  EXPECT_EQ(Get(type, "enum_meta"), 0u);
  const InstanceHandle rova_meta = Get(type, "rova_meta");
  EXPECT_EQ(GetInt(rova_meta, "type"), 1);
  EXPECT_EQ(GetInt(rova_meta, "size"), 24);
  const InstanceHandle fields = Get(rova_meta, "fields");
  ASSERT_EQ(RovaAPI_GetArrayCount(fields), 2);
  const InstanceHandle leader = RovaAPI_GetArrayItemValue(fields, 0);
  EXPECT_STREQ(GetText(leader, "name"), "leader");
  EXPECT_EQ(GetInt(leader, "offset"), 0);
  EXPECT_EQ(GetInt(leader, "defined_line"), 10);
  const InstanceHandle pos = RovaAPI_GetArrayItemValue(fields, 1);
  EXPECT_EQ(GetInt(pos, "offset"), 8);
  const InstanceHandle index_map = Get(rova_meta, "field_index_map");
  EXPECT_EQ(RovaAPI_GetMapCount(index_map), 2u);
  EXPECT_EQ(RovaAPI_GetMapItemValue(index_map, TextToSlot("leader")), 0u);
  EXPECT_EQ(RovaAPI_GetMapItemValue(index_map, TextToSlot("pos")), 1u);

  // An OBJECT field and a fixed array keep metas of their own.
  const InstanceHandle leader_meta = Get(leader, "meta");
  EXPECT_EQ(GetInt(leader_meta, "type"), 4096);
  // This is the size of the reference held in the field, not that of a Game.Unit.
  EXPECT_EQ(GetInt(leader_meta, "size"), 8);
  EXPECT_EQ(static_cast<uint32_t>(GetInt(leader_meta, "id")),
            GetRuntime().GetTypeMeta("Game.Unit").id);
  EXPECT_STREQ(GetText(leader_meta, "extern_name"), "Game.Unit");
  EXPECT_STREQ(GetText(leader_meta, "element_extern_name"), "");  // an empty name is a text
  const InstanceHandle pos_meta = Get(pos, "meta");
  EXPECT_EQ(GetInt(pos_meta, "type"), 153);
  EXPECT_EQ(GetInt(pos_meta, "element_type"), 4);
  // The length is part of the field's meta: 2 elements of 8 bytes give the size of 16 below.
  EXPECT_EQ(GetInt(pos_meta, "length"), 2);
  EXPECT_EQ(GetInt(pos_meta, "size"), 16);

  // Tags are written as they stand; an enum field has its own meta.
  const InstanceHandle name = FieldObject("Game.Unit", 1);
  EXPECT_EQ(GetInt(name, "tag"), 2);
  const InstanceHandle mode_meta = Get(FieldObject("Game.Unit", 2), "meta");
  EXPECT_EQ(GetInt(mode_meta, "type"), 6);
  // A field of an enum type takes 8 bytes, although the enum type itself reports a size of 4.
  EXPECT_EQ(GetInt(mode_meta, "size"), 8);
  EXPECT_EQ(static_cast<uint32_t>(GetInt(mode_meta, "id")),
            GetRuntime().GetTypeMeta("Game.Mode").id);
  EXPECT_STREQ(GetText(mode_meta, "extern_name"), "Game.Mode");
  const InstanceHandle tags_meta = Get(FieldObject("Game.Unit", 3), "meta");
  EXPECT_EQ(GetInt(tags_meta, "type"), 256);
  EXPECT_EQ(GetInt(tags_meta, "element_type"), 4096);
  EXPECT_STREQ(GetText(tags_meta, "element_extern_name"), "Game.Tag");
  // For an array the id is that of its element type.
  EXPECT_EQ(static_cast<uint32_t>(GetInt(tags_meta, "id")),
            GetRuntime().GetTypeMeta("Game.Tag").id);
}

TEST_F(MetaDataObjectTest, ScalarFieldsShareOneMetaPerType) {
  LoadAndLink("struct A { int x; string s; }\nstruct B { int y; int z; }\n");
  const InstanceHandle shared = Get(FieldObject("A", 0), "meta");
  // Equal handles mean one and the same object, even across types, so a change to it would show in
  // all the int fields that share it.
  EXPECT_EQ(Get(FieldObject("B", 0), "meta"), shared);
  EXPECT_EQ(Get(FieldObject("B", 1), "meta"), shared);
  EXPECT_EQ(Get(FieldObject("RovaRT.RovaFieldMeta", 1), "meta"), shared);  // size is an int
  EXPECT_EQ(GetInt(shared, "type"), 1);
  EXPECT_EQ(GetInt(shared, "size"), 4);
  EXPECT_EQ(GetInt(shared, "id"), 1);
  // The shared metas leave their names null, whereas a meta of a field's own holds an empty text
  // for a name it lacks.
  EXPECT_EQ(GetText(shared, "extern_name"), nullptr);
  const InstanceHandle text_meta = Get(FieldObject("A", 1), "meta");
  EXPECT_NE(text_meta, shared);
  EXPECT_EQ(GetInt(text_meta, "type"), 7);
  EXPECT_EQ(GetInt(text_meta, "size"), 8);
  // One reference per field that uses it.
  int int_fields = 0;
  for (const auto& entry : GetRuntime().type_registry) {
    // Enum types have no field list, so they are skipped before rova_meta is used.
    if (!entry.second.IsRova()) continue;
    for (const RovaField& field : entry.second.rova_meta()->fields) {
      if (field.meta.type == RovaFieldType::INT) ++int_fields;
    }
  }
  // The sum runs over the whole registry, so int fields of the built-in types count as well as
  // those of A and B.
  EXPECT_EQ(RefCount(shared), int_fields);
}

TEST_F(MetaDataObjectTest, LiveInstancesAreTheTreePlusUnusedSharedMetas) {
  ASSERT_TRUE(RovaAPI_Link());
  // Walk the tree from its root and count every instance reached once.
  std::set<InstanceHandle> reached;
  std::vector<InstanceHandle> pending = {RovaAPI_GetMetaDataObject()};
  while (!pending.empty()) {
    const InstanceHandle handle = pending.back();
    pending.pop_back();
    // Null references are dropped, and a failed insert means the handle was seen before. A shared
    // meta is reached through many fields but must count once.
    if (handle == 0 || !reached.insert(handle).second) continue;
    RovaInstance* instance = GetRuntime().FindInstance(handle);
    ASSERT_NE(instance, nullptr);
    if (instance->GetInstanceType() == RovaInstanceType::INSTANCE_OBJECT) {
      const TypeMeta& type = GetRuntime().GetTypeMeta(RovaAPI_GetInstanceMetaName(handle));
      for (const RovaField& field : type.rova_meta()->fields) {
        // Only these three kinds hold handles. The slot of another kind is a plain value or a
        // text, and following it as a handle would break the walk.
        const RovaFieldType kind = field.meta.type;
        if (kind == RovaFieldType::OBJECT || kind == RovaFieldType::ARRAY ||
            kind == RovaFieldType::MAP) {
          pending.push_back(RovaAPI_GetFieldValue(handle, field.name.c_str()));
        }
      }
    } else if (instance->GetInstanceType() == RovaInstanceType::INSTANCE_ARRAY) {
      for (int32_t i = 0; i < RovaAPI_GetArrayCount(handle); ++i) {
        // Items are followed without a check of their type, which relies on the arrays in this
        // tree holding objects.
        pending.push_back(RovaAPI_GetArrayItemValue(handle, i));
      }
    } else if (RovaAPI_GetMapValueMetaType(handle) == 4096) {
      // Maps with plain values, such as field_index_map, are counted but not walked, as their
      // values are not handles.
      const InstanceHandle iter = RovaAPI_GetMapIter(handle);
      for (; !RovaAPI_IsMapIterEnd(iter); RovaAPI_MoveMapIterNext(iter)) {
        pending.push_back(RovaAPI_GetMapIterValue(iter));
      }
      // Without this the iterator would stay registered and raise the object count compared at the
      // end.
      RovaAPI_RetainObject(iter);
      RovaAPI_ReleaseObject(iter);
    }
  }
  // The built-in types use INT, STRING and enum fields only: the UNKNOWN, LONG,
  // FLOAT, DOUBLE and BOOL metas are registered and unused.
  EXPECT_EQ(RovaAPI_GetObjectsCount(), reached.size() + 5);
}

TEST_F(MetaDataObjectTest, EachLinkBuildsANewTree) {
  EXPECT_EQ(RovaAPI_GetMetaDataObject(), 0u);
  ASSERT_TRUE(RovaAPI_Link());
  const InstanceHandle first = RovaAPI_GetMetaDataObject();
  const InstanceHandle first_metas = Get(first, "metas");
  ASSERT_TRUE(RovaAPI_Link());
  const InstanceHandle second = RovaAPI_GetMetaDataObject();
  // The second root gets a higher handle, so the old handles do not come to mean objects of the
  // new tree; they answer with type 0.
  EXPECT_GT(second, first);
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(first), 0u);
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(first_metas), 0u);
  // Loading succeeds because the unknown type name is only looked up by the link. The failed link
  // then leaves neither the earlier tree nor a partial one behind.
  ASSERT_TRUE(RovaAPI_Load("bad", "struct Bad { Nope n; }"));
  EXPECT_FALSE(RovaAPI_Link());
  EXPECT_EQ(RovaAPI_GetMetaDataObject(), 0u);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);
}

// The whole JSON of the tree after an empty link is fixed: field order, key
// order and values, and no handle shows in it.
TEST_F(MetaDataObjectTest, JsonOfTheEmptyLinkMatchesItsGoldenFile) {
  ASSERT_TRUE(RovaAPI_Link());
  const std::string json = RovaAPI_SerializeToJson(RovaAPI_GetMetaDataObject());
  // The file is written and read in binary mode, so line ends are compared byte for byte on each
  // platform.
  const std::string path = std::string(ROVA_GOLDEN_DIR) + "/metadata_empty_link.json";
  // With the variable set, the file is overwritten first and the comparison then checks the output
  // against itself. Such a run passes whatever the JSON holds, so the changed file has to be read
  // by hand.
  if (std::getenv("ROVA_REGENERATE_GOLDEN") != nullptr) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(path, std::ios::binary) << json;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  std::stringstream golden;
  golden << file.rdbuf();
  EXPECT_EQ(json, golden.str());
}

}  // namespace
}  // namespace rova
