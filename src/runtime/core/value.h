#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/type_model.h"
#include "rovart/rova_api.h"

namespace rova {

// INT and ENUM values held in memory are XOR-ed with this mask and unmasked on
// every read, comparison and serialisation. Redrawn by every successful Link,
// which also abandons every handle, so no reachable value was stored under an
// older mask. Read without a lock: Link runs while no other call is in flight.
inline uint32_t IntValueMask = 0x5A17C3E9u;

inline uint32_t MaskInt32(int32_t value) { return static_cast<uint32_t>(value) ^ IntValueMask; }
inline int32_t UnmaskInt32(uint32_t word) { return static_cast<int32_t>(word ^ IntValueMask); }

// Value words handed to the host carry 32-bit values in the low half with the
// upper half zero.
inline RovaValueSlot PackInt32Slot(int32_t value) { return static_cast<uint32_t>(value); }
inline RovaValueSlot PackFloatSlot(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}
inline RovaValueSlot PackDoubleSlot(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}
inline int32_t SlotToInt32(RovaValueSlot slot) {
  return static_cast<int32_t>(static_cast<uint32_t>(slot));
}
inline float SlotToFloat(RovaValueSlot slot) {
  const auto bits = static_cast<uint32_t>(slot);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}
inline double SlotToDouble(RovaValueSlot slot) {
  double value;
  std::memcpy(&value, &slot, sizeof(value));
  return value;
}
inline bool SlotToBool(RovaValueSlot slot) { return static_cast<uint32_t>(slot) != 0; }
inline const char* SlotToText(RovaValueSlot slot) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(slot));
}
inline RovaValueSlot TextToSlot(const char* text) {
  return static_cast<RovaValueSlot>(reinterpret_cast<uintptr_t>(text));
}

// The handle a text names, by the standard unsigned conversion (a leading
// minus negates modulo 2^64); none when no number starts or it overflows.
std::optional<InstanceHandle> HandleFromText(std::string_view text);

// One masked INT or ENUM word.
struct MaskedInt32 {
  uint32_t word = 0;
  int32_t Value() const { return UnmaskInt32(word); }
};

// Holds one reference on `handle` (0 and unknown handles hold none).
class ObjectRef {
 public:
  ObjectRef() = default;
  explicit ObjectRef(InstanceHandle handle);
  ObjectRef(const ObjectRef& other);
  ObjectRef(ObjectRef&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
  ObjectRef& operator=(const ObjectRef& other);
  ObjectRef& operator=(ObjectRef&& other) noexcept;
  ~ObjectRef();

  InstanceHandle handle() const { return handle_; }
  // Retains the new handle before releasing the old one, so storing the
  // handle already held keeps its instance alive.
  void Reset(InstanceHandle handle);

 private:
  InstanceHandle handle_ = 0;
};

// The value cell of array elements and map keys and values: a tagged union
// whose alternative follows the field type.
class RovaValue {
 public:
  enum Index : uint8_t {
    kMaskedInt32 = 0,  // INT, ENUM
    kInt64 = 1,        // LONG
    kFloat = 2,        // FLOAT
    kDouble = 3,       // DOUBLE
    kBool = 4,         // BOOL, held as a word 0 or 1
    kString = 5,       // STRING
    kObjectRef = 6,    // OBJECT
    kValueless = 255,  // only while a string or reference is being stored
  };

  // Alternative 0 holding the raw word 0 (not the encoding of the value 0).
  RovaValue() = default;
  RovaValue(const RovaValue& other);
  RovaValue(RovaValue&& other) noexcept;
  RovaValue& operator=(const RovaValue& other);
  RovaValue& operator=(RovaValue&& other) noexcept;
  ~RovaValue() { Destroy(); }

  // Types without an alternative give alternative 0 with the raw word 0; an
  // unconvertible text gives no cell.
  static std::optional<RovaValue> FromText(std::string_view text, RovaFieldType type);
  static RovaValue FromSlot(RovaValueSlot slot, RovaFieldType type);
  // The type's zero value: 0, 0.0, false, an empty text, a null reference;
  // alternative 0 with the raw word 0 for types without an alternative.
  static RovaValue ZeroOf(RovaFieldType type);

  // As FromSlot into this cell; a null STRING pointer or a type without an
  // alternative leaves the cell unchanged.
  void AssignSlot(RovaValueSlot slot, RovaFieldType type);
  // 0 for a type without an alternative or a cell holding another one.
  RovaValueSlot ToSlot(RovaFieldType type) const;
  // The text of the held alternative; FromText reads it back.
  std::string ToText() const;
  // Frees a text, releases a reference; the index is left for the caller.
  void Reset();

  Index index() const { return index_; }
  bool Holds(RovaFieldType type) const;

  uint32_t masked_word() const { return u_.masked.word; }
  int32_t AsInt32() const { return u_.masked.Value(); }
  int64_t AsInt64() const { return u_.int64; }
  float AsFloat() const { return u_.float32; }
  double AsDouble() const { return u_.float64; }
  bool AsBool() const { return u_.bool_word != 0; }
  const std::string& AsString() const { return u_.text; }
  InstanceHandle AsHandle() const { return u_.ref.handle(); }

  void SetInt32(int32_t value);  // masks
  void SetInt64(int64_t value);
  void SetFloat(float value);
  void SetDouble(double value);
  void SetBool(bool value);
  void SetString(std::string_view text);
  void SetString(std::string&& text);
  void SetHandle(InstanceHandle handle);  // retains new, then releases old

 private:
  void Destroy();
  void CopyFrom(const RovaValue& other);
  void MoveFrom(RovaValue&& other) noexcept;
  void SetPlain(Index index);

  union Storage {
    Storage() : masked() {}
    ~Storage() {}
    MaskedInt32 masked;
    int64_t int64;
    float float32;
    double float64;
    uint32_t bool_word;
    std::string text;
    ObjectRef ref;
  } u_;
  Index index_ = kMaskedInt32;
};

}  // namespace rova
