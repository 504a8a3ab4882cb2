/*
 * Tests how objects are written to JSON and protobuf and read back, from exact output to damaged
 * input. Filled objects from the two builder functions are compared with hex constants, and those
 * same constants are the input for reading, size and truncation tests. A reader given malformed
 * protobuf keeps what it has read so far and still returns an object, while malformed JSON gives
 * handle 0 and leaves no instance behind. The hex helpers share one spelling, two digits a byte
 * with one space between, and depend on it.
 */
#include "instances/instance_serialization.h"

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/runtime.h"
#include "core/value.h"
#include "instances/test_registry.h"
#include "rovart/rova_api.h"

namespace rova {
namespace {

using testing::CapturedLog;
using testing::InstanceTest;

// Upper-case digits with single spaces and none at the ends, so the result can be compared
// directly with the constants below.
std::string ToHex(const uint8_t* data, int32_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int32_t i = 0; i < length; ++i) {
    if (!hex.empty()) hex += ' ';
    hex += kDigits[data[i] >> 4];
    hex += kDigits[data[i] & 15];
  }
  return hex;
}

std::string ProtobufHex(InstanceHandle handle) {
  const RovaBuffer buffer = RovaAPI_SerializeToProtobuf(handle);
  return ToHex(buffer.data, buffer.length);
}

// Steps three characters at a time: "08 05" has 5 characters and is read at 0 and 3. An empty
// string gives no bytes, and a second space between two bytes would shift all that follow.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Empty input still comes from a non-null pointer: a null one is refused.
InstanceHandle ReadSample(const std::vector<uint8_t>& bytes) {
  static const uint8_t kNoByte = 0;
  return RovaAPI_DeserializeObjectFromProtobuf(bytes.empty() ? &kNoByte : bytes.data(),
                                               static_cast<int32_t>(bytes.size()), "Test.Sample");
}

// A Test.Sample with a value in every field that has a form.
InstanceHandle NewFilledSample() {
  // The field s stays unset on purpose, which shows a null text in JSON and a missing field in
  // protobuf.
  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  RovaAPI_SetFieldValue(sample, "i", PackInt32Slot(-1));
  // 2 to the power of 31, one more than an int can hold, so a cut to 32 signed bits would show.
  RovaAPI_SetFieldValue(sample, "l", 2147483648ull);
  RovaAPI_SetFieldValue(sample, "f", PackFloatSlot(0.1f));
  RovaAPI_SetFieldValue(sample, "d", PackDoubleSlot(1.0));
  RovaAPI_SetFieldValue(sample, "b", 1);
  RovaAPI_SetFieldValue(sample, "e", 2);
  // The item was created along with the sample; its handle is fetched and the child is changed in
  // place.
  RovaAPI_SetFieldValue(RovaAPI_GetFieldValue(sample, "item"), "id", 5);
  return sample;
}

// Each key is the field number times 8 plus the wire type: item is field 8 with a length, 8 * 8 +
// 2 = 0x42. The int -1 is extended to 64 bits before it is written, hence ten varint bytes. The
// lines add up to 11 + 6 + 5 + 9 + 2 + 2 + 4 = 39 bytes.
constexpr const char* kFilledSampleHex =
    "08 FF FF FF FF FF FF FF FF FF 01 "  // i = -1: key and ten varint bytes
    "10 80 80 80 80 08 "                 // l = 2147483648
    "1D CD CC CC 3D "                    // f = 0.1
    "21 00 00 00 00 00 00 F0 3F "        // d = 1.0
    "28 01 "                             // b = true
    "38 02 "                             // e = 2 (s has no text: skipped)
    "42 02 08 05";                       // item { id = 5 }; mesh and fixed: nothing

class SerializationTest : public InstanceTest {};

TEST_F(SerializationTest, PrettyJsonOfAnObject) {
  const InstanceHandle sample = NewFilledSample();
  // The float is widened to double before printing, which is why 0.1 shows so many digits. The
  // ".0" of d matters: the reader refuses an integer for a double field, so "1" would not survive
  // a round trip. The fields mesh and fixed have no JSON form and do not appear.
  EXPECT_STREQ(RovaAPI_SerializeToJson(sample),
               "{\n"
               "  \"i\": -1,\n"
               "  \"l\": 2147483648,\n"
               "  \"f\": 0.10000000149011612,\n"
               "  \"d\": 1.0,\n"
               "  \"b\": true,\n"
               "  \"s\": null,\n"
               "  \"e\": 2,\n"
               "  \"item\": {\n"
               "    \"id\": 5,\n"
               "    \"name\": null\n"
               "  }\n"
               "}");
}

TEST_F(SerializationTest, MissingChildrenAndUnwritableNumbersAreNull) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  // Setting the handle to 0 removes the child that was made with the holder.
  RovaAPI_SetFieldValue(holder, "item", 0);
  EXPECT_STREQ(RovaAPI_SerializeToJson(holder), "{\n  \"item\": null,\n  \"count\": 0\n}");

  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  // JSON has no spelling for infinity or NaN, so the writer puts null to keep the text valid.
  RovaAPI_SetFieldValue(sample, "f", PackFloatSlot(std::numeric_limits<float>::infinity()));
  RovaAPI_SetFieldValue(sample, "d", PackDoubleSlot(std::nan("")));
  const std::string json = RovaAPI_SerializeToJson(sample);
  EXPECT_NE(json.find("\"f\": null,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"d\": null,"), std::string::npos) << json;
}

