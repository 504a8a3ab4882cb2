#include "instances/array_instance.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/runtime.h"
#include "instances/object_cell.h"
#include "instances/value_codec.h"
#include "instances/wire_skip.h"

namespace rova {
namespace {

using google::protobuf::internal::WireFormatLite;

bool NamesItsType(RovaFieldType type) {
  return type == RovaFieldType::OBJECT || type == RovaFieldType::ENUM;
}

// Field number and wire type of a protobuf key.
uint32_t FieldNumberOf(uint32_t tag) { return tag >> 3; }
uint32_t WireTypeOf(uint32_t tag) { return tag & 7; }

}  // namespace

InstanceHandle RovaRuntime::NewArray(RovaFieldType element_type, std::string_view element_name) {
  const InstanceHandle handle = DrawHandle();
  RegisterInstance(handle, new RovaArrayInstance(handle, element_type, element_name));
  return handle;
}

RovaArrayInstance::RovaArrayInstance(InstanceHandle handle, RovaFieldType element_type,
                                     std::string_view element_name)
    : RovaInstance(handle),
      element_type_(element_type),
      element_meta_(&GetRuntime().GetTypeMeta(element_name)) {}

std::string RovaArrayInstance::GetMetaName() const {
  const std::string element =
      NamesItsType(element_type_) ? element_meta_->name : GetFieldTypeName(element_type_);
  return element + "[]";
}

RovaValueSlot RovaArrayInstance::GetItem(int32_t index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return elements_[static_cast<size_t>(index)].ToSlot(element_type_);
}

bool RovaArrayInstance::AcceptsElementWord(RovaValueSlot slot) const {
  return element_type_ != RovaFieldType::OBJECT || IsObjectReferenceOf(slot, *element_meta_);
}

void RovaArrayInstance::SetItem(int32_t index, RovaValueSlot slot) {
  if (index < 0 || index >= GetCount()) return;
  ++version_;
  if (!AcceptsElementWord(slot)) return;
  elements_[static_cast<size_t>(index)].AssignSlot(slot, element_type_);
}

bool RovaArrayInstance::CanGrowTo(size_t count) const {
  if (count <= elements_.capacity()) return true;
  // Growing allocates the larger of the count and twice the size; without
  // exceptions a failed allocation would end the process, so it is tried
  // first and the resize refused when the memory is not there.
  const size_t capacity = std::max(count, 2 * elements_.size());
  void* probe = std::malloc(capacity * sizeof(RovaValue));
  if (probe == nullptr) return false;
  std::free(probe);
  return true;
}

void RovaArrayInstance::Resize(int32_t count) {
  if (count < 0 || !CanGrowTo(static_cast<size_t>(count))) return;
  ++version_;
  // Grown elements start as the zero value: the raw word 0 would read back
  // through the mask as a number that changes with every link.
  elements_.resize(static_cast<size_t>(count), RovaValue::ZeroOf(element_type_));
}

// --- JSON ---

void RovaArrayInstance::WriteElementJson(JsonWriter& writer, const RovaValue& element) const {
  if (element_type_ == RovaFieldType::OBJECT) {
    WriteObjectCellToJson(writer, element);
  } else {
    WriteValueToJson(writer, element_type_, element);  // nothing for types without a form
  }
}

void RovaArrayInstance::WriteJson(JsonWriter& writer) const {
  writer.StartArray();
  for (const RovaValue& element : elements_) WriteElementJson(writer, element);
  writer.EndArray();
}

void RovaArrayInstance::ReadElementJson(const JsonValue& value, RovaValue& element) const {
  if (element_type_ == RovaFieldType::OBJECT) {
    ReadObjectCellFromJson(value, *element_meta_, element);
  } else if (IsScalarType(element_type_)) {
    ReadValueFromJson(value, element_type_, element);  // a wrong kind leaves the element
  }
}

void RovaArrayInstance::ReadJson(const JsonValue& value) {
  if (!value.IsArray()) return;
  const auto size = value.Size();
  Resize(size <= INT32_MAX ? static_cast<int32_t>(size) : -1);
  // Elements that cannot be had leave the array as it was.
  if (elements_.size() != size) return;
  for (rapidjson::SizeType i = 0; i < size; ++i) ReadElementJson(value[i], elements_[i]);
}

// --- Protobuf ---

uint64_t RovaArrayInstance::ElementByteSize(uint32_t field_number, const RovaValue& element) const {
  if (element_type_ == RovaFieldType::OBJECT) return ObjectCellByteSize(field_number, element);
  if (IsScalarType(element_type_))
    return ValueByteSize(field_number, element_type_, element, false);
  return 0;
}

uint64_t RovaArrayInstance::ProtobufByteSize(uint32_t field_number, bool, bool) const {
  uint64_t size = 0;
  for (const RovaValue& element : elements_) size += ElementByteSize(field_number, element);
  return size;
}

void RovaArrayInstance::WriteElement(ProtoOutput& stream, uint32_t field_number,
                                     const RovaValue& element) const {
  if (element_type_ == RovaFieldType::OBJECT) {
    WriteObjectCellToProtobuf(stream, field_number, element);
  } else if (IsScalarType(element_type_)) {
    WriteValueToProtobuf(stream, field_number, element_type_, element, false);
  }
}

void RovaArrayInstance::WriteProtobuf(ProtoOutput& stream, uint32_t field_number, bool) const {
  // No size check first: an array that sizes 0 writes nothing anyway, and
  // sizing here would walk the subtree once more.
  for (const RovaValue& element : elements_) WriteElement(stream, field_number, element);
}

bool RovaArrayInstance::AppendFromProtobuf(ProtoInput& stream, uint32_t tag) {
  // Input of a couple of bytes per element can ask for more elements than
  // memory holds: growth that cannot be had ends the read like a fault.
  if (!CanGrowTo(elements_.size() + 1)) {
    WireFormatLite::SkipMessage(&stream);
    return false;
  }
  // A Resize by one, without resize()'s copies of the zero value.
  ++version_;
  RovaValue& element = elements_.emplace_back(RovaValue::ZeroOf(element_type_));
  if (element_type_ == RovaFieldType::OBJECT) {
    if (ReadObjectCellFromProtobuf(stream, *element_meta_, element)) return true;
    WireFormatLite::SkipMessage(&stream);
    return false;
  }
  if (IsScalarType(element_type_)) return ReadValueFromProtobuf(stream, element_type_, element);
  // Element types without a payload keep the grown element.
  return SkipPayload(stream, tag);
}

// Every step consumes at least a tag, so malformed input cannot make these
// loops spin; a payload that fails to read ends the read, since the rest of
// the message has been skipped by then.
uint32_t RovaArrayInstance::ReadNestedEntries(ProtoInput& stream, uint32_t first_tag) {
  const uint32_t field_number = FieldNumberOf(first_tag);
  const uint32_t wire_type = WireTypeOf(first_tag);
  uint32_t tag = first_tag;
  while (!AtEndOfInput(stream)) {
    if (WireTypeOf(tag) != wire_type) {
      SkipPayload(stream, tag);
    } else if (!AppendFromProtobuf(stream, tag)) {
      return 0;
    }
    if (AtEndOfInput(stream)) return 0;
    tag = stream.ReadTag();
    if (tag == 0) {
      WireFormatLite::SkipMessage(&stream);
      return 0;
    }
    if (FieldNumberOf(tag) != field_number) return tag;
  }
  return 0;
}

// By itself the array is entries keyed with field number 0; a zero byte is
// the key of field 0 with wire type 0, so keys are read as plain varints.
void RovaArrayInstance::ReadTopLevelEntries(ProtoInput& stream) {
  const uint32_t wire_type = WireTypeOfFieldType(element_type_);
  while (!AtEndOfInput(stream)) {
    uint32_t key = 0;
    if (!stream.ReadVarint32(&key) || FieldNumberOf(key) != 0) return;
    if (WireTypeOf(key) != wire_type) {
      SkipPayload(stream, key);
    } else if (!AppendFromProtobuf(stream, key)) {
      return;
    }
  }
}

uint32_t RovaArrayInstance::ReadProtobuf(ProtoInput& stream) {
  const uint32_t tag = TakeFieldTag();
  if (tag == 0) {
    ReadTopLevelEntries(stream);
    return 0;
  }
  return ReadNestedEntries(stream, tag);
}

}  // namespace rova
