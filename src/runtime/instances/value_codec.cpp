#include "instances/value_codec.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/runtime.h"
#include "instances/field_word.h"

namespace rova {
namespace {

using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::CodedOutputStream;

// The largest magnitude a JSON number may have to be taken by a FLOAT: the
// float range itself, so the largest float, which is written with more digits
// than the rounded 3.4028234e38, reads back.
constexpr double kFloatJsonLimit = std::numeric_limits<float>::max();

// One scalar as both twins see it: the JSON codecs and the readers below are
// written once over this, and each twin only loads it from or stores it into
// its own holder. The protobuf sizes and writers go through the loaders.
struct Scalar {
  int32_t int32 = 0;  // INT, ENUM (unmasked), BOOL (0 or 1)
  int64_t int64 = 0;
  float float32 = 0.0f;
  double float64 = 0.0;
  std::string_view text;  // up to the first NUL; empty data for no text
  bool has_text = false;  // STRING: false for a field without text
};

Scalar LoadCell(RovaFieldType type, const RovaValue& cell) {
  Scalar s;
  const bool holds = cell.Holds(type);
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: s.int32 = holds ? cell.AsInt32() : 0; break;
    case RovaFieldType::LONG: s.int64 = holds ? cell.AsInt64() : 0; break;
    case RovaFieldType::FLOAT: s.float32 = holds ? cell.AsFloat() : 0.0f; break;
    case RovaFieldType::DOUBLE: s.float64 = holds ? cell.AsDouble() : 0.0; break;
    case RovaFieldType::BOOL: s.int32 = holds && cell.AsBool() ? 1 : 0; break;
    case RovaFieldType::STRING:
      // A cell always has a text, perhaps empty.
      s.has_text = true;
      if (holds) s.text = cell.AsString().c_str();
      break;
    default: break;
  }
  return s;
}

Scalar LoadField(RovaFieldType type, const uint8_t* word) {
  Scalar s;
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: s.int32 = UnmaskInt32(LoadWord<uint32_t>(word)); break;
    case RovaFieldType::LONG: s.int64 = LoadWord<int64_t>(word); break;
    case RovaFieldType::FLOAT: s.float32 = LoadWord<float>(word); break;
    case RovaFieldType::DOUBLE: s.float64 = LoadWord<double>(word); break;
    case RovaFieldType::BOOL: s.int32 = LoadWord<uint32_t>(word) != 0 ? 1 : 0; break;
    case RovaFieldType::STRING: {
      s.has_text = LoadFieldText(word) != nullptr;
      s.text = LoadFieldTextView(word);
      break;
    }
    default: break;
  }
  return s;
}

bool HasProtobufPayload(RovaFieldType type) {
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::LONG:
    case RovaFieldType::FLOAT:
    case RovaFieldType::DOUBLE:
    case RovaFieldType::BOOL:
    case RovaFieldType::ENUM:
    case RovaFieldType::STRING: return true;
    default: return false;
  }
}

// A value's protobuf form read straight from where it is held, one switch per
// value: the Scalar form would load it, test it for the default and size
// it, each switching on the type again. The loaders give each type's value
// as LoadField and LoadCell do.
struct FieldLoader {
  const uint8_t* word;
  int32_t Int32() const { return UnmaskInt32(LoadWord<uint32_t>(word)); }
  int64_t Int64() const { return LoadWord<int64_t>(word); }
  float Float() const { return LoadWord<float>(word); }
  double Double() const { return LoadWord<double>(word); }
  bool Bool() const { return LoadWord<uint32_t>(word) != 0; }
  // Empty for no text; a field's text holds no NUL.
  std::string_view Text() const { return LoadFieldTextView(word); }
};

struct CellLoader {
  const RovaValue& cell;
  int32_t Int32() const { return cell.index() == RovaValue::kMaskedInt32 ? cell.AsInt32() : 0; }
  int64_t Int64() const { return cell.index() == RovaValue::kInt64 ? cell.AsInt64() : 0; }
  float Float() const { return cell.index() == RovaValue::kFloat ? cell.AsFloat() : 0.0f; }
  double Double() const { return cell.index() == RovaValue::kDouble ? cell.AsDouble() : 0.0; }
  bool Bool() const { return cell.index() == RovaValue::kBool && cell.AsBool(); }
  // Up to the first NUL; empty when the cell holds no text.
  std::string_view Text() const {
    if (cell.index() != RovaValue::kString) return std::string_view();
    // strlen stops at the first NUL or at the terminator after the text.
    const std::string& text = cell.AsString();
    return std::string_view(text.data(), std::strlen(text.c_str()));
  }
};

