#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "rovart/rova_api.h"

namespace {

constexpr uint32_t kFloat = 3;
constexpr uint32_t kDouble = 4;

class JsonNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaAPI_Clear();
    ASSERT_TRUE(RovaAPI_Link());
  }
  void TearDown() override { RovaAPI_Clear(); }

  static double ReadDouble(const char* json) {
    const InstanceHandle array = RovaAPI_DeserializeArrayFromJson(json, kDouble, "");
    const RovaValueSlot word = RovaAPI_GetArrayItemValue(array, 0);
    double value;
    std::memcpy(&value, &word, sizeof value);
    return value;
  }

  static float ReadFloat(const char* json) {
    const InstanceHandle array = RovaAPI_DeserializeArrayFromJson(json, kFloat, "");
    const uint32_t bits = static_cast<uint32_t>(RovaAPI_GetArrayItemValue(array, 0));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
};

// A zero significand with a large negative exponent is zero. Full-precision
// parsing in RapidJSON 1.1.0 normalises the zero significand (clz of 0) and
// reads such numbers as arbitrary values, e.g. 0e-302 as -6.05e-123.
TEST_F(JsonNumberTest, ZeroSignificandWithLargeNegativeExponentIsZero) {
  for (const char* json : {"[0e-302]", "[0.0e-310]", "[0.000e-300]", "[0E-320]", "[-0e-302]"}) {
    EXPECT_EQ(ReadDouble(json), 0.0) << json;
    EXPECT_EQ(ReadFloat(json), 0.0f) << json;
  }
}

}  // namespace
