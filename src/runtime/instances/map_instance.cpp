/*
 * Keeps a map's entries in a hash table for lookup and the same keys in a second, ordered
 * container whose nodes point at the hashed values. Slots arriving through the public calls are
 * checked against the declared OBJECT types, turned into RovaValue cells and then looked up or
 * stored; Store feeds both containers together. Attached cursors are shared state: removal and
 * clearing reposition them, so an iterator must attach before it reads and detach before it is
 * destroyed.
 */
#include "instances/map_instance.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/runtime.h"
#include "instances/object_cell.h"

namespace rova {
namespace {

std::string ElementName(RovaFieldType type, const TypeMeta& meta) {
  if (type == RovaFieldType::OBJECT || type == RovaFieldType::ENUM) return meta.name;
  return GetFieldTypeName(type);
}

}  // namespace

InstanceHandle RovaRuntime::NewMap(RovaFieldType key_type, RovaFieldType value_type,
                                   std::string_view key_name, std::string_view value_name) {
  const InstanceHandle handle = DrawHandle();
  RegisterInstance(handle, new RovaMapInstance(handle, key_type, value_type, key_name, value_name));
  return handle;
}

RovaMapInstance::RovaMapInstance(InstanceHandle handle, RovaFieldType key_type,
                                 RovaFieldType value_type, std::string_view key_name,
                                 std::string_view value_name)
    : RovaInstance(handle),
      key_type_(key_type),
      value_type_(value_type),
      key_meta_(&GetRuntime().GetTypeMeta(key_name)),
      value_meta_(&GetRuntime().GetTypeMeta(value_name)),
      entries_(8) {
  entries_.max_load_factor(1.0f);
}

std::string RovaMapInstance::GetMetaName() const {
  return "<" + ElementName(key_type_, *key_meta_) + ", " + ElementName(value_type_, *value_meta_) +
         ">";
}

const RovaValue* RovaMapInstance::FindValue(const RovaValue& key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

bool RovaMapInstance::AcceptsKeyHandle(InstanceHandle key) const {
  return key_type_ != RovaFieldType::OBJECT || IsObjectReferenceOf(key, *key_meta_);
}

bool RovaMapInstance::ContainsKey(RovaValueSlot key) const {
  if (!AcceptsKeyHandle(key)) return false;
  return FindValue(RovaValue::FromSlot(key, key_type_)) != nullptr;
}

RovaValueSlot RovaMapInstance::GetItem(RovaValueSlot key) const {
  if (!AcceptsKeyHandle(key)) return 0;
  const RovaValue k = RovaValue::FromSlot(key, key_type_);
  const RovaValue* value = FindValue(k);
  return value == nullptr ? 0 : value->ToSlot(value_type_);
}

void RovaMapInstance::Store(RovaValue&& key, RovaValue&& value) {
  // One hash for the lookup and the insert; a replaced entry keeps its key.
  // The cells move in, so a text is not copied on its way.
  const auto [it, inserted] = entries_.try_emplace(std::move(key), std::move(value));
  // try_emplace leaves its arguments unmoved when the key already exists, so `value` is still
  // whole here and can replace the old cell. The node stays put, so the pointer held in `keys_`
  // remains right.
  if (!inserted) {
    it->second = std::move(value);
    return;
  }
  // Under the key relations `keys_` finds a key exactly when `entries_` does,
  // so a new entry's key is new there too. Readers meet the keys in the order
  // the writers gave them, so the end is the likely place.
  keys_.emplace_hint(keys_.end(), it->first, &it->second);
}

void RovaMapInstance::SetItem(RovaValueSlot key, RovaValueSlot value) {
  // Counted before the checks, so a refused key or value also moves the version.
  ++version_;
  if (!AcceptsKeyHandle(key)) return;
  if (value_type_ == RovaFieldType::OBJECT && !IsObjectReferenceOf(value, *value_meta_)) return;
  Store(RovaValue::FromSlot(key, key_type_), RovaValue::FromSlot(value, value_type_));
}

bool RovaMapInstance::RemoveKey(RovaValueSlot key) {
  ++version_;
  if (!AcceptsKeyHandle(key)) return false;
  const RovaValue k = RovaValue::FromSlot(key, key_type_);
  const auto position = keys_.find(k);
  if (position != keys_.end()) {
    const auto next = std::next(position);
    // Erasing a node invalidates iterators to it, so cursors standing there step on first: with
    // keys 1, 2, 3 and a cursor on 2, removing 2 leaves the cursor on 3, and removing 3 then
    // leaves it at the end.
    for (MapKeyCursor* cursor : cursors_) {
      if (cursor->position == position) cursor->position = next;
    }
    keys_.erase(position);
  }
  const auto it = entries_.find(k);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

void RovaMapInstance::Clear() {
  ++version_;
  entries_.clear();
  keys_.clear();
  // clear() leaves the end iterator valid but invalidates the others, so the cursors are reset
  // before they are used again.
  for (MapKeyCursor* cursor : cursors_) cursor->position = keys_.end();
}

void RovaMapInstance::AttachCursor(MapKeyCursor* cursor) {
  // On an empty map begin() is end(), so the cursor starts at its end and keys added later do not
  // bring it back.
  cursor->position = keys_.begin();
  cursors_.push_back(cursor);
}

void RovaMapInstance::DetachCursor(MapKeyCursor* cursor) {
  cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
}

}  // namespace rova
