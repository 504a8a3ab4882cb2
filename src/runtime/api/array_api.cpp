/*
 * Serves arrays to the C interface by turning handles into RovaArrayInstance pointers and passing
 * the call on. Exports that take a handle go through FindArray first and answer 0 or null, or do
 * nothing, when it finds no array. Those that create an array refuse a null element name before
 * they reach the runtime. The two readers then pass the new array's handle to the shared JSON or
 * protobuf reader, whose answer they return.
 */
#include "api/frame.h"
#include "instances/array_instance.h"
#include "instances/instance_serialization.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

namespace {

RovaArrayInstance* FindArray(InstanceHandle handle) {
  return FindInstanceOf<RovaArrayInstance>(handle, RovaInstanceType::INSTANCE_ARRAY);
}

}  // namespace

ROVA_EXTERN_C InstanceHandle RovaAPI_NewArray(uint32_t element_type, const char* element_name) {
  if (element_name == nullptr) return 0;
  // The type number is cast as it stands; no range check happens at this level.
  return GetRuntime().NewArray(static_cast<RovaFieldType>(element_type), element_name);
}

// A count of 0 can mean an empty array or a handle that is no array; RovaAPI_GetRovaInstanceType
// tells them apart.
ROVA_EXTERN_C int32_t RovaAPI_GetArrayCount(InstanceHandle handle) {
  RovaArrayInstance* array = FindArray(handle);
  return array == nullptr ? 0 : array->GetCount();
}

ROVA_EXTERN_C RovaValueSlot RovaAPI_GetArrayItemValue(InstanceHandle handle, int32_t index) {
  RovaArrayInstance* array = FindArray(handle);
  return array == nullptr ? 0 : array->GetItem(index);
}

ROVA_EXTERN_C void RovaAPI_SetArrayItemValue(InstanceHandle handle, int32_t index,
                                             RovaValueSlot value) {
  if (RovaArrayInstance* array = FindArray(handle)) array->SetItem(index, value);
}

ROVA_EXTERN_C void RovaAPI_ResizeArray(InstanceHandle handle, int32_t count) {
  if (RovaArrayInstance* array = FindArray(handle)) array->Resize(count);
}

ROVA_EXTERN_C uint32_t RovaAPI_GetArrayValueMetaType(InstanceHandle handle) {
  RovaArrayInstance* array = FindArray(handle);
  return array == nullptr ? 0 : static_cast<uint32_t>(array->element_type());
}

ROVA_EXTERN_C const char* RovaAPI_GetArrayValueMetaName(InstanceHandle handle) {
  RovaArrayInstance* array = FindArray(handle);
  if (array == nullptr) return nullptr;
  const RovaFieldType type = array->element_type();
  // Only these two types are named by the schema, so a scalar element such as an int answers null.
  if (type != RovaFieldType::OBJECT && type != RovaFieldType::ENUM) return nullptr;
  // No copy is made here: the pointer leads into the meta's own name string and is good only as
  // long as that string.
  return array->element_meta().name.c_str();
}

ROVA_EXTERN_C InstanceHandle RovaAPI_DeserializeArrayFromJson(const char* json,
                                                              uint32_t element_type,
                                                              const char* element_name) {
  if (element_name == nullptr) return 0;
  // The array is created before the text is looked at, so the reader gets a fresh handle even when
  // json is null.
  return ReadNewInstanceFromJson(
      GetRuntime().NewArray(static_cast<RovaFieldType>(element_type), element_name), json);
}

ROVA_EXTERN_C InstanceHandle RovaAPI_DeserializeArrayFromProtobuf(const uint8_t* bytes,
                                                                  int32_t length,
                                                                  uint32_t element_type,
                                                                  const char* element_name) {
  if (element_name == nullptr) return 0;
  return ReadNewInstanceFromProtobuf(
      GetRuntime().NewArray(static_cast<RovaFieldType>(element_type), element_name), bytes, length);
}
