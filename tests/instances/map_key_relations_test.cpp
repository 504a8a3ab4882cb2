/*
 * Checks that equality, order and hash of values agree with each other, as keys of a map need.
 * Small helpers wrap plain numbers and texts as values; a parameterised suite compares all pairs
 * of sorted rows under several int masks, and single tests cover signed zeros, NaNs and exact
 * hashes. The int mask is global state, so the suite that changes it also restores it.
 */
#include "instances/map_key_relations.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/hash_map.h"
#include "core/value.h"

namespace rova {
namespace {

RovaValue Int(int32_t v) {
  RovaValue c;
  c.SetInt32(v);
  return c;
}
RovaValue Float(float v) {
  RovaValue c;
  c.SetFloat(v);
  return c;
}
RovaValue Double(double v) {
  RovaValue c;
  c.SetDouble(v);
  return c;
}
RovaValue Bool(bool v) {
  RovaValue c;
  c.SetBool(v);
  return c;
}
RovaValue Text(const std::string& v) {
  RovaValue c;
  c.SetString(v);
  return c;
}

// Each row lists keys in strictly ascending order: every pair must be
// ordered and unequal, and ordered consistently with equality.
struct OrderCase {
  const char* name;
  std::vector<RovaValue> ascending;
};

class KeyOrderTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  void TearDown() override { IntValueMask = saved_mask_; }

 private:
  // Read when the fixture is constructed, which is before the test body assigns its parameter.
  const uint32_t saved_mask_ = IntValueMask;
};

std::vector<OrderCase> OrderCases() {
  const float inf = std::numeric_limits<float>::infinity();
  // The rows are built on each call, hence after the mask is set. In the text row, \x7f before
  // \x80 holds for unsigned bytes only; as a signed char \x80 is -128 and would come first. In the
  // last row the held type decides before the number, so Int(5) precedes Float(-1.0f).
  return {
      {"signed ints", {Int(INT32_MIN), Int(-1), Int(0), Int(1), Int(INT32_MAX)}},
      {"bools", {Bool(false), Bool(true)}},
      {"texts by unsigned bytes, prefix first",
       {Text(""), Text("a"), Text("ab"), Text("b"), Text("z"), Text("\x7f"), Text("\x80"),
        Text("\xff")}},
      {"floats with NaN last",
       {Float(-inf), Float(-1.5f), Float(0.0f), Float(2.0f), Float(inf), Float(std::nanf(""))}},
      {"alternatives first", {Int(5), Float(-1.0f), Double(-1.0), Bool(false), Text("")}},
  };
}

TEST_P(KeyOrderTest, StrictAscendingWhateverTheMask) {
  IntValueMask = GetParam();
  for (const OrderCase& row : OrderCases()) {
    for (size_t i = 0; i < row.ascending.size(); ++i) {
      for (size_t j = 0; j < row.ascending.size(); ++j) {
        const RovaValue& a = row.ascending[i];
        const RovaValue& b = row.ascending[j];
        // Both indexes cover the whole row, so a pair is tested in both directions and a value
        // against itself.
        EXPECT_EQ(ValueLess(a, b), i < j) << row.name << " " << i << " " << j;
        EXPECT_EQ(ValueEqual(a, b), i == j) << row.name << " " << i << " " << j;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Masks, KeyOrderTest,
                         ::testing::Values(0u, 0x5A17C3E9u, 0x80000000u, 0xFFFFFFFFu));

TEST(KeyRelationsTest, SignedZerosAreOneKeyWithOneHash) {
  for (const auto& [plus, minus] :
       {std::pair{Float(0.0f), Float(-0.0f)}, std::pair{Double(0.0), Double(-0.0)}}) {
    EXPECT_TRUE(ValueEqual(plus, minus));
    EXPECT_FALSE(ValueLess(plus, minus));
    EXPECT_FALSE(ValueLess(minus, plus));
    // The two zeros differ in their sign bit, so hashing the raw bytes would give equal keys
    // different hashes.
    EXPECT_EQ(HashValue(plus), HashValue(minus));
  }
}

TEST(KeyRelationsTest, EveryNanIsOneKeyUnderAllThreeRelations) {
  uint32_t other_bits = 0x7FA00001u;  // a signalling NaN with a payload
  float other;
  // Copying the bits keeps the NaN as it is; a numeric conversion would yield an ordinary large
  // number.
  std::memcpy(&other, &other_bits, sizeof(other));
  const RovaValue a = Float(std::nanf(""));
  const RovaValue b = Float(other);
  const RovaValue c = Float(-std::nanf(""));
  for (const RovaValue* x : {&a, &b, &c}) {
    for (const RovaValue* y : {&a, &b, &c}) {
      // Plain float comparison calls NaN unequal to itself, and a key stored under it could then
      // not be found again.
      EXPECT_TRUE(ValueEqual(*x, *y));
      EXPECT_FALSE(ValueLess(*x, *y));
      EXPECT_EQ(HashValue(*x), HashValue(*y));
    }
  }
  EXPECT_TRUE(ValueEqual(Double(std::nan("")), Double(-std::nan(""))));
  EXPECT_FALSE(ValueEqual(Double(std::nan("")), Float(std::nanf(""))));
}

TEST(KeyRelationsTest, HashesAreFnv1aOverTheHeldBytes) {
  // With no bytes to mix in, the result is the FNV-1a starting value.
  EXPECT_EQ(HashValue(Text("")), 14695981039346656037ull);
  EXPECT_EQ(HashValue(Text("a")), 0xaf63dc4c8601ec8cull);  // FNV-1a 64 of "a"
  // An int is hashed by its masked word, low byte first, so its hash holds only as long as the
  // mask does.
  const uint32_t masked = Int(7).masked_word();
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(masked), static_cast<unsigned char>(masked >> 8),
      static_cast<unsigned char>(masked >> 16), static_cast<unsigned char>(masked >> 24)};
  EXPECT_EQ(HashValue(Int(7)), Fnv1a(bytes, 4));
  const unsigned char one = 1;
  EXPECT_EQ(HashValue(Bool(true)), Fnv1a(&one, 1));
}

}  // namespace
}  // namespace rova
