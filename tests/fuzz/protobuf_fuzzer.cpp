// Arbitrary bytes through the protobuf deserialisers of objects, arrays and
// maps of the rich schema, then the serialisers on what they made. Every
// deserialisation of non-null bytes succeeds, whatever they hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "deserialize_target.h"
#include "rovart/rova_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t baseline = rova_fuzz::SetUpOnce();
  if (size < rova_fuzz::kTargetHeaderSize) return 0;
  const rova_fuzz::DeserializeTarget target = rova_fuzz::ReadTarget(data);
  // A heap copy of exactly the payload, so that reading past it is seen. An
  // empty payload may come as a null pointer, which is refused.
  const std::vector<uint8_t> bytes(data + rova_fuzz::kTargetHeaderSize, data + size);
  const InstanceHandle handle = rova_fuzz::DeserializeProtobuf(
      target, bytes.data(), static_cast<int32_t>(bytes.size()));
  if (handle != 0) rova_fuzz::RoundTripAndRelease(target, handle);
  rova_fuzz::CheckNothingLost(baseline);
  return 0;
}
