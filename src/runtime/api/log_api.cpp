/*
 * Sets the log target and editor mode, and confirms each change with a log line.
 */
#include <string>

#include "core/log.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

ROVA_EXTERN_C void RovaAPI_Redirect(LogCallback callback) {
  // Set before logging, so the confirmation goes to the new callback.
  SetLogCallback(callback);
  LogInfo("RovaAPI_Redirect OK");
}

ROVA_EXTERN_C void RovaAPI_SetEditorMode(uint32_t mode) {
  // Switched before logging, so the new mode already applies to the line below.
  SetEditorMode(mode != 0);
  LogInfo("RovaAPI_SetEditorMode: %s", std::to_string(mode).c_str());
}
