#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/grammar.h"
#include "compiler/lexer.h"
#include "compiler/syntax_tree.h"
#include "core/status.h"

namespace rova {

// Table-driven, non-recursive LL(1) parse of one token list into the syntax
// tree; stops at the first error (code 3) without recovery.
class RovaSyntaxAnalyzer {
 public:
  // Fills the grammar table if this is the first analyser of the process.
  RovaSyntaxAnalyzer();

  // The trace goes to standard output, not to the log.
  void SetDebugLog(bool on) { debug = on; }
  // `tokens` must end with TOKEN_EOF, as every successful Tokenize's do.
  bool Parse(std::string_view path, const std::vector<Token>& tokens);
  const Status& GetStatus() const { return status; }
  const RovaSyntaxTree& GetResult() const { return root; }

  void ReportSyntaxError(const Token& token, const GrammarSymbol& expected);

 private:
  uint32_t cursor = 0;
  std::string file_name;
  bool debug = false;
  Status status;
  RovaSyntaxTree root;
};

}  // namespace rova
