#include "instances/field_child.h"

#include "core/runtime.h"
#include "instances/object_instance.h"

namespace rova {

InstanceHandle NewFieldChild(const RovaFieldMeta& meta) {
  RovaRuntime& runtime = GetRuntime();
  switch (meta.type) {
    case RovaFieldType::OBJECT: return runtime.NewObject(meta.extern_name);
    default: return 0;
  }
}

bool IsChildOfDeclaredType(const RovaFieldMeta& meta, InstanceHandle handle) {
  if (handle == 0) return true;
  RovaRuntime& runtime = GetRuntime();
  const RovaInstance* instance = runtime.FindInstance(handle);
  if (instance == nullptr) return false;
  switch (meta.type) {
    case RovaFieldType::OBJECT: {
      if (instance->GetInstanceType() != RovaInstanceType::INSTANCE_OBJECT) return false;
      const auto* object = static_cast<const RovaObjectInstance*>(instance);
      return &object->type_meta() == &runtime.GetTypeMeta(meta.extern_name);
    }
    default: return false;
  }
}

}  // namespace rova
