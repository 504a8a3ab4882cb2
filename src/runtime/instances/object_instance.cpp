#include "instances/object_instance.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include "core/log.h"
#include "core/runtime.h"
#include "core/value.h"
#include "instances/field_child.h"
#include "instances/field_word.h"
#include "instances/value_codec.h"
#include "instances/wire_skip.h"

namespace rova {
namespace {

using google::protobuf::io::CodedOutputStream;
using google::protobuf::internal::WireFormatLite;

// The wire type an entry of the field must carry; false for types without a
// protobuf form.
bool ExpectedWireType(const RovaFieldMeta& meta, uint32_t& wire_type) {
  switch (meta.type) {
    case RovaFieldType::ARRAY: wire_type = WireTypeOfFieldType(meta.element_type); return true;
    case RovaFieldType::MAP:
    case RovaFieldType::OBJECT: wire_type = WireFormatLite::WIRETYPE_LENGTH_DELIMITED; return true;
    default:
      if (!IsScalarType(meta.type)) return false;
      wire_type = WireTypeOfFieldType(meta.type);
      return true;
  }
}

// Field types with a JSON member: INT to STRING and the children.
bool HasJsonForm(RovaFieldType type) {
  return (type >= RovaFieldType::INT && type <= RovaFieldType::STRING) || IsChildType(type);
}

// A member name compared as FindMember does, without its general value
// comparison.
bool IsNamed(const JsonValue& name, const std::string& field_name) {
  return name.GetStringLength() == field_name.size() &&
         std::memcmp(name.GetString(), field_name.data(), field_name.size()) == 0;
}

// Blocks from this size on are zeroed by calloc, lazily for large ones.
constexpr size_t kLazilyZeroedSize = 64 * 1024;

}  // namespace

InstanceHandle RovaRuntime::NewObject(std::string_view type_name) {
  // One lookup: an unknown name answers the default record.
  const TypeMeta& type = GetTypeMeta(type_name);
  if (&type == &GetDefaultTypeMeta() || !type.IsRova()) return 0;
  const RovaObjectInstance* object = NewObjectOfType(type);
  return object == nullptr ? 0 : object->GetHandle();
}

RovaObjectInstance* NewObjectOfType(const TypeMeta& type) {
  RovaRuntime& runtime = GetRuntime();
  const InstanceHandle handle = runtime.DrawHandle();
  // A data block that cannot be had (a type of gigabytes of fixed arrays) is
  // no object, rather than the end of the process.
  auto* object = new (type.rova_meta()->size) RovaObjectInstance(handle, type);
  if (object == nullptr) return nullptr;
  runtime.RegisterInstance(handle, object);
  return object;
}

void* RovaObjectInstance::operator new(size_t object_size, uint64_t data_size) noexcept {
  if (data_size > SIZE_MAX - object_size) return nullptr;
  const size_t size = object_size + std::max<uint64_t>(data_size, 1);
  // Zeroed pages come lazily from calloc: a type with a large fixed array
  // costs no more than the fields that are really used. Small blocks come
  // from malloc, whose per-thread cache holds the objects freed before
  // (calloc bypasses it), and only the data block behind the object is
  // cleared: the constructor sets the object's own members. Clearing the
  // whole block would be folded back into calloc by the compiler.
  if (size >= kLazilyZeroedSize) return std::calloc(size, 1);
  auto* block = static_cast<uint8_t*>(std::malloc(size));
  if (block != nullptr) std::memset(block + object_size, 0, size - object_size);
  return block;
}

void RovaObjectInstance::operator delete(void* block) noexcept { std::free(block); }

RovaObjectInstance::RovaObjectInstance(InstanceHandle handle, const TypeMeta& type)
    : RovaInstance(handle),
      type_meta_(&type),
      rova_meta_(type_meta_->rova_meta()) {
  for (const RovaField& field : rova_meta_->fields) {
    const RovaFieldType type = field.meta.type;
    if (type == RovaFieldType::INT || type == RovaFieldType::ENUM) {
      StoreWord<uint32_t>(Word(field), MaskInt32(0));
    } else if (IsChildType(type)) {
      StoreChild(field, NewFieldChild(field.meta));
    }
  }
}

RovaObjectInstance::~RovaObjectInstance() {
  RovaRuntime& runtime = GetRuntime();
  for (const RovaField& field : rova_meta_->fields) {
    if (field.meta.type == RovaFieldType::STRING) {
      FreeFieldText(Word(field));
    } else if (IsChildType(field.meta.type)) {
      runtime.ReleaseObject(ChildOf(field));
    }
  }
}

const RovaField* RovaObjectInstance::FindField(std::string_view name) const {
  // Through the name's bucket: find() on a map of up to 20 entries compares
  // the name with every key in turn instead of hashing it, the slowest way
  // for the field names of a wide type.
  const auto& index_map = rova_meta_->field_index_map;
  if (index_map.empty()) return nullptr;
  const std::string key(name);
  const size_t bucket = index_map.bucket(key);
  for (auto it = index_map.begin(bucket); it != index_map.end(bucket); ++it) {
    if (it->first != key) continue;
    const auto index = static_cast<size_t>(it->second);
    return index < rova_meta_->fields.size() ? &rova_meta_->fields[index] : nullptr;
  }
  return nullptr;
}

InstanceHandle RovaObjectInstance::ChildOf(const RovaField& field) const {
  return LoadWord<InstanceHandle>(Word(field));
}

void RovaObjectInstance::StoreChild(const RovaField& field, InstanceHandle child) {
  RovaRuntime& runtime = GetRuntime();
  const InstanceHandle old = ChildOf(field);
  runtime.RetainObject(child);
  runtime.ReleaseObject(old);
  StoreWord<InstanceHandle>(Word(field), child);
}

RovaValueSlot RovaObjectInstance::GetField(std::string_view name) const {
  const RovaField* field = FindField(name);
  if (field == nullptr) return 0;
  const uint8_t* word = Word(*field);
  switch (field->meta.type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: return PackInt32Slot(UnmaskInt32(LoadWord<uint32_t>(word)));
    case RovaFieldType::LONG: return static_cast<RovaValueSlot>(LoadWord<int64_t>(word));
    case RovaFieldType::FLOAT: return PackFloatSlot(LoadWord<float>(word));
    case RovaFieldType::DOUBLE: return PackDoubleSlot(LoadWord<double>(word));
    case RovaFieldType::BOOL: return PackInt32Slot(static_cast<int32_t>(LoadWord<uint32_t>(word)));
    case RovaFieldType::STRING: return TextToSlot(LoadFieldText(word));
    case RovaFieldType::OBJECT:
    case RovaFieldType::ARRAY:
    case RovaFieldType::MAP: return ChildOf(*field);
    default: return 0;
  }
}

void RovaObjectInstance::SetField(std::string_view name, RovaValueSlot slot) {
  if (type_meta_->IsRova() && rova_meta_->type == RovaType::CONFIG && !IsEditorMode()) {
    Log(LOG_WARNING, "the config type <%s> is read-only and can only be modified in editor mode",
        type_meta_->name.c_str());
    return;
  }
  const RovaField* field = FindField(name);
  if (field == nullptr) return;
  uint8_t* word = Word(*field);
  switch (field->meta.type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: StoreWord<uint32_t>(word, MaskInt32(SlotToInt32(slot))); break;
    case RovaFieldType::LONG: StoreWord<int64_t>(word, static_cast<int64_t>(slot)); break;
    case RovaFieldType::FLOAT: StoreWord<float>(word, SlotToFloat(slot)); break;
    case RovaFieldType::DOUBLE: StoreWord<double>(word, SlotToDouble(slot)); break;
    case RovaFieldType::BOOL: StoreWord<uint32_t>(word, SlotToBool(slot) ? 1 : 0); break;
    case RovaFieldType::STRING:
      if (const char* text = SlotToText(slot)) {
        StoreFieldText(word, text);
      } else {
        FreeFieldText(word);
      }
      break;
    case RovaFieldType::OBJECT:
    case RovaFieldType::ARRAY:
    case RovaFieldType::MAP:
      // Only children of the declared type: anything else could close a
      // cycle that the writers would follow without end.
      if (IsChildOfDeclaredType(field->meta, slot)) StoreChild(*field, slot);
      break;
    default: break;
  }
}

// --- JSON ---

void RovaObjectInstance::WriteJson(JsonWriter& writer) const {
  RovaRuntime& runtime = GetRuntime();
  writer.StartObject();
  for (const RovaField& field : rova_meta_->fields) {
    const RovaFieldType type = field.meta.type;
    if (!HasJsonForm(type)) continue;
    writer.Key(field.name.data(), static_cast<rapidjson::SizeType>(field.name.size()));
    if (!IsChildType(type)) {
      WriteFieldDataToJson(writer, type, Word(field));
    } else if (const RovaInstance* child = runtime.FindInstance(ChildOf(field))) {
      child->WriteJson(writer);
    } else {
      writer.Null();
    }
  }
  writer.EndObject();
}

void RovaObjectInstance::ReadJson(const JsonValue& value) {
  if (!value.IsObject()) return;
  RovaRuntime& runtime = GetRuntime();
  // Texts written by this library list the members in field order, so the
  // member after the last one found is tried first. While that holds, every
  // member before it was taken by an earlier field, whose name differs, so it
  // is the first member of its name, the one FindMember would give.
  auto in_order = value.MemberBegin();
  bool ordered = true;
  for (const RovaField& field : rova_meta_->fields) {
    const RovaFieldType type = field.meta.type;
    if (!HasJsonForm(type)) continue;
    auto member = value.MemberEnd();
    if (ordered && in_order != value.MemberEnd() && IsNamed(in_order->name, field.name)) {
      member = in_order++;
    } else {
      ordered = false;
      member = value.FindMember(
          JsonValue(rapidjson::StringRef(field.name.data(), field.name.size())));
    }
    if (member == value.MemberEnd()) continue;
    if (!IsChildType(type)) {
      ReadFieldDataFromJson(member->value, type, Word(field));
      continue;
    }
    // A JSON read replaces the child: null leaves none, anything else a new
    // default child that reads the member (one of the wrong kind leaves it
    // with its defaults).
    const InstanceHandle child = member->value.IsNull() ? 0 : NewFieldChild(field.meta);
    StoreChild(field, child);
    if (RovaInstance* instance = runtime.FindInstance(child)) instance->ReadJson(member->value);
  }
}

// --- Protobuf ---

uint64_t RovaObjectInstance::BodyByteSize() const {
  uint64_t body = 0;
  for (size_t i = 0; i < rova_meta_->fields.size(); ++i) {
    const RovaField& field = rova_meta_->fields[i];
    const auto number = static_cast<uint32_t>(i + 1);
    // Types with neither a payload nor a child size 0 as field data.
    if (IsChildType(field.meta.type)) {
      body += InstanceFieldByteSize(number, ChildOf(field), true);
    } else {
      body += FieldDataByteSize(number, field.meta.type, Word(field), true);
    }
  }
  kept_body_size_.store(body, std::memory_order_relaxed);
  return body;
}

uint64_t RovaObjectInstance::ProtobufByteSize(uint32_t field_number, bool skip_defaults,
                                              bool body_only) const {
  // The fields are always sized with skip defaults on, whatever the flag.
  const uint64_t body = BodyByteSize();
  if (body == 0 && skip_defaults) return 0;
  if (field_number == 0 || body_only) return body;
  return body + CodedOutputStream::VarintSize64(body) + KeyByteSize(field_number);
}

void RovaObjectInstance::WriteProtobuf(ProtoOutput& stream, uint32_t field_number,
                                       bool skip_defaults) const {
  const uint64_t body = KeptBodyByteSize();
  if (body == 0 && (skip_defaults || field_number == 0)) return;
  // The top level is the fields alone, without key and length.
  if (field_number != 0) {
    stream.WriteTag((field_number << 3) | WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    stream.WriteVarint64(body);
  }
  RovaRuntime& runtime = GetRuntime();
  for (size_t i = 0; i < rova_meta_->fields.size(); ++i) {
    const RovaField& field = rova_meta_->fields[i];
    const auto number = static_cast<uint32_t>(i + 1);
    // Types with neither a payload nor a child write nothing as field data.
    if (IsChildType(field.meta.type)) {
      if (const RovaInstance* child = runtime.FindInstance(ChildOf(field))) {
        child->WriteProtobuf(stream, number, true);
      }
    } else {
      WriteFieldDataToProtobuf(stream, number, field.meta.type, Word(field), true);
    }
  }
}

void RovaObjectInstance::ReadChildFromProtobuf(ProtoInput& stream, const RovaField& field,
                                               uint32_t tag, uint32_t& pending_tag) {
  RovaInstance* child = GetRuntime().FindInstance(ChildOf(field));
  if (field.meta.type != RovaFieldType::OBJECT) {
    // An array or map reads this entry and every following one of its field
    // number, and hands back the first tag that is not its own.
    if (child == nullptr) {
      SkipPayload(stream, tag);
      return;
    }
    HandOverFieldTag(tag);
    pending_tag = child->ReadProtobuf(stream);
    return;
  }
  uint32_t length = 0;
  if (!stream.ReadVarint32(&length)) {
    WireFormatLite::SkipMessage(&stream);
    return;
  }
  // A length beyond the int range sets no limit and fails to skip; the read
  // still ends at the enclosing limit or the end of the input.
  if (child == nullptr) {
    stream.Skip(static_cast<int>(length));
    return;
  }
  const auto limit = stream.PushLimit(static_cast<int>(length));
  child->ReadProtobuf(stream);
  stream.PopLimit(limit);
}

uint32_t RovaObjectInstance::ReadProtobuf(ProtoInput& stream) {
  const auto& fields = rova_meta_->fields;
  uint32_t pending_tag = 0;
  // Every turn consumes input (at least a tag), so the loop always ends.
  while (!AtEndOfInput(stream)) {
    const uint32_t tag = pending_tag != 0 ? pending_tag : stream.ReadTag();
    pending_tag = 0;
    if (tag == 0) {
      WireFormatLite::SkipMessage(&stream);
      return 0;
    }
    const uint32_t number = WireFormatLite::GetTagFieldNumber(tag);
    uint32_t expected = 0;
    if (number < 1 || number > fields.size() ||
        !ExpectedWireType(fields[number - 1].meta, expected) ||
        WireFormatLite::GetTagWireType(tag) != expected) {
      SkipPayload(stream, tag);
      continue;
    }
    const RovaField& field = fields[number - 1];
    if (IsScalarType(field.meta.type)) {
      ReadFieldDataFromProtobuf(stream, field.meta.type, Word(field));
    } else {
      ReadChildFromProtobuf(stream, field, tag, pending_tag);
    }
  }
  return 0;
}

}  // namespace rova
