/*
 * Checks that RovaRT and protoc's generated classes agree on the protobuf encoding of the same
 * schema. The rows of kSamples are the shared input: NewSample builds a RovaRT object from a row
 * and NewPeerSample the peer's message, and the tests compare values in each direction and then
 * the raw bytes. A last test does the same for an object with array and map fields, reading the
 * peer's output back into RovaRT.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/value.h"
#include "instances/test_registry.h"
#include "peer_sample.pb.h"
#include "rovart/rova_api.h"

namespace rova {
namespace {

using testing::InstanceTest;

// The bytes RovaRT writes are read by protoc's classes of the same schema,
// and theirs by RovaRT, to the same values; both write the same bytes.
class ProtobufPeerTest : public InstanceTest {};

// An object holding nothing but defaults encodes to zero bytes, so an empty string is a valid
// result here.
std::string SerializeToBytes(InstanceHandle object) {
  const RovaBuffer buffer = RovaAPI_SerializeToProtobuf(object);
  return std::string(reinterpret_cast<const char*>(buffer.data),
                     static_cast<size_t>(buffer.length));
}

InstanceHandle ReadSample(const std::string& bytes) {
  static const uint8_t kNoByte = 0;
  // Empty input is passed as a non-null pointer with length 0, so a message without bytes is not
  // confused with a missing buffer.
  const auto* data =
      bytes.empty() ? &kNoByte : reinterpret_cast<const uint8_t*>(bytes.data());
  return RovaAPI_DeserializeObjectFromProtobuf(data, static_cast<int32_t>(bytes.size()),
                                               "Test.Sample");
}

// One row feeds both builders and both value checks. A field added here has to be added to
// NewSample, NewPeerSample and the comparisons too, or it goes untested.
struct SampleValues {
  int32_t i;
  int64_t l;
  float f;
  double d;
  bool b;
  const char* s;  // null: no text
  int32_t e;
  int32_t item_id;
  const char* item_name;
};

// The rows are all defaults, ordinary values, upper limits and lower limits. 1e-45f and 4.9e-324
// round to the smallest positive float and double. The minimum integers are written as a
// subtraction because the minus sign is not part of a literal, and 9223372036854775808 does not
// fit a signed 64-bit type.
const SampleValues kSamples[] = {
    {0, 0, 0.0f, 0.0, false, nullptr, 0, 0, nullptr},
    {-1, -1, -0.5f, 1e300, true, "text", 2, 7, "name"},
    {2147483647, 9223372036854775807ll, 3.4028235e38f, -0.1, false, "\xE5\xA4\xA7", 0,
     -2147483647 - 1, ""},
    {-2147483647 - 1, -9223372036854775807ll - 1, 1e-45f, 4.9e-324, true, "", 5, 300, "x"},
};

InstanceHandle NewSample(const SampleValues& v) {
  const InstanceHandle sample = RovaAPI_NewObject("Test.Sample");
  RovaAPI_SetFieldValue(sample, "i", PackInt32Slot(v.i));
  RovaAPI_SetFieldValue(sample, "l", static_cast<RovaValueSlot>(v.l));
  RovaAPI_SetFieldValue(sample, "f", PackFloatSlot(v.f));
  RovaAPI_SetFieldValue(sample, "d", PackDoubleSlot(v.d));
  RovaAPI_SetFieldValue(sample, "b", v.b ? 1 : 0);
  RovaAPI_SetFieldValue(sample, "s", TextToSlot(v.s));
  RovaAPI_SetFieldValue(sample, "e", PackInt32Slot(v.e));
  // The child was created with the sample, so its values are written in place and no new item has
  // to be stored.
  const InstanceHandle item = RovaAPI_GetFieldValue(sample, "item");
  RovaAPI_SetFieldValue(item, "id", PackInt32Slot(v.item_id));
  RovaAPI_SetFieldValue(item, "name", TextToSlot(v.item_name));
  return sample;
}

// Calling mutable_item marks the child as present even when id is 0 and no name is set. The null
// checks are needed because the string setters cannot take a null pointer.
peer::Sample NewPeerSample(const SampleValues& v) {
  peer::Sample sample;
  sample.set_i(v.i);
  sample.set_l(v.l);
  sample.set_f(v.f);
  sample.set_d(v.d);
  sample.set_b(v.b);
  if (v.s != nullptr) sample.set_s(v.s);
  sample.set_e(static_cast<peer::Color>(v.e));
  sample.mutable_item()->set_id(v.item_id);
  if (v.item_name != nullptr) sample.mutable_item()->set_name(v.item_name);
  return sample;
}

// Null and empty text both become an empty string, since the peer's plain string fields do not
// tell them apart.
std::string TextOf(RovaValueSlot slot) {
  const char* text = SlotToText(slot);
  return text == nullptr ? std::string() : std::string(text);
}

TEST_F(ProtobufPeerTest, PeerReadsWhatRovaWrites) {
  for (const SampleValues& v : kSamples) {
    peer::Sample read;
    ASSERT_TRUE(read.ParseFromString(SerializeToBytes(NewSample(v)))) << v.i;
    EXPECT_EQ(read.i(), v.i);
    EXPECT_EQ(read.l(), v.l);
    EXPECT_EQ(read.f(), v.f);
    EXPECT_EQ(read.d(), v.d);
    EXPECT_EQ(read.b(), v.b);
    EXPECT_EQ(read.s(), v.s == nullptr ? "" : v.s);
    EXPECT_EQ(static_cast<int32_t>(read.e()), v.e);
    EXPECT_EQ(read.item().id(), v.item_id);
    EXPECT_EQ(read.item().name(), v.item_name == nullptr ? "" : v.item_name);
  }
}

TEST_F(ProtobufPeerTest, RovaReadsWhatThePeerWrites) {
  for (const SampleValues& v : kSamples) {
    const std::string bytes = NewPeerSample(v).SerializeAsString();
    const InstanceHandle sample = ReadSample(bytes);
    ASSERT_NE(sample, 0u);
    EXPECT_EQ(SlotToInt32(RovaAPI_GetFieldValue(sample, "i")), v.i);
    EXPECT_EQ(static_cast<int64_t>(RovaAPI_GetFieldValue(sample, "l")), v.l);
    EXPECT_EQ(SlotToFloat(RovaAPI_GetFieldValue(sample, "f")), v.f);
    EXPECT_EQ(SlotToDouble(RovaAPI_GetFieldValue(sample, "d")), v.d);
    EXPECT_EQ(RovaAPI_GetFieldValue(sample, "b"), v.b ? 1u : 0u);
    EXPECT_EQ(TextOf(RovaAPI_GetFieldValue(sample, "s")), v.s == nullptr ? "" : v.s);
    EXPECT_EQ(SlotToInt32(RovaAPI_GetFieldValue(sample, "e")), v.e);
    const InstanceHandle item = RovaAPI_GetFieldValue(sample, "item");
    EXPECT_EQ(SlotToInt32(RovaAPI_GetFieldValue(item, "id")), v.item_id);
    EXPECT_EQ(TextOf(RovaAPI_GetFieldValue(item, "name")),
              v.item_name == nullptr ? "" : v.item_name);
  }
}

TEST_F(ProtobufPeerTest, BothWriteTheSameBytes) {
  // Both skip proto3 defaults and write fields in number order; the peer
  // writes an explicitly set, empty child as a key and zero length, which
  // RovaRT leaves out, so the child is given a value here.
  for (const SampleValues& v : kSamples) {
    peer::Sample expected = NewPeerSample(v);
    // Only a child whose id is 0 and whose name is null or empty has nothing to write. That is
    // true of the first row; the third also has an empty name, but its id is the minimum integer,
    // so its child stays.
    if (v.item_id == 0 && (v.item_name == nullptr || *v.item_name == '\0')) {
      expected.clear_item();
    }
    EXPECT_EQ(SerializeToBytes(NewSample(v)), expected.SerializeAsString()) << v.i;
  }
}


TEST_F(ProtobufPeerTest, ContainerFieldsAreRepeatedEntriesAndMapEntries) {
  const InstanceHandle pen = RovaAPI_NewObject("Test.Pen");
  RovaAPI_SetFieldValue(pen, "label", TextToSlot("north"));
  const InstanceHandle sizes = RovaAPI_GetFieldValue(pen, "sizes");
  RovaAPI_ResizeArray(sizes, 3);
  RovaAPI_SetArrayItemValue(sizes, 0, PackInt32Slot(-4));
  // Index 1 is left unwritten and keeps its 0. Elements of a repeated field are not skipped for
  // being default: dropping it would leave two sizes and move the 9 to index 1.
  RovaAPI_SetArrayItemValue(sizes, 2, 9);
  const InstanceHandle animal = RovaAPI_NewObject("Test.Item");
  RovaAPI_SetFieldValue(animal, "id", 6);
  RovaAPI_SetMapItemValue(RovaAPI_GetFieldValue(pen, "animals"), TextToSlot("cat"), animal);
  const InstanceHandle residents = RovaAPI_GetFieldValue(pen, "residents");
  RovaAPI_ResizeArray(residents, 2);
  const InstanceHandle resident = RovaAPI_NewObject("Test.Item");
  RovaAPI_SetFieldValue(resident, "name", TextToSlot("rex"));
  // Index 0 stays null, and its place must survive in the encoding so that rex is still the second
  // resident on the peer's side.
  RovaAPI_SetArrayItemValue(residents, 1, resident);

  const std::string bytes = SerializeToBytes(pen);
  peer::Pen read;
  ASSERT_TRUE(read.ParseFromString(bytes));
  EXPECT_EQ(read.label(), "north");
  ASSERT_EQ(read.sizes_size(), 3);
  EXPECT_EQ(read.sizes(0), -4);
  EXPECT_EQ(read.sizes(1), 0);
  EXPECT_EQ(read.sizes(2), 9);
  ASSERT_EQ(read.animals().count("cat"), 1u);
  EXPECT_EQ(read.animals().at("cat").id(), 6);
  ASSERT_EQ(read.residents_size(), 2);
  EXPECT_EQ(read.residents(0).name(), "");  // a null element is an empty entry
  EXPECT_EQ(read.residents(1).name(), "rex");
  // With one map entry the peer writes the very same bytes.
  EXPECT_EQ(read.SerializeAsString(), bytes);

  // And RovaRT reads the peer's bytes back into the same tree.
  const std::string peer_bytes = read.SerializeAsString();
  const InstanceHandle copy = RovaAPI_DeserializeObjectFromProtobuf(
      reinterpret_cast<const uint8_t*>(peer_bytes.data()), static_cast<int32_t>(peer_bytes.size()),
      "Test.Pen");
  ASSERT_NE(copy, 0u);
  // Writing the copy again and comparing bytes covers the whole tree at once; the checks after it
  // confirm that the count and a nested name can also be reached through the API.
  EXPECT_EQ(SerializeToBytes(copy), peer_bytes);
  EXPECT_EQ(RovaAPI_GetArrayCount(RovaAPI_GetFieldValue(copy, "sizes")), 3);
  const InstanceHandle copied_residents = RovaAPI_GetFieldValue(copy, "residents");
  EXPECT_EQ(TextOf(RovaAPI_GetFieldValue(RovaAPI_GetArrayItemValue(copied_residents, 1), "name")),
            "rex");
}

}  // namespace
}  // namespace rova