TEST_F(SerializationTest, JsonRoundTrip) {
  // Kept in a std::string because a second serialization follows, and the returned pointer belongs
  // to the runtime.
  const std::string json = RovaAPI_SerializeToJson(NewFilledSample());
  const InstanceHandle copy = RovaAPI_DeserializeObjectFromJson(json.c_str(), "Test.Sample");
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(RovaAPI_SerializeToJson(copy), json);
}

// A Test.Pen with a value in every field: its children by their own forms.
InstanceHandle NewFilledPen() {
  // Leaves gaps on purpose: label is never set, the second size keeps its 0 and the only resident
  // is null, so both forms have to show how they treat defaults inside containers.
  const InstanceHandle pen = RovaAPI_NewObject("Test.Pen");
  RovaAPI_SetFieldValue(pen, "number", 3);
  RovaAPI_SetFieldValue(RovaAPI_GetFieldValue(pen, "keeper"), "id", 1);
  const InstanceHandle sizes = RovaAPI_GetFieldValue(pen, "sizes");
  RovaAPI_ResizeArray(sizes, 2);
  RovaAPI_SetArrayItemValue(sizes, 0, 5);
  const InstanceHandle animal = RovaAPI_NewObject("Test.Item");
  RovaAPI_SetFieldValue(animal, "name", TextToSlot("cat"));
  RovaAPI_SetMapItemValue(RovaAPI_GetFieldValue(pen, "animals"), TextToSlot("a"), animal);
  RovaAPI_ResizeArray(RovaAPI_GetFieldValue(pen, "residents"), 1);
  RovaAPI_SetFieldValue(pen, "kind", 2);
  return pen;
}

// The animals entry is framed twice: the value 12 03 63 61 74 takes 5 bytes, and with its own key
// and length and the 3 bytes of the map key that makes 3 + 2 + 5 = 10, the 0A after 2A. The label
// is null and the cat's id is 0, so neither is written.
constexpr const char* kFilledPenHex =
    "08 03 "                    // number
    "1A 02 08 01 "              // keeper { id = 1 }
    "20 05 20 00 "              // sizes: one entry per element, 0 included
    "2A 0A 0A 01 61 12 05 12 03 63 61 74 "  // animals: "a" -> { name = "cat" }
    "32 00 "                    // residents: a null element
    "38 02";                    // kind

TEST_F(SerializationTest, ObjectsFrameTheirContainers) {
  const InstanceHandle pen = NewFilledPen();
  EXPECT_STREQ(RovaAPI_SerializeToJson(pen),
               "{\n"
               "  \"number\": 3,\n"
               "  \"label\": null,\n"
               "  \"keeper\": {\n"
               "    \"id\": 1,\n"
               "    \"name\": null\n"
               "  },\n"
               "  \"sizes\": [\n"
               "    5,\n"
               "    0\n"
               "  ],\n"
               "  \"animals\": {\n"
               "    \"a\": {\n"
               "      \"id\": 0,\n"
               "      \"name\": \"cat\"\n"
               "    }\n"
               "  },\n"
               "  \"residents\": [\n"
               "    null\n"
               "  ],\n"
               "  \"kind\": 2\n"
               "}");
  EXPECT_EQ(ProtobufHex(pen), kFilledPenHex);
  const RovaInstance* instance = GetRuntime().FindInstance(pen);
  // The size is computed separately from the writing and must agree with it, here 26 bytes. Number
  // 0 asks for the body without a key or length in front.
  EXPECT_EQ(instance->ProtobufByteSize(0, true, false), FromHex(kFilledPenHex).size());
}

