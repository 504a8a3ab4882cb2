#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/instance.h"
#include "core/type_model.h"
#include "core/value.h"
#include "instances/map_key_relations.h"
#include "rovart/rova_api.h"

namespace rova {

// What the ordered keys hold: the entry's value, and the body size that the
// last protobuf sizing of the map gave the entry, for its writer to frame it
// with. Atomic like an object's kept size: a map shared by two trees may be
// sized by two threads at once, both storing the same number.
struct MapKeyEntry {
  explicit MapKeyEntry(RovaValue* entry_value) : value(entry_value) {}
  RovaValue* value;
  mutable std::atomic<uint64_t> kept_body_size{0};
};

// A position in a map's key order that the map keeps valid: when the key
// under it is removed, the map moves it to the next key; Clear moves it to
// the end. Map iterators hold one.
struct MapKeyCursor {
  std::map<RovaValue, MapKeyEntry, ValueOrder>::const_iterator position;
};

// Entries from keys of one field type to values of another. The keys are
// kept twice: `entries_` serves every lookup, `keys_` (the same keys,
// ordered) gives the order of iteration and of both serialised forms. Each
// key in `keys_` points at its entry's value in `entries_` (nodes that stay
// where they are), so the writers walk the order without a lookup per key.
// SetItem, RemoveKey and Clear each count one version step, whatever they
// change; nothing else does.
class RovaMapInstance final : public RovaInstance {
 public:
  using Entries = std::unordered_map<RovaValue, RovaValue, ValueHasher, ValueEqualTo>;
  using KeySet = std::map<RovaValue, MapKeyEntry, ValueOrder>;

  // Both names are resolved in the registry, for every key and value type.
  RovaMapInstance(InstanceHandle handle, RovaFieldType key_type, RovaFieldType value_type,
                  std::string_view key_name, std::string_view value_name);
  // `keys_` goes first, then `entries_` (each entry's value, then its key).
  ~RovaMapInstance() override = default;

  RovaInstanceType GetInstanceType() const override { return RovaInstanceType::INSTANCE_MAP; }
  // "<", the key name, ", ", the value name, ">".
  std::string GetMetaName() const override;
  // The serialised forms (map_serialization.cpp). Both readers merge into
  // the map and leave the version alone.
  void WriteJson(JsonWriter& writer) const override;
  void ReadJson(const JsonValue& value) override;
  uint64_t ProtobufByteSize(uint32_t field_number, bool skip_defaults,
                            bool body_only) const override;
  void WriteProtobuf(ProtoOutput& stream, uint32_t field_number, bool skip_defaults) const override;
  uint32_t ReadProtobuf(ProtoInput& stream) override;

  uint32_t GetCount() const { return static_cast<uint32_t>(entries_.size()); }
  uint32_t GetVersion() const { return version_; }
  bool ContainsKey(RovaValueSlot key) const;
  // The word 0 for an absent key.
  RovaValueSlot GetItem(RovaValueSlot key) const;
  // Inserts or replaces; a replaced entry keeps its stored key. A non-zero
  // OBJECT key or value that is not an object of its declared type is refused.
  void SetItem(RovaValueSlot key, RovaValueSlot value);
  bool RemoveKey(RovaValueSlot key);
  void Clear();

  RovaFieldType key_type() const { return key_type_; }
  RovaFieldType value_type() const { return value_type_; }
  const TypeMeta& key_meta() const { return *key_meta_; }
  const TypeMeta& value_meta() const { return *value_meta_; }

  const KeySet& keys() const { return keys_; }
  // Null when `key` is absent.
  const RovaValue* FindValue(const RovaValue& key) const;

  // A new cursor starts at the first key.
  void AttachCursor(MapKeyCursor* cursor);
  void DetachCursor(MapKeyCursor* cursor);

 private:
  // OBJECT keys are typed like values: a key holding the map itself or an
  // instance that holds the map would be destroyed by the map's own release
  // while a call still runs on it. No typed key can, since Link keeps types
  // free of cycles. Lookups with such a key find nothing and take no
  // reference, so they cannot destroy what they run on either.
  bool AcceptsKeyHandle(InstanceHandle key) const;
  // Inserts or replaces an entry and keeps `keys_` in step; no version step.
  void Store(RovaValue&& key, RovaValue&& value);
  // `scratch` holds a key's text while it is written.
  void WriteEntryJson(JsonWriter& writer, const RovaValue& key, const RovaValue& value,
                      std::string& scratch) const;
  void ReadMemberJson(const JsonValue& name, const JsonValue& value);
  uint64_t EntryBodyByteSize(const RovaValue& key, const RovaValue& value) const;
  // Frames the entry with the body size its sizing kept.
  void WriteEntry(ProtoOutput& stream, uint32_t field_number, const RovaValue& key,
                  const MapKeyEntry& entry) const;
  void ReadEntry(ProtoInput& stream, uint32_t tag);
  bool ReadPair(ProtoInput& stream);

  const RovaFieldType key_type_;
  const RovaFieldType value_type_;
  const TypeMeta* const key_meta_;
  const TypeMeta* const value_meta_;
  Entries entries_;
  KeySet keys_;
  uint32_t version_ = 0;
  std::vector<MapKeyCursor*> cursors_;
};

}  // namespace rova
