/*
 * Converts field values between three forms: the tagged union cell, text, and the 64-bit slot
 * exchanged with the host. In the cell, index_ records which union member is live, and Destroy
 * must end a live string or reference before a different member is written. ObjectRef turns
 * construction, copying and destruction into retain and release calls on the runtime, so storing a
 * handle in a cell affects the lifetime of its instance. Text passes through the strict parsers at
 * the top, while slots are reinterpreted bit by bit without any range check.
 */
#include "core/value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "core/runtime.h"

namespace rova {
namespace {

// The standard conversions: leading white space skipped, an optional sign,
// the longest numeric prefix; no number, or one outside the range, fails.
std::optional<int64_t> ParseInt64(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // The C conversions never reset errno, so a stale ERANGE would reject a good number. The
  // returned limit cannot signal overflow by itself, because it is also a valid value.
  errno = 0;
  const long long value = std::strtoll(begin, &end, 10);
  if (end == begin || errno == ERANGE) return std::nullopt;
  return static_cast<int64_t>(value);
}

// Parses in 64 bits and then narrows, so "2147483648" is refused instead of wrapping to a negative
// number.
std::optional<int32_t> ParseInt32(const std::string& text) {
  const auto value = ParseInt64(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*value);
}

std::optional<uint64_t> ParseUInt64(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(begin, &end, 10);
  if (end == begin || errno == ERANGE) return std::nullopt;
  return static_cast<uint64_t>(value);
}

// Underflow is accepted, so the smallest values that ToText writes read back.
template <typename Number>
std::optional<Number> ParseFloating(const std::string& text,
                                    Number (*convert)(const char*, char**)) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const Number value = convert(begin, &end);
  // ERANGE covers both ends: "1e39" as a float becomes infinity and is refused, while a tiny
  // subnormal result passes. The text "inf" sets no ERANGE and is accepted.
  if (end == begin || (errno == ERANGE && std::isinf(value))) return std::nullopt;
  return value;
}

// Uses strtof directly so that the text is rounded once, not first to double and then to float.
std::optional<float> ParseFloat(const std::string& text) {
  return ParseFloating(text, std::strtof);
}

std::optional<double> ParseDouble(const std::string& text) {
  return ParseFloating(text, std::strtod);
}

std::string FormatGeneral(double value, int significant_digits) {
  // At 17 digits the longest output is 24 characters: a sign, 17 digits, a point and an exponent
  // such as e-308.
  char buffer[40];
  std::snprintf(buffer, sizeof(buffer), "%.*g", significant_digits, value);
  return buffer;
}

}  // namespace

// The text "-1" gives 2^64 - 1. The number is not looked up in the handle table here.
std::optional<InstanceHandle> HandleFromText(std::string_view text) {
  return ParseUInt64(std::string(text));
}

// --- ObjectRef ---

ObjectRef::ObjectRef(InstanceHandle handle) : handle_(handle) {
  GetRuntime().RetainObject(handle_);
}

ObjectRef::ObjectRef(const ObjectRef& other) : handle_(other.handle_) {
  GetRuntime().RetainObject(handle_);
}

ObjectRef& ObjectRef::operator=(const ObjectRef& other) {
  if (this != &other) Reset(other.handle_);
  return *this;
}

// Takes over the other side's reference without a new retain. The old handle is released last,
// because that release can destroy an instance and run further code, which must find this object
// already updated.
ObjectRef& ObjectRef::operator=(ObjectRef&& other) noexcept {
  if (this != &other) {
    const InstanceHandle old = handle_;
    handle_ = other.handle_;
    other.handle_ = 0;
    GetRuntime().ReleaseObject(old);
  }
  return *this;
}

ObjectRef::~ObjectRef() { GetRuntime().ReleaseObject(handle_); }

void ObjectRef::Reset(InstanceHandle handle) {
  GetRuntime().RetainObject(handle);
  const InstanceHandle old = handle_;
  handle_ = handle;
  GetRuntime().ReleaseObject(old);
}

// --- RovaValue: lifetime ---

RovaValue::RovaValue(const RovaValue& other) { CopyFrom(other); }

RovaValue::RovaValue(RovaValue&& other) noexcept { MoveFrom(std::move(other)); }

// With equal alternatives the live member is assigned in place, which lets a string reuse its
// buffer and an ObjectRef retain before it releases. Otherwise the old member is ended before the
// new one is constructed.
RovaValue& RovaValue::operator=(const RovaValue& other) {
  if (this == &other) return *this;
  if (index_ == other.index_ && index_ == kString) {
    u_.text = other.u_.text;
  } else if (index_ == other.index_ && index_ == kObjectRef) {
    u_.ref = other.u_.ref;
  } else {
    Destroy();
    CopyFrom(other);
  }
  return *this;
}

RovaValue& RovaValue::operator=(RovaValue&& other) noexcept {
  if (this == &other) return *this;
  Destroy();
  MoveFrom(std::move(other));
  return *this;
}

