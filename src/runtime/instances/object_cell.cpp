/*
 * Sizes, writes and reads container cells that refer to an object, in JSON and in protobuf. The
 * output side looks up the cell's handle and lets the instance write itself, while the input side
 * puts a new object into the cell and lets that object read the value. Protobuf output takes two
 * passes: ObjectCellByteSize sizes the tree and leaves each object's body size on it, then
 * WriteObjectCellToProtobuf frames the entry with that kept size.
 */
#include "instances/object_cell.h"

#include <google/protobuf/io/coded_stream.h>

#include "core/runtime.h"
#include "instances/object_instance.h"
#include "instances/value_codec.h"

namespace rova {
namespace {

using google::protobuf::io::CodedOutputStream;

constexpr uint32_t kLengthDelimited = 2;

RovaInstance* FindHeldInstance(const RovaValue& cell) {
  // A cell of another kind is treated like a null reference, so it writes as JSON null or as a
  // zero-length entry.
  if (cell.index() != RovaValue::kObjectRef) return nullptr;
  return GetRuntime().FindInstance(cell.AsHandle());
}

uint64_t BodyByteSize(const RovaInstance& instance, uint32_t field_number) {
  // Body only, so that FramedByteSize adds the key and length exactly once.
  return instance.ProtobufByteSize(field_number, false, true);
}

// What the last sizing of the tree kept; cells hold objects only, but any
// other kind is sized afresh.
uint64_t KeptBodyByteSize(const RovaInstance& instance, uint32_t field_number) {
  if (instance.GetInstanceType() != RovaInstanceType::INSTANCE_OBJECT) {
    return BodyByteSize(instance, field_number);
  }
  return static_cast<const RovaObjectInstance&>(instance).KeptBodyByteSize();
}

// A new object of `type` that the cell then holds; null, and a null
// reference, when the type cannot be made.
RovaInstance* HoldNewObject(const TypeMeta& type, RovaValue& cell) {
  RovaObjectInstance* object = type.IsRova() ? NewObjectOfType(type) : nullptr;
  cell.SetHandle(object == nullptr ? 0 : object->GetHandle());
  return object;
}

// For field 1 and a body of 300 bytes: 1 for the key, 2 for the length varint and 300 for the
// body, 303 in all.
uint64_t FramedByteSize(uint32_t field_number, uint64_t body) {
  return KeyByteSize(field_number) + CodedOutputStream::VarintSize64(body) + body;
}

}  // namespace

bool IsObjectReferenceOf(InstanceHandle handle, const TypeMeta& type) {
  if (handle == 0) return true;
  RovaInstance* instance = GetRuntime().FindInstance(handle);
  if (instance == nullptr || instance->GetInstanceType() != RovaInstanceType::INSTANCE_OBJECT) {
    return false;
  }
  return &static_cast<RovaObjectInstance*>(instance)->type_meta() == &type;
}

void WriteObjectCellToJson(JsonWriter& writer, const RovaValue& cell) {
  if (const RovaInstance* instance = FindHeldInstance(cell)) {
    instance->WriteJson(writer);
  } else {
    writer.Null();
  }
}

void ReadObjectCellFromJson(const JsonValue& value, const TypeMeta& type, RovaValue& cell) {
  if (value.IsNull()) {
    cell.SetHandle(0);
    return;
  }
  // A value that is not a JSON object, such as 5, leaves the new object with its defaults.
  if (RovaInstance* object = HoldNewObject(type, cell)) object->ReadJson(value);
}

uint64_t ObjectCellByteSize(uint32_t field_number, const RovaValue& cell) {
  const RovaInstance* instance = FindHeldInstance(cell);
  return FramedByteSize(field_number,
                        instance == nullptr ? 0 : BodyByteSize(*instance, field_number));
}

void WriteObjectCellToProtobuf(ProtoOutput& stream, uint32_t field_number, const RovaValue& cell) {
  const RovaInstance* instance = FindHeldInstance(cell);
  stream.WriteTag((field_number << 3) | kLengthDelimited);
  if (instance == nullptr) {
    stream.WriteVarint32(0);
    return;
  }
  // The object must not change between sizing and this write, or the length would disagree with
  // the fields that follow.
  stream.WriteVarint64(KeptBodyByteSize(*instance, field_number));
  // As field 0 the object writes its fields alone, the body just framed.
  instance->WriteProtobuf(stream, 0, false);
}

bool ReadObjectCellFromProtobuf(ProtoInput& stream, const TypeMeta& type, RovaValue& cell) {
  uint32_t length = 0;
  if (!stream.ReadVarint32(&length)) return false;
  RovaInstance* object = HoldNewObject(type, cell);
  // The object already exists here, so a null reference written as a zero length reads back as an
  // object with defaults.
  if (length == 0) return true;
  if (object == nullptr) {
    stream.Skip(static_cast<int>(length));
    return true;
  }
  // ReadProtobuf runs until its input ends, so the limit is what stops it at the end of this
  // entry.
  const auto limit = stream.PushLimit(static_cast<int>(length));
  object->ReadProtobuf(stream);
  // Whatever the object left unread stays inside its entry.
  stream.Skip(stream.BytesUntilLimit());
  stream.PopLimit(limit);
  return true;
}

}  // namespace rova
