/*
 * Exercises array instances through the C API: creation, resizing, element writes, version steps,
 * references, and the JSON and protobuf forms. The tests share the runtime behind the handles, and
 * some fetch an instance from it with FindInstance to read into an array that already has
 * contents, which the Deserialize calls cannot show because they hand back a new handle. The tests
 * that run out of memory do so in a child process and report through its exit code, so the lowered
 * limit does not reach the tests that follow. Where references are checked, the array is retained
 * first and released at the end.
 */
#include "instances/array_instance.h"

#include <google/protobuf/io/coded_stream.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "core/runtime.h"
#include "instances/container_test_support.h"
#include "rovart/rova_api.h"
#include "support/address_space.h"

namespace rova::testing {
namespace {

// Type codes as the API takes them for elements. MetaNamesAndTypes also passes 999, which has no
// constant here, and expects an array all the same.
constexpr uint32_t kInt = 1, kLong = 2, kFloat = 3, kDouble = 4, kBool = 5, kEnum = 6, kString = 7,
                   kMesh = 17, kArray = 256, kObject = 4096;

using ArrayTest = ContainerTest;

// Four calls are accepted here, two resizes and two writes, so the version reaches 4 although two
// of them change nothing. The version therefore counts calls and does not prove that the contents
// differ.
TEST_F(ArrayTest, VersionsCountEveryAcceptedCall) {
  const InstanceHandle array = RovaAPI_NewArray(kInt, "");
  EXPECT_EQ(RovaAPI_GetArrayCount(array), 0);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), 0u);
  RovaAPI_ResizeArray(array, 2);
  RovaAPI_ResizeArray(array, 2);  // same count: still a step
  RovaAPI_SetArrayItemValue(array, 1, 9);
  RovaAPI_SetArrayItemValue(array, 1, 9);  // no change: still a step
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), 4u);
  // With a count of 2 the valid indexes are 0 and 1. A negative count and the indexes 2 and -1 are
  // refused outright, without a version step.
  RovaAPI_ResizeArray(array, -1);
  RovaAPI_SetArrayItemValue(array, 2, 1);
  RovaAPI_SetArrayItemValue(array, -1, 1);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), 4u);
  EXPECT_EQ(RovaAPI_GetArrayCount(array), 2);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(array, 1), 9u);
  // Reading out of range gives 0, the same answer as an element that holds zero, so a caller has
  // to consult the count to tell them apart.
  EXPECT_EQ(RovaAPI_GetArrayItemValue(array, 2), 0u);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(array, -1), 0u);
}

TEST_F(ArrayTest, MetaNamesAndTypes) {
  struct Case {
    uint32_t type;
    const char* name;
    const char* meta_name;
    const char* value_meta_name;  // null: none
  };
  // The name matters for objects and enums and is ignored for strings, as the second row shows. A
  // name that cannot be resolved still gives an array, whose element name is empty and not null.
  const Case cases[] = {
      {kInt, "", "int[]", nullptr},
      {kString, "Shop.Item", "string[]", nullptr},
      {kObject, "Shop.Item", "Shop.Item[]", "Shop.Item"},
      {kObject, "Item", "[]", ""},  // not found as written nor under RovaRT.
      {kObject, "RovaField", "RovaRT.RovaField[]", "RovaRT.RovaField"},
      {kEnum, "Shop.Color", "Shop.Color[]", "Shop.Color"},
      {kMesh, "", "unknown[]", nullptr},
      {kArray, "", "array[]", nullptr},
      {999, "", "unknown[]", nullptr},
  };
  for (const Case& c : cases) {
    const InstanceHandle array = RovaAPI_NewArray(c.type, c.name);
    EXPECT_STREQ(RovaAPI_GetInstanceMetaName(array), c.meta_name) << c.meta_name;
    EXPECT_EQ(RovaAPI_GetArrayValueMetaType(array), c.type);
    // The instance type is 2 whatever the elements are, including for element codes that are
    // unknown.
    EXPECT_EQ(RovaAPI_GetRovaInstanceType(array), 2u);
    const char* name = RovaAPI_GetArrayValueMetaName(array);
    if (c.value_meta_name == nullptr) {
      EXPECT_EQ(name, nullptr) << c.meta_name;
    } else {
      EXPECT_STREQ(name, c.value_meta_name);
    }
  }
}

