#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/instance.h"
#include "core/type_model.h"
#include "core/value.h"
#include "rovart/rova_api.h"

namespace rova {

// A growable array of cells of one element type, behind every ARRAY field
// and every array the host makes. Every accepted SetItem and Resize counts
// one version step, also when nothing changes.
class RovaArrayInstance final : public RovaInstance {
 public:
  // Resolves `element_name` in the registry; an unknown name gives the
  // default TypeMeta, whose name is empty.
  RovaArrayInstance(InstanceHandle handle, RovaFieldType element_type,
                    std::string_view element_name);
  ~RovaArrayInstance() override = default;

  RovaInstanceType GetInstanceType() const override { return RovaInstanceType::INSTANCE_ARRAY; }
  // The element name followed by "[]".
  std::string GetMetaName() const override;
  void WriteJson(JsonWriter& writer) const override;
  // Only a JSON array is read: the count becomes its size, one version step.
  void ReadJson(const JsonValue& value) override;
  // One unpacked entry per element, none skipped; both flags play no part.
  uint64_t ProtobufByteSize(uint32_t field_number, bool skip_defaults,
                            bool body_only) const override;
  void WriteProtobuf(ProtoOutput& stream, uint32_t field_number, bool skip_defaults) const override;
  // Appends what it reads, one version step per element. Nested, it reads
  // the entries of the field whose tag the object handed over and returns
  // the first tag of another field; by itself it reads field-0 entries to
  // the end of the input.
  uint32_t ReadProtobuf(ProtoInput& stream) override;

  int32_t GetCount() const { return static_cast<int32_t>(elements_.size()); }
  // 0 for an index outside the array.
  RovaValueSlot GetItem(int32_t index) const;
  // An index outside the array changes nothing; inside, one version step
  // even when the word cannot be taken (a null text, a refused reference).
  void SetItem(int32_t index, RovaValueSlot slot);
  // A negative count, or one whose elements the process cannot allocate,
  // changes nothing. Grown elements hold the element type's zero value.
  void Resize(int32_t count);
  uint32_t GetVersion() const { return version_; }

  RovaFieldType element_type() const { return element_type_; }
  const TypeMeta& element_meta() const { return *element_meta_; }

 private:
  bool CanGrowTo(size_t count) const;
  bool AcceptsElementWord(RovaValueSlot slot) const;
  uint64_t ElementByteSize(uint32_t field_number, const RovaValue& element) const;
  void WriteElement(ProtoOutput& stream, uint32_t field_number, const RovaValue& element) const;
  void WriteElementJson(JsonWriter& writer, const RovaValue& element) const;
  void ReadElementJson(const JsonValue& value, RovaValue& element) const;
  // Appends one element and reads its payload; false when the read failed
  // and the rest of the message was skipped.
  bool AppendFromProtobuf(ProtoInput& stream, uint32_t tag);
  uint32_t ReadNestedEntries(ProtoInput& stream, uint32_t first_tag);
  void ReadTopLevelEntries(ProtoInput& stream);

  const RovaFieldType element_type_;
  const TypeMeta* const element_meta_;
  std::vector<RovaValue> elements_;
  uint32_t version_ = 0;
};

}  // namespace rova
