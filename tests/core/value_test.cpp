/*
 * Checks the value cell, which converts between 64-bit slots, text and a stored alternative chosen
 * by field type. Integer cells are stored XORed with the global IntValueMask, so the fixture sets
 * that mask and runs each of its tests under three masks; what ToSlot and ToText return must not
 * depend on it. OBJECT cells hold a reference on a runtime instance, and the later tests follow
 * its count as cells are copied, moved and reassigned.
 */
#include "core/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/test_instance.h"

namespace rova {
namespace {

using testing::NewTestInstance;

// Runs a body under several masks: masked values must never show through.
class ValueTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  // A cell written under one mask decodes to another number under a different one. The mask
  // therefore has to be set before the body makes its first cell and stay unchanged until the last
  // one is gone.
  void SetUp() override {
    saved_mask_ = IntValueMask;
    IntValueMask = GetParam();
  }
  void TearDown() override {
    IntValueMask = saved_mask_;
    GetRuntime().Clear();
  }
  uint32_t saved_mask_ = 0;
};

// Mask 0 stores integers as they are, all ones stores their complement, and the middle one flips
// some bits: under all ones, 5 is held as 0xFFFFFFFA.
INSTANTIATE_TEST_SUITE_P(Masks, ValueTest, ::testing::Values(0u, 0x5A17C3E9u, 0xFFFFFFFFu));

TEST_P(ValueTest, IntCellsHoldValueXorMask) {
  RovaValue zero = RovaValue::FromSlot(0, RovaFieldType::INT);
  EXPECT_EQ(zero.index(), RovaValue::kMaskedInt32);
  // 0 XOR mask is the mask itself.
  EXPECT_EQ(zero.masked_word(), IntValueMask);
  EXPECT_EQ(zero.ToSlot(RovaFieldType::INT), 0u);

  RovaValue minus_five = RovaValue::FromSlot(PackInt32Slot(-5), RovaFieldType::ENUM);
  // -5 in 32-bit two's complement. The slot is not sign-extended, so its upper half stays zero.
  EXPECT_EQ(minus_five.ToSlot(RovaFieldType::ENUM), 0xFFFFFFFBu);
  EXPECT_EQ(minus_five.ToText(), "-5");

  // Upper halves are ignored on the way in and zero on the way out.
  RovaValue seven = RovaValue::FromSlot(0xFFFFFFFF00000007ull, RovaFieldType::INT);
  EXPECT_EQ(seven.ToSlot(RovaFieldType::INT), 7u);
}

struct FromTextCase {
  const char* text;
  RovaFieldType type;
  bool ok;
  RovaValueSlot slot;  // compared through ToSlot when ok
};

TEST_P(ValueTest, FromTextUsesTheStandardConversions) {
  // Leading blanks and a sign are accepted and trailing text is ignored, so "12abc" gives 12. Text
  // without a number, or with one out of the type's range, gives no cell: 2147483648 is one too
  // many for INT but fits LONG, and 1e39 exceeds a FLOAT.
  const FromTextCase cases[] = {
      {"-5", RovaFieldType::INT, true, 0xFFFFFFFBu},
      {"12abc", RovaFieldType::INT, true, 12},
      {" 7", RovaFieldType::INT, true, 7},
      {"+3", RovaFieldType::ENUM, true, 3},
      {"abc", RovaFieldType::INT, false, 0},
      {"", RovaFieldType::INT, false, 0},
      {"2147483648", RovaFieldType::INT, false, 0},
      {"-2147483648", RovaFieldType::INT, true, 0x80000000u},
      {"2147483648", RovaFieldType::LONG, true, 2147483648ull},
      {"9223372036854775808", RovaFieldType::LONG, false, 0},
      {"2", RovaFieldType::BOOL, true, 1},
      {"0", RovaFieldType::BOOL, true, 0},
      {"x", RovaFieldType::BOOL, false, 0},
      {"1e+10", RovaFieldType::DOUBLE, true, PackDoubleSlot(1e10)},
      {"0.5", RovaFieldType::FLOAT, true, PackFloatSlot(0.5f)},
      {"1e39", RovaFieldType::FLOAT, false, 0},
      {"-1", RovaFieldType::OBJECT, true, 18446744073709551615ull},
      {"18446744073709551616", RovaFieldType::OBJECT, false, 0},
      {"42", RovaFieldType::ARRAY, true, 0},
  };
  // OBJECT text is read as an unsigned 64-bit number: "-1" wraps to 2^64 - 1, while 2^64 itself is
  // out of range. ARRAY text does yield a cell, but one that reads as 0.
  for (const auto& c : cases) {
    auto cell = RovaValue::FromText(c.text, c.type);
    ASSERT_EQ(cell.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(cell->ToSlot(c.type), c.slot) << c.text;
    }
  }
}

TEST_P(ValueTest, ToTextAndFromTextAreInverses) {
  // Floats are compared as slots, that is by their bits, because == would not tell -0.0 from 0.0.
  // The smallest subnormal is included since a conversion that treats underflow as a range error
  // would reject it.
  const RovaValueSlot floats[] = {PackFloatSlot(0.1f), PackFloatSlot(-0.0f),
                                  PackFloatSlot(std::numeric_limits<float>::denorm_min()),
                                  PackFloatSlot(3.4028235e38f), PackFloatSlot(1e-5f)};
  for (RovaValueSlot slot : floats) {
    RovaValue cell = RovaValue::FromSlot(slot, RovaFieldType::FLOAT);
    auto back = RovaValue::FromText(cell.ToText(), RovaFieldType::FLOAT);
    ASSERT_TRUE(back.has_value()) << cell.ToText();
    EXPECT_EQ(back->ToSlot(RovaFieldType::FLOAT), slot) << cell.ToText();
  }
  const double doubles[] = {0.1, -1e300, 5e-324, 123456789.125, 1e21};
  for (double value : doubles) {
    RovaValue cell = RovaValue::FromSlot(PackDoubleSlot(value), RovaFieldType::DOUBLE);
    auto back = RovaValue::FromText(cell.ToText(), RovaFieldType::DOUBLE);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->AsDouble(), value) << cell.ToText();
  }
  auto big = RovaValue::FromText("2147483648", RovaFieldType::LONG);
  EXPECT_EQ(big->ToText(), "2147483648");
}

