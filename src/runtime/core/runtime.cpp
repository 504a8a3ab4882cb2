#include "core/runtime.h"

#include <utility>

namespace rova {

RovaRuntime& GetRuntime() {
  // Never destroyed: live instances may outlive static destruction.
  static RovaRuntime* const runtime = new RovaRuntime();
  return *runtime;
}

InstanceHandle RovaRuntime::DrawHandle() { return last_handle.fetch_add(1) + 1; }

void RovaRuntime::RegisterInstance(InstanceHandle handle, RovaInstance* instance) {
  std::lock_guard<std::recursive_mutex> lock(handle_table_mutex);
  // The table keys each instance by the handle it was constructed with.
  if (instance == nullptr || instance->GetHandle() != handle) return;
  handle_table.Insert(instance);
}

RovaInstance* RovaRuntime::FindInstance(InstanceHandle handle) {
  if (handle == 0) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(handle_table_mutex);
  return handle_table.Find(handle);
}

void RovaRuntime::RetainObject(InstanceHandle handle) {
  if (RovaInstance* instance = FindInstance(handle)) instance->IncRef();
}

void RovaRuntime::ReleaseObject(InstanceHandle handle) {
  if (handle == 0) return;
  // One lookup for the release and the destroy step: the count is dropped
  // under the lock, so no retain can come between the two.
  std::lock_guard<std::recursive_mutex> lock(handle_table_mutex);
  RovaInstance** link = handle_table.FindLink(handle);
  if (link == nullptr) return;
  (*link)->DecRef();
  // A count that was already 0 or below goes negative and the instance stays.
  if ((*link)->GetRefCount() == 0) DestroyEntry(link);
}

void RovaRuntime::DestroyEntry(RovaInstance** link) {
  RovaInstance* instance = *link;
  handle_table.Unlink(link);
  // The destructor releases the children through this runtime, re-entering
  // the recursive lock, so a whole tree goes down in one cascade.
  delete instance;
}

void RovaRuntime::DestroyInstance(InstanceHandle handle) {
  std::lock_guard<std::recursive_mutex> lock(handle_table_mutex);
  RovaInstance** link = handle_table.FindLink(handle);
  // Gone already, or retained again since it was last looked at.
  if (link == nullptr || (*link)->GetRefCount() != 0) return;
  DestroyEntry(link);
}

void RovaRuntime::DestroyIfUnreferenced(InstanceHandle handle) { DestroyInstance(handle); }

uint32_t RovaRuntime::GetObjectsCount() {
  std::lock_guard<std::recursive_mutex> lock(handle_table_mutex);
  return static_cast<uint32_t>(handle_table.size());
}

void RovaRuntime::AbandonAllInstances() {
  HandleTable abandoned;
  {
    std::lock_guard<std::recursive_mutex> lock(handle_table_mutex);
    abandoned.swap(handle_table);
  }
  // Handles are never reused, so the releases these destructors make find
  // nothing in the emptied table: each instance only frees its own memory.
  abandoned.ForEach([](RovaInstance* instance) { delete instance; });
}

void RovaRuntime::Clear() {
  AbandonAllInstances();
  source_tables.clear();
  type_registry.clear();
  ++registry_generation;
  type_names_by_id.clear();
  link_errors.clear();
  next_type_id = kFirstTypeId;
  meta_data_object = 0;
}

}  // namespace rova
