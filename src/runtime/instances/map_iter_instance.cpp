/*
 * Walks a map in key order through a cursor that the map itself repositions when keys go away.
 * Creation attaches the cursor and retains the map; each read or step looks the map up again by
 * handle and goes through CurrentKey, which turns a missing map and the end position into the same
 * null answer.
 */
#include "instances/map_iter_instance.h"

#include <iterator>

#include "core/runtime.h"

namespace rova {

InstanceHandle RovaRuntime::GetMapIter(InstanceHandle map_handle) {
  RovaInstance* map = FindInstance(map_handle);
  if (map == nullptr || map->GetInstanceType() != RovaInstanceType::INSTANCE_MAP) return 0;
  const InstanceHandle handle = DrawHandle();
  RegisterInstance(handle, new RovaMapIterInstance(handle, *static_cast<RovaMapInstance*>(map)));
  return handle;
}

RovaMapIterInstance::RovaMapIterInstance(InstanceHandle handle, RovaMapInstance& map)
    : RovaInstance(handle),
      key_type_(map.key_type()),
      value_type_(map.value_type()),
      map_handle_(map.GetHandle()) {
  map.AttachCursor(&cursor_);
  GetRuntime().RetainObject(map_handle_);
}

RovaMapIterInstance::~RovaMapIterInstance() {
  // Only a reachable map can still move this cursor; one that is gone
  // (over-released, or abandoned by Clear or Link) never touches it again.
  if (RovaMapInstance* map = FindMap()) map->DetachCursor(&cursor_);
  // Comes after the detach, since giving up the last reference may destroy the map and its cursor
  // list.
  GetRuntime().ReleaseObject(map_handle_);
}

RovaMapInstance* RovaMapIterInstance::FindMap() const {
  RovaInstance* instance = GetRuntime().FindInstance(map_handle_);
  if (instance == nullptr || instance->GetInstanceType() != RovaInstanceType::INSTANCE_MAP) {
    return nullptr;
  }
  return static_cast<RovaMapInstance*>(instance);
}

const RovaValue* RovaMapIterInstance::CurrentKey(const RovaMapInstance** map) const {
  *map = FindMap();
  // The map is tested first: without it the position may refer to freed nodes and cannot be
  // compared.
  if (*map == nullptr || cursor_.position == (*map)->keys().end()) return nullptr;
  return &cursor_.position->first;
}

bool RovaMapIterInstance::IsEnd() const {
  const RovaMapInstance* map = nullptr;
  return CurrentKey(&map) == nullptr;
}

bool RovaMapIterInstance::MoveNext() {
  const RovaMapInstance* map = nullptr;
  if (CurrentKey(&map) != nullptr) ++cursor_.position;
  // With keys 1 and 2 and the cursor on 1, the first call returns false and the second, reaching
  // the end, returns true.
  return IsEnd();
}

RovaValueSlot RovaMapIterInstance::GetKey() const {
  const RovaMapInstance* map = nullptr;
  const RovaValue* key = CurrentKey(&map);
  return key == nullptr ? 0 : key->ToSlot(key_type_);
}

RovaValueSlot RovaMapIterInstance::GetValue() const {
  const RovaMapInstance* map = nullptr;
  const RovaValue* key = CurrentKey(&map);
  if (key == nullptr) return 0;
  const RovaValue* value = map->FindValue(*key);
  return value == nullptr ? 0 : value->ToSlot(value_type_);
}

}  // namespace rova
