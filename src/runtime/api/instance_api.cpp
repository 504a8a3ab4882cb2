/*
 * Answers the questions that make sense for an instance of any kind, so it looks handles up
 * without a kind check.
 */
#include "api/frame.h"
#include "core/thread_results.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

ROVA_EXTERN_C uint32_t RovaAPI_GetRovaInstanceType(InstanceHandle handle) {
  RovaInstance* instance = FindAnyInstance(handle);
  return instance == nullptr ? 0 : static_cast<uint32_t>(instance->GetInstanceType());
}

ROVA_EXTERN_C const char* RovaAPI_GetInstanceMetaName(InstanceHandle handle) {
  RovaInstance* instance = FindAnyInstance(handle);
  if (instance == nullptr) return nullptr;
  // The name is kept in the string MetaNameResult hands out, so the pointer outlives this call
  // until that string is next overwritten.
  std::string& result = MetaNameResult();
  result = instance->GetMetaName();
  return result.c_str();
}
