// The metadata object: every linked type described as instances of the
// built-in meta types. The builder is a client of the exported interface, so
// masking, text copies and reference counting apply to the tree exactly as
// they do to a host's data.
#include <string>

#include "core/runtime.h"
#include "core/value.h"
#include "rovart/rova_api.h"

namespace rova {
namespace {

// A row of the table below. It has no place for extern or element names, so a field type that
// needs them cannot be shared this way.
struct SharedFieldMeta {
  RovaFieldType type;
  int32_t size;
};

// The field types whose built-in record names no other type share one meta
// object per build.
constexpr SharedFieldMeta kSharedFieldMetas[] = {
    {RovaFieldType::UNKNOWN, 0}, {RovaFieldType::INT, 4},    {RovaFieldType::LONG, 8},
    {RovaFieldType::FLOAT, 4},   {RovaFieldType::DOUBLE, 8}, {RovaFieldType::BOOL, 4},
    {RovaFieldType::STRING, 8},
};

// Keeps the low 32 bits. A negative int32_t passed as uint64_t survives the trip: -1 widens to 64
// one bits and narrows back to -1.
RovaValueSlot IntSlot(uint64_t value) { return PackInt32Slot(static_cast<int32_t>(value)); }
RovaValueSlot CodeSlot(RovaFieldType type) { return IntSlot(static_cast<uint32_t>(type)); }
RovaValueSlot TextSlot(const std::string& text) { return TextToSlot(text.c_str()); }

void SetInt(InstanceHandle object, const char* field, uint64_t value) {
  RovaAPI_SetFieldValue(object, field, IntSlot(value));
}

void SetText(InstanceHandle object, const char* field, const std::string& text) {
  RovaAPI_SetFieldValue(object, field, TextSlot(text));
}

// For these types the id is the type code itself, so `type` and `id` receive the same number.
InstanceHandle NewFieldMetaObject(RovaFieldType type, int32_t size) {
  const InstanceHandle meta = RovaAPI_NewObject("RovaRT.RovaFieldMeta");
  RovaAPI_SetFieldValue(meta, "type", CodeSlot(type));
  RovaAPI_SetFieldValue(meta, "size", PackInt32Slot(size));
  RovaAPI_SetFieldValue(meta, "id", CodeSlot(type));
  return meta;
}

// Builds the description tree top down: type, then its fields, then their metas.
// MakeSharedFieldMetas must run before the first DescribeType; otherwise the lookup in
// DescribeField finds nothing and fields of the simple types fill in their own meta objects
// instead of sharing one.
class MetaDataBuilder {
 public:
  void MakeSharedFieldMetas() {
    for (const auto& shared : kSharedFieldMetas) {
      shared_.emplace(static_cast<uint32_t>(shared.type),
                      NewFieldMetaObject(shared.type, shared.size));
    }
  }

  void DescribeType(InstanceHandle metas, const TypeMeta& type) {
    const InstanceHandle object = RovaAPI_NewObject("RovaRT.TypeMeta");
    // The new object goes into the map before it is filled, so the tree already holds it while the
    // calls below work on it by handle.
    RovaAPI_SetMapItemValue(metas, TextSlot(type.name), object);
    SetInt(object, "type", static_cast<uint32_t>(type.type));
    SetInt(object, "id", type.id);
    SetText(object, "name", type.name);
    SetText(object, "src_path", type.src_path);
    SetInt(object, "defined_line", type.defined_line);
    SetInt(object, "tag", type.tag);
    SetInt(object, "size", TypeSize(type));
    if (type.IsRova()) {
      // A type has one kind of detail, so the child for the other kind is set to 0 and the
      // matching child is filled in place. A type that is neither struct nor enum leaves this
      // chain with both children untouched.
      RovaAPI_SetFieldValue(object, "enum_meta", 0);
      DescribeRovaMeta(RovaAPI_GetFieldValue(object, "rova_meta"), *type.rova_meta());
    } else if (type.IsEnum()) {
      RovaAPI_SetFieldValue(object, "rova_meta", 0);
      const InstanceHandle enum_meta = RovaAPI_GetFieldValue(object, "enum_meta");
      FillIntMap(RovaAPI_GetFieldValue(enum_meta, "members"), type.enum_meta()->members);
    }
  }

