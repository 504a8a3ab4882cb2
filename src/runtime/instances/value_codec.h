#pragma once

#include <google/protobuf/io/coded_stream.h>

#include <cstdint>

#include "core/instance.h"
#include "core/type_model.h"
#include "core/value.h"
#include "rovart/rova_api.h"

namespace rova {

// Encoders and decoders of single values, in twins: the Value members work on
// a RovaValue cell (array elements, map keys and values), the FieldData
// members on a field's word, given as a pointer to the field's bytes in an
// object's data block (see field_word.h for its layout by type). INT and ENUM
// are masked on the way in and unmasked on the way out.
//
// A cell that does not hold the alternative of `type` (a grown array element,
// a map value made from nothing) is encoded as the type's zero value.
//
// Skip-default rule, when `skip_defaults` is set: INT, ENUM and LONG 0, FLOAT
// and DOUBLE equal to zero (negative zero included, not-a-number written),
// BOOL false and STRING null or empty write nothing and size 0.
//
// The readers never check the wire type: the container that read the key
// checks it first.

// Wire type of the key of a value of `type`: 0 varint (INT, LONG, BOOL, ENUM),
// 5 fixed 32-bit (FLOAT), 1 fixed 64-bit (DOUBLE), 2 length-delimited
// (STRING, OBJECT); 0 for every other code, ARRAY and MAP included.
inline uint32_t WireTypeOfFieldType(RovaFieldType type) {
  switch (type) {
    case RovaFieldType::FLOAT: return 5;
    case RovaFieldType::DOUBLE: return 1;
    case RovaFieldType::STRING:
    case RovaFieldType::OBJECT: return 2;
    default: return 0;
  }
}

// Size of the key of `field_number`: the varint size of field_number << 3.
uint64_t KeyByteSize(uint32_t field_number);

// Key plus payload; 0 for a skipped default and for every type without a
// payload (OBJECT included).
uint64_t ValueByteSize(uint32_t field_number, RovaFieldType type, const RovaValue& cell,
                       bool skip_defaults);
uint64_t FieldDataByteSize(uint32_t field_number, RovaFieldType type, const uint8_t* word,
                           bool skip_defaults);
// A live instance: its ProtobufByteSize (field_number, skip_defaults, body
// only off). No live instance: 0 when skipping defaults, else the key size
// plus 1 (an empty length-delimited entry).
uint64_t InstanceFieldByteSize(uint32_t field_number, InstanceHandle handle, bool skip_defaults);

// The key with the type's wire type and the payload, or nothing.
void WriteValueToProtobuf(ProtoOutput& stream, uint32_t field_number, RovaFieldType type,
                          const RovaValue& cell, bool skip_defaults);
void WriteFieldDataToProtobuf(ProtoOutput& stream, uint32_t field_number, RovaFieldType type,
                              const uint8_t* word, bool skip_defaults);

// Read one payload at the current position. False when the read failed: the
// value is then left as the failure rule says (a cell: 0 of its type or the
// text read so far; a field: 0 for INT, ENUM and BOOL, unchanged for LONG,
// FLOAT and DOUBLE, the text read so far for STRING) and the rest of the
// current message has been skipped. A type without a payload skips the rest
// of the message, leaves the value and answers false.
bool ReadValueFromProtobuf(ProtoInput& stream, RovaFieldType type, RovaValue& cell);
bool ReadFieldDataFromProtobuf(ProtoInput& stream, RovaFieldType type, uint8_t* word);

// One JSON value; true when one was written. Types without a JSON form (the
// asset types and every code outside INT to STRING) write nothing. NaN and
// infinite FLOAT and DOUBLE values, which JSON cannot spell, are written as
// null; so is a STRING field without text.
bool WriteValueToJson(JsonWriter& writer, RovaFieldType type, const RovaValue& cell);
bool WriteFieldDataToJson(JsonWriter& writer, RovaFieldType type, const uint8_t* word);

// Take the JSON value when its kind fits the type; true when it was taken.
// Otherwise the cell or field keeps what it held.
bool ReadValueFromJson(const JsonValue& value, RovaFieldType type, RovaValue& cell);
bool ReadFieldDataFromJson(const JsonValue& value, RovaFieldType type, uint8_t* word);

// True at the end of the input or of the current limit. Inline for the
// bytes still buffered, the usual answer; only an empty buffer asks the
// stream for more.
bool AtEndOfRefilledInput(ProtoInput& stream);
inline bool AtEndOfInput(ProtoInput& stream) {
  const void* data = nullptr;
  int size = 0;
  stream.GetDirectBufferPointerInline(&data, &size);
  return size <= 0 && AtEndOfRefilledInput(stream);
}

// How an object's reader hands the tag of an ARRAY or MAP field to the
// child's ReadProtobuf, whose signature has no room for it: the object calls
// HandOverFieldTag(tag) right before child->ReadProtobuf(stream), and the
// child's ReadProtobuf starts with TakeFieldTag(), which answers that tag and
// clears it; 0 means nothing was read, so the child is the root of the read.
// One slot per thread: the child takes the tag before it reads anything, so
// nested reads never see a stale one.
void HandOverFieldTag(uint32_t tag);
uint32_t TakeFieldTag();

}  // namespace rova
