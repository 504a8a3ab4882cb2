#include "linker/builtin_meta_schema.h"

namespace rova {

// Starts with a line end, so the first declaration stands on line 2.
const std::string_view BuiltinMetaSchema = R"schema(
enum RovaRT.RovaType {
  UNKNOWN = 0,
  STRUCT,
  COMPONENT,
  TUPLE,
  CONFIG,
}

enum RovaRT.RovaFieldType {
  UNKNOWN = 0,
  INT,
  LONG,
  FLOAT,
  DOUBLE,
  BOOL,
  ENUM,
  STRING,
  ARRAY = 256,
  MAP = 257,
  OBJECT = 4096,
}

[Flags]
enum RovaRT.RovaTag {
  NONE = 0,
  BUILT_IN = 1,
  READ_ONLY = 2,
  SINGLETON = 4,
  FLAGS = 8,
  KEY = 16,
}

struct RovaRT.RovaFieldMeta {
  RovaRT.RovaFieldType type;
  int size;
  int id;
  string extern_name;
  RovaRT.RovaFieldType element_type;
  string element_extern_name;
  RovaRT.RovaFieldType element2_type;
  string element2_extern_name;
  int length;
}

struct RovaRT.RovaField {
  string name;
  RovaRT.RovaTag tag;
  int offset;
  int defined_line;
  RovaRT.RovaFieldMeta meta;
}

struct RovaRT.RovaMeta {
  RovaRT.RovaType type;
  RovaRT.RovaField[] fields;
  <string, int> field_index_map;
  int size;
}

struct RovaRT.EnumMeta {
  <string, int> members;
}

enum RovaRT.TypeMetaType {
  UNKNOWN = 0,
  ROVA,
  ENUM,
}

struct RovaRT.TypeMeta {
  RovaRT.TypeMetaType type;
  int id;
  string name;
  string src_path;
  int defined_line;
  RovaRT.RovaTag tag;
  RovaRT.RovaMeta rova_meta;
  RovaRT.EnumMeta enum_meta;
  int size;
}

struct RovaRT.RovaModelMetaData {
  <string, RovaRT.TypeMeta> metas;
}
)schema";

}  // namespace rova
