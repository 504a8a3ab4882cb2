// Arbitrary text through the JSON deserialisers of objects, arrays and maps
// of the rich schema, then the serialisers on what they made.
#include <cstddef>
#include <cstdint>
#include <string>

#include "deserialize_target.h"
#include "rovart/rova_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t baseline = rova_fuzz::SetUpOnce();
  if (size < rova_fuzz::kTargetHeaderSize) return 0;
  const rova_fuzz::DeserializeTarget target = rova_fuzz::ReadTarget(data);
  const std::string text(reinterpret_cast<const char*>(data) + rova_fuzz::kTargetHeaderSize,
                         size - rova_fuzz::kTargetHeaderSize);
  const InstanceHandle handle = rova_fuzz::DeserializeJson(target, text.c_str());
  if (handle != 0) rova_fuzz::RoundTripAndRelease(target, handle);
  rova_fuzz::CheckNothingLost(baseline);
  return 0;
}
