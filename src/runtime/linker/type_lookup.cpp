#include <string>
#include <type_traits>

#include "core/runtime.h"

namespace rova {
namespace {

constexpr std::string_view kMetaNamespacePrefix = "RovaRT.";

// The shared modifiable stand-in for a name the registry does not hold.
TypeMeta& DefaultTypeMetaForUpdate() {
  static TypeMeta default_type_meta;
  return default_type_meta;
}

// What a thread looked up last: hosts create many instances of one type in
// a row. The key is built in the same per-thread buffer, so a lookup
// allocates nothing once the buffer has grown to the longest name.
struct LastLookup {
  uint64_t generation = 0;
  std::string name;
  const TypeMeta* meta = nullptr;
  std::string key;
};

// The entry of the name as written, else of "RovaRT." followed by the name: a
// name found as written is never shadowed by a meta type. A found entry is
// remembered until the registry's generation moves on; entries stay where
// they are until then, since only Clear and Link take any out.
template <typename Registry>
auto FindType(Registry& registry, uint64_t generation, std::string_view name)
    -> decltype(&registry.begin()->second) {
  using Meta = std::remove_pointer_t<decltype(&registry.begin()->second)>;
  thread_local LastLookup last;
  if (last.generation == generation && last.name == name) return const_cast<Meta*>(last.meta);
  std::string& key = last.key;
  key.assign(name.data(), name.size());
  auto it = registry.find(key);
  if (it == registry.end()) {
    key.insert(0, kMetaNamespacePrefix);
    it = registry.find(key);
    if (it == registry.end()) return nullptr;
  }
  last.generation = generation;
  last.name.assign(name.data(), name.size());
  last.meta = &it->second;
  return &it->second;
}

}  // namespace

bool RovaRuntime::HasType(std::string_view name) const {
  return FindType(type_registry, registry_generation, name) != nullptr;
}

const TypeMeta& RovaRuntime::GetTypeMeta(std::string_view name) const {
  const TypeMeta* meta = FindType(type_registry, registry_generation, name);
  return meta != nullptr ? *meta : GetDefaultTypeMeta();
}

TypeMeta& RovaRuntime::GetTypeMetaForUpdate(std::string_view name) {
  TypeMeta* meta = FindType(type_registry, registry_generation, name);
  return meta != nullptr ? *meta : DefaultTypeMetaForUpdate();
}

}  // namespace rova