TEST_F(SerializationTest, ContainerFieldsRoundTrip) {
  const InstanceHandle pen = NewFilledPen();
  // In JSON the null resident is written as null and read as null, so the text can be compared
  // whole.
  const std::string json = RovaAPI_SerializeToJson(pen);
  const InstanceHandle from_json = RovaAPI_DeserializeObjectFromJson(json.c_str(), "Test.Pen");
  EXPECT_EQ(RovaAPI_SerializeToJson(from_json), json);

  const std::vector<uint8_t> bytes = FromHex(kFilledPenHex);
  const InstanceHandle from_bytes =
      RovaAPI_DeserializeObjectFromProtobuf(bytes.data(), static_cast<int32_t>(bytes.size()),
                                            "Test.Pen");
  // The null element comes back as a default object: 32 00 is an empty one.
  EXPECT_EQ(ProtobufHex(from_bytes), kFilledPenHex);
  EXPECT_EQ(RovaAPI_GetFieldValue(from_bytes, "kind"), 2u);
}

TEST_F(SerializationTest, ProtobufAppendsToArraysAndMergesIntoMaps) {
  const InstanceHandle pen = NewFilledPen();
  // Needed to read into the existing pen; the API's deserialize calls make a new object.
  RovaInstance& instance = *GetRuntime().FindInstance(pen);
  // sizes 7, 8, then number, then sizes 9: the array hands the number's tag
  // back to the object, which hands the last entry to the array again.
  const std::vector<uint8_t> more = FromHex("20 07 20 08 08 04 20 09 2A 05 0A 01 62 12 00");
  ASSERT_TRUE(
      ReadInstanceFromProtobufBytes(more.data(), static_cast<int32_t>(more.size()), instance));
  const InstanceHandle sizes = RovaAPI_GetFieldValue(pen, "sizes");
  ASSERT_EQ(RovaAPI_GetArrayCount(sizes), 5);
  // The first two are the pen's own sizes. The rest are appended in input order, even though the
  // number field came between 8 and 9.
  const RovaValueSlot expected[] = {5, 0, 7, 8, 9};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(RovaAPI_GetArrayItemValue(sizes, i), expected[i]) << i;
  // A scalar that appears again replaces the old value, 3 by 4, while containers grow.
  EXPECT_EQ(RovaAPI_GetFieldValue(pen, "number"), 4u);
  // The entry with key "b" joins the one with key "a" that was there before.
  EXPECT_EQ(RovaAPI_GetMapCount(RovaAPI_GetFieldValue(pen, "animals")), 2u);
}

// The largest floats survive JSON wherever a FLOAT is held; just beyond
// them the number is refused.
TEST_F(SerializationTest, LargestFloatsRoundTripThroughJson) {
  const uint32_t kFloat = static_cast<uint32_t>(RovaFieldType::FLOAT);
  const uint32_t kInt = static_cast<uint32_t>(RovaFieldType::INT);
  const float kLargest = std::numeric_limits<float>::max();
  for (const float largest : {kLargest, -kLargest}) {
    // The comparison below is between slots, so it is exact to the bit and not a comparison of
    // rounded numbers.
    const RovaValueSlot slot = PackFloatSlot(largest);
    const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
    RovaAPI_SetFieldValue(sample, "f", slot);
    // A float is held in three places, an object field, an array element and a map value, and the
    // same limit has to apply in each.
    const InstanceHandle array = RovaAPI_NewArray(kFloat, "");
    RovaAPI_ResizeArray(array, 1);
    RovaAPI_SetArrayItemValue(array, 0, slot);
    const InstanceHandle map = RovaAPI_NewMap(kInt, kFloat, "", "");
    RovaAPI_SetMapItemValue(map, 1, slot);

    const InstanceHandle sample_copy =
        RovaAPI_DeserializeObjectFromJson(RovaAPI_SerializeToJson(sample), "Test.Sample");
    const InstanceHandle array_copy =
        RovaAPI_DeserializeArrayFromJson(RovaAPI_SerializeToJson(array), kFloat, "");
    const InstanceHandle map_copy =
        RovaAPI_DeserializeMapFromJson(RovaAPI_SerializeToJson(map), kInt, kFloat, "", "");
    EXPECT_EQ(RovaAPI_GetFieldValue(sample_copy, "f"), slot) << largest;
    EXPECT_EQ(RovaAPI_GetArrayItemValue(array_copy, 0), slot) << largest;
    EXPECT_EQ(RovaAPI_GetMapItemValue(map_copy, 1), slot) << largest;
  }

  // The largest float is about 3.40282347e38, so 3.4028236e38 lies just outside the range. The
  // read as a whole succeeds, and the value is found as 0.
  const InstanceHandle sample =
      RovaAPI_DeserializeObjectFromJson("{\"f\": 3.4028236e38}", "Test.Sample");
  const InstanceHandle array = RovaAPI_DeserializeArrayFromJson("[3.4028236e38]", kFloat, "");
  const InstanceHandle map =
      RovaAPI_DeserializeMapFromJson("{\"1\": -3.4028236e38}", kInt, kFloat, "", "");
  EXPECT_EQ(RovaAPI_GetFieldValue(sample, "f"), 0u);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(array, 0), 0u);
  EXPECT_EQ(RovaAPI_GetMapItemValue(map, 1), 0u);
}

