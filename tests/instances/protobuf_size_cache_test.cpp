#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "instances/container_test_support.h"
#include "rovart/rova_api.h"

namespace rova::testing {
namespace {

constexpr uint32_t kString = 7, kObject = 4096;

// A write sizes the tree once and frames every nested object with the size
// it kept. Whatever changes between two writes (a text deep down that
// widens its parents' length prefixes, a child emptied or replaced, a shared
// child written alone in between), the second write gives the bytes of a
// tree that was never written before.
class ProtobufSizeCacheTest : public ContainerTest {
 protected:
  static std::string Bytes(InstanceHandle handle) {
    const RovaBuffer buffer = RovaAPI_SerializeToProtobuf(handle);
    return std::string(reinterpret_cast<const char*>(buffer.data),
                       static_cast<size_t>(buffer.length));
  }
  static InstanceHandle Field(InstanceHandle object, const char* name) {
    return RovaAPI_GetFieldValue(object, name);
  }
  static void SetItem(InstanceHandle item, int32_t id, const std::string& name) {
    RovaAPI_SetFieldValue(item, "id", PackInt32Slot(id));
    RovaAPI_SetFieldValue(item, "name", Text(name.c_str()));
  }
  // A Shop.Rich whose basket holds `item` in its array and under two map
  // keys, and whose by_id map holds it too: four places, three depths.
  static InstanceHandle NewRichAround(InstanceHandle item) {
    const InstanceHandle rich = RovaAPI_NewObject("Shop.Rich");
    RovaAPI_RetainObject(rich);
    const InstanceHandle basket = Field(rich, "basket");
    RovaAPI_SetFieldValue(basket, "count", PackInt32Slot(3));
    const InstanceHandle items = Field(basket, "items");
    RovaAPI_ResizeArray(items, 2);
    RovaAPI_SetArrayItemValue(items, 0, item);
    RovaAPI_SetArrayItemValue(items, 1, item);
    RovaAPI_SetMapItemValue(Field(basket, "stock"), Text("a"), item);
    RovaAPI_SetMapItemValue(Field(rich, "by_id"), PackInt32Slot(9), item);
    return rich;
  }
  // The bytes of a tree built afresh around an item of `id` and `name`.
  static std::string FreshBytes(int32_t id, const std::string& name) {
    const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
    SetItem(item, id, name);
    const InstanceHandle rich = NewRichAround(item);
    const std::string bytes = Bytes(rich);
    RovaAPI_ReleaseObject(rich);
    return bytes;
  }
};

TEST_F(ProtobufSizeCacheTest, ChangesBetweenWritesGiveTheBytesOfAFreshTree) {
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  SetItem(item, 1, "x");
  const InstanceHandle rich = NewRichAround(item);
  ASSERT_EQ(Bytes(rich), FreshBytes(1, "x"));

  // Lengths past 127 take a second varint byte at every level above.
  const std::string long_name(300, 'n');
  const struct {
    int32_t id;
    std::string name;
  } steps[] = {{1, long_name}, {-7, "y"}, {0, ""}, {5, long_name + long_name}, {1, "x"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name.size());
    SetItem(item, step.id, step.name);
    EXPECT_EQ(Bytes(rich), FreshBytes(step.id, step.name));
  }
  RovaAPI_ReleaseObject(rich);
}

TEST_F(ProtobufSizeCacheTest, AChildWrittenAloneInBetweenLeavesTheTreeRight) {
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  SetItem(item, 2, "short");
  const InstanceHandle rich = NewRichAround(item);
  const InstanceHandle basket = Field(rich, "basket");
  ASSERT_EQ(Bytes(rich), FreshBytes(2, "short"));

  SetItem(item, 2, std::string(200, 'b'));
  Bytes(basket);  // sizes only the basket's subtree
  SetItem(item, 4, std::string(150, 'c'));
  Bytes(item);
  EXPECT_EQ(Bytes(rich), FreshBytes(4, std::string(150, 'c')));
  RovaAPI_ReleaseObject(rich);
}

TEST_F(ProtobufSizeCacheTest, AReplacedChildIsSizedAnew) {
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  SetItem(item, 1, std::string(400, 'o'));
  const InstanceHandle rich = NewRichAround(item);
  Bytes(rich);

  // A new basket around a smaller item, put in the old basket's place.
  const InstanceHandle small = RovaAPI_NewObject("Shop.Item");
  SetItem(small, 6, "s");
  const InstanceHandle other = NewRichAround(small);
  RovaAPI_SetFieldValue(rich, "basket", Field(other, "basket"));
  RovaAPI_SetMapItemValue(Field(rich, "by_id"), PackInt32Slot(9), small);
  RovaAPI_ReleaseObject(other);
  EXPECT_EQ(Bytes(rich), FreshBytes(6, "s"));
  RovaAPI_ReleaseObject(rich);
}

TEST_F(ProtobufSizeCacheTest, ContainerRootsFrameTheirObjectsWithFreshSizes) {
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  SetItem(item, 1, "x");
  const InstanceHandle array = RovaAPI_NewArray(kObject, "Shop.Item");
  RovaAPI_RetainObject(array);
  RovaAPI_ResizeArray(array, 1);
  RovaAPI_SetArrayItemValue(array, 0, item);
  const InstanceHandle map = RovaAPI_NewMap(kString, kObject, "", "Shop.Item");
  RovaAPI_RetainObject(map);
  RovaAPI_SetMapItemValue(map, Text("k"), item);
  Bytes(array);
  Bytes(map);

  SetItem(item, 1, std::string(130, 'z'));
  const std::string body = Bytes(item);
  ASSERT_EQ(body.size(), 2u + 3u + 130u);  // id, then name's key, 2-byte length, text
  // An array element: key 0, length 2 bytes, the body.
  EXPECT_EQ(Bytes(array), std::string("\x02\x87\x01", 3) + body);
  // A map entry: key 0, its length, the key field "k", the value field framed.
  EXPECT_EQ(Bytes(map), std::string("\x02\x8D\x01\x0A\x01k\x12\x87\x01", 9) + body);
  RovaAPI_ReleaseObject(array);
  RovaAPI_ReleaseObject(map);
}

TEST_F(ProtobufSizeCacheTest, MapEntriesAreFramedWithTheirFreshSizes) {
  // Each entry keeps the body size of the last sizing; values that widen,
  // keys that come and go between writes.
  const InstanceHandle map = RovaAPI_NewMap(kString, kString, "", "");
  RovaAPI_RetainObject(map);
  RovaAPI_SetMapItemValue(map, Text("k"), Text("v"));
  ASSERT_EQ(Bytes(map), std::string("\x02\x06\x0A\x01k\x12\x01v", 8));
  const std::string wide(200, 'w');
  RovaAPI_SetMapItemValue(map, Text("k"), Text(wide.c_str()));
  RovaAPI_SetMapItemValue(map, Text("j"), Text(""));
  EXPECT_EQ(Bytes(map), std::string("\x02\x05\x0A\x01j\x12\x00", 7) +
                            std::string("\x02\xCE\x01\x0A\x01k\x12\xC8\x01", 9) + wide);
  RovaAPI_RemoveMapKey(map, Text("k"));
  EXPECT_EQ(Bytes(map), std::string("\x02\x05\x0A\x01j\x12\x00", 7));
  RovaAPI_ReleaseObject(map);
}

}  // namespace
}  // namespace rova::testing