TEST_F(ArrayTest, GrownElementsHoldTheZeroValue) {
  struct Case {
    uint32_t type;
    RovaValueSlot zero;
  };
  // Growth does not create objects: a new object element is the null handle 0. The same type name
  // goes to all rows, as the scalar ones have no use for it.
  for (const Case& c : {Case{kInt, 0}, Case{kEnum, 0}, Case{kLong, 0}, Case{kFloat, 0},
                        Case{kDouble, 0}, Case{kBool, 0}, Case{kObject, 0}}) {
    const InstanceHandle array = RovaAPI_NewArray(c.type, "Shop.Item");
    RovaAPI_ResizeArray(array, 3);
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(RovaAPI_GetArrayItemValue(array, i), c.zero) << c.type;
  }
  // Strings are tested apart because their slot refers to a text, so it is the text that is
  // compared and not the slot with 0. A grown string element is the empty text, and its JSON is ""
  // where an object element gives null.
  const InstanceHandle texts = RovaAPI_NewArray(kString, "");
  RovaAPI_ResizeArray(texts, 1);
  EXPECT_EQ(TextOf(RovaAPI_GetArrayItemValue(texts, 0)), "");
  EXPECT_STREQ(RovaAPI_SerializeToJson(texts), "[\n  \"\"\n]");
  const InstanceHandle objects = RovaAPI_NewArray(kObject, "Shop.Item");
  RovaAPI_ResizeArray(objects, 1);
  EXPECT_STREQ(RovaAPI_SerializeToJson(objects), "[\n  null\n]");
}

