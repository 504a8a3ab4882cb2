// Arbitrary bytes as schema sources: every Load, Link and C# generation must
// answer in an orderly way, and so must the instances of what links. A NUL byte separates sources, so one input can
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

void ExerciseType(const std::string& name) {
  const InstanceHandle object = RovaAPI_NewObject(name.c_str());
  if (object == 0) return;
  RovaAPI_RetainObject(object);
  const std::string json = RovaAPI_SerializeToJson(object);
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(object);
  const std::vector<uint8_t> protobuf(bytes.data, bytes.data + bytes.length);
  for (InstanceHandle copy :
       {RovaAPI_DeserializeObjectFromJson(json.c_str(), name.c_str()),
        RovaAPI_DeserializeObjectFromProtobuf(protobuf.data(), static_cast<int32_t>(protobuf.size()),
                                              name.c_str())}) {
    RovaAPI_RetainObject(copy);
    RovaAPI_SerializeToJson(copy);
    RovaAPI_ReleaseObject(copy);
  }
  RovaAPI_ReleaseObject(object);
}

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// Every word of the sources that names a linked struct-like type (or its
// config form) gets an object, serialised in both forms, read back and
// released: instances of arbitrary linked schemas.
void ExerciseTypesNamedIn(const std::vector<std::string>& sources) {
  constexpr size_t kMaxWords = 64;
  size_t words = 0;
  for (const std::string& text : sources) {
    for (size_t begin = 0; begin < text.size() && words < kMaxWords; ++begin) {
      if (!IsWordCharacter(text[begin])) continue;
      size_t end = begin;
      while (end < text.size() && IsWordCharacter(text[end])) ++end;
      const std::string word = text.substr(begin, end - begin);
      begin = end;
      ++words;
      for (const std::string& name : {word, "Config." + word, "Config." + word + "Array",
                                      "Config." + word + "Map"}) {
        ExerciseType(name);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rova_fuzz::SilenceLog();
  const std::vector<std::string> sources = SplitSources(data, size);
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string path = "source" + std::to_string(i) + ".schema";
    RovaAPI_Load(path.c_str(), sources[i].c_str());
  }
  if (RovaAPI_Link()) {
    SerializeMetaDataObject();
    ExerciseTypesNamedIn(sources);
  }
  RovaAPI_Clear();

  for (const std::string& text : sources) {
    const RovaBuffer code = RovaAPI_GenerateCSharpCode("generated.schema", text.c_str());
    if (code.reserved != 0 || code.length < 0) __builtin_trap();
  }
  return 0;
}
