#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/hash_map.h"

namespace rova {

// Code of a field's type (also of an array element, a map key or value).
// Codes that come from the host may lie outside the named ones.
enum class RovaFieldType : uint32_t {
  UNKNOWN = 0,
  INT = 1,
  LONG = 2,
  FLOAT = 3,
  DOUBLE = 4,
  BOOL = 5,
  ENUM = 6,
  STRING = 7,
  MESH = 17,
  SHADER = 18,
  TEXTURE = 19,
  PREFAB = 20,
  FIXED_ARRAY = 153,
  ARRAY = 256,
  MAP = 257,
  OBJECT = 4096,
};

// Kind of a struct-like type.
enum class RovaType : uint32_t {
  UNKNOWN = 0,
  STRUCT = 1,
  COMPONENT = 2,
  TUPLE = 3,
  CONFIG = 4,
};

// Attribute bits; a tag is a set of them held as a plain u32.
struct RovaTag {
  static constexpr uint32_t NONE = 0;
  static constexpr uint32_t BUILT_IN = 1;
  static constexpr uint32_t READ_ONLY = 2;
  static constexpr uint32_t SINGLETON = 4;
  static constexpr uint32_t FLAGS = 8;
  static constexpr uint32_t KEY = 16;
  static constexpr uint32_t THREAD_SAFE = 32;
};

// Kind of a TypeMeta: which alternative its union holds.
enum class TypeMetaType : uint32_t {
  UNKNOWN = 0,
  ROVA = 1,
  ENUM = 2,
};

// The type of one field.
struct RovaFieldMeta {
  RovaFieldType type = RovaFieldType::UNKNOWN;
  uint64_t size = 0;
  uint32_t id = 0;
  std::string extern_name;
  RovaFieldType element_type = RovaFieldType::UNKNOWN;  // ARRAY, FIXED_ARRAY element; MAP key
  std::string element_extern_name;
  RovaFieldType element2_type = RovaFieldType::UNKNOWN;  // MAP value
  std::string element2_extern_name;
  uint32_t length = 0;  // FIXED_ARRAY element count
};

// One field of a struct-like type.
struct RovaField {
  std::string name;
  uint32_t tag = RovaTag::NONE;
  uint64_t offset = 0;
  uint32_t defined_line = 0;
  RovaFieldMeta meta;
};

// Layout of a struct-like type.
struct RovaMeta {
  RovaType type = RovaType::UNKNOWN;
  std::vector<RovaField> fields;
  HashMap<std::string, int32_t> field_index_map;
  uint64_t size = 0;
};

// Members of an enum type.
struct EnumMeta {
  HashMap<std::string, int32_t> members;
};

// One declared type. Invariant: `meta` holds RovaMeta when `type` is ROVA or
// UNKNOWN and EnumMeta when it is ENUM; readers test `type` first.
struct TypeMeta {
  TypeMetaType type = TypeMetaType::UNKNOWN;
  uint32_t id = 0;
  std::string name;
  std::string src_path;
  uint32_t defined_line = 0;
  uint32_t tag = RovaTag::NONE;
  std::variant<RovaMeta, EnumMeta> meta;

  bool IsRova() const { return type == TypeMetaType::ROVA; }
  bool IsEnum() const { return type == TypeMetaType::ENUM; }
  // Null unless the union holds that alternative.
  const RovaMeta* rova_meta() const { return std::get_if<RovaMeta>(&meta); }
  RovaMeta* rova_meta() { return std::get_if<RovaMeta>(&meta); }
  const EnumMeta* enum_meta() const { return std::get_if<EnumMeta>(&meta); }
  EnumMeta* enum_meta() { return std::get_if<EnumMeta>(&meta); }
};

// Full type name to its TypeMeta.
using TypeTable = HashMap<std::string, TypeMeta>;

// Keyword tables. All comparisons are exact: same length, same bytes.
RovaFieldType ParseFieldTypeKeyword(std::string_view text);  // OBJECT for any other text
const char* GetFieldTypeName(RovaFieldType type);            // "unknown" for unnamed codes
uint32_t ParseTagKeyword(std::string_view text);             // 0 for any other text
RovaType ParseRovaTypeKeyword(std::string_view text);        // UNKNOWN for any other text

// Inline: every field of every read and write asks.
inline bool IsAssetType(RovaFieldType type) {
  const auto code = static_cast<uint32_t>(type);
  return code >= 17 && code <= 20;
}
// Single values: 1 to 7 and the asset codes; not children nor fixed arrays.
inline bool IsScalarType(RovaFieldType type) {
  const auto code = static_cast<uint32_t>(type);
  return (code >= 1 && code <= 7) || IsAssetType(type);
}

// The constant record of a keyword type; the default record (type 0, size 0,
// id 0) for every other code, ENUM included.
const RovaFieldMeta& GetBuiltinFieldMeta(RovaFieldType type);

// The record that stands for a type that does not exist.
const TypeMeta& GetDefaultTypeMeta();

}  // namespace rova