template <typename Loader>
uint64_t LoadedByteSize(uint32_t field_number, RovaFieldType type, const Loader& load,
                        bool skip_defaults) {
  uint64_t payload = 0;
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: {
      const int32_t value = load.Int32();
      if (skip_defaults && value == 0) return 0;
      payload = CodedOutputStream::VarintSize32SignExtended(value);
      break;
    }
    case RovaFieldType::LONG: {
      const int64_t value = load.Int64();
      if (skip_defaults && value == 0) return 0;
      payload = CodedOutputStream::VarintSize64(static_cast<uint64_t>(value));
      break;
    }
    case RovaFieldType::FLOAT:
      if (skip_defaults && load.Float() == 0.0f) return 0;
      payload = 4;
      break;
    case RovaFieldType::DOUBLE:
      if (skip_defaults && load.Double() == 0.0) return 0;
      payload = 8;
      break;
    case RovaFieldType::BOOL:
      if (skip_defaults && !load.Bool()) return 0;
      payload = 1;
      break;
    case RovaFieldType::STRING: {
      const size_t length = load.Text().size();
      if (skip_defaults && length == 0) return 0;
      payload = CodedOutputStream::VarintSize64(length) + length;
      break;
    }
    default: return 0;
  }
  return KeyByteSize(field_number) + payload;
}

template <typename Loader>
void WriteLoadedToProtobuf(ProtoOutput& stream, uint32_t field_number, RovaFieldType type,
                           const Loader& load, bool skip_defaults) {
  const uint32_t tag = (field_number << 3) | WireTypeOfFieldType(type);
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: {
      const int32_t value = load.Int32();
      if (skip_defaults && value == 0) return;
      stream.WriteTag(tag);
      WireFormatLite::WriteInt32NoTag(value, &stream);
      return;
    }
    case RovaFieldType::LONG: {
      const int64_t value = load.Int64();
      if (skip_defaults && value == 0) return;
      stream.WriteTag(tag);
      WireFormatLite::WriteInt64NoTag(value, &stream);
      return;
    }
    case RovaFieldType::FLOAT: {
      const float value = load.Float();
      if (skip_defaults && value == 0.0f) return;
      stream.WriteTag(tag);
      WireFormatLite::WriteFloatNoTag(value, &stream);
      return;
    }
    case RovaFieldType::DOUBLE: {
      const double value = load.Double();
      if (skip_defaults && value == 0.0) return;
      stream.WriteTag(tag);
      WireFormatLite::WriteDoubleNoTag(value, &stream);
      return;
    }
    case RovaFieldType::BOOL: {
      const bool value = load.Bool();
      if (skip_defaults && !value) return;
      stream.WriteTag(tag);
      WireFormatLite::WriteBoolNoTag(value, &stream);
      return;
    }
    case RovaFieldType::STRING: {
      const std::string_view text = load.Text();
      if (skip_defaults && text.empty()) return;
      stream.WriteTag(tag);
      stream.WriteVarint64(text.size());
      // An empty view may have no data pointer at all.
      if (!text.empty()) stream.WriteRaw(text.data(), static_cast<int>(text.size()));
      return;
    }
    default: return;
  }
}

bool WriteScalarToJson(JsonWriter& writer, RovaFieldType type, const Scalar& s) {
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: return writer.Int(s.int32);
    case RovaFieldType::LONG: return writer.Int64(s.int64);
    case RovaFieldType::FLOAT:
    case RovaFieldType::DOUBLE: {
      const double value = type == RovaFieldType::FLOAT ? s.float32 : s.float64;
      // The writer refuses these after it has written the separator.
      if (!std::isfinite(value)) return writer.Null();
      return writer.Double(value);
    }
    case RovaFieldType::BOOL: return writer.Bool(s.int32 != 0);
    case RovaFieldType::STRING:
      if (!s.has_text) return writer.Null();
      return writer.String(s.text.data(), static_cast<rapidjson::SizeType>(s.text.size()));
    default: return false;
  }
}

// The JSON value as the type's scalar, when its kind fits.
bool ScalarFromJson(const JsonValue& value, RovaFieldType type, Scalar& s) {
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM:
      if (!value.IsInt()) return false;
      s.int32 = value.GetInt();
      return true;
    case RovaFieldType::LONG:
      if (!value.IsInt64()) return false;
      s.int64 = value.GetInt64();
      return true;
    case RovaFieldType::FLOAT:
      if (!value.IsDouble() || std::fabs(value.GetDouble()) > kFloatJsonLimit) return false;
      s.float32 = static_cast<float>(value.GetDouble());
      return true;
    case RovaFieldType::DOUBLE:
      if (!value.IsDouble()) return false;
      s.float64 = value.GetDouble();
      return true;
    case RovaFieldType::BOOL:
      if (!value.IsBool()) return false;
      s.int32 = value.GetBool() ? 1 : 0;
      return true;
    case RovaFieldType::STRING:
      if (!value.IsString()) return false;
      s.text = std::string_view(value.GetString());  // up to the first NUL
      s.has_text = true;
      return true;
    default: return false;
  }
}

