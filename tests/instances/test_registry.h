#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/runtime.h"
#include "core/type_model.h"
#include "core/value.h"

namespace rova::testing {

// One field as a schema declares it.
struct FieldSpec {
  std::string name;
  RovaFieldType type;
  std::string extern_name = {};          // OBJECT and ENUM: the referenced type
  RovaFieldType element_type = RovaFieldType::UNKNOWN;  // ARRAY, FIXED_ARRAY element; MAP key
  std::string element_extern_name = {};
  RovaFieldType element2_type = RovaFieldType::UNKNOWN;  // MAP value
  std::string element2_extern_name = {};
  uint32_t length = 0;                   // FIXED_ARRAY
};

// Storage sizes as Link gives them; a fixed array here holds 4-byte
// elements only.
inline uint64_t LinkedFieldSize(const FieldSpec& spec) {
  switch (spec.type) {
    case RovaFieldType::INT:
    case RovaFieldType::FLOAT:
    case RovaFieldType::BOOL: return 4;
    case RovaFieldType::MESH:
    case RovaFieldType::SHADER:
    case RovaFieldType::TEXTURE:
    case RovaFieldType::PREFAB: return 16;
    case RovaFieldType::FIXED_ARRAY: return 4ull * spec.length;
    default: return 8;  // LONG, DOUBLE, STRING, OBJECT, ENUM, ARRAY, MAP
  }
}

// A struct-like type laid out as Link lays it out: packed, in declaration
// order. The registry takes it under its full name.
inline void AddStructType(const std::string& name, RovaType kind,
                          const std::vector<FieldSpec>& specs) {
  TypeMeta type;
  type.type = TypeMetaType::ROVA;
  type.name = name;
  RovaMeta layout;
  layout.type = kind;
  uint64_t offset = 0;
  for (const FieldSpec& spec : specs) {
    RovaField field;
    field.name = spec.name;
    field.offset = offset;
    field.meta.type = spec.type;
    field.meta.size = LinkedFieldSize(spec);
    field.meta.extern_name = spec.extern_name;
    field.meta.element_type = spec.element_type;
    field.meta.element_extern_name = spec.element_extern_name;
    field.meta.element2_type = spec.element2_type;
    field.meta.element2_extern_name = spec.element2_extern_name;
    field.meta.length = spec.length;
    offset += field.meta.size;
    layout.field_index_map.emplace(field.name, static_cast<int32_t>(layout.fields.size()));
    layout.fields.push_back(std::move(field));
  }
  layout.size = offset;
  type.meta = std::move(layout);
  GetRuntime().type_registry[name] = std::move(type);
}

inline void AddEnumType(const std::string& name,
                        const std::vector<std::pair<std::string, int32_t>>& members) {
  TypeMeta type;
  type.type = TypeMetaType::ENUM;
  type.name = name;
  EnumMeta meta;
  for (const auto& member : members) meta.members.emplace(member.first, member.second);
  type.meta = std::move(meta);
  GetRuntime().type_registry[name] = std::move(type);
}

// Log lines of the test, captured from the log callback.
inline std::vector<std::pair<int32_t, std::string>>& CapturedLog() {
  static std::vector<std::pair<int32_t, std::string>> lines;
  return lines;
}

inline void CaptureLogLine(int32_t level, const char* text) {
  CapturedLog().emplace_back(level, text);
}

// The schema of the instance tests:
//   enum Test.Color { RED, GREEN = 2, }
//   struct Test.Item { int id; string name; }
//   struct Test.Holder { Test.Item item; int count; }
//   struct Test.Sample { int i; long l; float f; double d; bool b; string s;
//                        Test.Color e; Test.Item item; Mesh mesh; int[3] fixed; }
//   config Config.Settings { int level; string title; }
// with every field laid out as Link would, a non-zero value mask, a fresh log
// and editor mode off for each test.
class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaRuntime& runtime = GetRuntime();
    runtime.Clear();
    IntValueMask = 0x9E3779B9u;
    SetEditorMode(false);
    CapturedLog().clear();
    SetLogCallback(&CaptureLogLine);
    AddEnumType("Test.Color", {{"RED", 0}, {"GREEN", 2}});
    AddStructType("Test.Item", RovaType::STRUCT,
                  {{"id", RovaFieldType::INT}, {"name", RovaFieldType::STRING}});
    AddStructType("Test.Holder", RovaType::STRUCT,
                  {{"item", RovaFieldType::OBJECT, "Test.Item"}, {"count", RovaFieldType::INT}});
    AddStructType("Test.Sample", RovaType::STRUCT,
                  {{"i", RovaFieldType::INT},
                   {"l", RovaFieldType::LONG},
                   {"f", RovaFieldType::FLOAT},
                   {"d", RovaFieldType::DOUBLE},
                   {"b", RovaFieldType::BOOL},
                   {"s", RovaFieldType::STRING},
                   {"e", RovaFieldType::ENUM, "Test.Color"},
                   {"item", RovaFieldType::OBJECT, "Test.Item"},
                   {"mesh", RovaFieldType::MESH},
                   {"fixed", RovaFieldType::FIXED_ARRAY, {}, RovaFieldType::INT, {}, {}, {}, 3}});
    AddStructType("Config.Settings", RovaType::CONFIG,
                  {{"level", RovaFieldType::INT}, {"title", RovaFieldType::STRING}});
  }

  void TearDown() override {
    GetRuntime().Clear();
    SetEditorMode(false);
    SetLogCallback(nullptr);
  }
};

}  // namespace rova::testing