TEST_F(SerializationTest, JsonReplacesContainerChildren) {
  const InstanceHandle pen = NewFilledPen();
  const InstanceHandle sizes = RovaAPI_GetFieldValue(pen, "sizes");
  RovaInstance& instance = *GetRuntime().FindInstance(pen);
  // Unlike protobuf input, a JSON member does not add to the old container: the pen had sizes 5
  // and 0, and afterwards there is only the 4.
  ASSERT_TRUE(ReadInstanceFromJsonText("{\"sizes\": [4], \"animals\": null}", instance));
  EXPECT_FALSE(IsLive(sizes));
  const InstanceHandle new_sizes = RovaAPI_GetFieldValue(pen, "sizes");
  ASSERT_EQ(RovaAPI_GetArrayCount(new_sizes), 1);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(new_sizes, 0), 4u);
  // Null removes the map itself and does not merely empty it.
  EXPECT_EQ(RovaAPI_GetFieldValue(pen, "animals"), 0u);
  // The pen must still be writable when one of its container fields holds no child.
  EXPECT_NE(RovaAPI_SerializeToJson(pen), nullptr);
}

TEST_F(SerializationTest, JsonIsReadByKind) {
  // Each text is read into a new sample, and an expected 0 mostly means that the value was refused
  // and the field kept its default. A float or double takes only numbers written with a point or
  // an exponent, an int only whole numbers within 32 bits, and a bool only true or false. The
  // lowest int is stored as its 32-bit pattern with the upper half of the slot zero, so it appears
  // as 0x80000000.
  const struct {
    const char* json;
    const char* field;
    RovaValueSlot expected;
  } cases[] = {
      {"{\"f\": 1}", "f", 0},
      {"{\"f\": 1.0}", "f", PackFloatSlot(1.0f)},
      {"{\"f\": 3.5e38}", "f", 0},
      {"{\"d\": 2}", "d", 0},
      {"{\"d\": 2e0}", "d", PackDoubleSlot(2.0)},
      {"{\"i\": 2147483648}", "i", 0},
      {"{\"i\": -2147483648}", "i", 0x80000000u},
      {"{\"i\": 1.0}", "i", 0},
      {"{\"l\": 2147483648}", "l", 2147483648ull},
      {"{\"b\": 1}", "b", 0},
      {"{\"b\": true}", "b", 1},
      {"{\"e\": 2}", "e", 2},
      {"{\"i\": 1, \"i\": 2}", "i", 1},  // the first member of a name
      {"{\"mesh\": 1, \"fixed\": [1, 2, 3]}", "mesh", 0},
      {"[1]", "i", 0},
  };
  for (const auto& c : cases) {
    const InstanceHandle sample = RovaAPI_DeserializeObjectFromJson(c.json, "Test.Sample");
    // A refused value never fails the read: even the root "[1]", which is not an object, gives a
    // sample with its defaults.
    ASSERT_NE(sample, 0u) << c.json;
    EXPECT_EQ(RovaAPI_GetFieldValue(sample, c.field), c.expected) << c.json;
  }
  const InstanceHandle text =
      RovaAPI_DeserializeObjectFromJson("{\"s\": \"a\\u0000b\"}", "Test.Sample");
  // Slot text is a C string, so it ends at the NUL that the escape in the JSON stands for.
  EXPECT_STREQ(SlotToText(RovaAPI_GetFieldValue(text, "s")), "a");
}

