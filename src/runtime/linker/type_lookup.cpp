#include <string>

#include "core/runtime.h"

namespace rova {
namespace {

constexpr std::string_view kMetaNamespacePrefix = "RovaRT.";

// The shared modifiable stand-in for a name the registry does not hold.
TypeMeta& DefaultTypeMetaForUpdate() {
  static TypeMeta default_type_meta;
  return default_type_meta;
}

// The entry of the name as written, else of "RovaRT." followed by the name: a
// name found as written is never shadowed by a meta type.
// The key is built in a buffer of the thread's own, so a lookup allocates
// nothing once the buffer has grown to the longest name.
template <typename Registry>
auto FindType(Registry& registry, std::string_view name) -> decltype(&registry.begin()->second) {
  thread_local std::string key;
  key.assign(name.data(), name.size());
  auto it = registry.find(key);
  if (it != registry.end()) return &it->second;
  key.insert(0, kMetaNamespacePrefix);
  it = registry.find(key);
  return it != registry.end() ? &it->second : nullptr;
}

}  // namespace

bool RovaRuntime::HasType(std::string_view name) const {
  return FindType(type_registry, name) != nullptr;
}

const TypeMeta& RovaRuntime::GetTypeMeta(std::string_view name) const {
  const TypeMeta* meta = FindType(type_registry, name);
  return meta != nullptr ? *meta : GetDefaultTypeMeta();
}

TypeMeta& RovaRuntime::GetTypeMetaForUpdate(std::string_view name) {
  TypeMeta* meta = FindType(type_registry, name);
  return meta != nullptr ? *meta : DefaultTypeMetaForUpdate();
}

}  // namespace rova