void StoreCell(RovaFieldType type, const Scalar& s, RovaValue& cell) {
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: cell.SetInt32(s.int32); break;
    case RovaFieldType::LONG: cell.SetInt64(s.int64); break;
    case RovaFieldType::FLOAT: cell.SetFloat(s.float32); break;
    case RovaFieldType::DOUBLE: cell.SetDouble(s.float64); break;
    case RovaFieldType::BOOL: cell.SetBool(s.int32 != 0); break;
    case RovaFieldType::STRING: cell.SetString(s.text); break;
    default: break;
  }
}

void StoreField(RovaFieldType type, const Scalar& s, uint8_t* word) {
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: StoreWord<uint32_t>(word, MaskInt32(s.int32)); break;
    case RovaFieldType::LONG: StoreWord<int64_t>(word, s.int64); break;
    case RovaFieldType::FLOAT: StoreWord<float>(word, s.float32); break;
    case RovaFieldType::DOUBLE: StoreWord<double>(word, s.float64); break;
    case RovaFieldType::BOOL: StoreWord<uint32_t>(word, s.int32 != 0 ? 1 : 0); break;
    case RovaFieldType::STRING: StoreFieldText(word, s.text); break;
    default: break;
  }
}

// Reads one payload of a scalar type. `text` receives a STRING's bytes, NUL
// bytes included, or what was read before a failure. False on failure.
bool ReadScalarFromProtobuf(ProtoInput& stream, RovaFieldType type, Scalar& s, std::string& text) {
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM:
    case RovaFieldType::BOOL: {
      // The low 32 bits are the value, so the 10-byte form of a negative
      // value reads back.
      uint64_t varint = 0;
      const bool ok = stream.ReadVarint64(&varint);
      s.int32 = ok ? static_cast<int32_t>(static_cast<uint32_t>(varint)) : 0;
      if (type == RovaFieldType::BOOL) s.int32 = ok && varint != 0 ? 1 : 0;
      return ok;
    }
    case RovaFieldType::LONG: {
      uint64_t varint = 0;
      if (!stream.ReadVarint64(&varint)) return false;
      s.int64 = static_cast<int64_t>(varint);
      return true;
    }
    case RovaFieldType::FLOAT: {
      uint32_t bits = 0;
      if (!stream.ReadLittleEndian32(&bits)) return false;
      s.float32 = WireFormatLite::DecodeFloat(bits);
      return true;
    }
    case RovaFieldType::DOUBLE: {
      uint64_t bits = 0;
      if (!stream.ReadLittleEndian64(&bits)) return false;
      s.float64 = WireFormatLite::DecodeDouble(bits);
      return true;
    }
    case RovaFieldType::STRING: {
      uint32_t length = 0;
      // A length beyond the int range is refused by ReadString.
      const bool ok =
          stream.ReadVarint32(&length) && stream.ReadString(&text, static_cast<int>(length));
      s.text = text;
      s.has_text = true;
      return ok;
    }
    default: return false;
  }
}

void SkipRestOfMessage(ProtoInput& stream) { WireFormatLite::SkipMessage(&stream); }

}  // namespace

uint64_t KeyByteSize(uint32_t field_number) {
  return CodedOutputStream::VarintSize32(field_number << 3);
}

uint64_t ValueByteSize(uint32_t field_number, RovaFieldType type, const RovaValue& cell,
                       bool skip_defaults) {
  return LoadedByteSize(field_number, type, CellLoader{cell}, skip_defaults);
}

uint64_t FieldDataByteSize(uint32_t field_number, RovaFieldType type, const uint8_t* word,
                           bool skip_defaults) {
  return LoadedByteSize(field_number, type, FieldLoader{word}, skip_defaults);
}

uint64_t InstanceFieldByteSize(uint32_t field_number, InstanceHandle handle, bool skip_defaults) {
  if (const RovaInstance* instance = GetRuntime().FindInstance(handle)) {
    return instance->ProtobufByteSize(field_number, skip_defaults, false);
  }
  return skip_defaults ? 0 : KeyByteSize(field_number) + 1;
}

void WriteValueToProtobuf(ProtoOutput& stream, uint32_t field_number, RovaFieldType type,
                          const RovaValue& cell, bool skip_defaults) {
  WriteLoadedToProtobuf(stream, field_number, type, CellLoader{cell}, skip_defaults);
}

void WriteFieldDataToProtobuf(ProtoOutput& stream, uint32_t field_number, RovaFieldType type,
                              const uint8_t* word, bool skip_defaults) {
  WriteLoadedToProtobuf(stream, field_number, type, FieldLoader{word}, skip_defaults);
}

