#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/instance.h"
#include "core/type_model.h"
#include "rovart/rova_api.h"

namespace rova {

// An object of a struct-like type: a data block laid out by Link, holding
// every field's word at the field's offset (see field_word.h). OBJECT, ARRAY
// and MAP fields hold one reference on their child.
//
// The object points into the type registry instead of copying its type; Link
// and Clear, which rebuild the registry, abandon every handle in the same
// step, so no reachable object outlives its type record.
class RovaObjectInstance final : public RovaInstance {
 public:
  // Made only by NewObjectOfType, with a struct-like type that the registry
  // holds. Children are created depth first, each drawing its handle after
  // this one.
  RovaObjectInstance(InstanceHandle handle, const TypeMeta& type);
  ~RovaObjectInstance() override;

  // An object and its data block are one zeroed allocation of `data_size`
  // bytes past the object: one allocation less per object made. Null when
  // the block cannot be had, and then nothing is constructed.
  static void* operator new(size_t object_size, uint64_t data_size) noexcept;
  static void operator delete(void* block) noexcept;

  RovaInstanceType GetInstanceType() const override { return RovaInstanceType::INSTANCE_OBJECT; }
  std::string GetMetaName() const override { return type_meta_->name; }
  void WriteJson(JsonWriter& writer) const override;
  void ReadJson(const JsonValue& value) override;
  // Sizes the whole subtree and keeps each object's body size on it.
  uint64_t ProtobufByteSize(uint32_t field_number, bool skip_defaults,
                            bool body_only) const override;
  // Frames every object with the body size that the last ProtobufByteSize
  // of the tree kept, so a write sizes each subtree once instead of once per
  // level above it (see WriteInstanceToProtobufBytes).
  void WriteProtobuf(ProtoOutput& stream, uint32_t field_number,
                     bool skip_defaults) const override;
  uint32_t ReadProtobuf(ProtoInput& stream) override;

  const TypeMeta& type_meta() const { return *type_meta_; }
  // The body size the last ProtobufByteSize kept.
  uint64_t KeptBodyByteSize() const { return kept_body_size_.load(std::memory_order_relaxed); }
  // Null when the type has no field of that name (byte-for-byte match).
  const RovaField* FindField(std::string_view name) const;
  // 0 for an unknown name; INT and ENUM unmasked; a STRING's own text.
  RovaValueSlot GetField(std::string_view name) const;
  // Refused with a warning on a config type outside editor mode, and without
  // one for an unknown name or a child handle of another type.
  void SetField(std::string_view name, RovaValueSlot slot);

 private:
  // The data block starts right behind the object, in its allocation.
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(this) + sizeof(RovaObjectInstance); }
  const uint8_t* Data() const {
    return reinterpret_cast<const uint8_t*>(this) + sizeof(RovaObjectInstance);
  }
  uint8_t* Word(const RovaField& field) { return Data() + field.offset; }
  const uint8_t* Word(const RovaField& field) const { return Data() + field.offset; }
  InstanceHandle ChildOf(const RovaField& field) const;
  // Replaces a child field's handle: the new one is retained before the old
  // one is released, so storing the handle already held keeps it alive.
  void StoreChild(const RovaField& field, InstanceHandle child);
  uint64_t BodyByteSize() const;
  void ReadChildFromProtobuf(ProtoInput& stream, const RovaField& field, uint32_t tag,
                             uint32_t& pending_tag);

  const TypeMeta* type_meta_;
  const RovaMeta* rova_meta_;
  // Atomic because a child shared by trees that threads size at once is
  // stored to by each; all of them store the same size.
  mutable std::atomic<uint64_t> kept_body_size_{0};
};

// The worker behind RovaRuntime::NewObject once the name is resolved: a new,
// registered object of `type` (a struct-like type of the registry), or null
// when its data block cannot be had.
RovaObjectInstance* NewObjectOfType(const TypeMeta& type);

}  // namespace rova
