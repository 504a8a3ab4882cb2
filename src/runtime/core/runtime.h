#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/handle_table.h"
#include "core/hash_map.h"
#include "core/instance.h"
#include "core/status.h"
#include "core/type_model.h"
#include "rovart/rova_api.h"

namespace rova {

// The one process-wide object holding every piece of state shared between
// calls: the schema state (sources, registry, link errors, metadata object)
// and the handle table.
//
// The schema state is written only by Load, Link and Clear, which the host
// calls while no other call is in flight, so it carries no lock. The handle
// table is guarded by a recursive mutex: an instance's destructor releases its
// children, which looks them up and destroys them on the same thread while the
// outer destroy still holds the lock.
class RovaRuntime {
 public:
  RovaRuntime() = default;
  RovaRuntime(const RovaRuntime&) = delete;
  RovaRuntime& operator=(const RovaRuntime&) = delete;

  // --- Handle table and reference counting ---
  InstanceHandle DrawHandle();
  void RegisterInstance(InstanceHandle handle, RovaInstance* instance);
  // Null for 0 and unknown handles. No reference is taken for the caller.
  RovaInstance* FindInstance(InstanceHandle handle);
  void RetainObject(InstanceHandle handle);
  // Destroys the instance when the release brings its count to exactly 0.
  void ReleaseObject(InstanceHandle handle);
  void DestroyInstance(InstanceHandle handle);
  void DestroyIfUnreferenced(InstanceHandle handle);
  uint32_t GetObjectsCount();
  // Rebuilds and returns the calling thread's overview text.
  const std::string& GetObjectsCountOverview();

  // --- Schema state ---
  void Clear();
  InstanceHandle GetMetaDataObject() const { return meta_data_object; }
  const std::vector<Status>& GetLinkErrors() const { return link_errors; }

  // Compiles one schema text and keeps its table under `path` on success.
  Status Load(std::string_view path, std::string_view utf8_text);
  bool Link();
  void AddTypeNotFoundError(std::string_view path, uint32_t line, std::string_view name);
  void AddIllegalTypeError(std::string_view path, uint32_t line, std::string_view field_name);
  void AddDuplicateTypeError(std::string_view path, uint32_t line, std::string_view type_name);
  void AddCycleError(std::string_view path, std::string_view type_a, std::string_view type_b);

  // Lookups try the name as written, then "RovaRT." followed by the name.
  bool HasType(std::string_view name) const;
  const TypeMeta& GetTypeMeta(std::string_view name) const;
  TypeMeta& GetTypeMetaForUpdate(std::string_view name);

  // --- Creating workers; 0 when the arguments are refused ---
  InstanceHandle NewObject(std::string_view type_name);
  InstanceHandle NewArray(RovaFieldType element_type, std::string_view element_name);
  InstanceHandle NewMap(RovaFieldType key_type, RovaFieldType value_type, std::string_view key_name,
                        std::string_view value_name);
  InstanceHandle GetMapIter(InstanceHandle map_handle);

  void BuildMetaDataObject();

  // --- Members ---
  TypeTable type_registry;
  HashMap<uint32_t, std::string> type_names_by_id;
  std::vector<Status> link_errors;
  HashMap<std::string, TypeTable> source_tables;
  uint32_t next_type_id = kFirstTypeId;
  // Moves on whenever the registry's set of types changes (Clear, and Link
  // when it empties, fills or drops the registry), so a remembered lookup can
  // tell that it still holds.
  uint64_t registry_generation = 1;
  std::recursive_mutex handle_table_mutex;
  HandleTable handle_table;
  std::atomic<uint64_t> last_handle{kHandleCounterStart};
  InstanceHandle meta_data_object = 0;

  static constexpr uint32_t kFirstTypeId = 256;
  static constexpr uint64_t kHandleCounterStart = 256;

  // Empties the handle table without any effect through the interface: no
  // release reaches the new table and nothing is logged. Every handle issued
  // so far becomes unknown. Called by Clear and at the start of Link, while
  // the registry the abandoned instances point into still exists.
  void AbandonAllInstances();

 private:
  // Takes the instance that `link` points at out of the table and deletes
  // it; the caller holds the lock.
  void DestroyEntry(RovaInstance** link);
};

// The process-wide runtime, created on first use and never destroyed.
RovaRuntime& GetRuntime();

}  // namespace rova