bool ReadValueFromProtobuf(ProtoInput& stream, RovaFieldType type, RovaValue& cell) {
  if (!HasProtobufPayload(type)) {
    SkipRestOfMessage(stream);
    return false;
  }
  Scalar s;
  std::string text;
  const bool ok = ReadScalarFromProtobuf(stream, type, s, text);
  // On failure the cell becomes 0 of its type, or the text read so far.
  if (type == RovaFieldType::STRING) {
    cell.SetString(std::move(text));
  } else {
    StoreCell(type, ok ? s : Scalar(), cell);
  }
  if (!ok) SkipRestOfMessage(stream);
  return ok;
}

namespace {

// A STRING payload whose bytes are all in the stream's buffer goes into the
// field without a string in between; any other is read as a cell's is, so a
// cut-off text keeps what was read of it.
bool ReadFieldTextFromProtobuf(ProtoInput& stream, uint8_t* word) {
  uint32_t length = 0;
  if (!stream.ReadVarint32(&length)) {
    StoreFieldText(word, std::string_view());
    return false;
  }
  const void* data = nullptr;
  int available = 0;
  if (stream.GetDirectBufferPointer(&data, &available) &&
      length <= static_cast<uint32_t>(available)) {
    StoreFieldText(word, std::string_view(static_cast<const char*>(data), length));
    stream.Skip(static_cast<int>(length));
    return true;
  }
  // A length beyond the int range is refused by ReadString.
  std::string text;
  const bool ok = stream.ReadString(&text, static_cast<int>(length));
  StoreFieldText(word, text);
  return ok;
}

}  // namespace

// Straight into the word, one switch per value. On failure INT, ENUM and
// BOOL become 0, STRING takes the text read so far, and LONG, FLOAT and
// DOUBLE keep their value.
bool ReadFieldDataFromProtobuf(ProtoInput& stream, RovaFieldType type, uint8_t* word) {
  bool ok = false;
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM:
    case RovaFieldType::BOOL: {
      // The low 32 bits are the value, so the 10-byte form of a negative
      // value reads back.
      uint64_t varint = 0;
      ok = stream.ReadVarint64(&varint);
      if (type == RovaFieldType::BOOL) {
        StoreWord<uint32_t>(word, ok && varint != 0 ? 1 : 0);
      } else {
        const auto value = static_cast<int32_t>(static_cast<uint32_t>(varint));
        StoreWord<uint32_t>(word, MaskInt32(ok ? value : 0));
      }
      break;
    }
    case RovaFieldType::LONG: {
      uint64_t varint = 0;
      ok = stream.ReadVarint64(&varint);
      if (ok) StoreWord<int64_t>(word, static_cast<int64_t>(varint));
      break;
    }
    case RovaFieldType::FLOAT: {
      uint32_t bits = 0;
      ok = stream.ReadLittleEndian32(&bits);
      if (ok) StoreWord<float>(word, WireFormatLite::DecodeFloat(bits));
      break;
    }
    case RovaFieldType::DOUBLE: {
      uint64_t bits = 0;
      ok = stream.ReadLittleEndian64(&bits);
      if (ok) StoreWord<double>(word, WireFormatLite::DecodeDouble(bits));
      break;
    }
    case RovaFieldType::STRING: ok = ReadFieldTextFromProtobuf(stream, word); break;
    default: break;  // no payload: the rest of the message is skipped
  }
  if (!ok) SkipRestOfMessage(stream);
  return ok;
}

bool WriteValueToJson(JsonWriter& writer, RovaFieldType type, const RovaValue& cell) {
  return WriteScalarToJson(writer, type, LoadCell(type, cell));
}

bool WriteFieldDataToJson(JsonWriter& writer, RovaFieldType type, const uint8_t* word) {
  return WriteScalarToJson(writer, type, LoadField(type, word));
}

bool ReadValueFromJson(const JsonValue& value, RovaFieldType type, RovaValue& cell) {
  Scalar s;
  if (!ScalarFromJson(value, type, s)) return false;
  StoreCell(type, s, cell);
  return true;
}

bool ReadFieldDataFromJson(const JsonValue& value, RovaFieldType type, uint8_t* word) {
  Scalar s;
  if (!ScalarFromJson(value, type, s)) return false;
  StoreField(type, s, word);
  return true;
}

bool AtEndOfRefilledInput(ProtoInput& stream) {
  const void* data = nullptr;
  int size = 0;
  return !stream.GetDirectBufferPointer(&data, &size);
}

namespace {
thread_local uint32_t handed_over_field_tag = 0;
}  // namespace

void HandOverFieldTag(uint32_t tag) { handed_over_field_tag = tag; }

uint32_t TakeFieldTag() {
  const uint32_t tag = handed_over_field_tag;
  handed_over_field_tag = 0;
  return tag;
}

}  // namespace rova
