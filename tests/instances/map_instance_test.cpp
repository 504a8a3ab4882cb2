/*
 * Drives the map functions of RovaAPI through handles and value slots and checks what a caller can
 * observe: counts, versions, key order, names, JSON text and references. Keys are matched by the
 * map's key type, so different slots may mean one key, as with signed zeros or NaNs. KeysInOrder
 * walks an iterator to show which keys are stored and in which order. A new instance has no
 * holder, so tests that iterate or count references retain their map first.
 */
#include "instances/map_instance.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instances/container_test_support.h"
#include "rovart/rova_api.h"

namespace rova::testing {
namespace {

constexpr uint32_t kInt = 1, kLong = 2, kFloat = 3, kDouble = 4, kBool = 5, kEnum = 6, kString = 7,
                   kMesh = 17, kArray = 256, kMap = 257, kObject = 4096;

// Maps of these tests are held by the test: an iterator's release would
// destroy a map that nobody else holds.
class MapTest : public ContainerTest {
 protected:
  static InstanceHandle NewMap(uint32_t key_type, uint32_t value_type, const char* key_name = "",
                               const char* value_name = "") {
    const InstanceHandle map = RovaAPI_NewMap(key_type, value_type, key_name, value_name);
    RovaAPI_RetainObject(map);
    return map;
  }
};

// The keys of a map in iteration order, as words.
std::vector<RovaValueSlot> KeysInOrder(InstanceHandle map) {
  std::vector<RovaValueSlot> keys;
  const InstanceHandle iter = RovaAPI_GetMapIter(map);
  RovaAPI_RetainObject(iter);
  for (; !RovaAPI_IsMapIterEnd(iter); RovaAPI_MoveMapIterNext(iter)) {
    keys.push_back(RovaAPI_GetMapIterKey(iter));
  }
  RovaAPI_ReleaseObject(iter);
  return keys;
}

TEST_F(MapTest, VersionsCountEverySetRemoveAndClear) {
  const InstanceHandle map = RovaAPI_NewMap(kInt, kString, "", "");
  EXPECT_EQ(RovaAPI_GetMapCount(map), 0u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), 0u);
  RovaAPI_ClearMap(map);                       // empty: still a step
  EXPECT_FALSE(RovaAPI_RemoveMapKey(map, 3));  // absent: still a step
  RovaAPI_SetMapItemValue(map, 3, Text("a"));
  RovaAPI_SetMapItemValue(map, 3, Text("b"));  // replaces
  // Clear, the failed remove and the two sets make 4; the second set replaced the value and left
  // the count at 1.
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), 4u);
  EXPECT_EQ(RovaAPI_GetMapCount(map), 1u);
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(map, 3)), "b");
  EXPECT_TRUE(RovaAPI_GetMapContainsKey(map, 3));
  EXPECT_FALSE(RovaAPI_GetMapContainsKey(map, 4));
  // An absent key reads as 0, which a stored zero or null does too; RovaAPI_GetMapContainsKey
  // tells them apart.
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, 4), 0u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), 4u);  // lookups count nothing
  EXPECT_TRUE(RovaAPI_RemoveMapKey(map, 3));
  EXPECT_EQ(RovaAPI_GetMapCount(map), 0u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), 5u);
}

