/*
 * Writes an instance of any kind as JSON text or protobuf bytes and returns pointers into strings
 * held by the writers, so callers never free them.
 */
#include <climits>
#include <string>

#include "api/frame.h"
#include "instances/instance_serialization.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

ROVA_EXTERN_C const char* RovaAPI_SerializeToJson(InstanceHandle handle) {
  RovaInstance* instance = FindAnyInstance(handle);
  if (instance == nullptr) return nullptr;
  return WriteInstanceToJsonText(*instance).c_str();
}

ROVA_EXTERN_C RovaBuffer RovaAPI_SerializeToProtobuf(InstanceHandle handle) {
  RovaBuffer buffer = {nullptr, 0, 0};
  RovaInstance* instance = FindAnyInstance(handle);
  if (instance == nullptr) return buffer;
  // Bound by reference, so the buffer below points into the writer's string and not into a local
  // copy.
  const std::string& bytes = WriteInstanceToProtobufBytes(*instance);
  // The length crosses as signed 32-bit; a larger result has no form.
  if (bytes.size() > INT_MAX) return buffer;
  // data() is never null, so an empty message gives a non-null pointer with length 0, which
  // differs from no result.
  buffer.data = reinterpret_cast<const uint8_t*>(bytes.data());
  buffer.length = static_cast<int32_t>(bytes.size());
  return buffer;
}
