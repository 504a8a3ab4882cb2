#pragma once

#include <cstdint>

#include "core/instance.h"
#include "core/type_model.h"
#include "core/value.h"
#include "rovart/rova_api.h"

namespace rova {

// OBJECT elements of arrays and OBJECT values of maps: cells holding an
// ObjectRef to an object of one declared type.

// Whether a host's word may be stored in such a cell: 0, or the handle of a
// live object whose type is `type` (the same registry record). Any other
// handle is refused: an untyped reference could lead back to an instance that
// holds the cell, and the writers would follow that cycle without end; typed
// references cannot, since Link keeps types free of cycles.
bool IsObjectReferenceOf(InstanceHandle handle, const TypeMeta& type);

// The object's JSON, or null for a null reference or a handle that names no
// live instance.
void WriteObjectCellToJson(JsonWriter& writer, const RovaValue& cell);
// A JSON null makes the cell a null reference; any other value a new object
// of `type` (a null reference when the type cannot be made), which then reads
// the value.
void ReadObjectCellFromJson(const JsonValue& value, const TypeMeta& type, RovaValue& cell);

// One length-delimited entry of `field_number` holding the object's fields;
// a null reference is the key and a zero length. Field number 0 is framed
// the same way, since an object written as field 0 has no framing of its own.
uint64_t ObjectCellByteSize(uint32_t field_number, const RovaValue& cell);
void WriteObjectCellToProtobuf(ProtoOutput& stream, uint32_t field_number, const RovaValue& cell);
// Reads the varint length and the body into a new object of `type`, which
// the cell then holds; a type that cannot be made passes the body over.
// False when the length cannot be read (nothing else consumed).
bool ReadObjectCellFromProtobuf(ProtoInput& stream, const TypeMeta& type, RovaValue& cell);

}  // namespace rova