TEST_F(MapTest, MetaNamesAndTypes) {
  struct Case {
    uint32_t key_type, value_type;
    const char *key_name, *value_name, *meta_name, *key_meta_name, *value_meta_name;
  };
  // Enum and object types appear in the meta name under their given names, the others under a
  // fixed word or as unknown. The object name Nope leaves its place empty, as in <Shop.Item, >.
  // The name getters differ by side: an enum key reports its name, an object key reports null, an
  // object value reports its name.
  const Case cases[] = {
      {kInt, kString, "", "", "<int, string>", nullptr, nullptr},
      {kString, kObject, "", "Shop.Item", "<string, Shop.Item>", nullptr, "Shop.Item"},
      {kEnum, kEnum, "Shop.Color", "Shop.Color", "<Shop.Color, Shop.Color>", "Shop.Color",
       "Shop.Color"},
      {kObject, kObject, "Shop.Item", "Nope", "<Shop.Item, >", nullptr, ""},
      {kMesh, 12345, "", "", "<unknown, unknown>", nullptr, nullptr},
      {kArray, kMap, "", "", "<array, map>", nullptr, nullptr},
      {kLong, kDouble, "", "", "<long, double>", nullptr, nullptr},
      {kFloat, kBool, "", "", "<float, bool>", nullptr, nullptr},
  };
  auto expect_name = [](const char* actual, const char* expected) {
    if (expected == nullptr) {
      EXPECT_EQ(actual, nullptr);
    } else {
      EXPECT_STREQ(actual, expected);
    }
  };
  for (const Case& c : cases) {
    const InstanceHandle map = RovaAPI_NewMap(c.key_type, c.value_type, c.key_name, c.value_name);
    EXPECT_STREQ(RovaAPI_GetInstanceMetaName(map), c.meta_name);
    EXPECT_EQ(RovaAPI_GetRovaInstanceType(map), 3u);
    EXPECT_EQ(RovaAPI_GetMapKeyMetaType(map), c.key_type);
    EXPECT_EQ(RovaAPI_GetMapValueMetaType(map), c.value_type);
    expect_name(RovaAPI_GetMapKeyMetaName(map), c.key_meta_name);
    expect_name(RovaAPI_GetMapValueMetaName(map), c.value_meta_name);
  }
}

TEST_F(MapTest, KeyOrders) {
  // Int keys sort as signed numbers; by raw words -1 would come after INT32_MAX.
  const InstanceHandle ints = NewMap(kInt, kInt);
  for (const int32_t key : {1, -1, 0, INT32_MIN, INT32_MAX}) {
    RovaAPI_SetMapItemValue(ints, PackInt32Slot(key), 0);
  }
  EXPECT_EQ(KeysInOrder(ints),
            (std::vector<RovaValueSlot>{PackInt32Slot(INT32_MIN), PackInt32Slot(-1), 0, 1,
                                        PackInt32Slot(INT32_MAX)}));

  // A bool key is judged by its low 32 bits and stored as 0 or 1, so 7 and 1 share an entry and
  // the later value, 3, stays.
  const InstanceHandle bools = NewMap(kBool, kInt);
  RovaAPI_SetMapItemValue(bools, 0x100000000ull, 1);  // low half 0: false
  RovaAPI_SetMapItemValue(bools, 7, 2);               // true
  RovaAPI_SetMapItemValue(bools, 1, 3);               // true again
  EXPECT_EQ(KeysInOrder(bools), (std::vector<RovaValueSlot>{0, 1}));
  EXPECT_EQ(RovaAPI_GetMapItemValue(bools, 1), 3u);

  // Text keys sort by unsigned bytes: B is 0x42 and precedes a at 0x61, and 0x80 comes last, where
  // a signed char would put it before the letters. A prefix goes before the longer text.
  const InstanceHandle texts = NewMap(kString, kInt);
  for (const char* key : {"b", "\x80", "ab", "a", "B", ""}) {
    RovaAPI_SetMapItemValue(texts, Text(key), 0);
  }
  std::vector<std::string> order;
  for (const RovaValueSlot key : KeysInOrder(texts)) order.push_back(TextOf(key));
  EXPECT_EQ(order, (std::vector<std::string>{"", "B", "a", "ab", "b", "\x80"}));
}

TEST_F(MapTest, SignedZerosAreOneKeyKeepingTheFirstSign) {
  const InstanceHandle floats = NewMap(kFloat, kInt);
  RovaAPI_SetMapItemValue(floats, PackFloatSlot(-0.0f), 1);
  // This set finds the entry of -0.0 and replaces its value, 1 by 2, but not its key. Iterated
  // keys are compared as words below, so the sign that was kept is visible.
  RovaAPI_SetMapItemValue(floats, PackFloatSlot(0.0f), 2);
  EXPECT_EQ(RovaAPI_GetMapCount(floats), 1u);
  EXPECT_EQ(KeysInOrder(floats), (std::vector<RovaValueSlot>{PackFloatSlot(-0.0f)}));
  EXPECT_EQ(RovaAPI_GetMapItemValue(floats, PackFloatSlot(-0.0f)), 2u);

  const InstanceHandle doubles = NewMap(kDouble, kInt);
  RovaAPI_SetMapItemValue(doubles, PackDoubleSlot(0.0), 1);
  RovaAPI_SetMapItemValue(doubles, PackDoubleSlot(-0.0), 2);
  EXPECT_EQ(KeysInOrder(doubles), (std::vector<RovaValueSlot>{PackDoubleSlot(0.0)}));
  EXPECT_TRUE(RovaAPI_RemoveMapKey(doubles, PackDoubleSlot(-0.0)));
  EXPECT_EQ(RovaAPI_GetMapCount(doubles), 0u);
}

