/*
 * Serves maps and their iterators to the C interface. Map exports resolve their handle through
 * FindMap and iterator exports through FindMapIter, so a map handle given to an iterator call is
 * treated like an unknown one. The version query accepts both arrays and maps and therefore looks
 * at the instance kind itself. New maps come from the runtime, and the two readers build on
 * RovaAPI_NewMap before handing the handle to the shared JSON or protobuf reader.
 */
#include "api/frame.h"
#include "instances/array_instance.h"
#include "instances/instance_serialization.h"
#include "instances/map_instance.h"
#include "instances/map_iter_instance.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

namespace {

RovaMapInstance* FindMap(InstanceHandle handle) {
  return FindInstanceOf<RovaMapInstance>(handle, RovaInstanceType::INSTANCE_MAP);
}

RovaMapIterInstance* FindMapIter(InstanceHandle handle) {
  return FindInstanceOf<RovaMapIterInstance>(handle, RovaInstanceType::INSTANCE_MAP_ITER);
}

// The registry name of an ENUM type, and of an OBJECT type where
// `object_allowed`; null for every other type.
const char* NamedTypeName(RovaFieldType type, const TypeMeta& meta, bool object_allowed) {
  // With object_allowed false, ENUM gives its name and OBJECT gives null; with true, both give
  // their names. An INT gives null either way.
  const bool named =
      type == RovaFieldType::ENUM || (object_allowed && type == RovaFieldType::OBJECT);
  // Points into the meta's own string, so `meta` has to outlive the caller's use of the name.
  return named ? meta.name.c_str() : nullptr;
}

}  // namespace

ROVA_EXTERN_C InstanceHandle RovaAPI_NewMap(uint32_t key_type, uint32_t value_type,
                                            const char* key_name, const char* value_name) {
  // Both names must be non-null even for types that have no name, such as a string-to-int map.
  if (key_name == nullptr || value_name == nullptr) return 0;
  return GetRuntime().NewMap(static_cast<RovaFieldType>(key_type),
                             static_cast<RovaFieldType>(value_type), key_name, value_name);
}

ROVA_EXTERN_C InstanceHandle RovaAPI_DeserializeMapFromJson(const char* json, uint32_t key_type,
                                                            uint32_t value_type,
                                                            const char* key_name,
                                                            const char* value_name) {
  // RovaAPI_NewMap makes the same check, but stopping here keeps the reader from being called with
  // handle 0 for a null name.
  if (key_name == nullptr || value_name == nullptr) return 0;
  return ReadNewInstanceFromJson(RovaAPI_NewMap(key_type, value_type, key_name, value_name), json);
}

ROVA_EXTERN_C InstanceHandle RovaAPI_DeserializeMapFromProtobuf(const uint8_t* bytes,
                                                                int32_t length, uint32_t key_type,
                                                                uint32_t value_type,
                                                                const char* key_name,
                                                                const char* value_name) {
  if (key_name == nullptr || value_name == nullptr) return 0;
  // The map exists before bytes and length are examined; judging those is left to the reader.
  return ReadNewInstanceFromProtobuf(RovaAPI_NewMap(key_type, value_type, key_name, value_name),
                                     bytes, length);
}

ROVA_EXTERN_C uint32_t RovaAPI_GetMapCount(InstanceHandle handle) {
  RovaMapInstance* map = FindMap(handle);
  return map == nullptr ? 0 : map->GetCount();
}

ROVA_EXTERN_C bool RovaAPI_GetMapContainsKey(InstanceHandle handle, RovaValueSlot key) {
  RovaMapInstance* map = FindMap(handle);
  return map != nullptr && map->ContainsKey(key);
}

// A stored 0 and an absent key both read as 0. Use RovaAPI_GetMapContainsKey where the difference
// matters.
ROVA_EXTERN_C RovaValueSlot RovaAPI_GetMapItemValue(InstanceHandle handle, RovaValueSlot key) {
  RovaMapInstance* map = FindMap(handle);
  return map == nullptr ? 0 : map->GetItem(key);
}

