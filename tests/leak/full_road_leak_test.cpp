/*
 * Checks that instances go away when the host lets go of them, by comparing the runtime's object
 * count with the count taken right after linking. One helper builds a tree that holds instances in
 * each kind of container, and the tests then release it, edit it or abandon it. A tree comes back
 * unretained, so a test that wants to free it by release must retain it first. Each test starts
 * with clear, load and link in that order, because objects can be made only from a linked schema.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rovart/rova_api.h"

namespace {

constexpr char kSchemaPath[] = "leak.schema";
constexpr char kSchema[] = R"(
enum Leak.Kind {
  SMALL,
  LARGE = 9,
}

struct Leak.Leaf {
  int value;
  string label;
}

struct Leak.Node {
  string name;
  Leak.Kind kind;
  Leak.Leaf leaf;
  Leak.Leaf[] leaves;
  string[] tags;
  <string, Leak.Leaf> by_name;
  <Leak.Leaf, string> names_by_leaf;
  <int, double> weights;
}

config Leak.Entry {
  [Key] int id;
  string title;
  int[] codes;
}
)";

// The slot carries just the address, so the characters must stay alive for the whole call that
// receives it.
RovaValueSlot Text(const char* text) { return reinterpret_cast<uintptr_t>(text); }

// A tree that uses every way of holding an instance: object fields, array
// elements, map values, object keys, a string in every container, and an
// iterator on a map.
InstanceHandle BuildTree(const char* name) {
  const InstanceHandle node = RovaAPI_NewObject("Leak.Node");
  RovaAPI_SetFieldValue(node, "name", Text(name));
  RovaAPI_SetFieldValue(node, "kind", 9);
  RovaAPI_SetFieldValue(RovaAPI_GetFieldValue(node, "leaf"), "label", Text("leaf"));
  const InstanceHandle leaves = RovaAPI_GetFieldValue(node, "leaves");
  // Only element 0 is set below; element 1 stays as the resize left it, so teardown also meets an
  // element the test never filled.
  RovaAPI_ResizeArray(leaves, 2);
  RovaAPI_SetArrayItemValue(leaves, 0, RovaAPI_NewObject("Leak.Leaf"));
  const InstanceHandle tags = RovaAPI_GetFieldValue(node, "tags");
  RovaAPI_ResizeArray(tags, 2);
  RovaAPI_SetArrayItemValue(tags, 1, Text("a tag long enough to live on the heap"));
  const InstanceHandle by_name = RovaAPI_GetFieldValue(node, "by_name");
  RovaAPI_SetMapItemValue(by_name, Text("first"), RovaAPI_NewObject("Leak.Leaf"));
  RovaAPI_SetMapItemValue(by_name, Text("second"), RovaAPI_NewObject("Leak.Leaf"));
  const InstanceHandle names_by_leaf = RovaAPI_GetFieldValue(node, "names_by_leaf");
  RovaAPI_SetMapItemValue(names_by_leaf, RovaAPI_NewObject("Leak.Leaf"), Text("keyed"));
  // The map goes from int to double, and the value slot holds a double's bits; all bits zero are
  // 0.0.
  RovaAPI_SetMapItemValue(RovaAPI_GetFieldValue(node, "weights"), 3, 0);
  return node;
}

class FullRoadLeakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaAPI_Clear();
    ASSERT_TRUE(RovaAPI_Load(kSchemaPath, kSchema));
    ASSERT_TRUE(RovaAPI_Link());
    // The metadata object's tree, held by the runtime.
    baseline_ = RovaAPI_GetObjectsCount();
  }

  void TearDown() override { RovaAPI_Clear(); }

  // Object count right after Link. It includes the metadata tree, so a test that frees everything
  // returns to this number and not to 0.
  uint32_t baseline_ = 0;
};

TEST_F(FullRoadLeakTest, ReleasingEveryHostReferenceDestroysEveryTree) {
  std::vector<InstanceHandle> held;
  const InstanceHandle node = BuildTree("built");
  RovaAPI_RetainObject(node);
  held.push_back(node);
  // The iterator is retained on its own and released after the node, so the map's owner goes away
  // while an iterator on that map is still held.
  const InstanceHandle iterator = RovaAPI_GetMapIter(RovaAPI_GetFieldValue(node, "by_name"));
  RovaAPI_RetainObject(iterator);
  RovaAPI_MoveMapIterNext(iterator);
  held.push_back(iterator);

  // Both serialised forms read back into new trees of each kind.
  const std::string json = RovaAPI_SerializeToJson(node);
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(node);
  // The bytes are copied by length because protobuf data may contain zero bytes, which would cut a
  // C string short.
  const std::string protobuf(reinterpret_cast<const char*>(bytes.data),
                             static_cast<size_t>(bytes.length));
  const uint8_t* protobuf_bytes = reinterpret_cast<const uint8_t*>(protobuf.data());
  const int32_t protobuf_length = static_cast<int32_t>(protobuf.size());
  const InstanceHandle by_name = RovaAPI_GetFieldValue(node, "by_name");
  const InstanceHandle tags = RovaAPI_GetFieldValue(node, "tags");
  const std::string map_json = RovaAPI_SerializeToJson(by_name);
  const std::string array_json = RovaAPI_SerializeToJson(tags);
  // Type 7 is STRING and 4096 is OBJECT, so the calls rebuild a map of strings to leaves and an
  // array of strings. The last entry makes the map type that belongs to the config.
  for (InstanceHandle copy : {
           RovaAPI_DeserializeObjectFromJson(json.c_str(), "Leak.Node"),
           RovaAPI_DeserializeObjectFromProtobuf(protobuf_bytes, protobuf_length, "Leak.Node"),
           RovaAPI_DeserializeMapFromJson(map_json.c_str(), 7, 4096, "", "Leak.Leaf"),
           RovaAPI_DeserializeArrayFromJson(array_json.c_str(), 7, ""),
           RovaAPI_NewObject("Config.Leak.EntryMap"),
       }) {
    ASSERT_NE(copy, 0u);
    RovaAPI_RetainObject(copy);
    held.push_back(copy);
  }
  // A text that does not parse leaves nothing behind.
  EXPECT_EQ(RovaAPI_DeserializeObjectFromJson("{\"name\": ", "Leak.Node"), 0u);
  // Shows that the trees are counted while held; without this, the final comparison could pass
  // with nothing ever counted.
  EXPECT_GT(RovaAPI_GetObjectsCount(), baseline_);

  for (InstanceHandle handle : held) RovaAPI_ReleaseObject(handle);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), baseline_) << RovaAPI_GetObjectsCountOverview();
}

// Covers four ways a parent drops a child: overwriting a field, shrinking an array, removing one
// key and clearing a map whose keys are objects. The count is compared only after the node's
// release, so a child that lost its parent but kept a reference shows up as a surplus.
TEST_F(FullRoadLeakTest, ReplacedAndRemovedChildrenAreDestroyed) {
  const InstanceHandle node = BuildTree("edited");
  RovaAPI_RetainObject(node);
  RovaAPI_SetFieldValue(node, "leaf", RovaAPI_NewObject("Leak.Leaf"));
  RovaAPI_ResizeArray(RovaAPI_GetFieldValue(node, "leaves"), 0);
  RovaAPI_RemoveMapKey(RovaAPI_GetFieldValue(node, "by_name"), Text("first"));
  RovaAPI_ClearMap(RovaAPI_GetFieldValue(node, "names_by_leaf"));
  RovaAPI_ReleaseObject(node);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), baseline_) << RovaAPI_GetObjectsCountOverview();
}

// Clear and Link make every earlier handle unknown without releasing
// anything; the instances they abandon are reclaimed, which the leak check at
// exit confirms.
TEST_F(FullRoadLeakTest, ClearAndLinkAbandonEveryInstance) {
  RovaAPI_RetainObject(BuildTree("kept by the host"));
  BuildTree("never retained");
  RovaAPI_Clear();
  // The count is 0 and not the baseline, because Clear drops the metadata tree as well.
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);

  ASSERT_TRUE(RovaAPI_Load(kSchemaPath, kSchema));
  ASSERT_TRUE(RovaAPI_Link());
  RovaAPI_RetainObject(BuildTree("kept across a link"));
  // Linking again needs no new load. It abandons the retained tree and builds the metadata afresh,
  // which brings the count back to the baseline.
  ASSERT_TRUE(RovaAPI_Link());
  EXPECT_EQ(RovaAPI_GetObjectsCount(), baseline_);
}

}  // namespace
