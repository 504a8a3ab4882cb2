// A small host that walks the typical run of the library through its C
// interface only, printing what it sees.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "rovart/rova_api.h"

namespace {

void PrintLogLine(int32_t level, const char* text) {
  static const char* const kLevels[] = {"verbose", "info", "warning", "error"};
  const char* name = level >= 0 && level <= 3 ? kLevels[level] : "other";
  std::printf("[log %s] %s\n", name, text);
}

void ShowLogging() {
  std::printf("== logging and editor mode\n");
  RovaAPI_Redirect(PrintLogLine);  // silent: editor mode is still off
  RovaAPI_SetEditorMode(1);        // acknowledged at level 0
  RovaAPI_Redirect(PrintLogLine);  // now acknowledged too
}

void ShowTestHooks() {
  std::printf("== test hooks\n");
  for (int32_t kind = 1; kind <= 7; ++kind) {
    const RovaValueSlot slot = RovaAPI_TestGetValue(kind);
    std::printf("sample %d = 0x%016" PRIx64 ", printed by the library as: ", kind, slot);
    std::fflush(stdout);
    RovaAPI_TestSetValue(kind, slot);
  }
}

void ShowLifetime() {
  std::printf("== lifetime\n");
  std::printf("live instances: %u\n", RovaAPI_GetObjectsCount());
  RovaAPI_ReleaseObject(12345);  // an unknown handle: no effect
  std::printf("type of an unknown handle: %u\n", RovaAPI_GetRovaInstanceType(12345));
}

}  // namespace

int main() {
  ShowLogging();
  ShowTestHooks();
  ShowLifetime();
  RovaAPI_Clear();
  return 0;
}
