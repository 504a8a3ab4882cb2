/*
 * Pins the exact JSON text and protobuf bytes that maps produce, and how the readers treat partial
 * or unfit input. Maps are filled through the C API or by a reader, written out and compared, and
 * several are read back into a second map. In protobuf an entry is a length-delimited record with
 * the key as field 1 and the value as field 2; a map written alone puts tag 02 before each entry,
 * while a map inside an object uses the tag of its field. Reading does not count as a change, so
 * the version stays where it was.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "instances/container_test_support.h"
#include "rovart/rova_api.h"

namespace rova::testing {
namespace {

constexpr uint32_t kInt = 1, kLong = 2, kFloat = 3, kDouble = 4, kBool = 5, kEnum = 6, kString = 7,
                   kMesh = 17, kArray = 256, kObject = 4096;

using MapSerializationTest = ContainerTest;

// --- JSON ---

TEST_F(MapSerializationTest, MemberNamesByKeyType) {
  struct Case {
    uint32_t key_type;
    RovaValueSlot key;
    // The name as it stands in the text, that is after JSON escaping.
    const char* name;
  };
  // A bool key of 7 is stored as true and written as "1", and looking up 7 in the copy still finds
  // it. The long key is one below INT32_MIN, so it would not survive a path through 32 bits.
  // Floats are written with up to nine significant digits and doubles with up to seventeen, enough
  // to read the same number back: 0.1f becomes 0.100000001.
  const Case cases[] = {
      {kInt, PackInt32Slot(-5), "-5"},
      {kInt, 0, "0"},
      {kEnum, PackInt32Slot(2), "2"},
      {kLong, static_cast<RovaValueSlot>(-2147483649ll), "-2147483649"},
      {kBool, 7, "1"},
      {kBool, 0, "0"},
      {kFloat, PackFloatSlot(0.1f), "0.100000001"},
      {kFloat, PackFloatSlot(1e10f), "1e+10"},
      {kDouble, PackDoubleSlot(0.1), "0.10000000000000001"},
      {kDouble, PackDoubleSlot(-0.0), "-0"},
      {kString, Text("na\"me"), "na\\\"me"},
  };
  for (const Case& c : cases) {
    const InstanceHandle map = RovaAPI_NewMap(c.key_type, kInt, "Shop.Color", "");
    RovaAPI_SetMapItemValue(map, c.key, 3);
    const std::string expected = std::string("{\n  \"") + c.name + "\": 3\n}";
    EXPECT_EQ(RovaAPI_SerializeToJson(map), expected);
    // Reading the text back gives the same key.
    const InstanceHandle copy = RovaAPI_DeserializeMapFromJson(RovaAPI_SerializeToJson(map),
                                                               c.key_type, kInt, "Shop.Color", "");
    EXPECT_EQ(RovaAPI_GetMapItemValue(copy, c.key), 3u) << c.name;
    EXPECT_EQ(RovaAPI_GetInstanceVersion(copy), 0u);
  }
}

TEST_F(MapSerializationTest, IntKeysReadBackWhateverTheMask) {
  const InstanceHandle map = RovaAPI_NewMap(kInt, kInt, "", "");
  RovaAPI_SetMapItemValue(map, PackInt32Slot(-1), 1);
  RovaAPI_SetMapItemValue(map, 0, 2);
  const std::string text = RovaAPI_SerializeToJson(map);
  EXPECT_EQ(text, "{\n  \"-1\": 1,\n  \"0\": 2\n}");
  // The first map was filled under the old mask, so from here on only its text and the copy are
  // used. The text holds plain numbers and does not depend on the mask.
  IntValueMask ^= 0x13572468u;  // as a link would redraw it
  const InstanceHandle copy = RovaAPI_DeserializeMapFromJson(text.c_str(), kInt, kInt, "", "");
  EXPECT_EQ(RovaAPI_GetMapItemValue(copy, PackInt32Slot(-1)), 1u);
  EXPECT_EQ(RovaAPI_GetMapItemValue(copy, 0), 2u);
  EXPECT_EQ(RovaAPI_SerializeToJson(copy), text);
}

TEST_F(MapSerializationTest, JsonReadMergesWithoutAVersionStep) {
  const InstanceHandle map = RovaAPI_NewMap(kInt, kString, "", "");
  RovaAPI_SetMapItemValue(map, 1, Text("one"));
  const uint32_t version = RovaAPI_GetInstanceVersion(map);
  rapidjson::Document doc;
  // "x" has no leading digits and 99999999999 exceeds the int range, so both are skipped. "12abc"
  // is read up to its first letter and becomes 12, and the second "3" replaces the first. Together
  // with key 1 from above this leaves 1, 2, 3 and 12, hence a count of 4.
  doc.Parse(
      "{\"2\": \"two\", \"x\": \"skipped\", \"12abc\": \"twelve\", \"3\": \"a\", "
      "\"3\": \"last\", \"99999999999\": \"out of range\"}");
  // Called on the instance itself, because the API function makes a new map and could not show a
  // merge.
  GetRuntime().FindInstance(map)->ReadJson(doc);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), version);
  EXPECT_EQ(RovaAPI_GetMapCount(map), 4u);
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(map, 1)), "one");
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(map, 2)), "two");
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(map, 12)), "twelve");
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(map, 3)), "last");
  // An array has no members to read, so the map keeps its four entries.
  doc.Parse("[1, 2]");
  GetRuntime().FindInstance(map)->ReadJson(doc);
  EXPECT_EQ(RovaAPI_GetMapCount(map), 4u);
}

TEST_F(MapSerializationTest, UnfitJsonValuesStartAsTheZeroValue) {
  struct Case {
    uint32_t value_type;
    const char* json;
    const char* written;
  };
  // Nothing is converted between kinds: 1.5 is not cut to 1 for a long, and the whole number 1 is
  // not taken for a float. The key is stored all the same, so the count is 1 in each case.
  const Case cases[] = {
      {kInt, "{\"1\": \"text\"}", "{\n  \"1\": 0\n}"},
      {kEnum, "{\"1\": null}", "{\n  \"1\": 0\n}"},
      {kLong, "{\"1\": 1.5}", "{\n  \"1\": 0\n}"},
      {kFloat, "{\"1\": 1}", "{\n  \"1\": 0.0\n}"},
      {kDouble, "{\"1\": true}", "{\n  \"1\": 0.0\n}"},
      {kBool, "{\"1\": 0}", "{\n  \"1\": false\n}"},
      {kString, "{\"1\": 5}", "{\n  \"1\": \"\"\n}"},
  };
  for (const Case& c : cases) {
    const InstanceHandle map = RovaAPI_DeserializeMapFromJson(c.json, kInt, c.value_type, "", "");
    EXPECT_EQ(RovaAPI_GetMapCount(map), 1u);
    EXPECT_EQ(RovaAPI_SerializeToJson(map), std::string(c.written));
    if (c.value_type != kString) {
      EXPECT_EQ(RovaAPI_GetMapItemValue(map, 1), 0u);
    }
  }
}

TEST_F(MapSerializationTest, ObjectValuesInJson) {
  const InstanceHandle map =
      RovaAPI_DeserializeMapFromJson("{\"a\": null, \"b\": {\"id\": 7, \"name\": \"x\"}, \"c\": 3}",
                                     kString, kObject, "", "Shop.Item");
  // A null member gives a null reference, an object is read into a new item, and a number gives an
  // item with its default fields.
  ASSERT_EQ(RovaAPI_GetMapCount(map), 3u);
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, Text("a")), 0u);
  EXPECT_EQ(RovaAPI_GetFieldValue(RovaAPI_GetMapItemValue(map, Text("b")), "id"), 7u);
  EXPECT_NE(RovaAPI_GetMapItemValue(map, Text("c")), 0u);  // a default object
  EXPECT_STREQ(RovaAPI_SerializeToJson(map),
               "{\n  \"a\": null,\n  \"b\": {\n    \"id\": 7,\n    \"name\": \"x\"\n  },\n"
               "  \"c\": {\n    \"id\": 0,\n    \"name\": null\n  }\n}");
  // A value type that cannot be made stores null references.
  const InstanceHandle unknown =
      RovaAPI_DeserializeMapFromJson("{\"a\": {}}", kString, kObject, "", "Nope");
  EXPECT_TRUE(RovaAPI_GetMapContainsKey(unknown, Text("a")));
  EXPECT_EQ(RovaAPI_GetMapItemValue(unknown, Text("a")), 0u);
}

TEST_F(MapSerializationTest, JsonStaysWellFormedForNullTextsAndFormlessValues) {
  const InstanceHandle texts = RovaAPI_NewMap(kString, kString, "", "");
  // A slot of 0 stands for a null text here; as key and as value it ends up as the empty text.
  RovaAPI_SetMapItemValue(texts, 0, 0);
  RovaAPI_SetMapItemValue(texts, Text("b"), 0);
  EXPECT_STREQ(RovaAPI_SerializeToJson(texts), "{\n  \"\": \"\",\n  \"b\": \"\"\n}");
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(texts)), "02 04 0A 00 12 00 02 05 0A 01 62 12 00");

  // JSON leaves out entries whose value has no written form, which gives an empty object. Protobuf
  // still writes the key: in 02 02 08 01 the second 02 is the length and 08 01 is key 1.
  for (const uint32_t value_type : {kMesh, kArray}) {
    const InstanceHandle formless = RovaAPI_NewMap(kInt, value_type, "", "");
    RovaAPI_SetMapItemValue(formless, 1, 1);
    EXPECT_STREQ(RovaAPI_SerializeToJson(formless), "{}");
    // Entries without a value field; read back they are dropped.
    EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(formless)), "02 02 08 01");
    const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(formless);
    const InstanceHandle copy =
        RovaAPI_DeserializeMapFromProtobuf(bytes.data, bytes.length, kInt, value_type, "", "");
    EXPECT_EQ(RovaAPI_GetMapCount(copy), 0u);
  }
}

TEST_F(MapSerializationTest, FailedJsonLeavesNothingBehind) {
  const uint32_t before = RovaAPI_GetObjectsCount();
  EXPECT_EQ(RovaAPI_DeserializeMapFromJson("{\"a\":", kString, kInt, "", ""), 0u);
  EXPECT_EQ(RovaAPI_DeserializeMapFromJson(nullptr, kString, kInt, "", ""), 0u);
  // The text is valid here, so the null type name alone makes the call fail.
  EXPECT_EQ(RovaAPI_DeserializeMapFromJson("{}", kString, kInt, nullptr, ""), 0u);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), before);
  const InstanceHandle empty = RovaAPI_DeserializeMapFromJson("{}", kString, kInt, "", "");
  EXPECT_STREQ(RovaAPI_SerializeToJson(empty), "{}");
}

// --- Protobuf ---

TEST_F(MapSerializationTest, BytesByThemselvesAndNested) {
  const InstanceHandle basket = RovaAPI_NewObject("Shop.Basket");
  // The map comes with the new object and is filled in place, so its entries show up when the
  // basket is written.
  const InstanceHandle labels = RovaAPI_GetFieldValue(basket, "labels");
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(labels)), "");
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(basket)), "");
  RovaAPI_SetMapItemValue(labels, 1, Text("a"));
  // Here 02 is the entry tag, 05 the length, 08 01 the key 1 and 12 01 61 the value "a". In the
  // basket only the tag differs: 1A is field 3 with wire type 2 (3 * 8 + 2).
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(labels)), "02 05 08 01 12 01 61");
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(basket)), "1A 05 08 01 12 01 61");
  RovaAPI_SetMapItemValue(labels, 0, Text(""));  // defaults are written too
  // Key 0 was set last but comes first, since entries are written in key order.
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(labels)), "02 04 08 00 12 00 02 05 08 01 12 01 61");

  const std::string alone = Bytes({0x02, 0x05, 0x08, 0x01, 0x12, 0x01, 0x61});
  const InstanceHandle map =
      RovaAPI_DeserializeMapFromProtobuf(Data(alone), Length(alone), kInt, kString, "", "");
  EXPECT_EQ(RovaAPI_GetMapCount(map), 1u);
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(map, 1)), "a");
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), 0u);

  // Nested: a following field goes back to the object's reader.
  const std::string nested = Bytes({0x1A, 0x05, 0x08, 0x01, 0x12, 0x01, 0x61, 0x08, 0x09, 0x1A,
                                    0x05, 0x08, 0x02, 0x12, 0x01, 0x62});
  // The bytes hold a label, then 08 09 for count, then another label. Entries of one map need not
  // be adjacent; the later one is added to the first, which gives two.
  const InstanceHandle copy =
      RovaAPI_DeserializeObjectFromProtobuf(Data(nested), Length(nested), "Shop.Basket");
  const InstanceHandle read = RovaAPI_GetFieldValue(copy, "labels");
  EXPECT_EQ(RovaAPI_GetFieldValue(copy, "count"), 9u);
  EXPECT_EQ(RovaAPI_GetMapCount(read), 2u);
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(read, 2)), "b");
  EXPECT_EQ(RovaAPI_GetInstanceVersion(read), 0u);
}

TEST_F(MapSerializationTest, EntriesWithoutAValueFieldInOrderAreDropped) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t count;
  };
  // A pair is stored when a value field of the right wire type follows its key, so one record with
  // two pairs yields two entries. In the wire type case 10 is field 2 as a varint where a text is
  // expected. The leading 05 announces four bytes, which are skipped before the good entry. The
  // truncated text promises five bytes and has one, yet its entry counts. Eleven FF bytes exceed
  // the ten that a varint may take.
  const Case cases[] = {
      {"value before key", Bytes({0x02, 0x05, 0x12, 0x01, 0x61, 0x08, 0x01}), 0},
      {"no value", Bytes({0x02, 0x02, 0x08, 0x01}), 0},
      {"value of another wire type", Bytes({0x02, 0x04, 0x08, 0x01, 0x10, 0x05}), 0},
      {"two pairs in one entry",
       Bytes({0x02, 0x0A, 0x08, 0x01, 0x12, 0x01, 0x61, 0x08, 0x02, 0x12, 0x01, 0x62}), 2},
      {"an entry of another wire type, then a good one",
       Bytes({0x05, 1, 2, 3, 4, 0x02, 0x05, 0x08, 0x03, 0x12, 0x01, 0x63}), 1},
      {"a zero byte ends the read", Bytes({0x00, 0x02, 0x05, 0x08, 0x03, 0x12, 0x01, 0x63}), 0},
      {"truncated", Bytes({0x02, 0x05, 0x08, 0x01, 0x12, 0x05, 0x61}), 1},
      {"garbage", std::string(11, '\xFF'), 0},
      {"empty", std::string(), 0},
  };
  for (const Case& c : cases) {
    const InstanceHandle map =
        RovaAPI_DeserializeMapFromProtobuf(Data(c.bytes), Length(c.bytes), kInt, kString, "", "");
    // Malformed bytes still give a map with whatever was read, unlike malformed JSON, which gives
    // 0.
    ASSERT_NE(map, 0u) << c.what;
    EXPECT_EQ(RovaAPI_GetMapCount(map), c.count) << c.what;
  }
}

TEST_F(MapSerializationTest, ObjectValuesInProtobuf) {
  const InstanceHandle map = RovaAPI_NewMap(kString, kObject, "", "Shop.Item");
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  RovaAPI_SetFieldValue(item, "id", 2);
  RovaAPI_SetMapItemValue(map, Text("a"), 0);
  RovaAPI_SetMapItemValue(map, Text("b"), item);
  RovaAPI_SetMapItemValue(map, Text("c"), RovaAPI_NewObject("Shop.Item"));
  // The null under "a" and the default item under "c" both become 12 00, so the difference is lost
  // in the bytes. In "b", 12 02 08 02 is an item of two bytes with id 2.
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(map)),
            "02 05 0A 01 61 12 00 02 07 0A 01 62 12 02 08 02 02 05 0A 01 63 12 00");
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(map);
  const std::string copy_bytes(reinterpret_cast<const char*>(bytes.data), bytes.length);
  const InstanceHandle copy = RovaAPI_DeserializeMapFromProtobuf(
      Data(copy_bytes), Length(copy_bytes), kString, kObject, "", "Shop.Item");
  ASSERT_EQ(RovaAPI_GetMapCount(copy), 3u);
  // 12 00 is a new default object, not a null value.
  EXPECT_NE(RovaAPI_GetMapItemValue(copy, Text("a")), 0u);
  EXPECT_EQ(RovaAPI_GetFieldValue(RovaAPI_GetMapItemValue(copy, Text("b")), "id"), 2u);
  // Nested in an object as field 5, read back in place.
  const InstanceHandle basket = RovaAPI_NewObject("Shop.Basket");
  RovaAPI_SetMapItemValue(RovaAPI_GetFieldValue(basket, "stock"), Text("b"), item);
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(basket)), "2A 07 0A 01 62 12 02 08 02");
}

}  // namespace
}  // namespace rova::testing