TEST_F(ArrayTest, AResizeThatCannotBeHadChangesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more than the limit";
#else
  // In a child process whose address space is far too small for 2^31 - 1
  // elements: the resize is refused instead of ending the process.
  const auto refuse_huge_resize = [] {
    rlimit limit;
    // The cap is 2^31 bytes. Even at one byte per element, 2^31 - 1 elements would leave a single
    // byte for everything else the process has mapped, so the allocation must fail.
    limit.rlim_cur = limit.rlim_max = 1ull << 31;
    setrlimit(RLIMIT_AS, &limit);
    const InstanceHandle array = RovaAPI_NewArray(kInt, "");
    RovaAPI_ResizeArray(array, 3);
    RovaAPI_ResizeArray(array, 2147483647);
    // Version 1 stands for the resize to 3 alone; a resize refused for lack of memory is not
    // counted, just like one with a negative count.
    const bool unchanged =
        RovaAPI_GetArrayCount(array) == 3 && RovaAPI_GetInstanceVersion(array) == 1;
    // The array must stay usable after the refusal, so a modest resize has to succeed.
    RovaAPI_ResizeArray(array, 5);
    // A failed expectation inside the child would not reach the parent, so the result travels as
    // the exit code that EXPECT_EXIT compares with 0.
    std::exit(unchanged && RovaAPI_GetArrayCount(array) == 5 ? 0 : 1);
  };
  EXPECT_EXIT(refuse_huge_resize(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(ArrayTest, AProtobufReadStopsWhereGrowthCannotBeHad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more than the limit";
#else
  // 40 million entries of two bytes each (key 0, value 0) ask for far more
  // element storage than the child's capped address space has: the read
  // ends with what it had room for instead of ending the process.
  const auto read_huge_array = [] {
    // The input is built before the limit is set, so that the cap bears on the element storage and
    // not on making these 80 MB.
    const std::string bytes(80000000, '\0');
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 1ull << 30;
    setrlimit(RLIMIT_AS, &limit);
    const InstanceHandle array =
        RovaAPI_DeserializeArrayFromProtobuf(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             static_cast<int32_t>(bytes.size()), kInt, "");
    const int32_t count = RovaAPI_GetArrayCount(array);
    // Both bounds are needed: more than a million elements shows that the read got under way,
    // fewer than 40 million that it stopped early. The handle must still be valid, since a read
    // cut short keeps what it has.
    std::exit(array != 0 && count > 1000000 && count < 40000000 ? 0 : 1);
  };
  EXPECT_EXIT(read_huge_array(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(ArrayTest, AJsonArrayTooLargeToHoldLeavesTheArrayAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more than the limit";
#else
  // The document of ten million elements is parsed first; then the child's
  // address space is capped a little above what it already uses, far below
  // what the elements' cells need.
  const auto read_huge_array = [] {
    rapidjson::Document document;
    document.SetArray();
    for (int i = 0; i < 10000000; ++i) document.PushBack(0, document.GetAllocator());
    const InstanceHandle handle = RovaAPI_NewArray(kInt, "");
    // Starting from two elements makes an untouched array distinguishable from one that was
    // emptied by the failed read.
    RovaAPI_ResizeArray(handle, 2);
    // 64 << 20 is 67108864 bytes, under 7 bytes for each of the ten million elements. Whether the
    // cap took hold is part of the exit code.
    const bool capped = CapAddressSpaceAbove(64 << 20);
    GetRuntime().FindInstance(handle)->ReadJson(document);
    std::exit(capped && RovaAPI_GetArrayCount(handle) == 2 ? 0 : 1);
  };
  EXPECT_EXIT(read_huge_array(), ::testing::ExitedWithCode(0), "");
#endif
}

// A slot of 0 means no text here, and the write leaves "kept" in place. The steps are the resize,
// the first write and the null write, hence version 3.
TEST_F(ArrayTest, NullTextKeepsTheElementButCountsAStep) {
  const InstanceHandle array = RovaAPI_NewArray(kString, "");
  RovaAPI_ResizeArray(array, 1);
  RovaAPI_SetArrayItemValue(array, 0, Text("kept"));
  RovaAPI_SetArrayItemValue(array, 0, 0);
  EXPECT_EQ(TextOf(RovaAPI_GetArrayItemValue(array, 0)), "kept");
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), 3u);
}

TEST_F(ArrayTest, ObjectElementsHoldOneReferenceAndShrinkingReleasesThem) {
  const InstanceHandle array = RovaAPI_NewArray(kObject, "Shop.Item");
  // This is the reference that the release near the end drops. The items are not retained by the
  // test, so the one reference each has belongs to its element.
  RovaAPI_RetainObject(array);
  RovaAPI_ResizeArray(array, 3);
  InstanceHandle items[3];
  for (int32_t i = 0; i < 3; ++i) {
    items[i] = RovaAPI_NewObject("Shop.Item");
    RovaAPI_SetArrayItemValue(array, i, items[i]);
    EXPECT_EQ(RefCount(items[i]), 1);
  }
  // The handle an element already holds keeps its only reference.
  RovaAPI_SetArrayItemValue(array, 0, items[0]);
  // Dropping the old value before taking the new one would bring this count to zero and destroy
  // the very item being stored.
  EXPECT_EQ(RefCount(items[0]), 1);
  // Shrinking from 3 to 1 gives up the references of elements 1 and 2, which were the last ones,
  // and leaves element 0 alone.
  RovaAPI_ResizeArray(array, 1);
  EXPECT_TRUE(IsLive(items[0]));
  EXPECT_FALSE(IsLive(items[1]));
  EXPECT_FALSE(IsLive(items[2]));
  RovaAPI_ReleaseObject(array);
  EXPECT_FALSE(IsLive(items[0]));
  EXPECT_EQ(LiveCount(), 0u);
}

TEST_F(ArrayTest, ObjectElementsTakeOnlyObjectsOfTheElementType) {
  const InstanceHandle array = RovaAPI_NewArray(kObject, "Shop.Item");
  RovaAPI_RetainObject(array);
  RovaAPI_ResizeArray(array, 1);
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  RovaAPI_SetArrayItemValue(array, 0, item);
  // In turn: an object of another type, an array whose element type matches but which is no object
  // itself, the array being written to, and a number that names no instance.
  const InstanceHandle refused[] = {RovaAPI_NewObject("Shop.Other"),
                                    RovaAPI_NewArray(kObject, "Shop.Item"), array, 987654321};
  for (const InstanceHandle handle : refused) {
    RovaAPI_SetArrayItemValue(array, 0, handle);
    EXPECT_EQ(RovaAPI_GetArrayItemValue(array, 0), item);
  }
  // One resize, one accepted write and four refused ones make 6. A write to a valid index counts
  // even if its value is turned down, whereas an index out of range does not count.
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), 6u);  // refused writes still count
  // Null is accepted for object elements, unlike for strings: it clears the element and releases
  // the item, whose only reference this was.
  RovaAPI_SetArrayItemValue(array, 0, 0);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(array, 0), 0u);
  EXPECT_FALSE(IsLive(item));
  // An element type that names no type takes only null references.
  const InstanceHandle unknown = RovaAPI_NewArray(kObject, "Nope");
  RovaAPI_ResizeArray(unknown, 1);
  RovaAPI_SetArrayItemValue(unknown, 0, RovaAPI_NewObject("Shop.Item"));
  EXPECT_EQ(RovaAPI_GetArrayItemValue(unknown, 0), 0u);
  RovaAPI_ReleaseObject(array);
}

TEST_F(ArrayTest, WrongKindsOfHandlesAnswerAsUnknown) {
  // A map handle given to the array calls gets the same answers as handle 0, and the resize has no
  // effect, not even on the version.
  const InstanceHandle map = RovaAPI_NewMap(kInt, kInt, "", "");
  RovaAPI_ResizeArray(map, 3);
  EXPECT_EQ(RovaAPI_GetArrayCount(map), 0);
  EXPECT_EQ(RovaAPI_GetArrayValueMetaType(map), 0u);
  EXPECT_EQ(RovaAPI_GetArrayValueMetaName(map), nullptr);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(map), 0u);
  EXPECT_EQ(RovaAPI_GetArrayCount(0), 0);
  EXPECT_EQ(RovaAPI_NewArray(kInt, nullptr), 0u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(RovaAPI_NewObject("Shop.Item")), 0u);
}

