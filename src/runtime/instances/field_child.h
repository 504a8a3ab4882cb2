#pragma once

#include "core/type_model.h"
#include "rovart/rova_api.h"

namespace rova {

// The child instances of OBJECT, ARRAY and MAP fields.

// A new child of the field's declared type, as a new object makes it (and a
// JSON read replaces it); reference count 0. 0 when none can be made.
InstanceHandle NewFieldChild(const RovaFieldMeta& meta);

// Whether `handle` may be stored in a field of `meta`: 0, or a live instance
// of the field's declared kind and type (OBJECT: an object of the referenced
// type; ARRAY: an array with the same element code and element type; MAP: a
// map with the same key and value codes and types), comparing the resolved
// type records. Link keeps the types free of cycles, so fields that only hold
// children of their declared types can never lead back to an ancestor, and
// the writers, which follow every child, always end.
bool IsChildOfDeclaredType(const RovaFieldMeta& meta, InstanceHandle handle);

}  // namespace rova