// Leaves the member constructed and index_ unchanged, so the destructor and the in-place setters
// still work afterwards. Number cells keep their value.
void RovaValue::Reset() {
  if (index_ == kString) {
    u_.text.clear();
  } else if (index_ == kObjectRef) {
    u_.ref.Reset(0);
  }
}

void RovaValue::Destroy() {
  if (index_ == kString) {
    u_.text.~basic_string();
  } else if (index_ == kObjectRef) {
    u_.ref.~ObjectRef();
  }
  // Marks the storage as empty, so a second Destroy does nothing, even if constructing the next
  // member throws.
  index_ = kValueless;
}

// Expects no live string or reference in this cell, since placement new would overwrite it without
// running its destructor. The index is set last, once the member exists.
void RovaValue::CopyFrom(const RovaValue& other) {
  switch (other.index_) {
    case kString: new (&u_.text) std::string(other.u_.text); break;
    case kObjectRef: new (&u_.ref) ObjectRef(other.u_.ref); break;
    case kInt64: u_.int64 = other.u_.int64; break;
    case kFloat: u_.float32 = other.u_.float32; break;
    case kDouble: u_.float64 = other.u_.float64; break;
    case kBool: u_.bool_word = other.u_.bool_word; break;
    // INT and ENUM words are copied still masked, which works because both cells are read with the
    // same mask.
    default: u_.masked = other.u_.masked; break;
  }
  index_ = other.index_;
}

// The source keeps its index and a valid member: a moved-from reference holds 0, and a moved-from
// string can still be destroyed or assigned.
void RovaValue::MoveFrom(RovaValue&& other) noexcept {
  switch (other.index_) {
    case kString: new (&u_.text) std::string(std::move(other.u_.text)); break;
    case kObjectRef: new (&u_.ref) ObjectRef(std::move(other.u_.ref)); break;
    case kInt64: u_.int64 = other.u_.int64; break;
    case kFloat: u_.float32 = other.u_.float32; break;
    case kDouble: u_.float64 = other.u_.float64; break;
    case kBool: u_.bool_word = other.u_.bool_word; break;
    default: u_.masked = other.u_.masked; break;
  }
  index_ = other.index_;
}

// --- RovaValue: setters ---

void RovaValue::SetPlain(Index index) {
  // Ends a live string or reference first; the calling setter must then write the matching union
  // member.
  Destroy();
  index_ = index;
}

void RovaValue::SetInt32(int32_t value) {
  SetPlain(kMaskedInt32);
  u_.masked.word = MaskInt32(value);
}

void RovaValue::SetInt64(int64_t value) {
  SetPlain(kInt64);
  u_.int64 = value;
}

void RovaValue::SetFloat(float value) {
  SetPlain(kFloat);
  u_.float32 = value;
}

void RovaValue::SetDouble(double value) {
  SetPlain(kDouble);
  u_.float64 = value;
}

void RovaValue::SetBool(bool value) {
  SetPlain(kBool);
  u_.bool_word = value ? 1 : 0;
}

void RovaValue::SetString(std::string_view text) {
  // Assigning in place keeps the string's buffer for reuse; only a cell of another kind needs a
  // new string constructed.
  if (index_ == kString) {
    u_.text.assign(text.data(), text.size());
    return;
  }
  Destroy();
  new (&u_.text) std::string(text);
  index_ = kString;
}

void RovaValue::SetString(std::string&& text) {
  if (index_ == kString) {
    u_.text = std::move(text);
    return;
  }
  Destroy();
  new (&u_.text) std::string(std::move(text));
  index_ = kString;
}

void RovaValue::SetHandle(InstanceHandle handle) {
  if (index_ == kObjectRef) {
    u_.ref.Reset(handle);
    return;
  }
  // The local takes the reference, and the move hands it to the cell, so the handle is retained
  // once and the emptied local has nothing to release.
  ObjectRef ref(handle);
  Destroy();
  new (&u_.ref) ObjectRef(std::move(ref));
  index_ = kObjectRef;
}

// --- RovaValue: conversions ---

bool RovaValue::Holds(RovaFieldType type) const {
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM: return index_ == kMaskedInt32;
    case RovaFieldType::LONG: return index_ == kInt64;
    case RovaFieldType::FLOAT: return index_ == kFloat;
    case RovaFieldType::DOUBLE: return index_ == kDouble;
    case RovaFieldType::BOOL: return index_ == kBool;
    case RovaFieldType::STRING: return index_ == kString;
    case RovaFieldType::OBJECT: return index_ == kObjectRef;
    default: return false;
  }
}