// --- JSON ---

TEST_F(ArrayTest, JsonReadSetsTheCountInOneStep) {
  const InstanceHandle array = RovaAPI_NewArray(kInt, "");
  RovaAPI_ResizeArray(array, 5);
  // The elements become 40 to 44, so that an old value surviving the read can be recognised.
  for (int32_t i = 0; i < 5; ++i) RovaAPI_SetArrayItemValue(array, i, 40 + i);
  const uint32_t version = RovaAPI_GetInstanceVersion(array);
  // A document that is not an array is ignored without a step.
  GetRuntime().FindInstance(array)->ReadJson(rapidjson::Document().Parse("{}"));
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), version);
  rapidjson::Document doc;
  doc.Parse("[7, 1.5, -3]");
  GetRuntime().FindInstance(array)->ReadJson(doc);
  // The whole read is one step, whatever the number of elements, while a protobuf read counts one
  // for each element it appends.
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), version + 1);
  ASSERT_EQ(RovaAPI_GetArrayCount(array), 3);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(array, 0), 7u);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(array, 1), 41u);  // a fraction does not fit an INT
  // Slots are unsigned, so a negative INT has to be converted back before it is compared.
  EXPECT_EQ(SlotToInt32(RovaAPI_GetArrayItemValue(array, 2)), -3);
}

TEST_F(ArrayTest, JsonOfObjectElements) {
  const InstanceHandle array =
      RovaAPI_DeserializeArrayFromJson("[null, {\"id\": 4}, 5]", kObject, "Shop.Item");
  ASSERT_NE(array, 0u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(array), 1u);
  ASSERT_EQ(RovaAPI_GetArrayCount(array), 3);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(array, 0), 0u);
  const InstanceHandle item = RovaAPI_GetArrayItemValue(array, 1);
  EXPECT_EQ(RovaAPI_GetFieldValue(item, "id"), 4u);
  EXPECT_NE(RovaAPI_GetArrayItemValue(array, 2), 0u);  // a wrong kind gives a default object
  // The string field of a default object is written as null, whereas a string element of an array
  // is written as "".
  EXPECT_STREQ(RovaAPI_SerializeToJson(array),
               "[\n  null,\n  {\n    \"id\": 4,\n    \"name\": null\n  },\n  {\n    \"id\": 0,\n"
               "    \"name\": null\n  }\n]");
}

