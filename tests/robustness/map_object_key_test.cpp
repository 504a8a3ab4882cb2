#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rovart/rova_api.h"

namespace {

constexpr uint32_t kInt = 1;
constexpr uint32_t kObject = 4096;

constexpr char kSchema[] = R"(
struct Keys.Leaf {
  int a;
}

struct Keys.Owner {
  <Keys.Leaf, int> by_leaf;
}
)";

class MapObjectKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaAPI_Clear();
    ASSERT_TRUE(RovaAPI_Load("keys.schema", kSchema));
    ASSERT_TRUE(RovaAPI_Link());
  }
  void TearDown() override { RovaAPI_Clear(); }
};

// OBJECT keys are not checked against the key type, so a map can hold itself
// or its owner as a key. Then the call's own releases drop the last reference
// to the instance the call runs on, which is destroyed while still in use
// (AddressSanitizer: heap-use-after-free). Whether such a key is refused or
// the call survives its instance, no call may end the process.
TEST_F(MapObjectKeyTest, ClearingAMapThatHoldsItselfAsKey) {
  const InstanceHandle map = RovaAPI_NewMap(kObject, kInt, "Keys.Leaf", "");
  RovaAPI_SetMapItemValue(map, map, 1);
  RovaAPI_ClearMap(map);
  EXPECT_EQ(RovaAPI_GetMapCount(map), 0u);
}

TEST_F(MapObjectKeyTest, ClearingAMapFieldThatHoldsItsOwnerAsKey) {
  const InstanceHandle owner = RovaAPI_NewObject("Keys.Owner");
  const InstanceHandle by_leaf = RovaAPI_GetFieldValue(owner, "by_leaf");
  RovaAPI_SetMapItemValue(by_leaf, owner, 5);
  RovaAPI_ClearMap(by_leaf);
  EXPECT_EQ(RovaAPI_GetMapCount(by_leaf), 0u);
}

TEST_F(MapObjectKeyTest, ReplacingAMapFieldThatHoldsItsOwnerAsKey) {
  const InstanceHandle owner = RovaAPI_NewObject("Keys.Owner");
  const InstanceHandle by_leaf = RovaAPI_GetFieldValue(owner, "by_leaf");
  RovaAPI_SetMapItemValue(by_leaf, owner, 5);
  RovaAPI_SetFieldValue(owner, "by_leaf", 0);
  EXPECT_EQ(RovaAPI_GetMapCount(RovaAPI_GetFieldValue(owner, "by_leaf")), 0u);
}

// The same through JSON alone: an OBJECT key is read as a handle, and a new
// object draws its handle before its children, so a text can name the object
// being read as a key of its own map field.
TEST_F(MapObjectKeyTest, JsonNamingTheObjectBeingReadAsKeyOfItsMapField) {
  const InstanceHandle probe = RovaAPI_NewObject("Keys.Leaf");
  const std::string json = "{\"by_leaf\": {\"" + std::to_string(probe + 1) + "\": 5}}";
  const InstanceHandle owner = RovaAPI_DeserializeObjectFromJson(json.c_str(), "Keys.Owner");
  ASSERT_EQ(owner, probe + 1);
  RovaAPI_ClearMap(RovaAPI_GetFieldValue(owner, "by_leaf"));
  EXPECT_EQ(RovaAPI_GetMapCount(RovaAPI_GetFieldValue(owner, "by_leaf")), 0u);
}

// A lookup keyed by the map itself, on a map nobody holds yet, must not take
// and drop the one reference that would destroy the map under the call.
TEST_F(MapObjectKeyTest, LookupsKeyedByTheMapItselfLeaveItAlive) {
  const InstanceHandle map = RovaAPI_NewMap(kObject, kInt, "Keys.Leaf", "");
  EXPECT_FALSE(RovaAPI_GetMapContainsKey(map, map));
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, map), 0u);
  EXPECT_FALSE(RovaAPI_RemoveMapKey(map, map));
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(map), 3u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), 1u);  // the refused removal still counts

  // A key of the declared type is taken, and a lookup with an object nobody
  // holds destroys that object at the end of the call, not the map.
  const InstanceHandle leaf = RovaAPI_NewObject("Keys.Leaf");
  RovaAPI_SetMapItemValue(map, leaf, 7);
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, leaf), 7u);
  const InstanceHandle stray = RovaAPI_NewObject("Keys.Leaf");
  EXPECT_FALSE(RovaAPI_GetMapContainsKey(map, stray));
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(stray), 0u);
  EXPECT_EQ(RovaAPI_GetMapCount(map), 1u);
}

}  // namespace
