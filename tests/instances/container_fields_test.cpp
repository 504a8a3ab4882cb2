/*
 * Tests the container fields of Shop.Basket: which children a new object gets, which containers a
 * field accepts, and how JSON and protobuf input reach them. The tests go through the handle-based
 * API, and step down to the instance itself where they read into an object that already exists.
 * The two readers differ: JSON puts a new child in place of the old one, while protobuf adds to
 * the child that is there. The fixture supplies the schema, so field numbers in the byte strings
 * follow the order of the fields in Shop.Basket.
 */
#include <google/protobuf/io/coded_stream.h>

#include <string>

#include <gtest/gtest.h>

#include "instances/container_test_support.h"
#include "rovart/rova_api.h"

namespace rova::testing {
namespace {

// Type codes as the API takes them. The name argument beside a code matters for enum and object
// types; for scalars the tests pass an empty or arbitrary one.
constexpr uint32_t kInt = 1, kString = 7, kEnum = 6, kObject = 4096;

// ARRAY and MAP fields of objects: children made with the object, typed
// writes, and reading and writing through them.
using ContainerFieldsTest = ContainerTest;

TEST_F(ContainerFieldsTest, NewObjectsHoldNewContainersOfTheDeclaredTypes) {
  const InstanceHandle basket = RovaAPI_NewObject("Shop.Basket");
  struct Case {
    const char* field;
    const char* meta_name;
  };
  for (const Case& c :
       {Case{"counts", "int[]"}, Case{"labels", "<int, string>"}, Case{"items", "Shop.Item[]"},
        Case{"stock", "<string, Shop.Item>"}, Case{"colors", "Shop.Color[]"}}) {
    // Reading a container field yields the child's handle, not a copy. The count of 1 checked
    // below is the reference the basket's field holds.
    const InstanceHandle child = RovaAPI_GetFieldValue(basket, c.field);
    EXPECT_GT(child, basket) << c.field;  // drawn after the object's handle
    EXPECT_EQ(RefCount(child), 1) << c.field;
    EXPECT_STREQ(RovaAPI_GetInstanceMetaName(child), c.meta_name);
    EXPECT_EQ(RovaAPI_GetInstanceVersion(child), 0u);
  }
  // The basket and its five containers: 1 + 5 = 6.
  EXPECT_EQ(LiveCount(), 6u);
  // A fresh object is not yet retained, so one retain and one release bring its count back to
  // zero, which destroys it. The children go with it because the field held their only reference.
  RovaAPI_RetainObject(basket);
  RovaAPI_ReleaseObject(basket);
  EXPECT_EQ(LiveCount(), 0u);
}

TEST_F(ContainerFieldsTest, FieldsTakeOnlyContainersOfTheirDeclaredTypes) {
  const InstanceHandle basket = RovaAPI_NewObject("Shop.Basket");
  const InstanceHandle counts = RovaAPI_GetFieldValue(basket, "counts");
  const InstanceHandle labels = RovaAPI_GetFieldValue(basket, "labels");
  // Three ways to miss: a wrong scalar element type, a map where an array is declared, and an
  // array of a different struct. A refused set leaves the field's old handle in place.
  const InstanceHandle refused_arrays[] = {RovaAPI_NewArray(kString, ""), labels,
                                           RovaAPI_NewArray(kObject, "Shop.Other")};
  for (const InstanceHandle handle : refused_arrays) {
    RovaAPI_SetFieldValue(basket, "counts", handle);
    RovaAPI_SetFieldValue(basket, "items", handle);
  }
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "counts"), counts);
  // The same three misses for maps. The first has the wrong key type for labels and the wrong
  // value type for stock; counts is an array.
  const InstanceHandle refused_maps[] = {RovaAPI_NewMap(kString, kString, "", ""), counts,
                                         RovaAPI_NewMap(kString, kObject, "", "Shop.Other")};
  for (const InstanceHandle handle : refused_maps) {
    RovaAPI_SetFieldValue(basket, "labels", handle);
    RovaAPI_SetFieldValue(basket, "stock", handle);
  }
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "labels"), labels);

  // Another container of the same types is taken, whatever name spells a
  // scalar element type; enum elements must name the same enum.
  const InstanceHandle other_counts = RovaAPI_NewArray(kInt, "whatever");
  RovaAPI_SetFieldValue(basket, "counts", other_counts);
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "counts"), other_counts);
  // The field held the only reference to the old array, so replacing it destroys that array at
  // once.
  EXPECT_FALSE(IsLive(counts));
  RovaAPI_SetFieldValue(basket, "colors", RovaAPI_NewArray(kEnum, "Color"));  // unknown name
  const InstanceHandle colors = RovaAPI_NewArray(kEnum, "Shop.Color");
  RovaAPI_SetFieldValue(basket, "colors", colors);
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "colors"), colors);
  const InstanceHandle stock = RovaAPI_NewMap(kString, kObject, "", "Shop.Item");
  RovaAPI_SetFieldValue(basket, "stock", stock);
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "stock"), stock);
}

