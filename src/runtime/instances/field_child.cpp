/*
 * Makes the child instance that a field's metadata declares, and decides whether an existing
 * handle may stand in such a field. Both functions switch on the field's type and read the same
 * metadata members, so a change to how one maps them to a child must be matched in the other.
 */
#include "instances/field_child.h"

#include "core/runtime.h"
#include "instances/array_instance.h"
#include "instances/map_instance.h"
#include "instances/object_instance.h"

namespace rova {
namespace {

// The same code and, where the code names a type (OBJECT, ENUM), the same
// registry record; the names of other element types play no part.
bool SameElementType(RovaFieldType type, const TypeMeta& meta, RovaFieldType declared_type,
                     const std::string& declared_name) {
  if (type != declared_type) return false;
  if (type != RovaFieldType::OBJECT && type != RovaFieldType::ENUM) return true;
  // Compares addresses, not contents: two arrays of OBJECT share a code, yet differ here when
  // their names resolve to different records.
  return &meta == &GetRuntime().GetTypeMeta(declared_name);
}

}  // namespace

InstanceHandle NewFieldChild(const RovaFieldMeta& meta) {
  RovaRuntime& runtime = GetRuntime();
  switch (meta.type) {
    case RovaFieldType::OBJECT: return runtime.NewObject(meta.extern_name);
    case RovaFieldType::ARRAY: return runtime.NewArray(meta.element_type, meta.element_extern_name);
    case RovaFieldType::MAP:
      return runtime.NewMap(meta.element_type, meta.element2_type, meta.element_extern_name,
                            meta.element2_extern_name);
    default: return 0;
  }
}

bool IsChildOfDeclaredType(const RovaFieldMeta& meta, InstanceHandle handle) {
  // Accepted before the type is looked at, so 0 passes even for a field that can hold no child.
  if (handle == 0) return true;
  RovaRuntime& runtime = GetRuntime();
  const RovaInstance* instance = runtime.FindInstance(handle);
  if (instance == nullptr) return false;
  switch (meta.type) {
    case RovaFieldType::OBJECT: {
      // The kind must be settled before the static_cast, which checks nothing at run time.
      if (instance->GetInstanceType() != RovaInstanceType::INSTANCE_OBJECT) return false;
      const auto* object = static_cast<const RovaObjectInstance*>(instance);
      return &object->type_meta() == &runtime.GetTypeMeta(meta.extern_name);
    }
    case RovaFieldType::ARRAY: {
      if (instance->GetInstanceType() != RovaInstanceType::INSTANCE_ARRAY) return false;
      const auto* array = static_cast<const RovaArrayInstance*>(instance);
      return SameElementType(array->element_type(), array->element_meta(), meta.element_type,
                             meta.element_extern_name);
    }
    case RovaFieldType::MAP: {
      if (instance->GetInstanceType() != RovaInstanceType::INSTANCE_MAP) return false;
      const auto* map = static_cast<const RovaMapInstance*>(instance);
      // The element members describe the key and the element2 members the value, in the order
      // NewFieldChild passes them to NewMap.
      return SameElementType(map->key_type(), map->key_meta(), meta.element_type,
                             meta.element_extern_name) &&
             SameElementType(map->value_type(), map->value_meta(), meta.element2_type,
                             meta.element2_extern_name);
    }
    default: return false;
  }
}

}  // namespace rova