TEST_F(MapTest, NanKeysAreOneKeyInBothContainers) {
  const InstanceHandle map = NewMap(kDouble, kInt);
  RovaAPI_SetMapItemValue(map, PackDoubleSlot(1.0), 1);
  RovaAPI_SetMapItemValue(map, PackDoubleSlot(std::nan("")), 2);
  // Sign and payload of a NaN do not make a new key: four sets leave three keys, and this value,
  // 3, replaces 2.
  RovaAPI_SetMapItemValue(map, PackDoubleSlot(-std::nan("1")), 3);
  RovaAPI_SetMapItemValue(map, PackDoubleSlot(INFINITY), 4);
  EXPECT_EQ(RovaAPI_GetMapCount(map), 3u);
  // Under plain less-than a NaN is unordered and would seem equal to every other key; the map
  // needs an order of its own that puts it after infinity.
  const std::vector<RovaValueSlot> keys = KeysInOrder(map);
  ASSERT_EQ(keys.size(), 3u);  // the key set agrees with the count
  EXPECT_EQ(keys[0], PackDoubleSlot(1.0));
  EXPECT_EQ(keys[1], PackDoubleSlot(INFINITY));
  EXPECT_TRUE(std::isnan(SlotToDouble(keys[2])));  // NaN last
  EXPECT_TRUE(RovaAPI_GetMapContainsKey(map, PackDoubleSlot(std::nan("2"))));
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, PackDoubleSlot(std::nan(""))), 3u);
  EXPECT_STREQ(RovaAPI_SerializeToJson(map), "{\n  \"1\": 1,\n  \"inf\": 4,\n  \"nan\": 3\n}");
  EXPECT_TRUE(RovaAPI_RemoveMapKey(map, PackDoubleSlot(std::nan(""))));
  EXPECT_EQ(KeysInOrder(map).size(), 2u);
  EXPECT_EQ(RovaAPI_GetMapCount(map), 2u);
}

TEST_F(MapTest, NullTextKeyIsAKeyOfItsOwn) {
  const InstanceHandle map = NewMap(kString, kString);
  RovaAPI_SetMapItemValue(map, Text("a"), Text("text"));
  RovaAPI_SetMapItemValue(map, Text(""), Text("empty"));
  // Slot 0 is a null pointer, not the empty text, so this adds a third entry.
  RovaAPI_SetMapItemValue(map, 0, Text("null"));
  EXPECT_EQ(RovaAPI_GetMapCount(map), 3u);
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(map, 0)), "null");
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(map, Text(""))), "empty");
  // It sorts before every text key and reads back as a null pointer.
  EXPECT_EQ(KeysInOrder(map).front(), 0u);
  // A null text value is no text: it reads back as null.
  RovaAPI_SetMapItemValue(map, Text("a"), 0);
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, Text("a")), 0u);
  EXPECT_TRUE(RovaAPI_RemoveMapKey(map, 0));
  EXPECT_FALSE(RovaAPI_GetMapContainsKey(map, 0));
  EXPECT_TRUE(RovaAPI_GetMapContainsKey(map, Text("")));
}

TEST_F(MapTest, KeyTypesWithoutACellHoldOneEntry) {
  const InstanceHandle map = RovaAPI_NewMap(kArray, kInt, "", "");
  RovaAPI_SetMapItemValue(map, 1, 10);
  // Array keys have no stored form and all count as equal: this set replaces 10 by 20, and a
  // lookup with 99 finds 20.
  RovaAPI_SetMapItemValue(map, 2, 20);
  EXPECT_EQ(RovaAPI_GetMapCount(map), 1u);
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, 99), 20u);
  const InstanceHandle values = RovaAPI_NewMap(kInt, kMesh, "", "");
  RovaAPI_SetMapItemValue(values, 1, 77);
  EXPECT_EQ(RovaAPI_GetMapItemValue(values, 1), 0u);
}

