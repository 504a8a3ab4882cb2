/*
 * Checks that writing, reading and writing again gives identical output, using random objects and
 * containers. Each round seeds the generator, builds values through the API, serializes them to
 * JSON and to protobuf, reads each form back and compares the second output with the first. Each
 * form is compared only with itself, because protobuf does not keep every difference that JSON
 * shows, such as a null element against an empty object. The seed is printed on failure, so a
 * single round can be repeated.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instances/container_test_support.h"
#include "rovart/rova_api.h"

namespace rova::testing {
namespace {

// Type codes for the containers that RandomContainersByThemselves makes without a schema field to
// declare them.
constexpr uint32_t kLong = 2, kDouble = 4, kString = 7, kObject = 4096;

// Random trees over the shop schema, every container kind and every key and
// value type in them: written to JSON and to protobuf, read back and written
// again, they give the same text and the same bytes.
class ContainerRoundTripTest : public ContainerTest {
 protected:
  // Plain 64-bit draws would almost never hit the edges, so three cases of four force them: zero,
  // the two limits, and small numbers from -100 (Pick gives 0) to 99 (Pick gives 199).
  int64_t Long() {
    switch (Pick(4)) {
      case 0: return 0;
      case 1: return Pick(2) == 0 ? INT64_MIN : INT64_MAX;
      case 2: return static_cast<int64_t>(Pick(200)) - 100;
      default: return static_cast<int64_t>(random_());
    }
  }
  // Keeps the low 32 bits, so INT64_MIN becomes 0 and INT64_MAX becomes -1. Small values pass
  // unchanged.
  int32_t Int() { return static_cast<int32_t>(Long()); }
  // Finite values only: JSON has no spelling for NaN and the infinities.
  float Float() {
    for (;;) {
      // Drawing the bit pattern rather than a number reaches every exponent, very small values and
      // NaN included; memcpy turns the bits into a float without breaking the aliasing rules.
      const auto bits = static_cast<uint32_t>(random_());
      float value;
      std::memcpy(&value, &bits, sizeof(value));
      // Tested before isfinite, so a quarter of all passes end here whatever the bits were. Both
      // signs of zero are wanted, since they are equal in comparisons but have different bits.
      if (Pick(4) == 0) return Pick(2) == 0 ? 0.0f : -0.0f;
      if (std::isfinite(value)) return value;
    }
  }
  double Double() {
    for (;;) {
      const uint64_t bits = random_();
      double value;
      std::memcpy(&value, &bits, sizeof(value));
      // A float widened to double: values with few significant bits, and both zeros, which random
      // 64-bit patterns hardly ever give.
      if (Pick(4) == 0) return static_cast<double>(Float());
      if (std::isfinite(value)) return value;
    }
  }
  std::string Text() {
    // Pieces that strain the JSON writer: quote, backslash, control characters, a slash, and two-
    // and three-byte UTF-8 characters. There is no NUL among them, because texts are passed as C
    // strings and would end there.
    static const char* const kPieces[] = {
        "a", "Z", "0", " ", "\"", "\\", "\x01", "\n", "\xC3\xA9", "\xE5\xA4\xA7", "/", "\x7F"};
    std::string text;
    // Between 0 and 4 pieces, so one text in five is empty. The 12 must stay equal to the number
    // of pieces above.
    for (uint32_t n = Pick(5); n > 0; --n) text += kPieces[Pick(12)];
    return text;
  }
  // Gives 0 to bound - 1; bound must not be 0, as it is the divisor.
  uint32_t Pick(uint32_t bound) { return static_cast<uint32_t>(random_() % bound); }

  // The overloads choose the packing from the argument's type, so a float slot and a double slot
  // cannot be mixed up at the call.
  static RovaValueSlot Bits(double v) { return PackDoubleSlot(v); }
  static RovaValueSlot Bits(float v) { return PackFloatSlot(v); }

  // Arrays have no append call here: the array grows by one, and the old count is the index of the
  // new last element.
  void Append(InstanceHandle array, RovaValueSlot value) {
    const int32_t count = RovaAPI_GetArrayCount(array);
    RovaAPI_ResizeArray(array, count + 1);
    RovaAPI_SetArrayItemValue(array, count, value);
  }

  // Texts must outlive the calls that copy them.
  RovaValueSlot TextSlot() {
    texts_.push_back(Text());
    return TextToSlot(texts_.back().c_str());
  }

  // One draw in five gives handle 0, a null element or map value. In a third of the others the
  // name is never set and stays null.
  InstanceHandle Item() {
    if (Pick(5) == 0) return 0;
    const InstanceHandle item = RovaAPI_NewObject("Shop.Item");
    RovaAPI_SetFieldValue(item, "id", PackInt32Slot(Int()));
    if (Pick(3) != 0) RovaAPI_SetFieldValue(item, "name", TextSlot());
    return item;
  }

  // Fills a basket that already exists and returns the same handle, so it can work on the child
  // that was made together with a Shop.Rich.
  InstanceHandle Basket(InstanceHandle basket) {
    RovaAPI_SetFieldValue(basket, "count", PackInt32Slot(Int()));
    for (uint32_t n = Pick(5); n > 0; --n) Append(Field(basket, "counts"), PackInt32Slot(Int()));
    for (uint32_t n = Pick(5); n > 0; --n) {
      RovaAPI_SetMapItemValue(Field(basket, "labels"), PackInt32Slot(Int()), TextSlot());
    }
    for (uint32_t n = Pick(4); n > 0; --n) Append(Field(basket, "items"), Item());
    for (uint32_t n = Pick(4); n > 0; --n) {
      RovaAPI_SetMapItemValue(Field(basket, "stock"), TextSlot(), Item());
    }
    // Any int is used as a color, not just the declared ones, so both forms have to carry
    // undeclared enum values unchanged.
    for (uint32_t n = Pick(4); n > 0; --n) Append(Field(basket, "colors"), PackInt32Slot(Int()));
    return basket;
  }

  InstanceHandle Rich() {
    const InstanceHandle rich = RovaAPI_NewObject("Shop.Rich");
    // This reference is the one the test gives up after comparing, which brings the whole tree
    // down.
    RovaAPI_RetainObject(rich);
    for (uint32_t n = Pick(5); n > 0; --n)
      Append(Field(rich, "longs"), static_cast<RovaValueSlot>(Long()));
    for (uint32_t n = Pick(5); n > 0; --n) Append(Field(rich, "floats"), Bits(Float()));
    for (uint32_t n = Pick(5); n > 0; --n) Append(Field(rich, "doubles"), Bits(Double()));
    for (uint32_t n = Pick(5); n > 0; --n) Append(Field(rich, "flags"), Pick(2));
    for (uint32_t n = Pick(5); n > 0; --n) Append(Field(rich, "names"), TextSlot());
    for (uint32_t n = Pick(5); n > 0; --n) {
      RovaAPI_SetMapItemValue(Field(rich, "by_long"), static_cast<RovaValueSlot>(Long()),
                              Bits(Double()));
      // A bool key has two values, so with three or four rounds at least one key is set twice.
      RovaAPI_SetMapItemValue(Field(rich, "by_bool"), Pick(2), Bits(Float()));
      RovaAPI_SetMapItemValue(Field(rich, "by_name"), TextSlot(),
                              static_cast<RovaValueSlot>(Long()));
      RovaAPI_SetMapItemValue(Field(rich, "by_color"), PackInt32Slot(Int()), Pick(2));
      RovaAPI_SetMapItemValue(Field(rich, "by_id"), PackInt32Slot(Int()), Item());
      RovaAPI_SetMapItemValue(Field(rich, "by_float"), Bits(Float()), TextSlot());
      RovaAPI_SetMapItemValue(Field(rich, "by_double"), Bits(Double()), PackInt32Slot(Int()));
    }
    Basket(Field(rich, "basket"));
    return rich;
  }

  static InstanceHandle Field(InstanceHandle object, const char* name) {
    return RovaAPI_GetFieldValue(object, name);
  }
  // Copies the bytes out of the runtime's buffer, so that one result can be kept while the next is
  // being written.
  static std::string Protobuf(InstanceHandle handle) {
    const RovaBuffer buffer = RovaAPI_SerializeToProtobuf(handle);
    return std::string(reinterpret_cast<const char*>(buffer.data),
                       static_cast<size_t>(buffer.length));
  }

  std::mt19937_64 random_;
  std::vector<std::string> texts_;
};

TEST_F(ContainerRoundTripTest, RandomTreesWriteTheSameAfterReadingBack) {
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    // Seeding anew in each round makes a round independent of the ones before it.
    random_.seed(seed);
    const InstanceHandle rich = Rich();

    const std::string json = RovaAPI_SerializeToJson(rich);
    const InstanceHandle from_json = RovaAPI_DeserializeObjectFromJson(json.c_str(), "Shop.Rich");
    ASSERT_NE(from_json, 0u) << "seed " << seed;
    EXPECT_EQ(RovaAPI_SerializeToJson(from_json), json) << "seed " << seed;

    const std::string bytes = Protobuf(rich);
    const InstanceHandle from_bytes =
        RovaAPI_DeserializeObjectFromProtobuf(Data(bytes), Length(bytes), "Shop.Rich");
    ASSERT_NE(from_bytes, 0u) << "seed " << seed;
    const std::string again = Protobuf(from_bytes);
    EXPECT_EQ(Hex(Data(again), Length(again)), Hex(Data(bytes), Length(bytes))) << "seed " << seed;

    // The copies were never retained, so a retain followed by a release is what destroys them.
    for (const InstanceHandle copy : {from_json, from_bytes}) {
      RovaAPI_RetainObject(copy);
      RovaAPI_ReleaseObject(copy);
    }
    RovaAPI_ReleaseObject(rich);
    // An assertion that stops the test: an instance left over would also spoil the count of each
    // later seed.
    ASSERT_EQ(LiveCount(), 0u) << "seed " << seed;  // whole trees go down
    texts_.clear();
  }
}

TEST_F(ContainerRoundTripTest, RandomContainersByThemselves) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    random_.seed(seed);
    const InstanceHandle map = RovaAPI_NewMap(kDouble, kObject, "", "Shop.Item");
    const InstanceHandle array = RovaAPI_NewArray(kString, "");
    const InstanceHandle longs = RovaAPI_NewMap(kString, kLong, "", "");
    for (uint32_t n = Pick(8); n > 0; --n) {
      RovaAPI_SetMapItemValue(map, Bits(Double()), Item());
      Append(array, TextSlot());
      RovaAPI_SetMapItemValue(longs, TextSlot(), static_cast<RovaValueSlot>(Long()));
    }
    // The readers need the key and value types from the caller, since neither form records them.
    // Lambdas without captures convert to plain function pointers, so each row can fix its own
    // types and share one signature.
    struct Container {
      InstanceHandle handle;
      InstanceHandle (*from_json)(const char*);
      InstanceHandle (*from_bytes)(const std::string&);
    };
    const Container containers[] = {
        {map,
         [](const char* t) {
           return RovaAPI_DeserializeMapFromJson(t, kDouble, kObject, "", "Shop.Item");
         },
         [](const std::string& b) {
           return RovaAPI_DeserializeMapFromProtobuf(Data(b), Length(b), kDouble, kObject, "",
                                                     "Shop.Item");
         }},
        {array, [](const char* t) { return RovaAPI_DeserializeArrayFromJson(t, kString, ""); },
         [](const std::string& b) {
           return RovaAPI_DeserializeArrayFromProtobuf(Data(b), Length(b), kString, "");
         }},
        {longs,
         [](const char* t) { return RovaAPI_DeserializeMapFromJson(t, kString, kLong, "", ""); },
         [](const std::string& b) {
           return RovaAPI_DeserializeMapFromProtobuf(Data(b), Length(b), kString, kLong, "", "");
         }},
    };
    for (const Container& c : containers) {
      const std::string json = RovaAPI_SerializeToJson(c.handle);
      EXPECT_EQ(RovaAPI_SerializeToJson(c.from_json(json.c_str())), json) << "seed " << seed;
      const std::string bytes = Protobuf(c.handle);
      EXPECT_EQ(Protobuf(c.from_bytes(bytes)), bytes) << "seed " << seed;
    }
    texts_.clear();
  }
}

}  // namespace
}  // namespace rova::testing
