/*
 * Exchanges arrays, maps and nested objects in protobuf form between RovaRT and the classes protoc
 * generates for the same schema. NewRich builds a filled object, Serialize turns it into bytes,
 * the peer parses them, and ExpectRichValues checks the result; the opposite direction feeds peer
 * bytes to RovaRT and runs the same check. NewRich and ExpectRichValues are a pair, so a value
 * changed in one has to be changed in the other. The remaining tests cover map entries in hash
 * order and containers serialised without an enclosing object.
 */
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "instances/container_test_support.h"
#include "peer_containers.pb.h"
#include "rovart/rova_api.h"

namespace rova::testing {
namespace {

constexpr uint32_t kInt = 1, kString = 7, kObject = 4096;

// protoc's classes of the same schema read the arrays and maps that RovaRT
// writes, RovaRT reads theirs, and with deterministic (key-ordered) map
// output both write the same bytes.
using ContainerPeerTest = ContainerTest;

// The string is built from the explicit length because the encoding can contain zero bytes; an int
// array by itself even begins with one.
std::string Serialize(InstanceHandle handle) {
  const RovaBuffer buffer = RovaAPI_SerializeToProtobuf(handle);
  return std::string(reinterpret_cast<const char*>(buffer.data),
                     static_cast<size_t>(buffer.length));
}

std::string DeterministicBytes(const google::protobuf::MessageLite& message) {
  std::string bytes;
  {
    // The inner scope matters: the coded stream hands its unused buffer space back to the string
    // stream only when it is destroyed. Returning bytes before that could include space that was
    // reserved but not written.
    google::protobuf::io::StringOutputStream output(&bytes);
    google::protobuf::io::CodedOutputStream stream(&output);
    stream.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&stream);
  }
  return bytes;
}

InstanceHandle Field(InstanceHandle object, const char* name) {
  return RovaAPI_GetFieldValue(object, name);
}

// The old count is also the index of the new last element: with 2 elements, the array grows to 3
// and index 2 is written.
void Append(InstanceHandle array, RovaValueSlot value) {
  const int32_t count = RovaAPI_GetArrayCount(array);
  RovaAPI_ResizeArray(array, count + 1);
  RovaAPI_SetArrayItemValue(array, count, value);
}

InstanceHandle NewItem(int32_t id, const char* name) {
  const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
  RovaAPI_SetFieldValue(item, "id", PackInt32Slot(id));
  RovaAPI_SetFieldValue(item, "name", TextToSlot(name));
  return item;
}

// A Shop.Rich with every container filled, zeros and extremes included.
InstanceHandle NewRich() {
  // The containers and the basket are created along with the object, so they are fetched and
  // filled here, not assigned.
  const InstanceHandle rich = RovaAPI_NewObject("Shop.Rich");
  for (const int64_t v : {int64_t{0}, int64_t{-1}, INT64_MAX})
    Append(Field(rich, "longs"), static_cast<RovaValueSlot>(v));
  for (const float v : {0.0f, -2.5f, 3.4028235e38f})
    Append(Field(rich, "floats"), PackFloatSlot(v));
  for (const double v : {0.1, -0.0, 1e-300}) Append(Field(rich, "doubles"), PackDoubleSlot(v));
  for (const bool v : {true, false}) Append(Field(rich, "flags"), v ? 1 : 0);
  for (const char* v : {"", "x", "\xE5\xA4\xA7"}) Append(Field(rich, "names"), TextToSlot(v));
  RovaAPI_SetMapItemValue(Field(rich, "by_long"), static_cast<RovaValueSlot>(int64_t{-5}),
                          PackDoubleSlot(0.0));
  RovaAPI_SetMapItemValue(Field(rich, "by_long"), 7, PackDoubleSlot(-1.25));
  RovaAPI_SetMapItemValue(Field(rich, "by_bool"), 0, PackFloatSlot(1.5f));
  RovaAPI_SetMapItemValue(Field(rich, "by_bool"), 1, PackFloatSlot(0.0f));
  // Keys go in as empty, b, a, and by_color and labels also get their larger key first. Matching
  // the peer's key-ordered bytes therefore requires RovaRT to sort entries when writing instead of
  // keeping insertion order.
  RovaAPI_SetMapItemValue(Field(rich, "by_name"), TextToSlot(""), 0);
  RovaAPI_SetMapItemValue(Field(rich, "by_name"), TextToSlot("b"),
                          static_cast<RovaValueSlot>(INT64_MIN));
  RovaAPI_SetMapItemValue(Field(rich, "by_name"), TextToSlot("a"), 3);
  RovaAPI_SetMapItemValue(Field(rich, "by_color"), 2, 1);
  RovaAPI_SetMapItemValue(Field(rich, "by_color"), 0, 0);
  RovaAPI_SetMapItemValue(Field(rich, "by_id"), PackInt32Slot(-3), NewItem(1, "one"));
  // An item left at its defaults must still appear as an entry under its key, although it has no
  // field values worth writing.
  RovaAPI_SetMapItemValue(Field(rich, "by_id"), 4, RovaAPI_NewObject("Shop.Item"));
  const InstanceHandle basket = Field(rich, "basket");
  RovaAPI_SetFieldValue(basket, "count", 2);
  for (const int32_t v : {0, -7, 9}) Append(Field(basket, "counts"), PackInt32Slot(v));
  RovaAPI_SetMapItemValue(Field(basket, "labels"), 1, TextToSlot("a"));
  RovaAPI_SetMapItemValue(Field(basket, "labels"), 0, TextToSlot(""));
  Append(Field(basket, "items"), NewItem(5, "five"));
  Append(Field(basket, "items"), RovaAPI_NewObject("Shop.Item"));
  RovaAPI_SetMapItemValue(Field(basket, "stock"), TextToSlot("k"), NewItem(0, "zero"));
  for (const int32_t v : {2, 0}) Append(Field(basket, "colors"), PackInt32Slot(v));
  return rich;
}

// An ASSERT leaves only this function, and needs it to return void. Sizes are asserted before
// elements are indexed because the generated accessors do not tolerate an index out of range.
void ExpectRichValues(const peer_containers::Rich& rich) {
  ASSERT_EQ(rich.longs_size(), 3);
  EXPECT_EQ(rich.longs(1), -1);
  EXPECT_EQ(rich.longs(2), INT64_MAX);
  ASSERT_EQ(rich.floats_size(), 3);
  EXPECT_EQ(rich.floats(1), -2.5f);
  ASSERT_EQ(rich.doubles_size(), 3);
  EXPECT_EQ(rich.doubles(0), 0.1);
  // Negative zero compares equal to zero, so only the sign bit shows whether it survived.
  EXPECT_TRUE(std::signbit(rich.doubles(1)));
  ASSERT_EQ(rich.flags_size(), 2);
  EXPECT_TRUE(rich.flags(0));
  ASSERT_EQ(rich.names_size(), 3);
  EXPECT_EQ(rich.names(2), "\xE5\xA4\xA7");
  EXPECT_EQ(rich.by_long().at(-5), 0.0);
  EXPECT_EQ(rich.by_long().at(7), -1.25);
  EXPECT_EQ(rich.by_bool().at(false), 1.5f);
  EXPECT_EQ(rich.by_bool().at(true), 0.0f);
  ASSERT_EQ(rich.by_name().size(), 3u);
  EXPECT_EQ(rich.by_name().at("b"), INT64_MIN);
  EXPECT_EQ(rich.by_name().at(""), 0);
  EXPECT_EQ(rich.by_color().at(2), true);
  EXPECT_EQ(rich.by_color().count(0), 1u);
  EXPECT_EQ(rich.by_id().at(-3).name(), "one");
  EXPECT_EQ(rich.by_id().at(4).id(), 0);
  const peer_containers::Basket& basket = rich.basket();
  EXPECT_EQ(basket.count(), 2);
  ASSERT_EQ(basket.counts_size(), 3);
  EXPECT_EQ(basket.counts(1), -7);
  EXPECT_EQ(basket.labels().at(1), "a");
  EXPECT_EQ(basket.labels().at(0), "");
  ASSERT_EQ(basket.items_size(), 2);
  EXPECT_EQ(basket.items(0).name(), "five");
  EXPECT_EQ(basket.stock().at("k").name(), "zero");
  ASSERT_EQ(basket.colors_size(), 2);
  EXPECT_EQ(basket.colors(0), peer_containers::GREEN);
}

TEST_F(ContainerPeerTest, PeerReadsWhatRovaWrites) {
  peer_containers::Rich read;
  ASSERT_TRUE(read.ParseFromString(Serialize(NewRich())));
  ExpectRichValues(read);
}

TEST_F(ContainerPeerTest, RovaReadsWhatThePeerWritesAndBothWriteTheSameBytes) {
  peer_containers::Rich peer;
  // The peer's copy comes from RovaRT's own bytes, so writing it out again and comparing with a
  // second, identically built tree checks the encoding byte for byte. The steps below then read
  // the peer's bytes into RovaRT and write them once more.
  ASSERT_TRUE(peer.ParseFromString(Serialize(NewRich())));
  const std::string peer_bytes = DeterministicBytes(peer);
  EXPECT_EQ(peer_bytes, Serialize(NewRich()));

  const InstanceHandle rich =
      RovaAPI_DeserializeObjectFromProtobuf(Data(peer_bytes), Length(peer_bytes), "Shop.Rich");
  ASSERT_NE(rich, 0u);
  EXPECT_EQ(Serialize(rich), peer_bytes);
  peer_containers::Rich again;
  ASSERT_TRUE(again.ParseFromString(Serialize(rich)));
  ExpectRichValues(again);
}

TEST_F(ContainerPeerTest, PeerBytesInEveryOrderReadBack) {
  // The peer's own map output, in hash order, reads to the same entries.
  peer_containers::Basket basket;
  // Keys from -20 to 20 make 41 entries, each holding its key as decimal text, so any entry can be
  // checked by its key whatever order it arrived in.
  for (int32_t key = -20; key <= 20; ++key) (*basket.mutable_labels())[key] = std::to_string(key);
  basket.add_counts(4);
  const std::string bytes = basket.SerializeAsString();
  const InstanceHandle read =
      RovaAPI_DeserializeObjectFromProtobuf(Data(bytes), Length(bytes), "Shop.Basket");
  const InstanceHandle labels = Field(read, "labels");
  ASSERT_EQ(RovaAPI_GetMapCount(labels), 41u);
  EXPECT_EQ(TextOf(RovaAPI_GetMapItemValue(labels, PackInt32Slot(-20))), "-20");
  EXPECT_EQ(RovaAPI_GetArrayItemValue(Field(read, "counts"), 0), 4u);
}

TEST_F(ContainerPeerTest, ContainersByThemselvesAreRepeatedFieldZeroEntries) {
  // A map or array serialised by itself is the body of a message whose only
  // field is numbered 0, which protobuf cannot declare; re-keyed to field 1
  // the same bytes are a message the peer reads.
  const InstanceHandle map = RovaAPI_NewMap(kString, kObject, "", "Shop.Item");
  RovaAPI_SetMapItemValue(map, TextToSlot("k"), NewItem(3, "n"));
  // A tag byte is the field number times 8 plus the wire type. Length-delimited data is type 2, so
  // field 0 gives 0x02 and field 5 gives 5 * 8 + 2 = 0x2A. The map has a single entry, so there is
  // one tag to patch.
  std::string bytes = Serialize(map);
  ASSERT_EQ(static_cast<uint8_t>(bytes[0]), 0x02);
  bytes[0] = 0x2A;  // field 5 of Basket: stock
  peer_containers::Basket basket;
  ASSERT_TRUE(basket.ParseFromString(bytes));
  EXPECT_EQ(basket.stock().at("k").id(), 3);
  const InstanceHandle array = RovaAPI_NewArray(kInt, "");
  Append(array, PackInt32Slot(-1));
  bytes = Serialize(array);
  ASSERT_EQ(static_cast<uint8_t>(bytes[0]), 0x00);
  bytes[0] = 0x10;  // field 2 of Basket: counts
  // Varints are wire type 0, so field 2 gives 2 * 8 = 0x10. Parsing clears the message first, so
  // the stock entry from above is gone and counts(0) is the array's element.
  ASSERT_TRUE(basket.ParseFromString(bytes));
  EXPECT_EQ(basket.counts(0), -1);
}

}  // namespace
}  // namespace rova::testing
