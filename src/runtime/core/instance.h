#pragma once

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "rovart/rova_api.h"

namespace google::protobuf::io {
class CodedInputStream;
class CodedOutputStream;
}  // namespace google::protobuf::io

namespace rova {

using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
using JsonValue = rapidjson::Value;
using ProtoInput = google::protobuf::io::CodedInputStream;
using ProtoOutput = google::protobuf::io::CodedOutputStream;

enum class RovaInstanceType : uint32_t {
  INSTANCE_OBJECT = 1,
  INSTANCE_ARRAY = 2,
  INSTANCE_MAP = 3,
  INSTANCE_MAP_ITER = 4,
};

// Base of everything the host reaches by handle. A new instance has reference
// count 0; only the runtime's destroy step deletes it, and the destructor of
// every class releases the handles it holds.
class RovaInstance {
 public:
  explicit RovaInstance(InstanceHandle handle) : handle_(handle) {}
  RovaInstance(const RovaInstance&) = delete;
  RovaInstance& operator=(const RovaInstance&) = delete;
  virtual ~RovaInstance() = default;

  virtual RovaInstanceType GetInstanceType() const = 0;
  virtual std::string GetMetaName() const = 0;
  // Writes exactly one JSON value.
  virtual void WriteJson(JsonWriter& writer) const = 0;
  virtual void ReadJson(const JsonValue& value) = 0;
  // Bytes that WriteProtobuf writes with the same arguments; with
  // `body_only`, the body alone. Field number 0 is the top level.
  virtual uint64_t ProtobufByteSize(uint32_t field_number, bool skip_defaults,
                                    bool body_only) const = 0;
  // Runs right after ProtobufByteSize of the same tree: objects frame their
  // bodies with the sizes that it kept.
  virtual void WriteProtobuf(ProtoOutput& stream, uint32_t field_number,
                             bool skip_defaults) const = 0;
  // Returns the tag that ended the read, 0 at the end of input or limit.
  virtual uint32_t ReadProtobuf(ProtoInput& stream) = 0;

  InstanceHandle GetHandle() const { return handle_; }
  int32_t GetRefCount() const { return ref_count_.load(); }
  void IncRef() { ref_count_.fetch_add(1); }
  void DecRef() { ref_count_.fetch_sub(1); }

 private:
  friend class HandleTable;

  const InstanceHandle handle_;
  std::atomic<int32_t> ref_count_{0};
  // The next instance of this one's bucket of the handle table.
  RovaInstance* next_in_table_ = nullptr;
};

}  // namespace rova