TEST_F(ArrayTest, JsonOfScalarElements) {
  // This is the float nearest to 0.1 printed as a double, laid out as the serialiser writes it, so
  // that the text must come back unchanged.
  const char* text = "[\n  0.10000000149011612,\n  1.0,\n  -2.5\n]";
  const InstanceHandle floats = RovaAPI_DeserializeArrayFromJson(text, kFloat, "");
  EXPECT_STREQ(RovaAPI_SerializeToJson(floats), text);
  const InstanceHandle empty = RovaAPI_DeserializeArrayFromJson("[]", kString, "");
  EXPECT_STREQ(RovaAPI_SerializeToJson(empty), "[]");
  const InstanceHandle meshes = RovaAPI_NewArray(kMesh, "");
  RovaAPI_ResizeArray(meshes, 2);
  EXPECT_STREQ(RovaAPI_SerializeToJson(meshes), "[]");  // no JSON form, still well-formed
  // Text that does not parse and a null pointer both answer 0, and the unchanged count shows that
  // no half-made instance stays behind.
  const uint32_t before = RovaAPI_GetObjectsCount();
  EXPECT_EQ(RovaAPI_DeserializeArrayFromJson("[1,", kInt, ""), 0u);
  EXPECT_EQ(RovaAPI_DeserializeArrayFromJson(nullptr, kInt, ""), 0u);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), before);
}

// --- Protobuf ---

TEST_F(ArrayTest, NestedBytesAndReadingThemBack) {
  const InstanceHandle basket = RovaAPI_NewObject("Shop.Basket");
  const InstanceHandle counts = RovaAPI_GetFieldValue(basket, "counts");
  RovaAPI_ResizeArray(counts, 2);
  RovaAPI_SetArrayItemValue(counts, 0, 5);
  // Key 0x10 is field 2 with wire type 0, since 2 << 3 | 0 = 16. Every element has its own key,
  // and the zero is written too, or the count would be lost on reading.
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(basket)), "10 05 10 00");

  const std::string bytes = Bytes({0x10, 0x05, 0x10, 0x00});
  const InstanceHandle copy = RovaAPI_DeserializeObjectFromProtobuf(Data(bytes), 4, "Shop.Basket");
  const InstanceHandle read = RovaAPI_GetFieldValue(copy, "counts");
  ASSERT_EQ(RovaAPI_GetArrayCount(read), 2);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(read, 0), 5u);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(read, 1), 0u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(read), 2u);

  // Reading again appends; an entry of the field with another wire type is
  // skipped and the elements around it remain; the following field is read.
  const std::string more = Bytes({0x10, 0x07, 0x15, 1, 2, 3, 4, 0x10, 0x08, 0x08, 0x03});
  // The entries are 7 appended, then key 0x15 (field 2, wire type 5) skipped with its four bytes,
  // then 8 appended, then key 0x08 (field 1) with 3 for "count". Two old and two new elements make
  // four.
  google::protobuf::io::CodedInputStream stream(Data(more), Length(more));
  GetRuntime().FindInstance(copy)->ReadProtobuf(stream);
  ASSERT_EQ(RovaAPI_GetArrayCount(read), 4);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(read, 2), 7u);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(read, 3), 8u);
  EXPECT_EQ(RovaAPI_GetFieldValue(copy, "count"), 3u);
}

TEST_F(ArrayTest, TopLevelBytes) {
  const InstanceHandle ints = RovaAPI_NewArray(kInt, "");
  RovaAPI_ResizeArray(ints, 2);
  RovaAPI_SetArrayItemValue(ints, 0, 5);
  // At top level there is no enclosing field, so the entries use field number 0: key 00 for a
  // varint, 02 for a length-delimited value.
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(ints)), "00 05 00 00");

  const InstanceHandle objects = RovaAPI_NewArray(kObject, "Shop.Item");
  RovaAPI_ResizeArray(objects, 2);
  RovaAPI_SetArrayItemValue(objects, 0, RovaAPI_NewObject("Shop.Item"));
  // The first element is a default object and the second is null, yet both become an entry of
  // length 0, so the bytes cannot tell them apart.
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(objects)), "02 00 02 00");
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  RovaAPI_SetFieldValue(item, "id", 3);
  RovaAPI_SetArrayItemValue(objects, 1, item);
  // The second entry now has length 2 and holds field 1, the id, with value 3.
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(objects)), "02 00 02 02 08 03");

  // An empty array is a valid result of length 0, so its data pointer must not be null.
  const RovaBuffer empty = RovaAPI_SerializeToProtobuf(RovaAPI_NewArray(kInt, ""));
  EXPECT_NE(empty.data, nullptr);
  EXPECT_EQ(empty.length, 0);
}