TEST_P(ValueTest, ToTextUsesGeneralNotation) {
  // Nine significant digits for a FLOAT and seventeen for a DOUBLE are enough to get the exact
  // value back, at the price of showing 0.1f as 0.100000001.
  EXPECT_EQ(RovaValue::FromSlot(PackFloatSlot(0.1f), RovaFieldType::FLOAT).ToText(), "0.100000001");
  EXPECT_EQ(RovaValue::FromSlot(PackDoubleSlot(0.1), RovaFieldType::DOUBLE).ToText(),
            "0.10000000000000001");
  EXPECT_EQ(RovaValue::FromSlot(PackDoubleSlot(1e10), RovaFieldType::DOUBLE).ToText(),
            "10000000000");
  // The exponent form begins once the decimal exponent reaches the number of digits, 17 here and 9
  // for the FLOAT below, or drops under -4: 0.0001 stays plain and 0.00001 does not.
  EXPECT_EQ(RovaValue::FromSlot(PackDoubleSlot(1e17), RovaFieldType::DOUBLE).ToText(), "1e+17");
  EXPECT_EQ(RovaValue::FromSlot(PackFloatSlot(1e9f), RovaFieldType::FLOAT).ToText(), "1e+09");
  EXPECT_EQ(RovaValue::FromSlot(PackDoubleSlot(0.0001), RovaFieldType::DOUBLE).ToText(), "0.0001");
  EXPECT_EQ(RovaValue::FromSlot(PackDoubleSlot(0.00001), RovaFieldType::DOUBLE).ToText(),
            "1.0000000000000001e-05");
  EXPECT_EQ(RovaValue::FromSlot(PackDoubleSlot(2.5), RovaFieldType::DOUBLE).ToText(), "2.5");
  EXPECT_EQ(RovaValue::FromSlot(1, RovaFieldType::BOOL).ToText(), "1");
  EXPECT_EQ(RovaValue::FromSlot(0, RovaFieldType::BOOL).ToText(), "0");
}

