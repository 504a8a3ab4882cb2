#pragma once

#include <cstdint>
#include <string>

#include "core/instance.h"
#include "core/type_model.h"
#include "instances/map_instance.h"
#include "rovart/rova_api.h"

namespace rova {

// A cursor over one map's keys in key order, holding one reference on the
// map. It resolves the map by handle on every step and answers as at its end
// once the map is gone. Its position is a cursor the map keeps valid, so a
// removed key or a Clear moves it on instead of leaving it on freed memory.
class RovaMapIterInstance final : public RovaInstance {
 public:
  // Starts at the map's first key; retains the map.
  RovaMapIterInstance(InstanceHandle handle, RovaMapInstance& map);
  // Releases the map.
  ~RovaMapIterInstance() override;

  RovaInstanceType GetInstanceType() const override { return RovaInstanceType::INSTANCE_MAP_ITER; }
  std::string GetMetaName() const override { return "iter"; }
  // An iterator has no serialised form: it writes and reads nothing.
  void WriteJson(JsonWriter&) const override {}
  void ReadJson(const JsonValue&) override {}
  uint64_t ProtobufByteSize(uint32_t, bool, bool) const override { return 0; }
  void WriteProtobuf(ProtoOutput&, uint32_t, bool) const override {}
  uint32_t ReadProtobuf(ProtoInput&) override { return 0; }

  bool IsEnd() const;
  // True when past the last key after the step; at the end it stays there.
  bool MoveNext();
  // 0 at the end.
  RovaValueSlot GetKey() const;
  RovaValueSlot GetValue() const;

 private:
  // The map while it lives, else null.
  RovaMapInstance* FindMap() const;
  // The key at the position, or null at the end or when the map is gone.
  const RovaValue* CurrentKey(const RovaMapInstance** map) const;

  const RovaFieldType key_type_;
  const RovaFieldType value_type_;
  const InstanceHandle map_handle_;
  MapKeyCursor cursor_;
};

}  // namespace rova