TEST_F(SerializationTest, JsonReplacesChildren) {
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  RovaInstance& instance = *GetRuntime().FindInstance(holder);
  const InstanceHandle first = RovaAPI_GetFieldValue(holder, "item");
  // Taken while the holder still has its first child, so it counts both.
  const uint32_t count = LiveCount();

  ASSERT_TRUE(ReadInstanceFromJsonText("{\"item\": null}", instance));
  EXPECT_EQ(RovaAPI_GetFieldValue(holder, "item"), 0u);
  EXPECT_EQ(GetRuntime().FindInstance(first), nullptr);
  // The child is destroyed as soon as the field lets go of it, so exactly one instance is missing.
  EXPECT_EQ(LiveCount(), count - 1);

  // Any other value makes a new default child, which reads the member.
  ASSERT_TRUE(ReadInstanceFromJsonText("{\"item\": 5}", instance));
  const InstanceHandle second = RovaAPI_GetFieldValue(holder, "item");
  EXPECT_NE(second, 0u);
  // A number has no members to read, so the new child keeps its defaults.
  EXPECT_EQ(RovaAPI_GetFieldValue(second, "id"), 0u);
  ASSERT_TRUE(ReadInstanceFromJsonText("{\"item\": {\"id\": 4}}", instance));
  const InstanceHandle third = RovaAPI_GetFieldValue(holder, "item");
  // A new child is made even though the old one could have taken the value, so handles to a child
  // do not outlive a JSON read of its member.
  EXPECT_NE(third, second);
  EXPECT_EQ(GetRuntime().FindInstance(second), nullptr);
  EXPECT_EQ(RovaAPI_GetFieldValue(third, "id"), 4u);
  // Two replacements later the count is the same as at the start, so neither left an old child
  // behind.
  EXPECT_EQ(LiveCount(), count);
}

TEST_F(SerializationTest, ReadersFillConfigObjectsOutsideEditorMode) {
  const InstanceHandle settings =
      RovaAPI_DeserializeObjectFromJson("{\"level\": 3, \"title\": \"t\"}", "Config.Settings");
  EXPECT_EQ(RovaAPI_GetFieldValue(settings, "level"), 3u);
  EXPECT_STREQ(SlotToText(RovaAPI_GetFieldValue(settings, "title")), "t");
  // Field 1 as a varint with the value 5, which is the level.
  const uint8_t bytes[] = {0x08, 0x05};
  const InstanceHandle from_bytes =
      RovaAPI_DeserializeObjectFromProtobuf(bytes, sizeof(bytes), "Config.Settings");
  EXPECT_EQ(RovaAPI_GetFieldValue(from_bytes, "level"), 5u);
  // Neither reader logs anything, so filling a config object this way is not treated as a refused
  // write.
  EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(SerializationTest, FailedJsonDeserialisationLeavesNoInstance) {
  // The pair in each message is RapidJSON's error code and the offset of the error in the text,
  // not a line and a column. In "{} {}" the second object starts at offset 3 and the code for a
  // second root is 2; in the last text the closing brace stands at offset 8.
  const struct {
    const char* text;
    const char* line;  // null: nothing logged
  } cases[] = {
      {nullptr, nullptr},
      {"", "rapidjson parse error: (1:0)The document is empty.\n"},
      {"{} {}",
       "rapidjson parse error: (2:3)The document root must not be followed by other values.\n"},
      {"{\"i\": }", "rapidjson parse error: (3:6)Invalid value.\n"},
      {"{\"i\": NaN}", "rapidjson parse error: (3:6)Invalid value.\n"},
      {"{\"i\": 1,}", "rapidjson parse error: (4:8)Missing a name for object member.\n"},
  };
  for (const auto& c : cases) {
    // Emptied for each case so that the size of 1 below counts only this case's message.
    CapturedLog().clear();
    const uint32_t count = RovaAPI_GetObjectsCount();
    EXPECT_EQ(RovaAPI_DeserializeObjectFromJson(c.text, "Test.Sample"), 0u);
    // Whatever the call made before it failed must be gone again.
    EXPECT_EQ(RovaAPI_GetObjectsCount(), count);
    if (c.line == nullptr) {
      EXPECT_TRUE(CapturedLog().empty());
    } else {
      ASSERT_EQ(CapturedLog().size(), 1u) << c.text;
      EXPECT_EQ(CapturedLog()[0].first, 3);
      EXPECT_EQ(CapturedLog()[0].second, c.line);
    }
  }
  // Valid JSON is not enough: an unknown type name and a null one give 0 as well.
  EXPECT_EQ(RovaAPI_DeserializeObjectFromJson("{}", "Test.Missing"), 0u);
  EXPECT_EQ(RovaAPI_DeserializeObjectFromJson("{}", nullptr), 0u);
}

TEST_F(SerializationTest, DeeplyNestedJsonDoesNotExhaustTheStack) {
  const uint32_t count = RovaAPI_GetObjectsCount();
  // A million open brackets: a parser that called itself once for each would need a million stack
  // frames. The text never closes them, so it must end as an ordinary parse error.
  const std::string unclosed(1000000, '[');
  EXPECT_EQ(RovaAPI_DeserializeObjectFromJson(unclosed.c_str(), "Test.Sample"), 0u);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), count);

  // Well formed and deep: the reader only follows the schema.
  const std::string deep =
      "{\"item\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  const InstanceHandle holder = RovaAPI_DeserializeObjectFromJson(deep.c_str(), "Test.Holder");
  ASSERT_NE(holder, 0u);
  // The member is an array where an object is declared, so the child is a new default one, as with
  // any value of the wrong kind.
  EXPECT_NE(RovaAPI_GetFieldValue(holder, "item"), 0u);
}

