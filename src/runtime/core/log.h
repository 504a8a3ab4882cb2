#pragma once

#include <cstdint>

#include "rovart/rova_api.h"

namespace rova {

enum LogLevel : int32_t {
  LOG_VERBOSE = 0,
  LOG_INFO = 1,
  LOG_WARNING = 2,
  LOG_ERROR = 3,
};

constexpr int kLogBufferSize = 8192;

// Formats into the calling thread's buffer (cut at 8191 bytes) and delivers
// the line: dropped when the level is 0 or below outside editor mode, else to
// the installed callback, else to stderr for level 3 and stdout otherwise.
// Texts that are not formats must be passed as the argument of "%s".
void Log(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Log at LOG_VERBOSE.
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool IsEditorMode();
void SetEditorMode(bool on);
void SetLogCallback(LogCallback callback);

}  // namespace rova
