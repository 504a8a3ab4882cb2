#pragma once

#include <string_view>

#include "core/instance.h"
#include "core/runtime.h"

namespace rova {

// The one resolve-and-check of every export that takes a handle: null for 0,
// for an unknown handle, and for an instance of another kind than `kind`.
template <typename Instance>
Instance* FindInstanceOf(InstanceHandle handle, RovaInstanceType kind) {
  RovaInstance* instance = GetRuntime().FindInstance(handle);
  if (instance == nullptr || instance->GetInstanceType() != kind) return nullptr;
  return static_cast<Instance*>(instance);
}

inline RovaInstance* FindAnyInstance(InstanceHandle handle) {
  return GetRuntime().FindInstance(handle);
}

}  // namespace rova
