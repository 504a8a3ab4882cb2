#include "instances/instance_serialization.h"

#include <climits>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "core/log.h"
#include "core/runtime.h"
#include "core/thread_results.h"
#include "instances/json_document.h"
#include "instances/value_codec.h"

namespace rova {
namespace {

constexpr size_t kJsonBufferCapacity = 256;
constexpr unsigned kJsonIndentWidth = 2;

}  // namespace

bool ReadInstanceFromJsonText(const std::string& text, RovaInstance& instance) {
  JsonDocument parsed;
  JsonParseFailure failure;
  if (!ParseJsonDocument(text.c_str(), parsed, failure)) {
    Log(LOG_ERROR, "rapidjson parse error: (%d:%d)%s\n", static_cast<int>(failure.code),
        static_cast<int>(failure.offset), rapidjson::GetParseError_En(failure.code));
    return false;
  }
  instance.ReadJson(parsed.document);
  return true;
}

bool ReadInstanceFromProtobufBytes(const uint8_t* bytes, int32_t length, RovaInstance& instance) {
  google::protobuf::io::CodedInputStream stream(bytes, length);
  stream.SetTotalBytesLimit(INT_MAX);
  // The root reads with no tag handed over.
  TakeFieldTag();
  instance.ReadProtobuf(stream);
  return true;
}

InstanceHandle ReadNewInstanceFromJson(InstanceHandle handle, const char* text) {
  RovaRuntime& runtime = GetRuntime();
  if (text != nullptr) {
    RovaInstance* instance = runtime.FindInstance(handle);
    if (instance == nullptr) return 0;
    if (ReadInstanceFromJsonText(std::string(text), *instance)) return handle;
  }
  runtime.DestroyIfUnreferenced(handle);
  return 0;
}

InstanceHandle ReadNewInstanceFromProtobuf(InstanceHandle handle, const uint8_t* bytes,
                                           int32_t length) {
  RovaRuntime& runtime = GetRuntime();
  if (bytes != nullptr && length >= 0) {
    RovaInstance* instance = runtime.FindInstance(handle);
    if (instance == nullptr) return 0;
    if (ReadInstanceFromProtobufBytes(bytes, length, *instance)) return handle;
  }
  runtime.DestroyIfUnreferenced(handle);
  return 0;
}

const std::string& WriteInstanceToJsonText(const RovaInstance& instance) {
  rapidjson::StringBuffer buffer(nullptr, kJsonBufferCapacity);
  JsonWriter writer(buffer);
  writer.SetIndent(' ', kJsonIndentWidth);
  instance.WriteJson(writer);
  std::string& result = JsonResult();
  result.assign(buffer.GetString(), buffer.GetSize());
  return result;
}

namespace {

// The growing form, for a tree whose bytes do not fit one int-sized array.
void WriteGrowingProtobuf(const RovaInstance& instance, std::string& result) {
  result.clear();  // keeps its storage
  google::protobuf::io::StringOutputStream output(&result);
  google::protobuf::io::CodedOutputStream stream(&output);
  instance.WriteProtobuf(stream, 0, true);
  stream.Trim();
}

// Writes into `result` resized to `size`; false when the tree wrote other
// than `size` bytes.
bool WriteSizedProtobuf(const RovaInstance& instance, uint64_t size, std::string& result) {
  result.resize(size);
  google::protobuf::io::ArrayOutputStream output(result.data(), static_cast<int>(size));
  google::protobuf::io::CodedOutputStream stream(&output);
  instance.WriteProtobuf(stream, 0, true);
  stream.Trim();
  return !stream.HadError() && static_cast<uint64_t>(stream.ByteCount()) == size;
}

}  // namespace

const std::string& WriteInstanceToProtobufBytes(const RovaInstance& instance) {
  std::string& result = ProtobufResult();
  // One sizing pass over the tree keeps every object's body size for the
  // writer and gives the exact length, so the bytes go straight into the
  // result string's storage, sized once.
  const uint64_t size = instance.ProtobufByteSize(0, true, false);
  if (size > INT_MAX || !WriteSizedProtobuf(instance, size, result)) {
    WriteGrowingProtobuf(instance, result);
  }
  return result;
}

}  // namespace rova
