#pragma once

#include <cstdint>

#include "rovart/rova_api.h"

namespace rova_fuzz {

// Log lines are part of what runs (formatting included) but are not shown:
// a fuzzer prints nothing but its own findings.
inline void DropLogLine(int32_t, const char*) {}

inline void SilenceLog() {
  static const bool silenced = (RovaAPI_Redirect(DropLogLine), true);
  (void)silenced;
}

}  // namespace rova_fuzz
