#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value.h"

namespace rova {

// The relations between map keys. A map keeps its keys twice, in a hash map
// (HashValue, ValueEqual) and in an ordered set (ValueLess), and the two must
// always hold the same keys: two keys are ValueEqual exactly when neither is
// ValueLess than the other, and ValueEqual keys hash alike.
//
// Keys compare by alternative first. INT and ENUM hash and compare equal by
// the masked word as held, but order by the unmasked value. +0.0 and -0.0 are
// one key. Every NaN of one width is one key as well, equal to itself and
// ordered after every number: numeric equality, under which a NaN equals
// nothing, would let the hash map take a new NaN key on every write while the
// ordered set, which finds a NaN equivalent to everything, takes none.
uint64_t HashValue(const RovaValue& value);
bool ValueEqual(const RovaValue& a, const RovaValue& b);
bool ValueLess(const RovaValue& a, const RovaValue& b);

struct ValueHasher {
  size_t operator()(const RovaValue& value) const { return static_cast<size_t>(HashValue(value)); }
};

struct ValueEqualTo {
  bool operator()(const RovaValue& a, const RovaValue& b) const { return ValueEqual(a, b); }
};

struct ValueOrder {
  bool operator()(const RovaValue& a, const RovaValue& b) const { return ValueLess(a, b); }
};

}  // namespace rova
