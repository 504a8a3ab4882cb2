#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/runtime.h"
#include "rovart/rova_api.h"

namespace rova::testing {

// The schema of the instance tests. Its fields are packed without alignment,
// so 8-byte words sit at odd offsets (Test.Pen's `keeper` at 12); Test.Huge
// takes nearly 4 GiB, the most a layout may.
inline constexpr const char* kInstanceSchema =
    "enum Test.Color { RED, GREEN = 2, }\n"
    "struct Test.Item { int id; string name; }\n"
    "struct Test.Holder { Test.Item item; int count; }\n"
    "struct Test.Sample {\n"
    "  int i;\n"
    "  long l;\n"
    "  float f;\n"
    "  double d;\n"
    "  bool b;\n"
    "  string s;\n"
    "  Test.Color e;\n"
    "  Test.Item item;\n"
    "  Mesh mesh;\n"
    "  int[3] fixed;\n"
    "}\n"
    "struct Test.Pen {\n"
    "  int number;\n"
    "  string label;\n"
    "  Test.Item keeper;\n"
    "  int[] sizes;\n"
    "  <string, Test.Item> animals;\n"
    "  Test.Item[] residents;\n"
    "  Test.Color kind;\n"
    "}\n"
    "config Settings { int level; string title; }\n"
    "struct Test.Huge { int[1073741823] block; }\n";

// Log lines of the test, captured from the log callback.
inline std::vector<std::pair<int32_t, std::string>>& CapturedLog() {
  static std::vector<std::pair<int32_t, std::string>> lines;
  return lines;
}

inline void CaptureLogLine(int32_t level, const char* text) {
  CapturedLog().emplace_back(level, text);
}

// Every test starts from the schema freshly loaded and linked, with editor
// mode off and an empty log.
class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaAPI_Clear();
    RovaAPI_SetEditorMode(0);
    RovaAPI_Redirect(&CaptureLogLine);
    ASSERT_TRUE(RovaAPI_Load("test", kInstanceSchema));
    ASSERT_TRUE(RovaAPI_Link());
    CapturedLog().clear();
    base_count_ = RovaAPI_GetObjectsCount();  // the metadata object's tree
  }

  void TearDown() override {
    RovaAPI_Clear();
    RovaAPI_SetEditorMode(0);
    RovaAPI_Redirect(nullptr);
  }

  // Live instances made by the test.
  uint32_t LiveCount() const { return RovaAPI_GetObjectsCount() - base_count_; }

  static int32_t RefCount(InstanceHandle handle) {
    const RovaInstance* instance = GetRuntime().FindInstance(handle);
    return instance == nullptr ? -1000 : instance->GetRefCount();
  }
  static bool IsLive(InstanceHandle handle) { return GetRuntime().FindInstance(handle) != nullptr; }

 private:
  uint32_t base_count_ = 0;
};

}  // namespace rova::testing