 private:
  static uint64_t TypeSize(const TypeMeta& type) {
    if (type.IsRova()) return static_cast<uint32_t>(type.rova_meta()->size);
    // Enums report 4, and types that are neither struct nor enum report 0.
    return type.IsEnum() ? 4 : 0;
  }

  static void FillIntMap(InstanceHandle map, const HashMap<std::string, int32_t>& entries) {
    // The hash map's iteration order does not show in the result, because the target map orders
    // its keys by their bytes.
    for (const auto& [name, value] : entries) {
      RovaAPI_SetMapItemValue(map, TextSlot(name), PackInt32Slot(value));
    }
  }

  void DescribeRovaMeta(InstanceHandle object, const RovaMeta& rova) {
    SetInt(object, "type", static_cast<uint32_t>(rova.type));
    SetInt(object, "size", rova.size);
    const InstanceHandle fields = RovaAPI_GetFieldValue(object, "fields");
    // The array gets its full length first, since the loop stores by index: three fields fill
    // slots 0, 1 and 2.
    RovaAPI_ResizeArray(fields, static_cast<int32_t>(rova.fields.size()));
    for (size_t i = 0; i < rova.fields.size(); ++i) {
      const InstanceHandle field = RovaAPI_NewObject("RovaRT.RovaField");
      RovaAPI_SetArrayItemValue(fields, static_cast<int32_t>(i), field);
      DescribeField(field, rova.fields[i]);
    }
    FillIntMap(RovaAPI_GetFieldValue(object, "field_index_map"), rova.field_index_map);
  }

  void DescribeField(InstanceHandle object, const RovaField& field) {
    SetText(object, "name", field.name);
    SetInt(object, "tag", field.tag);
    SetInt(object, "offset", field.offset);
    SetInt(object, "defined_line", field.defined_line);
    // Name, tag, offset and line belong to the field and are set above in either case; the meta
    // depends on the type alone for the shared types. Two INT fields therefore point at one meta
    // object with size 4, and changing it through one field would show in the other.
    auto shared = shared_.find(static_cast<uint32_t>(field.meta.type));
    if (shared != shared_.end()) {
      // Replaces, and so releases, the meta child the field object was made with.
      RovaAPI_SetFieldValue(object, "meta", shared->second);
      return;
    }
    const RovaFieldMeta& meta = field.meta;
    // Types outside the table, such as OBJECT and ENUM, fill the meta child that came with this
    // field object, because their names and element types differ from field to field.
    const InstanceHandle own = RovaAPI_GetFieldValue(object, "meta");
    SetInt(own, "type", static_cast<uint32_t>(meta.type));
    SetInt(own, "size", meta.size);
    SetInt(own, "id", meta.id);
    SetText(own, "extern_name", meta.extern_name);
    SetInt(own, "element_type", static_cast<uint32_t>(meta.element_type));
    SetText(own, "element_extern_name", meta.element_extern_name);
    SetInt(own, "element2_type", static_cast<uint32_t>(meta.element2_type));
    SetText(own, "element2_extern_name", meta.element2_extern_name);
    SetInt(own, "length", meta.length);
  }

  // From field type code to the handle of its shared meta object. These are plain handles: the
  // builder itself retains and releases nothing.
  HashMap<uint32_t, InstanceHandle> shared_;
};

}  // namespace

void RovaRuntime::BuildMetaDataObject() {
  MetaDataBuilder builder;
  builder.MakeSharedFieldMetas();
  meta_data_object = RovaAPI_NewObject("RovaRT.RovaModelMetaData");
  // The runtime's own reference on the root, taken before the tree is filled.
  RovaAPI_RetainObject(meta_data_object);
  const InstanceHandle metas = RovaAPI_GetFieldValue(meta_data_object, "metas");
  for (const auto& entry : type_registry) builder.DescribeType(metas, entry.second);
}

}  // namespace rova
