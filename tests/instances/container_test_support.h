/*
 * Shared ground for the container tests: a schema, a fixture that reloads it for each test, and
 * helpers that turn slots, handles and bytes into values that can be compared. SetUp must clear,
 * load, link and only then take the base count, because LiveCount subtracts it. Protobuf field
 * numbers follow declaration order, so inserting a field into a struct changes the tags in the
 * tests' byte strings.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/runtime.h"
#include "core/value.h"
#include "rovart/rova_api.h"

namespace rova::testing {

// The schema of the container tests, loaded and linked for every test.
inline constexpr const char* kShopSchema =
    "enum Shop.Color { RED, GREEN = 2, }\n"
    "struct Shop.Item { int id; string name; }\n"
    "struct Shop.Other { int id; }\n"
    "struct Shop.Basket {\n"
    "  int count;\n"
    "  int[] counts;\n"
    "  <int, string> labels;\n"
    "  Shop.Item[] items;\n"
    "  <string, Shop.Item> stock;\n"
    "  Shop.Color[] colors;\n"
    "}\n"
    "struct Shop.Rich {\n"
    "  long[] longs;\n"
    "  float[] floats;\n"
    "  double[] doubles;\n"
    "  bool[] flags;\n"
    "  string[] names;\n"
    "  <long, double> by_long;\n"
    "  <bool, float> by_bool;\n"
    "  <string, long> by_name;\n"
    "  <Shop.Color, bool> by_color;\n"
    "  <int, Shop.Item> by_id;\n"
    "  Shop.Basket basket;\n"
    "  <float, string> by_float;\n"
    "  <double, Shop.Color> by_double;\n"
    "}\n";

// Starts every test from a freshly linked shop schema with nothing live.
class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaAPI_Clear();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a schema
    // that did not load.
    ASSERT_TRUE(RovaAPI_Load("shop", kShopSchema));
    ASSERT_TRUE(RovaAPI_Link());
    base_count_ = RovaAPI_GetObjectsCount();
  }
  void TearDown() override { RovaAPI_Clear(); }

  // Live instances made by the test.
  uint32_t LiveCount() const { return RovaAPI_GetObjectsCount() - base_count_; }

  static RovaValueSlot Text(const char* text) { return TextToSlot(text); }
  static std::string TextOf(RovaValueSlot slot) {
    const char* text = SlotToText(slot);
    return text == nullptr ? "<null>" : text;
  }
  static int32_t RefCount(InstanceHandle handle) {
    RovaInstance* instance = GetRuntime().FindInstance(handle);
    // An unknown handle gives a number no real count would reach, so a comparison fails visibly.
    return instance == nullptr ? -1000 : instance->GetRefCount();
  }
  static bool IsLive(InstanceHandle handle) { return GetRuntime().FindInstance(handle) != nullptr; }

  static std::string Hex(const RovaBuffer& buffer) { return Hex(buffer.data, buffer.length); }
  static std::string Hex(const uint8_t* data, int32_t length) {
    std::string text;
    // A space, two digits and the closing NUL.
    char byte[4];
    for (int32_t i = 0; i < length; ++i) {
      std::snprintf(byte, sizeof(byte), i == 0 ? "%02X" : " %02X", data[i]);
      text += byte;
    }
    return text;
  }
  static std::string Bytes(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
  }
  static const uint8_t* Data(const std::string& bytes) {
    return reinterpret_cast<const uint8_t*>(bytes.data());
  }
  static int32_t Length(const std::string& bytes) { return static_cast<int32_t>(bytes.size()); }

 private:
  uint32_t base_count_ = 0;
};

}  // namespace rova::testing
