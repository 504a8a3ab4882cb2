/*
 * Defines the hash, equality and order under which a map's two key containers agree. Each relation
 * branches on the alternative a value holds and passes floats and doubles to helpers that settle
 * the zero and NaN cases. A change to one relation usually needs a matching change in the other
 * two, or a key could be present in one container and missing from the other.
 */
#include "instances/map_key_relations.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/hash_map.h"

namespace rova {
namespace {

uint64_t HashLittleEndian(uint64_t value, int width) { return Fnv1aLittleEndian(value, width); }

// -0.0 hashes as +0.0 and every NaN as the one quiet NaN, so keys that are
// ValueEqual hash alike.
uint64_t HashFloat(float value) {
  // Not a no-op: -0.0 compares equal to 0.0, so its bits 0x80000000 are replaced by 0 before
  // hashing.
  if (value == 0.0f) value = 0.0f;
  if (std::isnan(value)) value = std::numeric_limits<float>::quiet_NaN();
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return HashLittleEndian(bits, 4);
}

uint64_t HashDouble(double value) {
  if (value == 0.0) value = 0.0;
  if (std::isnan(value)) value = std::numeric_limits<double>::quiet_NaN();
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return HashLittleEndian(bits, 8);
}

template <typename Number>
bool NumberEqual(Number a, Number b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b;
}

// NaN after every number; NaN is not less than NaN.
template <typename Number>
bool NumberLess(Number a, Number b) {
  // Testing `a` first makes NaN against NaN false both ways, which a strict weak order needs.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Bytes as unsigned over the common length; on a tie the shorter text first.
bool TextLess(const std::string& a, const std::string& b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  const int order = std::memcmp(a.data(), b.data(), common);
  // For "ab" and "abc" the common two bytes tie, so the sizes 2 and 3 decide and "ab" comes first.
  if (order != 0) return order < 0;
  return a.size() < b.size();
}

}  // namespace

uint64_t HashValue(const RovaValue& value) {
  switch (value.index()) {
    case RovaValue::kMaskedInt32: return HashLittleEndian(value.masked_word(), 4);
    case RovaValue::kInt64: return HashLittleEndian(static_cast<uint64_t>(value.AsInt64()), 8);
    case RovaValue::kFloat: return HashFloat(value.AsFloat());
    case RovaValue::kDouble: return HashDouble(value.AsDouble());
    case RovaValue::kBool: {
      const unsigned char byte = value.AsBool() ? 1 : 0;
      return Fnv1a(&byte, 1);
    }
    case RovaValue::kString: return Fnv1a(value.AsString().data(), value.AsString().size());
    case RovaValue::kObjectRef: return HashLittleEndian(value.AsHandle(), 8);
    // Alternatives not listed add nothing to the hash; ValueEqual and ValueLess likewise treat two
    // of them with the same index as one key.
    default: return kFnvOffsetBasis;
  }
}

bool ValueEqual(const RovaValue& a, const RovaValue& b) {
  if (a.index() != b.index()) return false;
  switch (a.index()) {
    case RovaValue::kMaskedInt32: return a.masked_word() == b.masked_word();
    case RovaValue::kInt64: return a.AsInt64() == b.AsInt64();
    case RovaValue::kFloat: return NumberEqual(a.AsFloat(), b.AsFloat());
    case RovaValue::kDouble: return NumberEqual(a.AsDouble(), b.AsDouble());
    case RovaValue::kBool: return a.AsBool() == b.AsBool();
    case RovaValue::kString: return a.AsString() == b.AsString();
    case RovaValue::kObjectRef: return a.AsHandle() == b.AsHandle();
    default: return true;
  }
}

bool ValueLess(const RovaValue& a, const RovaValue& b) {
  if (a.index() != b.index()) return a.index() < b.index();
  switch (a.index()) {
    // Compares the unmasked numbers, so -1 comes before 1 and iteration follows numeric order,
    // whatever the masked words look like.
    case RovaValue::kMaskedInt32: return a.AsInt32() < b.AsInt32();
    case RovaValue::kInt64: return a.AsInt64() < b.AsInt64();
    case RovaValue::kFloat: return NumberLess(a.AsFloat(), b.AsFloat());
    case RovaValue::kDouble: return NumberLess(a.AsDouble(), b.AsDouble());
    case RovaValue::kBool: return !a.AsBool() && b.AsBool();
    case RovaValue::kString: return TextLess(a.AsString(), b.AsString());
    case RovaValue::kObjectRef: return a.AsHandle() < b.AsHandle();
    default: return false;
  }
}

}  // namespace rova
