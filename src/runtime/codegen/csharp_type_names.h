#pragma once

#include <string>

#include "core/type_model.h"

namespace rova {

// The alias that the generated header declares for a scalar code (INT, LONG,
// FLOAT, DOUBLE, BOOL, STRING); "ERROR" for every other code.
const char* ValueTypeName(RovaFieldType type);

// The C# type text of a field: the referenced name as written for ENUM and
// OBJECT, RovaArray<E> and RovaMap<K, V> for containers, else ValueTypeName,
// so fixed arrays and assets come out as "ERROR". Names are not resolved.
std::string CSharpFieldTypeName(const RovaFieldMeta& meta);

}  // namespace rova