TEST_F(SerializationTest, EachThreadHasItsOwnResults) {
  const InstanceHandle sample = NewFilledSample();
  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  const char* json = RovaAPI_SerializeToJson(sample);
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(sample);
  // Copies made before the other thread runs; the original pointers are compared with them
  // afterwards.
  const std::string json_copy = json;
  const std::string bytes_copy(reinterpret_cast<const char*>(bytes.data),
                               static_cast<size_t>(bytes.length));
  // Serializes a different object in both forms, so a buffer shared between threads would now hold
  // other content.
  std::thread other([holder] {
    RovaAPI_SerializeToJson(holder);
    RovaAPI_SerializeToProtobuf(holder);
  });
  // Joined before the comparison, so the other thread's writes are complete and cannot race with
  // it.
  other.join();
  EXPECT_EQ(json, json_copy);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data),
                        static_cast<size_t>(bytes.length)),
            bytes_copy);
}

TEST_F(SerializationTest, UnknownHandlesSerialiseToNothing) {
  EXPECT_EQ(RovaAPI_SerializeToJson(0), nullptr);
  // A number that no live instance is expected to have. The result is an all-empty buffer, which
  // differs from the non-null pointer of length 0 that an object with only defaults gives.
  const RovaBuffer none = RovaAPI_SerializeToProtobuf(12345678);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(none.reserved, 0u);
  EXPECT_TRUE(CapturedLog().empty());
}

TEST_F(SerializationTest, ProtobufBytesOfAnObject) {
  EXPECT_EQ(ProtobufHex(NewFilledSample()), kFilledSampleHex);

  // All defaults: zero bytes, from a non-null buffer; -0.0 counts as default.
  const InstanceHandle plain = RovaAPI_NewObject("Test.Sample");
  RovaAPI_SetFieldValue(plain, "f", PackFloatSlot(-0.0f));
  // An empty text is left out just like a null one, so protobuf does not tell the two apart.
  RovaAPI_SetFieldValue(plain, "s", TextToSlot(""));
  const RovaBuffer empty = RovaAPI_SerializeToProtobuf(plain);
  EXPECT_NE(empty.data, nullptr);
  EXPECT_EQ(empty.length, 0);

  const InstanceHandle holder = RovaAPI_NewObject("Test.Holder");
  RovaAPI_SetFieldValue(holder, "count", 3);
  // The key 10 is field 2 as a varint. A child with nothing to write gets no entry as a field,
  // whereas the same child in an array must be written as a key and a zero length to keep its
  // place.
  EXPECT_EQ(ProtobufHex(holder), "10 03");  // the default child is left out
  RovaAPI_SetFieldValue(holder, "item", 0);
  EXPECT_EQ(ProtobufHex(holder), "10 03");
}

TEST_F(SerializationTest, ProtobufSizesMatchTheBytes) {
  const InstanceHandle sample = NewFilledSample();
  const RovaInstance* instance = GetRuntime().FindInstance(sample);
  // Taken from the constant, so the computed sizes are measured against the expected bytes and not
  // against the writer.
  const uint64_t body = FromHex(kFilledSampleHex).size();
  EXPECT_EQ(instance->ProtobufByteSize(0, true, false), body);
  // With the last argument true the number is ignored and only the body is counted.
  EXPECT_EQ(instance->ProtobufByteSize(3, true, true), body);
  EXPECT_EQ(instance->ProtobufByteSize(3, true, false), body + 2);    // key and length
  // Field 16 has the key 16 * 8 + 2 = 130, which no longer fits the 7 bits of one varint byte. The
  // length 39 still does, so the frame is 2 + 1 bytes.
  EXPECT_EQ(instance->ProtobufByteSize(16, false, false), body + 3);  // two key bytes

  const RovaInstance* empty = GetRuntime().FindInstance(RovaAPI_NewObject("Test.Item"));
  // The second argument decides whether an empty object vanishes together with its frame, as it
  // does for a field, or keeps the frame, as an array element must.
  EXPECT_EQ(empty->ProtobufByteSize(3, true, false), 0u);
  EXPECT_EQ(empty->ProtobufByteSize(3, false, false), 2u);  // in an array: key and zero length
  // Number 0 means no frame at all, so an empty body gives 0 even when it may not be left out.
  EXPECT_EQ(empty->ProtobufByteSize(0, false, false), 0u);
}

