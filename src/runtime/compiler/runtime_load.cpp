#include <string>
#include <utility>

#include "compiler/compiler.h"
#include "compiler/utf8_decoder.h"
#include "core/runtime.h"

namespace rova {

// Nothing is stored unless the whole text compiled, so a failed Load leaves
// an earlier table of the same path in place.
Status RovaRuntime::Load(std::string_view path, std::string_view utf8_text) {
  std::u16string units;
  Status decode_status;
  if (!DecodeUtf8ToUtf16(path, utf8_text, &units, &decode_status)) return decode_status;
  RovaCompiler compiler;
  if (compiler.Compile(path, units)) {
    source_tables[std::string(path)] = std::move(compiler.GetTypeTable());
  }
  return compiler.status;
}

}  // namespace rova
