#pragma once

#include <string>
#include <string_view>

#include "compiler/compiler.h"
#include "compiler/utf8_decoder.h"

namespace rova {

// The UTF-16 units of a UTF-8 test text, which must be well-formed.
inline std::u16string Units(std::string_view utf8) {
  std::u16string units;
  Status status;
  DecodeUtf8ToUtf16("test", utf8, &units, &status);
  return units;
}

// Status of compiling a text under the path "test.rova".
inline Status CompileStatus(std::string_view text) {
  RovaCompiler compiler;
  compiler.Compile("test.rova", Units(text));
  return compiler.status;
}

}  // namespace rova
