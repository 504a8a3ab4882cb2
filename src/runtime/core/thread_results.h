#pragma once

#include <string>

namespace rova {

// The calling thread's result strings, one per export that hands out a text
// or bytes. A pointer into one stays valid until the same export runs again on
// the same thread, or the thread ends.
std::string& MetaNameResult();
std::string& JsonResult();
std::string& ProtobufResult();
std::string& OverviewResult();
std::string& CSharpResult();

}  // namespace rova
