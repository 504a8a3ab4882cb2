#include <cstdint>
#include <cstring>

#include "codegen/csharp_generator.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

ROVA_EXTERN_C RovaBuffer RovaAPI_GenerateCSharpCode(const char* path, const char* text) {
  RovaBuffer buffer{};
  if (path == nullptr || text == nullptr) return buffer;
  const char* source = GenerateCSharpCode(path, text);
  if (source == nullptr) return buffer;
  const size_t length = std::strlen(source);
  // A text that the signed length cannot count is no result, not a wrong one.
  if (length > INT32_MAX) return buffer;
  buffer.data = reinterpret_cast<const uint8_t*>(source);
  buffer.length = static_cast<int32_t>(length);
  return buffer;
}