TEST_F(ContainerFieldsTest, JsonReplacesTheChildrenThatHaveAMember) {
  const InstanceHandle basket = RovaAPI_NewObject("Shop.Basket");
  // Keeps the basket alive until the release at the end, which must then take every remaining
  // child down with it.
  RovaAPI_RetainObject(basket);
  const InstanceHandle counts = RovaAPI_GetFieldValue(basket, "counts");
  const InstanceHandle labels = RovaAPI_GetFieldValue(basket, "labels");
  const InstanceHandle items = RovaAPI_GetFieldValue(basket, "items");
  rapidjson::Document doc;
  // One member of each sort: a fitting array, a fitting map, a null and a number where a map
  // belongs. There is no member for colors, so that child is left alone and is still written as []
  // below.
  doc.Parse("{\"counts\": [1, 2], \"labels\": {\"4\": \"four\"}, \"items\": null, \"stock\": 5}");
  // Reads into the existing basket through its instance; the deserialize calls of the API would
  // make a new object instead.
  GetRuntime().FindInstance(basket)->ReadJson(doc);
  const InstanceHandle new_counts = RovaAPI_GetFieldValue(basket, "counts");
  EXPECT_NE(new_counts, counts);
  EXPECT_FALSE(IsLive(counts));
  EXPECT_FALSE(IsLive(labels));
  EXPECT_FALSE(IsLive(items));
  // A null member drops the old child and leaves the field at 0, unlike the wrong kind of value
  // given for stock.
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "items"), 0u);
  EXPECT_EQ(RovaAPI_GetArrayCount(new_counts), 2);
  // A new container has version 0, so reading two elements counts as one change and not as two.
  EXPECT_EQ(RovaAPI_GetInstanceVersion(new_counts), 1u);
  // JSON member names are text; for an int key "4" is converted, and the entry is found under the
  // number 4.
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(RovaAPI_GetFieldValue(basket, "labels"), 4)), "four");
  // A member of the wrong kind gives a new default child.
  EXPECT_EQ(RovaAPI_GetMapCount(RovaAPI_GetFieldValue(basket, "stock")), 0u);
  EXPECT_STREQ(
      RovaAPI_SerializeToJson(basket),
      "{\n  \"count\": 0,\n  \"counts\": [\n    1,\n    2\n  ],\n  \"labels\": {\n"
      "    \"4\": \"four\"\n  },\n  \"items\": null,\n  \"stock\": {},\n  \"colors\": []\n}");
  RovaAPI_ReleaseObject(basket);
  EXPECT_EQ(LiveCount(), 0u);
}

