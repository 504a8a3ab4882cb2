#pragma once

#include <string_view>

#include "core/status.h"
#include "core/type_model.h"

namespace rova {

// The compile unit of one schema text: runs the lexer, the syntax analyser
// and the semantic analyser in turn and stops at the first that fails.
// Serves one compilation; construct a fresh one per text.
class RovaCompiler {
 public:
  // True when the text compiled; then GetTypeTable holds its types.
  // Otherwise `status` holds the first failing stage's record, named `path`.
  bool Compile(std::string_view path, std::u16string_view text);
  const TypeTable& GetTypeTable() const { return type_table; }
  // For a caller that keeps the table: it may move it out.
  TypeTable& GetTypeTable() { return type_table; }

  Status status;

 private:
  TypeTable type_table;
};

}  // namespace rova
