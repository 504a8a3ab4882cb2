/*
 * Maps field metadata to C# type text by looking at the kind first: names are copied, containers
 * are assembled from their parts, and what is left goes through the scalar table.
 */
#include "codegen/csharp_type_names.h"

namespace rova {
namespace {

bool IsNamedType(RovaFieldType type) {
  return type == RovaFieldType::ENUM || type == RovaFieldType::OBJECT;
}

// An array element, map key or map value: its name when it names a type.
std::string ElementTypeName(RovaFieldType type, const std::string& extern_name) {
  // A container nested as an element has no case here and comes out as "ERROR".
  return IsNamedType(type) ? extern_name : ValueTypeName(type);
}

}  // namespace

const char* ValueTypeName(RovaFieldType type) {
  switch (type) {
    case RovaFieldType::INT:
      return "INT_VALUE";
    case RovaFieldType::LONG:
      return "LONG_VALUE";
    case RovaFieldType::FLOAT:
      return "FLOAT_VALUE";
    case RovaFieldType::DOUBLE:
      return "DOUBLE_VALUE";
    case RovaFieldType::BOOL:
      return "BOOLEAN_VALUE";
    case RovaFieldType::STRING:
      return "STRING_VALUE";
    default:
      return "ERROR";
  }
}

std::string CSharpFieldTypeName(const RovaFieldMeta& meta) {
  if (IsNamedType(meta.type)) return meta.extern_name;
  if (meta.type == RovaFieldType::ARRAY) {
    return "RovaArray<" + ElementTypeName(meta.element_type, meta.element_extern_name) + ">";
  }
  // The key comes from element and the value from element2: INT with OBJECT "Item" gives
  // "RovaMap<INT_VALUE, Item>".
  if (meta.type == RovaFieldType::MAP) {
    return "RovaMap<" + ElementTypeName(meta.element_type, meta.element_extern_name) + ", " +
           ElementTypeName(meta.element2_type, meta.element2_extern_name) + ">";
  }
  return ValueTypeName(meta.type);
}

}  // namespace rova
