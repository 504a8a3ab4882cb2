#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/instance.h"

namespace rova {

// The workers of the serialising and deserialising exports. They reach the
// instance only through its virtual operations.

// Parses `text` (up to its first NUL) as one JSON document and lets the
// instance read its root. A parse error is logged at LOG_ERROR and answers
// false with the instance unchanged.
bool ReadInstanceFromJsonText(const std::string& text, RovaInstance& instance);

// Reads `length` bytes (0 or more) into the instance as its top level.
// Always true: malformed input leaves what was read before the fault.
bool ReadInstanceFromProtobufBytes(const uint8_t* bytes, int32_t length, RovaInstance& instance);

// The last steps of every deserialising export, after it created `handle`
// (reference count 0): read the input into it and answer the handle, or on
// failure (null input, a negative length, a parse error, no instance) destroy
// the unreferenced new instance and answer 0. A null text logs nothing.
InstanceHandle ReadNewInstanceFromJson(InstanceHandle handle, const char* text);
InstanceHandle ReadNewInstanceFromProtobuf(InstanceHandle handle, const uint8_t* bytes,
                                           int32_t length);

// The calling thread's JSON result string, holding the pretty-printed text.
const std::string& WriteInstanceToJsonText(const RovaInstance& instance);

// The calling thread's protobuf result string, holding the top-level bytes.
const std::string& WriteInstanceToProtobufBytes(const RovaInstance& instance);

}  // namespace rova
