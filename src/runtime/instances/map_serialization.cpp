// The JSON and protobuf forms of a map. Both writers walk `keys_` in order,
// each key with its value; both readers merge into the map
// without a version step.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "instances/map_instance.h"
#include "instances/object_cell.h"
#include "instances/value_codec.h"
#include "instances/wire_skip.h"

namespace rova {
namespace {

using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::CodedOutputStream;

constexpr uint32_t kKeyField = 1;
constexpr uint32_t kValueField = 2;
constexpr uint32_t kLengthDelimited = 2;

uint32_t FieldNumberOf(uint32_t tag) { return tag >> 3; }
uint32_t WireTypeOf(uint32_t tag) { return tag & 7; }
uint32_t MakeTag(uint32_t field_number, uint32_t wire_type) {
  return (field_number << 3) | wire_type;
}

bool HasJsonValue(RovaFieldType type) {
  return type == RovaFieldType::OBJECT || (IsScalarType(type) && !IsAssetType(type));
}

// Decimal digits, as the key's text gives them, into `scratch`.
template <typename Integer>
std::string_view Digits(Integer value, std::string& scratch) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
  scratch.assign(digits, end);
  return scratch;
}

// The key's text up to its first NUL, held in `scratch` or in the key. A key
// that does not hold its type's alternative (a STRING key made from a null
// pointer) is named as the type's zero value, the empty text, as the
// protobuf writer encodes it. Texts and integers, the usual keys, are named
// without building a text of their own.
std::string_view MemberName(const RovaValue& key, RovaFieldType key_type, std::string& scratch) {
  if (key.Holds(key_type)) {
    switch (key.index()) {
      case RovaValue::kString: return key.AsString().c_str();
      case RovaValue::kMaskedInt32: return Digits(key.AsInt32(), scratch);
      case RovaValue::kInt64: return Digits(key.AsInt64(), scratch);
      default: break;
    }
  }
  const RovaValue zero = RovaValue::ZeroOf(key_type);
  const bool stray = !key.Holds(key_type) && zero.Holds(key_type);
  scratch = (stray ? zero : key).ToText();
  return scratch.c_str();
}

}  // namespace

// --- JSON ---

void RovaMapInstance::WriteEntryJson(JsonWriter& writer, const RovaValue& key,
                                     const RovaValue& value, std::string& scratch) const {
  const std::string_view name = MemberName(key, key_type_, scratch);
  writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
  if (value_type_ == RovaFieldType::OBJECT) {
    WriteObjectCellToJson(writer, value);
  } else {
    WriteValueToJson(writer, value_type_, value);
  }
}

void RovaMapInstance::WriteJson(JsonWriter& writer) const {
  writer.StartObject();
  // Values without a JSON form leave their entries out, as an object leaves
  // out such fields: a member name without a value is not JSON.
  if (HasJsonValue(value_type_)) {
    std::string scratch;
    for (const auto& [key, entry] : keys_) WriteEntryJson(writer, key, *entry.value, scratch);
  }
  writer.EndObject();
}

void RovaMapInstance::ReadMemberJson(const JsonValue& name, const JsonValue& value) {
  const std::string_view text(name.GetString());
  if (key_type_ == RovaFieldType::OBJECT) {
    // Checked before a cell takes a reference: the text may name the very
    // instance being read, which nobody may hold yet.
    const auto handle = HandleFromText(text);
    if (!handle || !AcceptsKeyHandle(*handle)) return;
  }
  auto key = RovaValue::FromText(text, key_type_);
  if (!key) return;
  // A value of the wrong kind stays the type's zero value.
  RovaValue cell = RovaValue::ZeroOf(value_type_);
  if (value_type_ == RovaFieldType::OBJECT) {
    ReadObjectCellFromJson(value, *value_meta_, cell);
  } else if (IsScalarType(value_type_)) {
    ReadValueFromJson(value, value_type_, cell);
  }
  Store(std::move(*key), std::move(cell));
}

void RovaMapInstance::ReadJson(const JsonValue& value) {
  if (!value.IsObject()) return;
  for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
    ReadMemberJson(member->name, member->value);
  }
}

// --- Protobuf ---

