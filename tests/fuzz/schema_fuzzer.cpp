// Arbitrary bytes as schema sources: every Load, Link and C# generation must
// answer in an orderly way. A NUL byte separates sources, so one input can
// also bring references, duplicates and cycles across sources.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rovart/rova_api.h"

namespace {

constexpr size_t kMaxSources = 4;

std::vector<std::string> SplitSources(const uint8_t* data, size_t size) {
  std::vector<std::string> sources(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      sources.back().push_back(static_cast<char>(data[i]));
    } else if (sources.size() < kMaxSources) {
      sources.emplace_back();
    }
  }
  return sources;
}

// What a successful link made is served through the instance code too.
void SerializeMetaDataObject() {
  const InstanceHandle meta = RovaAPI_GetMetaDataObject();
  if (meta == 0) return;
  RovaAPI_SerializeToJson(meta);
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(meta);
  if (bytes.data == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rova_fuzz::SilenceLog();
  const std::vector<std::string> sources = SplitSources(data, size);
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string path = "source" + std::to_string(i) + ".schema";
    RovaAPI_Load(path.c_str(), sources[i].c_str());
  }
  if (RovaAPI_Link()) SerializeMetaDataObject();
  RovaAPI_Clear();

  for (const std::string& text : sources) {
    const RovaBuffer code = RovaAPI_GenerateCSharpCode("generated.schema", text.c_str());
    if (code.reserved != 0 || code.length < 0) __builtin_trap();
  }
  return 0;
}