TEST_F(SerializationTest, ProtobufRoundTrip) {
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(NewFilledSample());
  // Copied because the buffer belongs to the runtime and another object is serialized further
  // down.
  const std::vector<uint8_t> copy(bytes.data, bytes.data + bytes.length);
  const InstanceHandle read = ReadSample(copy);
  ASSERT_NE(read, 0u);
  EXPECT_EQ(ProtobufHex(read), kFilledSampleHex);
  // The wire carries -1 as 64 bits, but the int's slot holds only the lower 32, with zeros above
  // them.
  EXPECT_EQ(RovaAPI_GetFieldValue(read, "i"), 0xFFFFFFFFu);
}

TEST_F(SerializationTest, ProtobufReadingAlwaysEnds) {
  // Each input is read into a new sample, and one field shows how far the reader came. In "0A 01
  // 41 10 05" the key 0A is field 1 with a length instead of a varint, so its one byte is skipped,
  // i stays 0 and l still becomes 5. In the last row the child's entry is two bytes long, so 08 05
  // sets the child's id and the following 08 03 sets the sample's own i.
  const struct {
    const char* hex;
    const char* field;
    RovaValueSlot expected;
  } cases[] = {
      {"", "i", 0},
      {"FF FF FF FF FF FF FF FF FF FF FF", "i", 0},
      // Fields of field number 0 are skipped with their payloads.
      {"05 00 00 00 00 08 07", "i", 7},
      {"01 00 00 00 00 00 00 00 00 08 07", "i", 7},
      {"02 02 AA BB 08 07", "i", 7},
      {"00 08 07", "i", 0},                        // a zero tag: the read ends
      {"05 08 07", "i", 0},                        // payload past the end
      {"07 08 07", "i", 7},                        // no such wire type: the key is dropped
      {"03 08 07 04 08 09", "i", 9},               // a group of field 0, then i
      {"0A 01 41 10 05", "i", 0},                  // wrong wire type for i: skipped
      {"0A 01 41 10 05", "l", 5},
      {"F8 06 01 08 07", "i", 7},                  // field 111: skipped
      {"48 08 07", "i", 0},                        // mesh has no payload: the rest is skipped
      {"08 07 00 08 09", "i", 7},                  // a zero tag ends the read
      {"08 FF FF", "i", 0},                        // truncated varint
      {"08 07 10", "i", 7},
      {"10 05 42 05 08 01", "l", 5},               // child entry longer than the input
      {"42 FF FF FF FF 0F 08 01", "i", 0},         // length beyond the int range
      {"42 02 08 05 08 03", "i", 3},
  };
  for (const auto& c : cases) {
    const uint32_t count = RovaAPI_GetObjectsCount();
    const InstanceHandle sample = ReadSample(FromHex(c.hex));
    // Damage in the input ends the read or skips a field but does not make the call fail.
    ASSERT_NE(sample, 0u) << c.hex;
    EXPECT_EQ(RovaAPI_GetFieldValue(sample, c.field), c.expected) << c.hex;
    EXPECT_EQ(RovaAPI_GetObjectsCount(), count + 2) << c.hex;  // the sample and its item
  }
}

// `body` behind `tag` and its length, all in hex.
std::string Framed(const std::string& tag, const std::string& body) {
  // n bytes take 3n - 1 characters, so adding 1 and dividing by 3 gives n: "08 07" has 5
  // characters and 2 bytes. The length is written as a single byte, which is a valid varint only
  // up to 127.
  const auto length = static_cast<uint8_t>((body.size() + 1) / 3);
  return tag + " " + ToHex(&length, 1) + " " + body;
}

