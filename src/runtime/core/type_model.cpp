/*
 * Translates between schema keywords, type codes and constant type records. The parsers scan small
 * constexpr tables row by row and return a fallback value instead of failing, so a caller has to
 * recognise the fallback. The record getters return references to function-local statics, which
 * are built once on first call and stay valid until the program ends.
 */
#include "core/type_model.h"

namespace rova {
namespace {

struct FieldTypeKeyword {
  std::string_view keyword;
  RovaFieldType type;
};

// Holds only types written as a plain keyword; "enum", "array" and "map" have no row, so those
// words parse as OBJECT.
constexpr FieldTypeKeyword kFieldTypeKeywords[] = {
    {"int", RovaFieldType::INT},         {"long", RovaFieldType::LONG},
    {"float", RovaFieldType::FLOAT},     {"double", RovaFieldType::DOUBLE},
    {"bool", RovaFieldType::BOOL},       {"string", RovaFieldType::STRING},
    {"Mesh", RovaFieldType::MESH},       {"Shader", RovaFieldType::SHADER},
    {"Texture", RovaFieldType::TEXTURE}, {"Prefab", RovaFieldType::PREFAB},
};

struct TagKeyword {
  std::string_view keyword;
  uint32_t tag;
};

// Each row carries a single bit, so several keywords combine by OR: "ReadOnly" and "Key" give 2 |
// 16 = 18.
constexpr TagKeyword kTagKeywords[] = {
    {"BuiltIn", RovaTag::BUILT_IN},
    {"ReadOnly", RovaTag::READ_ONLY},
    {"Singleton", RovaTag::SINGLETON},
    {"Flags", RovaTag::FLAGS},
    {"Key", RovaTag::KEY},
    {"ThreadSafe", RovaTag::THREAD_SAFE},
};

struct RovaTypeKeyword {
  std::string_view keyword;
  RovaType type;
};

constexpr RovaTypeKeyword kRovaTypeKeywords[] = {
    {"struct", RovaType::STRUCT},
    {"component", RovaType::COMPONENT},
    {"tuple", RovaType::TUPLE},
    {"config", RovaType::CONFIG},
};

// A builtin's id equals its type code, at most 20 here, which stays below the 256 where the
// runtime starts numbering types.
RovaFieldMeta MakeBuiltin(RovaFieldType type, uint64_t size) {
  RovaFieldMeta meta;
  meta.type = type;
  meta.size = size;
  meta.id = static_cast<uint32_t>(type);
  return meta;
}

}  // namespace

// OBJECT means only that no keyword matched: a type name, "Int" with a capital and an empty text
// all give it.
RovaFieldType ParseFieldTypeKeyword(std::string_view text) {
  for (const auto& row : kFieldTypeKeywords) {
    if (row.keyword == text) return row.type;
  }
  return RovaFieldType::OBJECT;
}

// Not the inverse of ParseFieldTypeKeyword: MESH to PREFAB read as "unknown" here, while "enum" is
// named here but parses as OBJECT.
const char* GetFieldTypeName(RovaFieldType type) {
  switch (type) {
    case RovaFieldType::INT: return "int";
    case RovaFieldType::LONG: return "long";
    case RovaFieldType::FLOAT: return "float";
    case RovaFieldType::DOUBLE: return "double";
    case RovaFieldType::BOOL: return "bool";
    case RovaFieldType::ENUM: return "enum";
    case RovaFieldType::STRING: return "string";
    case RovaFieldType::ARRAY: return "array";
    case RovaFieldType::MAP: return "map";
    case RovaFieldType::OBJECT: return "object";
    default: return "unknown";
  }
}

uint32_t ParseTagKeyword(std::string_view text) {
  for (const auto& row : kTagKeywords) {
    if (row.keyword == text) return row.tag;
  }
  return RovaTag::NONE;
}

RovaType ParseRovaTypeKeyword(std::string_view text) {
  for (const auto& row : kRovaTypeKeywords) {
    if (row.keyword == text) return row.type;
  }
  return RovaType::UNKNOWN;
}

const RovaFieldMeta& GetBuiltinFieldMeta(RovaFieldType type) {
  static const RovaFieldMeta kDefault;
  static const RovaFieldMeta kInt = MakeBuiltin(RovaFieldType::INT, 4);
  static const RovaFieldMeta kLong = MakeBuiltin(RovaFieldType::LONG, 8);
  static const RovaFieldMeta kFloat = MakeBuiltin(RovaFieldType::FLOAT, 4);
  static const RovaFieldMeta kDouble = MakeBuiltin(RovaFieldType::DOUBLE, 8);
  static const RovaFieldMeta kBool = MakeBuiltin(RovaFieldType::BOOL, 4);
  static const RovaFieldMeta kString = MakeBuiltin(RovaFieldType::STRING, 8);
  static const RovaFieldMeta kMesh = MakeBuiltin(RovaFieldType::MESH, 16);
  static const RovaFieldMeta kShader = MakeBuiltin(RovaFieldType::SHADER, 16);
  static const RovaFieldMeta kTexture = MakeBuiltin(RovaFieldType::TEXTURE, 16);
  static const RovaFieldMeta kPrefab = MakeBuiltin(RovaFieldType::PREFAB, 16);
  switch (type) {
    case RovaFieldType::INT: return kInt;
    case RovaFieldType::LONG: return kLong;
    case RovaFieldType::FLOAT: return kFloat;
    case RovaFieldType::DOUBLE: return kDouble;
    case RovaFieldType::BOOL: return kBool;
    case RovaFieldType::STRING: return kString;
    case RovaFieldType::MESH: return kMesh;
    case RovaFieldType::SHADER: return kShader;
    case RovaFieldType::TEXTURE: return kTexture;
    case RovaFieldType::PREFAB: return kPrefab;
    // The default record has size 0, so ENUM, ARRAY, MAP and OBJECT need their size from
    // elsewhere.
    default: return kDefault;
  }
}

// Its variant holds an empty RovaMeta, so rova_meta() is non-null although IsRova() is false; test
// the type first.
const TypeMeta& GetDefaultTypeMeta() {
  static const TypeMeta kDefaultTypeMeta;
  return kDefaultTypeMeta;
}

}  // namespace rova
