/*
 * Loads schema texts, links them and exposes the resulting metadata, turning the runtime's
 * statuses into a bool plus log lines. Sources are loaded first and linked together afterwards.
 */
#include "core/log.h"
#include "core/runtime.h"
#include "linker/link_errors.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

ROVA_EXTERN_C void RovaAPI_Clear(void) { GetRuntime().Clear(); }

ROVA_EXTERN_C bool RovaAPI_Load(const char* path, const char* text) {
  if (path == nullptr || text == nullptr) return false;
  const Status status = GetRuntime().Load(path, text);
  if (status.IsOk()) return true;
  // The text goes in as an argument and not as the format, so a percent sign in it stays plain
  // text.
  Log(LOG_ERROR, "%s", StatusToText(status).c_str());
  return false;
}

ROVA_EXTERN_C bool RovaAPI_Link(void) {
  RovaRuntime& runtime = GetRuntime();
  if (runtime.Link()) {
    Log(LOG_INFO, "Link success!");
    return true;
  }
  Log(LOG_INFO, "Link failed!");
  // Read after the failed link, so the errors that link recorded are included.
  for (const Status& error : runtime.GetLinkErrors()) {
    Log(LOG_ERROR, "%s", LinkErrorToText(error).c_str());
  }
  return false;
}

ROVA_EXTERN_C InstanceHandle RovaAPI_GetMetaDataObject(void) {
  return GetRuntime().GetMetaDataObject();
}
