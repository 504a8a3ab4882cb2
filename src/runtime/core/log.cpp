#include "core/log.h"

#include <cstdarg>
#include <cstdio>

namespace rova {
namespace {

// Written only by the Redirect and SetEditorMode exports, which the host
// calls while no other call is in flight.
LogCallback g_log_callback = nullptr;
bool g_editor_mode = false;

void Deliver(int32_t level, const char* format, va_list args) {
  if (level <= 0 && !g_editor_mode) return;
  thread_local char buffer[kLogBufferSize];
  vsnprintf(buffer, sizeof(buffer), format, args);
  if (g_log_callback != nullptr) {
    g_log_callback(level, buffer);
    return;
  }
  FILE* stream = level == LOG_ERROR ? stderr : stdout;
  fputs(buffer, stream);
  fputc('\n', stream);
  fflush(stream);
}

}  // namespace

void Log(int32_t level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(level, format, args);
  va_end(args);
}

void LogInfo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Deliver(LOG_VERBOSE, format, args);
  va_end(args);
}

bool IsEditorMode() { return g_editor_mode; }

void SetEditorMode(bool on) { g_editor_mode = on; }

void SetLogCallback(LogCallback callback) { g_log_callback = callback; }

}  // namespace rova
