#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rova {

constexpr uint64_t kFnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

// 64-bit FNV-1a over a run of bytes, continuing from `hash`.
inline uint64_t Fnv1a(const void* bytes, size_t length, uint64_t hash = kFnvOffsetBasis) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < length; ++i) {
    hash ^= p[i];
    hash *= kFnvPrime;
  }
  return hash;
}

// kFnvPrime to the powers 0 to 8, modulo 2^64.
struct FnvPrimePowers {
  uint64_t power[9] = {};
  constexpr FnvPrimePowers() {
    power[0] = 1;
    for (int i = 1; i <= 8; ++i) power[i] = power[i - 1] * kFnvPrime;
  }
};
inline constexpr FnvPrimePowers kFnvPrimePowers{};

// FNV-1a over the low `width` bytes of `value`, least significant first,
// without going through memory: handle lookups hash on every call. A zero
// byte only multiplies (x ^ 0 = x), so the run of zero bytes at the top of
// small values is one multiplication by a power of the prime.
inline uint64_t Fnv1aLittleEndian(uint64_t value, int width) {
  if (width < 8) value &= (uint64_t{1} << (8 * width)) - 1;
  uint64_t hash = kFnvOffsetBasis;
  int i = 0;
  for (; i < width && value != 0; ++i, value >>= 8) {
    hash ^= value & 0xFF;
    hash *= kFnvPrime;
  }
  return hash * kFnvPrimePowers.power[width - i];
}

// Hashes integers over their bytes, least significant first, and texts over
// their bytes in order, so the hash does not depend on the host's byte order.
struct Fnv1aHash {
  size_t operator()(std::string_view text) const {
    return static_cast<size_t>(Fnv1a(text.data(), text.size()));
  }
  size_t operator()(const std::string& text) const { return operator()(std::string_view(text)); }
  size_t operator()(uint64_t value) const { return HashInteger(value, 8); }
  size_t operator()(uint32_t value) const { return HashInteger(value, 4); }

 private:
  static size_t HashInteger(uint64_t value, int width) {
    return static_cast<size_t>(Fnv1aLittleEndian(value, width));
  }
};

// Every hash map of the runtime: FNV-1a, 8 buckets at creation, maximum load
// factor 1.0.
template <typename Key, typename Value>
class HashMap : public std::unordered_map<Key, Value, Fnv1aHash> {
  using Base = std::unordered_map<Key, Value, Fnv1aHash>;

 public:
  static constexpr size_t kInitialBuckets = 8;

  HashMap() : Base(kInitialBuckets) { this->max_load_factor(1.0f); }
  HashMap(const HashMap&) = default;
  HashMap(HashMap&&) noexcept = default;
  HashMap& operator=(const HashMap&) = default;
  HashMap& operator=(HashMap&&) noexcept = default;
};

}  // namespace rova
