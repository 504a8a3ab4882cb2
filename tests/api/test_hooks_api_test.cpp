/*
 * Checks the hooks with which a host tests how values cross the interface. A 64-bit slot carries
 * an integer, the bits of a floating-point number or a pointer to text, and the kind number
 * decides how it is read. SetValue prints to standard output, so Printed captures that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rovart/rova_api.h"

namespace {

TEST(TestHooksTest, GetValueSamples) {
  EXPECT_EQ(RovaAPI_TestGetValue(1), 1u);
  EXPECT_EQ(RovaAPI_TestGetValue(2), 2u);
  // These are the bit patterns of 3.001 as a float and, on the next line, 4.001 as a double, not
  // converted integers.
  EXPECT_EQ(RovaAPI_TestGetValue(3), 0x40401062u);
  EXPECT_EQ(RovaAPI_TestGetValue(4), 0x4010010624dd2f1bull);
  EXPECT_EQ(RovaAPI_TestGetValue(5), 1u);
  EXPECT_EQ(RovaAPI_TestGetValue(7), 77777u);
  for (int32_t kind : {0, 8, -1, 1000}) EXPECT_EQ(RovaAPI_TestGetValue(kind), 0u) << kind;

  const char* text = reinterpret_cast<const char*>(RovaAPI_TestGetValue(6));
  ASSERT_NE(text, nullptr);
  // Three ASCII letters and three characters of three UTF-8 bytes each make 12.
  EXPECT_EQ(std::strlen(text), 12u);
  EXPECT_STREQ(text, "asd\xE5\xA4\xA7\xE6\xB0\xB4\xE9\x80\xBC");
}

std::string Printed(int32_t kind, RovaValueSlot slot) {
  ::testing::internal::CaptureStdout();
  RovaAPI_TestSetValue(kind, slot);
  return ::testing::internal::GetCapturedStdout();
}

TEST(TestHooksTest, SetValuePrintsByKind) {
  // With only the low 32 bits set, a signed 32-bit reading gives -1 and a 64-bit one 4294967295.
  // Setting all 64 bits further down separates signed kind 2 from unsigned kind 7.
  const RovaValueSlot low_ones = 0xFFFFFFFFull;
  EXPECT_EQ(Printed(1, low_ones), "-1\n");
  EXPECT_EQ(Printed(2, low_ones), "4294967295\n");
  EXPECT_EQ(Printed(5, low_ones), "4294967295\n");
  EXPECT_EQ(Printed(7, low_ones), "4294967295\n");
  EXPECT_EQ(Printed(9, low_ones), "");
  EXPECT_EQ(Printed(3, RovaAPI_TestGetValue(3)), "3.001\n");
  EXPECT_EQ(Printed(4, RovaAPI_TestGetValue(4)), "4.001\n");
  EXPECT_EQ(Printed(2, ~0ull), "-1\n");
  EXPECT_EQ(Printed(7, ~0ull), "18446744073709551615\n");
  EXPECT_EQ(Printed(6, RovaAPI_TestGetValue(6)), "asd\xE5\xA4\xA7\xE6\xB0\xB4\xE9\x80\xBC\n");
  // A null text pointer prints as an empty line.
  EXPECT_EQ(Printed(6, 0), "\n");
}

TEST(TestHooksDeathTest, NativeCrashFaults) { EXPECT_DEATH(RovaAPI_NativeCrash(), ""); }

}  // namespace
