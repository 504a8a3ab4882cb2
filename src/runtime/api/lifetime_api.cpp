/*
 * Passes reference counting and live-instance statistics straight to the runtime. Handles are not
 * resolved here, so unknown ones are left for the runtime to deal with.
 */
#include "core/runtime.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

ROVA_EXTERN_C void RovaAPI_RetainObject(InstanceHandle handle) {
  GetRuntime().RetainObject(handle);
}

ROVA_EXTERN_C void RovaAPI_ReleaseObject(InstanceHandle handle) {
  GetRuntime().ReleaseObject(handle);
}

ROVA_EXTERN_C uint32_t RovaAPI_GetObjectsCount(void) { return GetRuntime().GetObjectsCount(); }

ROVA_EXTERN_C const char* RovaAPI_GetObjectsCountOverview(void) {
  return GetRuntime().GetObjectsCountOverview().c_str();
}