TEST_P(ValueTest, SlotsTakeOnlyTheirHalf) {
  // A FLOAT converts by its low half alone; a BOOL of 2^32 has a zero low half.
  RovaValue f =
      RovaValue::FromSlot(0xDEADBEEF00000000ull | PackFloatSlot(1.5f), RovaFieldType::FLOAT);
  EXPECT_EQ(f.ToSlot(RovaFieldType::FLOAT), PackFloatSlot(1.5f));
  EXPECT_EQ(RovaValue::FromSlot(4294967296ull, RovaFieldType::BOOL).ToSlot(RovaFieldType::BOOL),
            0u);
  // A nonzero low half is normalised to 1, not kept as 2.
  EXPECT_EQ(RovaValue::FromSlot(2, RovaFieldType::BOOL).ToSlot(RovaFieldType::BOOL), 1u);
}

TEST_P(ValueTest, TypesWithoutAnAlternativeStoreNothing) {
  for (RovaFieldType type : {RovaFieldType::ARRAY, RovaFieldType::MAP, RovaFieldType::MESH,
                             RovaFieldType::FIXED_ARRAY, RovaFieldType::UNKNOWN}) {
    RovaValue cell = RovaValue::FromSlot(1234, type);
    EXPECT_EQ(cell.index(), RovaValue::kMaskedInt32);
    // The raw word is 0 and not the mask, so this is no encoded zero: decoding it would give the
    // mask back. ToSlot has to answer 0 for these types without decoding.
    EXPECT_EQ(cell.masked_word(), 0u);
    EXPECT_EQ(cell.ToSlot(type), 0u);

    RovaValue text = RovaValue::FromSlot(TextToSlot("keep"), RovaFieldType::STRING);
    // Assigning with such a type is a no-op; it does not clear what the cell already holds.
    text.AssignSlot(99, type);
    EXPECT_STREQ(SlotToText(text.ToSlot(RovaFieldType::STRING)), "keep");
  }
}

TEST_P(ValueTest, NullTextIsNoText) {
  // A null pointer gives the same empty cell as a type without an alternative. That differs from
  // ZeroOf(STRING) in the next test, which holds a real empty text.
  RovaValue from_null = RovaValue::FromSlot(0, RovaFieldType::STRING);
  EXPECT_EQ(from_null.index(), RovaValue::kMaskedInt32);
  EXPECT_EQ(from_null.masked_word(), 0u);
  EXPECT_EQ(from_null.ToSlot(RovaFieldType::STRING), 0u);

  RovaValue text = RovaValue::FromSlot(TextToSlot("abc"), RovaFieldType::STRING);
  text.AssignSlot(0, RovaFieldType::STRING);
  EXPECT_STREQ(SlotToText(text.ToSlot(RovaFieldType::STRING)), "abc");
}

TEST_P(ValueTest, ZeroValuesHoldTheirTypesAlternative) {
  EXPECT_EQ(RovaValue::ZeroOf(RovaFieldType::INT).ToSlot(RovaFieldType::INT), 0u);
  EXPECT_EQ(RovaValue::ZeroOf(RovaFieldType::DOUBLE).ToSlot(RovaFieldType::DOUBLE), 0u);
  EXPECT_STREQ(SlotToText(RovaValue::ZeroOf(RovaFieldType::STRING).ToSlot(RovaFieldType::STRING)),
               "");
  // The zero of OBJECT is a reference cell with handle 0, not the integer cell used for types that
  // store nothing.
  EXPECT_EQ(RovaValue::ZeroOf(RovaFieldType::OBJECT).index(), RovaValue::kObjectRef);
  EXPECT_EQ(RovaValue::ZeroOf(RovaFieldType::OBJECT).ToSlot(RovaFieldType::OBJECT), 0u);
  // A cell of another alternative answers an orderly 0.
  EXPECT_EQ(RovaValue::ZeroOf(RovaFieldType::INT).ToSlot(RovaFieldType::STRING), 0u);
}

