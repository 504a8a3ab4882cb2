#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <cstdio>

namespace rova::testing {

// Caps the process's address space `headroom` bytes above what it already
// uses, for tests in a child process that make an allocation fail. False
// when the current size cannot be read.
inline bool CapAddressSpaceAbove(size_t headroom) {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) return false;
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * 4096 + headroom;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace rova::testing