ROVA_EXTERN_C void RovaAPI_SetMapItemValue(InstanceHandle handle, RovaValueSlot key,
                                           RovaValueSlot value) {
  if (RovaMapInstance* map = FindMap(handle)) map->SetItem(key, value);
}

// False covers both an absent key and a handle that is not a map.
ROVA_EXTERN_C bool RovaAPI_RemoveMapKey(InstanceHandle handle, RovaValueSlot key) {
  RovaMapInstance* map = FindMap(handle);
  return map != nullptr && map->RemoveKey(key);
}

ROVA_EXTERN_C void RovaAPI_ClearMap(InstanceHandle handle) {
  if (RovaMapInstance* map = FindMap(handle)) map->Clear();
}

ROVA_EXTERN_C uint32_t RovaAPI_GetMapKeyMetaType(InstanceHandle handle) {
  RovaMapInstance* map = FindMap(handle);
  return map == nullptr ? 0 : static_cast<uint32_t>(map->key_type());
}

ROVA_EXTERN_C const char* RovaAPI_GetMapKeyMetaName(InstanceHandle handle) {
  RovaMapInstance* map = FindMap(handle);
  // Passes false because object types are not named as keys: an OBJECT key type would answer null
  // here.
  return map == nullptr ? nullptr : NamedTypeName(map->key_type(), map->key_meta(), false);
}

ROVA_EXTERN_C uint32_t RovaAPI_GetMapValueMetaType(InstanceHandle handle) {
  RovaMapInstance* map = FindMap(handle);
  return map == nullptr ? 0 : static_cast<uint32_t>(map->value_type());
}

ROVA_EXTERN_C const char* RovaAPI_GetMapValueMetaName(InstanceHandle handle) {
  RovaMapInstance* map = FindMap(handle);
  // Values may be objects, so for a map from string to Shop.Item this gives "Shop.Item", while an
  // int value gives null.
  return map == nullptr ? nullptr : NamedTypeName(map->value_type(), map->value_meta(), true);
}

ROVA_EXTERN_C uint32_t RovaAPI_GetInstanceVersion(InstanceHandle handle) {
  RovaInstance* instance = FindAnyInstance(handle);
  if (instance == nullptr) return 0;
  // The kind is checked before each cast, because the cast itself verifies nothing. A new kind
  // that carries a version needs its own case here, or it will report 0.
  switch (instance->GetInstanceType()) {
    case RovaInstanceType::INSTANCE_ARRAY:
      return static_cast<RovaArrayInstance*>(instance)->GetVersion();
    case RovaInstanceType::INSTANCE_MAP:
      return static_cast<RovaMapInstance*>(instance)->GetVersion();
    default: return 0;
  }
}

// Goes to the runtime without FindMap, since the iterator is itself a new instance that needs a
// handle. The caller must retain it to own it.
ROVA_EXTERN_C InstanceHandle RovaAPI_GetMapIter(InstanceHandle handle) {
  return GetRuntime().GetMapIter(handle);
}

// An unknown handle answers false, the same as an iterator that still stands on a key.
ROVA_EXTERN_C bool RovaAPI_IsMapIterEnd(InstanceHandle handle) {
  RovaMapIterInstance* iter = FindMapIter(handle);
  return iter != nullptr && iter->IsEnd();
}

// The result reports the end, not success. On a map with two keys, the first step returns false
// and the second returns true.
ROVA_EXTERN_C bool RovaAPI_MoveMapIterNext(InstanceHandle handle) {
  RovaMapIterInstance* iter = FindMapIter(handle);
  return iter != nullptr && iter->MoveNext();
}

ROVA_EXTERN_C RovaValueSlot RovaAPI_GetMapIterKey(InstanceHandle handle) {
  RovaMapIterInstance* iter = FindMapIter(handle);
  return iter == nullptr ? 0 : iter->GetKey();
}

// A 0 can be a stored value as well as the end, so loops should test RovaAPI_IsMapIterEnd instead
// of the value.
ROVA_EXTERN_C RovaValueSlot RovaAPI_GetMapIterValue(InstanceHandle handle) {
  RovaMapIterInstance* iter = FindMapIter(handle);
  return iter == nullptr ? 0 : iter->GetValue();
}