TEST_P(ValueTest, CopiesOwnTheirTexts) {
  RovaValue a = RovaValue::FromSlot(TextToSlot("first"), RovaFieldType::STRING);
  RovaValue b = a;
  a.AssignSlot(TextToSlot("second"), RovaFieldType::STRING);
  EXPECT_EQ(b.AsString(), "first");
  b = a;
  EXPECT_EQ(b.AsString(), "second");
  RovaValue c = RovaValue::FromSlot(5, RovaFieldType::LONG);
  // Assignment across alternatives: the number in `c` gives way to its own copy of the text, which
  // must survive `a` turning into a number below.
  c = a;
  EXPECT_EQ(c.AsString(), "second");
  a = RovaValue::FromSlot(9, RovaFieldType::LONG);
  EXPECT_EQ(a.AsInt64(), 9);
  EXPECT_EQ(c.AsString(), "second");
}

TEST_P(ValueTest, ObjectCellsHoldOneReference) {
  const InstanceHandle handle = NewTestInstance("T");
  RovaInstance* instance = GetRuntime().FindInstance(handle);
  {
    RovaValue cell = RovaValue::FromSlot(handle, RovaFieldType::OBJECT);
    EXPECT_EQ(instance->GetRefCount(), 1);
    RovaValue copy = cell;
    EXPECT_EQ(instance->GetRefCount(), 2);
    copy = cell;  // same handle: count unchanged
    EXPECT_EQ(instance->GetRefCount(), 2);
    copy = copy;
    EXPECT_EQ(instance->GetRefCount(), 2);
    // Moving hands the reference over without counting again: `cell` and `moved` now account for
    // the 2, so the end of the scope brings the count to 0.
    RovaValue moved = std::move(copy);
    EXPECT_EQ(instance->GetRefCount(), 2);
  }
  // The last cell's release destroyed the instance.
  EXPECT_EQ(GetRuntime().FindInstance(handle), nullptr);
}

TEST_P(ValueTest, AssigningTheHeldHandleKeepsTheInstanceAlive) {
  const InstanceHandle handle = NewTestInstance("T");
  RovaValue cell = RovaValue::FromSlot(handle, RovaFieldType::OBJECT);
  // Releasing the old handle before retaining the new one would take the count from 1 to 0 and
  // destroy the instance midway.
  cell.AssignSlot(handle, RovaFieldType::OBJECT);
  ASSERT_NE(GetRuntime().FindInstance(handle), nullptr);
  EXPECT_EQ(GetRuntime().FindInstance(handle)->GetRefCount(), 1);
  // Assigning handle 0 gives up the cell's reference, which was the last one.
  cell.AssignSlot(0, RovaFieldType::OBJECT);
  EXPECT_EQ(GetRuntime().FindInstance(handle), nullptr);
}

TEST_P(ValueTest, UnknownHandlesHoldNoReference) {
  // The text wraps to a handle that names no instance. The cell keeps the number all the same, and
  // the runtime ignores retains and releases of unknown handles.
  auto cell = RovaValue::FromText("-1", RovaFieldType::OBJECT);
  ASSERT_TRUE(cell.has_value());
  EXPECT_EQ(cell->AsHandle(), 18446744073709551615ull);
  EXPECT_EQ(cell->ToText(), "18446744073709551615");
}

TEST(PackTest, ThirtyTwoBitWordsHaveAZeroUpperHalf) {
  // Widening -1 directly to 64 bits would set the upper half as well.
  EXPECT_EQ(PackInt32Slot(-1), 0xFFFFFFFFull);
  // The sign bit 0x80000000 combined with 0x3F800000, the bits of 1.0f.
  EXPECT_EQ(PackFloatSlot(-1.0f), 0xBF800000ull);
  EXPECT_EQ(PackDoubleSlot(4.001), 0x4010010624dd2f1bull);
}

}  // namespace
}  // namespace rova
