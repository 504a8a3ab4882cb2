#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "rovart/rova_api.h"

namespace rova_fuzz {

// What an input deserialises into, chosen by its first three bytes: an
// object of a named type, an array or a map of container types taken from
// the tables (fitting and unfitting ones alike). The rest is the payload.
struct DeserializeTarget {
  enum Kind { OBJECT, ARRAY, MAP } kind;
  const char* type_name;
  ContainerType element_or_key;
  ContainerType value;
};

inline constexpr size_t kTargetHeaderSize = 3;

inline DeserializeTarget ReadTarget(const uint8_t* header) {
  DeserializeTarget target{};
  target.kind = static_cast<DeserializeTarget::Kind>(header[0] % 3);
  target.type_name = kTypeNames[header[1] % CountOf(kTypeNames)];
  target.element_or_key = kContainerTypes[header[1] % CountOf(kContainerTypes)];
  target.value = kContainerTypes[header[2] % CountOf(kContainerTypes)];
  return target;
}

inline InstanceHandle DeserializeJson(const DeserializeTarget& target, const char* text) {
  switch (target.kind) {
    case DeserializeTarget::OBJECT:
      return RovaAPI_DeserializeObjectFromJson(text, target.type_name);
    case DeserializeTarget::ARRAY:
      return RovaAPI_DeserializeArrayFromJson(text, target.element_or_key.code,
                                              target.element_or_key.name);
    case DeserializeTarget::MAP:
      return RovaAPI_DeserializeMapFromJson(text, target.element_or_key.code, target.value.code,
                                            target.element_or_key.name, target.value.name);
  }
  return 0;
}

inline InstanceHandle DeserializeProtobuf(const DeserializeTarget& target, const uint8_t* bytes,
                                          int32_t length) {
  switch (target.kind) {
    case DeserializeTarget::OBJECT:
      return RovaAPI_DeserializeObjectFromProtobuf(bytes, length, target.type_name);
    case DeserializeTarget::ARRAY:
      return RovaAPI_DeserializeArrayFromProtobuf(bytes, length, target.element_or_key.code,
                                                  target.element_or_key.name);
    case DeserializeTarget::MAP:
      return RovaAPI_DeserializeMapFromProtobuf(bytes, length, target.element_or_key.code,
                                                target.value.code, target.element_or_key.name,
                                                target.value.name);
  }
  return 0;
}

// Serialises what was read, reads both forms back into new instances of the
// same target, serialises those, and releases all three. A deserialised tree
// holds no cycles, so afterwards exactly the instances that were live before
// may remain: anything more is a lost instance.
inline void RoundTripAndRelease(const DeserializeTarget& target, InstanceHandle handle) {
  RovaAPI_RetainObject(handle);
  const std::string json = RovaAPI_SerializeToJson(handle);
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(handle);
  if (bytes.data == nullptr) __builtin_trap();
  const std::string protobuf(reinterpret_cast<const char*>(bytes.data),
                             static_cast<size_t>(bytes.length));

  const InstanceHandle from_json = DeserializeJson(target, json.c_str());
  // The library's own JSON always parses.
  if (from_json == 0) __builtin_trap();
  const InstanceHandle from_protobuf =
      DeserializeProtobuf(target, reinterpret_cast<const uint8_t*>(protobuf.data()),
                          static_cast<int32_t>(protobuf.size()));
  if (from_protobuf == 0) __builtin_trap();
  for (InstanceHandle copy : {from_json, from_protobuf}) {
    RovaAPI_RetainObject(copy);
    RovaAPI_SerializeToJson(copy);
    RovaAPI_SerializeToProtobuf(copy);
    RovaAPI_ReleaseObject(copy);
  }
  RovaAPI_ReleaseObject(handle);
}

// Links the rich schema once per process and answers the live-instance
// count that every input must return to.
//
// The metadata object is released at once: objects keep their fields packed,
// so its texts hang from unaligned offsets where LeakSanitizer cannot see the
// pointers, and every leak check while it lives would report them.
inline uint32_t SetUpOnce() {
  static const uint32_t baseline = [] {
    SilenceLog();
    if (!LinkRichSchema()) __builtin_trap();
    RovaAPI_ReleaseObject(RovaAPI_GetMetaDataObject());
    return RovaAPI_GetObjectsCount();
  }();
  return baseline;
}

inline void CheckNothingLost(uint32_t baseline) {
  if (RovaAPI_GetObjectsCount() != baseline) __builtin_trap();
}

}  // namespace rova_fuzz