TEST_F(ArrayTest, TopLevelReads) {
  const std::string ints = Bytes({0x00, 0x05, 0x00, 0x00});
  // CodedInputStream::ReadTag also returns 0 at the end of input, so key 00 cannot by itself mean
  // that the entries are over.
  const InstanceHandle a = RovaAPI_DeserializeArrayFromProtobuf(Data(ints), 4, kInt, "");
  ASSERT_EQ(RovaAPI_GetArrayCount(a), 2);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(a, 0), 5u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(a), 2u);

  const std::string objects = Bytes({0x02, 0x00, 0x02, 0x02, 0x08, 0x03});
  const InstanceHandle b =
      RovaAPI_DeserializeArrayFromProtobuf(Data(objects), 6, kObject, "Shop.Item");
  ASSERT_EQ(RovaAPI_GetArrayCount(b), 2);
  EXPECT_NE(RovaAPI_GetArrayItemValue(b, 0), 0u);  // a null element does not survive
  EXPECT_EQ(RovaAPI_GetFieldValue(RovaAPI_GetArrayItemValue(b, 1), "id"), 3u);

  const std::string texts = Bytes({0x02, 0x01, 'a', 0x05, 1, 2, 3, 4, 0x02, 0x00});
  const InstanceHandle c =
      RovaAPI_DeserializeArrayFromProtobuf(Data(texts), Length(texts), kString, "");
  ASSERT_EQ(RovaAPI_GetArrayCount(c), 2);  // the FLOAT entry is skipped
  EXPECT_EQ(TextOf(RovaAPI_GetArrayItemValue(c, 0)), "a");
  EXPECT_EQ(TextOf(RovaAPI_GetArrayItemValue(c, 1)), "");

  // A length of 0 with a real pointer is valid input and gives an empty array; a null pointer or a
  // negative length is refused and leaves no instance.
  const uint8_t none = 0;
  const InstanceHandle d = RovaAPI_DeserializeArrayFromProtobuf(&none, 0, kInt, "");
  ASSERT_NE(d, 0u);
  EXPECT_EQ(RovaAPI_GetArrayCount(d), 0);
  const uint32_t before = RovaAPI_GetObjectsCount();
  EXPECT_EQ(RovaAPI_DeserializeArrayFromProtobuf(&none, -1, kInt, ""), 0u);
  EXPECT_EQ(RovaAPI_DeserializeArrayFromProtobuf(nullptr, 0, kInt, ""), 0u);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), before);
}

TEST_F(ArrayTest, MalformedBytesAlwaysEnd) {
  // The eleven FF bytes never form a key, as a varint has at most ten bytes. In the fourth case
  // the length is 127 with a single byte left.
  const std::string cases[] = {
      std::string(11, '\xFF'),
      Bytes({0x00, 0x05, 0x08, 0x01}),        // a key of another field number ends the read
      Bytes({0x00, 0xFF, 0xFF}),              // truncated varint
      Bytes({0x02, 0x7F, 0x08}),              // length past the end
      Bytes({0x03, 0x00, 0x05, 0x04, 0x00}),  // a group of field 0
  };
  for (const std::string& bytes : cases) {
    for (const uint32_t type : {kInt, kString, kObject, kArray}) {
      const InstanceHandle array =
          RovaAPI_DeserializeArrayFromProtobuf(Data(bytes), Length(bytes), type, "Shop.Item");
      // Malformed input does not fail the call: the handle is valid and holds whatever was read
      // before the bad entry.
      EXPECT_NE(array, 0u);
      EXPECT_LE(RovaAPI_GetArrayCount(array), 2);
    }
  }
  // 00 05 gives the one element; key 0x08 belongs to field 1, so the read ends there and the 01
  // after it is not appended.
  const InstanceHandle a = RovaAPI_DeserializeArrayFromProtobuf(Data(cases[1]), 4, kInt, "");
  ASSERT_EQ(RovaAPI_GetArrayCount(a), 1);
  EXPECT_EQ(RovaAPI_GetArrayItemValue(a, 0), 5u);
}

}  // namespace
}  // namespace rova::testing