TEST_F(MapTest, ObjectKeysHoldTwoReferencesAndLookupsOneForTheCall) {
  const InstanceHandle map = RovaAPI_NewMap(kObject, kInt, "Shop.Item", "");
  RovaAPI_RetainObject(map);
  const InstanceHandle key = RovaAPI_NewObject("Shop.Item");
  RovaAPI_SetMapItemValue(map, key, 5);
  // The test holds no reference to the key, so both counted here come from the map.
  EXPECT_EQ(RefCount(key), 2);
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, key), 5u);
  EXPECT_EQ(RefCount(key), 2);
  // An instance that nobody holds is gone after a lookup with it.
  const InstanceHandle stray = RovaAPI_NewObject("Shop.Item");
  // The lookup takes the count from 0 to 1 and back, and the return to 0 destroys the object. A
  // caller that wants to use a key after a lookup has to hold it first.
  EXPECT_FALSE(RovaAPI_GetMapContainsKey(map, stray));
  EXPECT_FALSE(IsLive(stray));
  EXPECT_TRUE(RovaAPI_RemoveMapKey(map, key));
  EXPECT_FALSE(IsLive(key));
  RovaAPI_ReleaseObject(map);
  EXPECT_EQ(LiveCount(), 0u);
}

TEST_F(MapTest, ObjectValuesTakeOnlyObjectsOfTheValueType) {
  const InstanceHandle map = RovaAPI_NewMap(kString, kObject, "", "Shop.Item");
  RovaAPI_RetainObject(map);
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  RovaAPI_SetMapItemValue(map, Text("k"), item);
  EXPECT_EQ(RefCount(item), 1);
  // The count is 1 before this set, so the new value has to be retained before the old one is
  // released; the other way round the count would reach 0 and the item would be gone.
  RovaAPI_SetMapItemValue(map, Text("k"), item);  // the same handle keeps it alive
  EXPECT_EQ(RefCount(item), 1);
  const InstanceHandle refused[] = {RovaAPI_NewObject("Shop.Other"), map,
                                    RovaAPI_NewArray(kObject, "Shop.Item"), 424242};
  for (const InstanceHandle handle : refused) {
    RovaAPI_SetMapItemValue(map, Text("k"), handle);
    RovaAPI_SetMapItemValue(map, Text("new"), handle);
  }
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, Text("k")), item);
  EXPECT_FALSE(RovaAPI_GetMapContainsKey(map, Text("new")));
  // Refused sets still count as steps: 2 accepted sets and 4 refused handles times 2 sets make 10.
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), 10u);
  // Handle 0 is accepted, unlike the refused ones: it empties the value, which releases the item,
  // and keeps the key.
  RovaAPI_SetMapItemValue(map, Text("k"), 0);
  EXPECT_FALSE(IsLive(item));
  EXPECT_TRUE(RovaAPI_GetMapContainsKey(map, Text("k")));
  RovaAPI_ReleaseObject(map);
}

TEST_F(MapTest, WrongKindsOfHandlesAnswerAsUnknown) {
  const InstanceHandle array = RovaAPI_NewArray(kInt, "");
  RovaAPI_SetMapItemValue(array, 1, 1);
  RovaAPI_ClearMap(array);
  EXPECT_EQ(RovaAPI_GetMapCount(array), 0u);
  EXPECT_EQ(RovaAPI_GetMapKeyMetaType(array), 0u);
  EXPECT_EQ(RovaAPI_GetMapValueMetaName(array), nullptr);
  EXPECT_FALSE(RovaAPI_RemoveMapKey(array, 1));
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), 0u);
  const uint32_t before = RovaAPI_GetObjectsCount();
  EXPECT_EQ(RovaAPI_GetMapIter(array), 0u);
  EXPECT_EQ(RovaAPI_GetMapIter(RovaAPI_NewObject("Shop.Item")), 0u);
  // The one new instance is the object made for the second call; the refused calls created no
  // iterator.
  EXPECT_EQ(RovaAPI_GetObjectsCount(), before + 1);
  // A null name is refused even for int, which takes no name; an empty string is how to give none.
  EXPECT_EQ(RovaAPI_NewMap(kInt, kInt, nullptr, ""), 0u);
  EXPECT_EQ(RovaAPI_NewMap(kInt, kInt, "", nullptr), 0u);
}

}  // namespace
}  // namespace rova::testing