uint64_t RovaMapInstance::EntryBodyByteSize(const RovaValue& key, const RovaValue& value) const {
  uint64_t size = ValueByteSize(kKeyField, key_type_, key, false);
  if (value_type_ == RovaFieldType::OBJECT) {
    size += ObjectCellByteSize(kValueField, value);
  } else if (IsScalarType(value_type_)) {
    size += ValueByteSize(kValueField, value_type_, value, false);
  }
  return size;
}

uint64_t RovaMapInstance::ProtobufByteSize(uint32_t field_number, bool, bool) const {
  uint64_t size = 0;
  for (const auto& [key, entry] : keys_) {
    const uint64_t body = EntryBodyByteSize(key, *entry.value);
    entry.kept_body_size.store(body, std::memory_order_relaxed);
    size += KeyByteSize(field_number) + CodedOutputStream::VarintSize64(body) + body;
  }
  return size;
}

void RovaMapInstance::WriteEntry(ProtoOutput& stream, uint32_t field_number, const RovaValue& key,
                                 const MapKeyEntry& entry) const {
  const RovaValue& value = *entry.value;
  stream.WriteTag(MakeTag(field_number, kLengthDelimited));
  stream.WriteVarint64(entry.kept_body_size.load(std::memory_order_relaxed));
  WriteValueToProtobuf(stream, kKeyField, key_type_, key, false);
  if (value_type_ == RovaFieldType::OBJECT) {
    WriteObjectCellToProtobuf(stream, kValueField, value);
  } else if (IsScalarType(value_type_)) {
    WriteValueToProtobuf(stream, kValueField, value_type_, value, false);
  }
}

void RovaMapInstance::WriteProtobuf(ProtoOutput& stream, uint32_t field_number, bool) const {
  // As arrays: no size check, which would walk the subtree once more.
  for (const auto& [key, entry] : keys_) WriteEntry(stream, field_number, key, entry);
}

// One key and value pair inside an entry; false ends the entry's pairs, the
// rest of the entry skipped.
bool RovaMapInstance::ReadPair(ProtoInput& stream) {
  uint32_t tag = stream.ReadTag();
  if (tag != MakeTag(kKeyField, WireTypeOfFieldType(key_type_))) return false;
  RovaValue key = RovaValue::ZeroOf(key_type_);
  if (!ReadValueFromProtobuf(stream, key_type_, key)) return false;
  tag = stream.ReadTag();
  if (tag != MakeTag(kValueField, WireTypeOfFieldType(value_type_))) return false;
  RovaValue value = RovaValue::ZeroOf(value_type_);
  if (value_type_ == RovaFieldType::OBJECT) {
    if (!ReadObjectCellFromProtobuf(stream, *value_meta_, value)) return false;
  } else if (IsScalarType(value_type_)) {
    // A value that fails to read is stored as the reader left it.
    if (!ReadValueFromProtobuf(stream, value_type_, value)) {
      Store(std::move(key), std::move(value));
      return false;
    }
  } else {
    SkipPayload(stream, tag);
  }
  Store(std::move(key), std::move(value));
  return true;
}

void RovaMapInstance::ReadEntry(ProtoInput& stream, uint32_t tag) {
  if (WireTypeOf(tag) != kLengthDelimited) {
    SkipPayload(stream, tag);
    return;
  }
  uint32_t length = 0;
  if (!stream.ReadVarint32(&length)) {
    WireFormatLite::SkipMessage(&stream);
    return;
  }
  const auto limit = stream.PushLimit(static_cast<int>(length));
  while (ReadPair(stream)) {
  }
  // Whatever the pairs left unread stays inside the entry.
  stream.Skip(stream.BytesUntilLimit());
  stream.PopLimit(limit);
}

// Nested, the object has read the first entry's tag and handed it over; by
// itself the map reads every tag, the first one included. Each step consumes
// at least a tag, so malformed input cannot make the loop spin.
uint32_t RovaMapInstance::ReadProtobuf(ProtoInput& stream) {
  uint32_t tag = TakeFieldTag();
  if (AtEndOfInput(stream)) return 0;
  if (tag == 0) {
    tag = stream.ReadTag();
    if (tag == 0) return 0;
  }
  const uint32_t field_number = FieldNumberOf(tag);
  while (true) {
    ReadEntry(stream, tag);
    if (AtEndOfInput(stream)) return 0;
    tag = stream.ReadTag();
    if (tag == 0) {
      WireFormatLite::SkipMessage(&stream);
      return 0;
    }
    if (FieldNumberOf(tag) != field_number) return tag;
  }
}

}  // namespace rova
