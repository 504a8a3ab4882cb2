/*
 * Keeps five separate result strings per thread as function-local thread_local variables, each
 * built empty on first use, so threads fill them without locking.
 */
#include "core/thread_results.h"

namespace rova {

std::string& MetaNameResult() {
  thread_local std::string result;
  return result;
}

std::string& JsonResult() {
  thread_local std::string result;
  return result;
}

std::string& ProtobufResult() {
  thread_local std::string result;
  return result;
}

std::string& OverviewResult() {
  thread_local std::string result;
  return result;
}

std::string& CSharpResult() {
  thread_local std::string result;
  return result;
}

}  // namespace rova
