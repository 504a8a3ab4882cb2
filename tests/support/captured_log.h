#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rova::testing {

// Log lines that reached the log callback, for tests that install
// CaptureLogLine with RovaAPI_Redirect.
struct LogLine {
  int32_t level;
  std::string text;
};

inline std::vector<LogLine>& CapturedLines() {
  static std::vector<LogLine> lines;
  return lines;
}

inline void CaptureLogLine(int32_t level, const char* text) {
  CapturedLines().push_back({level, text});
}

}  // namespace rova::testing