std::optional<RovaValue> RovaValue::FromText(std::string_view text, RovaFieldType type) {
  // The strto functions need a terminating zero, which a string_view does not promise.
  const std::string owned(text);
  // The cell of a converted number, or none when the conversion failed.
  const auto cell_of = [](const auto& number, auto store) -> std::optional<RovaValue> {
    if (!number) return std::nullopt;
    RovaValue cell;
    store(cell, *number);
    return cell;
  };
  switch (type) {
    case RovaFieldType::INT:
    case RovaFieldType::ENUM:
      return cell_of(ParseInt32(owned), [](RovaValue& cell, int32_t v) { cell.SetInt32(v); });
    case RovaFieldType::LONG:
      return cell_of(ParseInt64(owned), [](RovaValue& cell, int64_t v) { cell.SetInt64(v); });
    case RovaFieldType::FLOAT:
      return cell_of(ParseFloat(owned), [](RovaValue& cell, float v) { cell.SetFloat(v); });
    case RovaFieldType::DOUBLE:
      return cell_of(ParseDouble(owned), [](RovaValue& cell, double v) { cell.SetDouble(v); });
    case RovaFieldType::BOOL:
      // A BOOL is read as a number: "2" gives true, "0" gives false, and the word "true" gives no
      // cell.
      return cell_of(ParseInt32(owned), [](RovaValue& cell, int32_t v) { cell.SetBool(v != 0); });
    case RovaFieldType::OBJECT:
      return cell_of(HandleFromText(text),
                     [](RovaValue& cell, InstanceHandle v) { cell.SetHandle(v); });
    case RovaFieldType::STRING: {
      RovaValue cell;
      cell.SetString(text);
      return cell;
    }
    // This is a present cell, not a failed conversion, so callers cannot detect an unsupported
    // type by testing the optional.
    default: return RovaValue();
  }
}

// A null STRING pointer gives the default cell, not an empty text, so Holds(STRING) is false for
// the result.
RovaValue RovaValue::FromSlot(RovaValueSlot slot, RovaFieldType type) {
  RovaValue cell;
  if (type == RovaFieldType::STRING && SlotToText(slot) == nullptr) return cell;
  cell.AssignSlot(slot, type);
  return cell;
}

RovaValue RovaValue::ZeroOf(RovaFieldType type) {
  RovaValue cell;
  switch (type) {
    case RovaFieldType::INT:
    // Zero must go through the setter: the stored word becomes 0 ^ IntValueMask, whereas a raw
    // word 0 would read back as the mask itself.
    case RovaFieldType::ENUM: cell.SetInt32(0); break;
    case RovaFieldType::LONG: cell.SetInt64(0); break;
    case RovaFieldType::FLOAT: cell.SetFloat(0.0f); break;
    case RovaFieldType::DOUBLE: cell.SetDouble(0.0); break;
    case RovaFieldType::BOOL: cell.SetBool(false); break;
    case RovaFieldType::STRING: cell.SetString(std::string_view()); break;
    case RovaFieldType::OBJECT: cell.SetHandle(0); break;
    default: break;
  }
  return cell;
}

void RovaValue::AssignSlot(RovaValueSlot slot, RovaFieldType type) {
  switch (type) {
    case RovaFieldType::INT:
    // Only the low half of the slot counts, so 0xFFFFFFFF gives -1, the reverse of PackInt32Slot.
    case RovaFieldType::ENUM: SetInt32(SlotToInt32(slot)); break;
    case RovaFieldType::LONG: SetInt64(static_cast<int64_t>(slot)); break;
    case RovaFieldType::FLOAT: SetFloat(SlotToFloat(slot)); break;
    case RovaFieldType::DOUBLE: SetDouble(SlotToDouble(slot)); break;
    case RovaFieldType::BOOL: SetBool(SlotToBool(slot)); break;
    case RovaFieldType::STRING: {
      const char* text = SlotToText(slot);
      // Copies the characters up to the first zero byte, so the host's buffer need not outlive
      // this call.
      if (text != nullptr) SetString(std::string_view(text));
      break;
    }
    case RovaFieldType::OBJECT: SetHandle(slot); break;
    default: break;
  }
}

RovaValueSlot RovaValue::ToSlot(RovaFieldType type) const {
  // Guards the union: past this check, the member that index_ names also fits the requested type.
  if (!Holds(type)) return 0;
  switch (index_) {
    case kMaskedInt32: return PackInt32Slot(u_.masked.Value());
    case kInt64: return static_cast<RovaValueSlot>(u_.int64);
    case kFloat: return PackFloatSlot(u_.float32);
    case kDouble: return PackDoubleSlot(u_.float64);
    case kBool: return u_.bool_word;
    // The pointer leads into this cell's own string, so it dangles once the cell is changed, moved
    // from or destroyed.
    case kString: return TextToSlot(u_.text.c_str());
    // Hands out the bare handle without retaining it for the caller.
    case kObjectRef: return u_.ref.handle();
    default: return 0;
  }
}

std::string RovaValue::ToText() const {
  switch (index_) {
    case kMaskedInt32: return std::to_string(u_.masked.Value());
    case kInt64: return std::to_string(u_.int64);
    // Nine significant digits identify any float and 17 any double, so the text converts back to
    // the same value; 0.1f is written as 0.100000001.
    case kFloat: return FormatGeneral(static_cast<double>(u_.float32), 9);
    case kDouble: return FormatGeneral(u_.float64, 17);
    case kBool: return u_.bool_word != 0 ? "1" : "0";
    case kString: return u_.text;
    case kObjectRef: return std::to_string(u_.ref.handle());
    default: return std::string();
  }
}

}  // namespace rova
