#include "compiler/compiler.h"

namespace rova {

bool RovaCompiler::Compile(std::string_view path, std::u16string_view text) {
  (void)text;
  status.code = 4;
  status.path = std::string(path);
  status.message = "not built yet";
  return false;
}

}  // namespace rova