TEST_F(ContainerFieldsTest, ProtobufReadsInPlaceAndHandsTheNextTagBack) {
  // counts (2), labels (3), items (4), stock (5), colors (6), interleaved
  // with count (1): each container hands back the first tag of another field.
  const std::string bytes = Bytes({0x10, 0x01, 0x10, 0x02,                    // counts 1, 2
                                   0x1A, 0x05, 0x08, 0x01, 0x12, 0x01, 0x61,  // labels 1 -> a
                                   0x08, 0x07,                                // count 7
                                   0x22, 0x02, 0x08, 0x09, 0x22, 0x00,        // items {9}, {}
                                   0x2A, 0x07, 0x0A, 0x01, 0x6B, 0x12, 0x02, 0x08, 0x03,  // stock
                                   0x30, 0x02, 0x10, 0x03});  // colors 2; counts 3
  const InstanceHandle basket = RovaAPI_NewObject("Shop.Basket");
  const InstanceHandle counts = RovaAPI_GetFieldValue(basket, "counts");
  RovaAPI_ResizeArray(counts, 1);
  // Leaves one element in the array before the read, so appending gives 50, 1, 2, 3 and replacing
  // would give only three elements.
  RovaAPI_SetArrayItemValue(counts, 0, 50);
  google::protobuf::io::CodedInputStream stream(Data(bytes), Length(bytes));
  // The result is the tag left over for a caller to handle. It is 0 here because the input ends
  // with the basket's own last field.
  EXPECT_EQ(GetRuntime().FindInstance(basket)->ReadProtobuf(stream), 0u);
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "counts"), counts);  // read in place, appended to
  ASSERT_EQ(RovaAPI_GetArrayCount(counts), 4);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(counts, 0), 50u);
  // This 3 comes from the last two bytes, after all the other fields: the array can be entered
  // again later in the same input.
  EXPECT_EQ(RovaAPI_GetArrayItemValue(counts, 3), 3u);
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "count"), 7u);
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(RovaAPI_GetFieldValue(basket, "labels"), 1)), "a");
  const InstanceHandle items = RovaAPI_GetFieldValue(basket, "items");
  ASSERT_EQ(RovaAPI_GetArrayCount(items), 2);
  EXPECT_EQ(RovaAPI_GetFieldValue(RovaAPI_GetArrayItemValue(items, 0), "id"), 9u);
  const InstanceHandle stock = RovaAPI_GetFieldValue(basket, "stock");
  EXPECT_EQ(RovaAPI_GetFieldValue(RovaAPI_GetMapItemValue(stock, Text("k")), "id"), 3u);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(RovaAPI_GetFieldValue(basket, "colors"), 0), 2u);

  // Written back: fields in order, each container's entries together.
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(basket)),
            "08 07 10 32 10 01 10 02 10 03 1A 05 08 01 12 01 61 22 02 08 09 22 00 "
            "2A 07 0A 01 6B 12 02 08 03 30 02");
}

TEST_F(ContainerFieldsTest, ChildrenThatCannotReadSkipTheirEntries) {
  // A field whose child was set to 0 skips its entries.
  const InstanceHandle basket = RovaAPI_NewObject("Shop.Basket");
  RovaAPI_SetFieldValue(basket, "counts", 0);
  RovaAPI_SetFieldValue(basket, "labels", 0);
  // The labels entry is only two bytes long, 08 01. The following 12 01 61 is therefore read by
  // the basket as field 2 with a length-delimited payload, which is skipped too, and 08 04 still
  // sets count to 4.
  const std::string bytes =
      Bytes({0x10, 0x05, 0x1A, 0x02, 0x08, 0x01, 0x12, 0x01, 0x61, 0x08, 0x04});
  google::protobuf::io::CodedInputStream stream(Data(bytes), Length(bytes));
  GetRuntime().FindInstance(basket)->ReadProtobuf(stream);
  EXPECT_EQ(RovaAPI_GetFieldValue(basket, "count"), 4u);
  // Protobuf writes nothing for a missing container and nothing for an empty one, so only count is
  // left. The JSON below does tell them apart: null against [] or {}.
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(basket)), "08 04");
  EXPECT_STREQ(RovaAPI_SerializeToJson(basket),
               "{\n  \"count\": 4,\n  \"counts\": null,\n  \"labels\": null,\n  \"items\": [],\n"
               "  \"stock\": {},\n  \"colors\": []\n}");
}

}  // namespace
}  // namespace rova::testing
