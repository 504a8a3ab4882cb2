/*
 * Creates objects by type name and reads or writes their fields by field name. Calls on an
 * existing object resolve the handle through FindObject and check the field name for null before
 * the instance sees either. The two readers create an empty object first and let the shared JSON
 * or protobuf reader fill it.
 */
#include "api/frame.h"
#include "instances/instance_serialization.h"
#include "instances/object_instance.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

namespace {

RovaObjectInstance* FindObject(InstanceHandle handle) {
  return FindInstanceOf<RovaObjectInstance>(handle, RovaInstanceType::INSTANCE_OBJECT);
}

}  // namespace

ROVA_EXTERN_C InstanceHandle RovaAPI_NewObject(const char* type_name) {
  if (type_name == nullptr) return 0;
  return GetRuntime().NewObject(type_name);
}

ROVA_EXTERN_C uint32_t RovaAPI_GetFieldType(InstanceHandle handle, const char* field_name) {
  RovaObjectInstance* object = FindObject(handle);
  if (object == nullptr || field_name == nullptr) return 0;
  // FindField is the common lookup behind this function and RovaAPI_HasField, so a field has a
  // type here exactly when HasField answers true, unless its type number is itself 0.
  const RovaField* field = object->FindField(field_name);
  return field == nullptr ? 0 : static_cast<uint32_t>(field->meta.type);
}

// The tests run left to right, so FindField is reached only with a real object and a non-null
// name.
ROVA_EXTERN_C bool RovaAPI_HasField(InstanceHandle handle, const char* field_name) {
  RovaObjectInstance* object = FindObject(handle);
  return object != nullptr && field_name != nullptr && object->FindField(field_name) != nullptr;
}

ROVA_EXTERN_C RovaValueSlot RovaAPI_GetFieldValue(InstanceHandle handle, const char* field_name) {
  RovaObjectInstance* object = FindObject(handle);
  if (object == nullptr || field_name == nullptr) return 0;
  // An unknown name and a field that holds 0 look alike in the result; RovaAPI_HasField separates
  // them.
  return object->GetField(field_name);
}

ROVA_EXTERN_C void RovaAPI_SetFieldValue(InstanceHandle handle, const char* field_name,
                                         RovaValueSlot value) {
  RovaObjectInstance* object = FindObject(handle);
  if (object == nullptr || field_name == nullptr) return;
  // Nothing is returned, so a caller that must know whether the write was taken has to read the
  // field back.
  object->SetField(field_name, value);
}

ROVA_EXTERN_C InstanceHandle RovaAPI_DeserializeObjectFromJson(const char* text,
                                                               const char* type_name) {
  if (type_name == nullptr) return 0;
  // An unknown type name is not caught here: the handle from NewObject goes to the reader as it
  // is.
  return ReadNewInstanceFromJson(GetRuntime().NewObject(type_name), text);
}

ROVA_EXTERN_C InstanceHandle RovaAPI_DeserializeObjectFromProtobuf(const uint8_t* bytes,
                                                                   int32_t length,
                                                                   const char* type_name) {
  if (type_name == nullptr) return 0;
  return ReadNewInstanceFromProtobuf(GetRuntime().NewObject(type_name), bytes, length);
}