// Every reader of an object skips a field-0 entry with its payload, also in
// objects nested in a field, an array element and a map value.
TEST_F(SerializationTest, ProtobufSkipsFieldZeroInNestedObjects) {
  // Field 0 with each payload form: four bytes, eight bytes, and a length of 2 followed by two
  // bytes. If the zeros were not skipped as payload, the first of them would be taken for a zero
  // tag, the read would stop and id would remain 0.
  for (const char* stray : {"05 00 00 00 00", "01 00 00 00 00 00 00 00 00", "02 02 AA BB"}) {
    const std::string item = std::string(stray) + " 08 07";  // then id = 7
    // The same body goes into all three places, and the animals entry is framed twice: once as the
    // map value behind the key "a" and once as the entry itself.
    const std::string hex = Framed("1A", item) + " " +                                 // keeper
                            Framed("2A", "0A 01 61 " + Framed("12", item)) + " " +  // animals["a"]
                            Framed("32", item);                                      // residents[0]
    const std::vector<uint8_t> bytes = FromHex(hex);
    const InstanceHandle pen = RovaAPI_DeserializeObjectFromProtobuf(
        bytes.data(), static_cast<int32_t>(bytes.size()), "Test.Pen");
    ASSERT_NE(pen, 0u) << hex;
    const InstanceHandle keeper = RovaAPI_GetFieldValue(pen, "keeper");
    const InstanceHandle animal =
        RovaAPI_GetMapItemValue(RovaAPI_GetFieldValue(pen, "animals"), TextToSlot("a"));
    const InstanceHandle resident =
        RovaAPI_GetArrayItemValue(RovaAPI_GetFieldValue(pen, "residents"), 0);
    EXPECT_EQ(RovaAPI_GetFieldValue(keeper, "id"), 7u) << hex;
    EXPECT_EQ(RovaAPI_GetFieldValue(animal, "id"), 7u) << hex;
    EXPECT_EQ(RovaAPI_GetFieldValue(resident, "id"), 7u) << hex;
  }
}

TEST_F(SerializationTest, ProtobufReadsNestedObjectsInPlace) {
  // Two entries for the same child: the first holds only the id, the second only the name. Both
  // values are there afterwards, so the second entry was merged into the child and did not replace
  // it.
  const InstanceHandle sample = ReadSample(FromHex("42 02 08 05 42 04 12 02 61 62"));
  const InstanceHandle item = RovaAPI_GetFieldValue(sample, "item");
  EXPECT_EQ(RovaAPI_GetFieldValue(item, "id"), 5u);
  EXPECT_STREQ(SlotToText(RovaAPI_GetFieldValue(item, "name")), "ab");
  // The limit of the nested entry ends the child's read: the next field is
  // the parent's again.
  const InstanceHandle parent = ReadSample(FromHex("42 02 08 05 08 09"));
  EXPECT_EQ(RovaAPI_GetFieldValue(parent, "i"), 9u);
  EXPECT_EQ(RovaAPI_GetFieldValue(RovaAPI_GetFieldValue(parent, "item"), "id"), 5u);
}

TEST_F(SerializationTest, EveryTruncationReadsAPrefix) {
  const std::vector<uint8_t> full = FromHex(kFilledSampleHex);
  // Runs from no bytes up to and including the full length, so every cut is tried, inside keys,
  // varints, fixed-width values and the nested item.
  for (size_t length = 0; length <= full.size(); ++length) {
    const std::vector<uint8_t> prefix(full.begin(), full.begin() + length);
    const InstanceHandle sample = ReadSample(prefix);
    ASSERT_NE(sample, 0u) << length;
    // The INT field comes first: it is whole from 11 bytes on.
    if (length >= 11) {
      EXPECT_EQ(RovaAPI_GetFieldValue(sample, "i"), 0xFFFFFFFFu) << length;
    }
  }
}

TEST_F(SerializationTest, FailedProtobufDeserialisationLeavesNoInstance) {
  // The key of field 1 with its value cut off. As input for a valid type this still gives an
  // object, so the failures below come from the arguments and not from the byte.
  const uint8_t byte = 0x08;
  const uint32_t count = RovaAPI_GetObjectsCount();
  // A null pointer is refused even when the length is 0, while the same length with a real pointer
  // succeeds further down.
  EXPECT_EQ(RovaAPI_DeserializeObjectFromProtobuf(nullptr, 0, "Test.Sample"), 0u);
  EXPECT_EQ(RovaAPI_DeserializeObjectFromProtobuf(&byte, -1, "Test.Sample"), 0u);
  EXPECT_EQ(RovaAPI_DeserializeObjectFromProtobuf(&byte, 1, "Test.Color"), 0u);
  EXPECT_EQ(RovaAPI_DeserializeObjectFromProtobuf(&byte, 1, nullptr), 0u);
  // Checked once after all four calls: none of them may leave an instance behind.
  EXPECT_EQ(RovaAPI_GetObjectsCount(), count);
  // Length 0: the defaults, and success.
  const InstanceHandle empty = RovaAPI_DeserializeObjectFromProtobuf(&byte, 0, "Test.Sample");
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(RovaAPI_GetFieldValue(empty, "i"), 0u);
  // Unlike a JSON parse error, these refusals are silent: the caller learns of them only from the
  // handle 0.
  EXPECT_TRUE(CapturedLog().empty());
}

}  // namespace
}  // namespace rova
