/*
 * Chains the three stages, each fed from the result of the one before, and copies out the status
 * of a stage that fails.
 */
#include "compiler/compiler.h"

#include <utility>

#include "compiler/lexer.h"
#include "compiler/semantic_analyzer.h"
#include "compiler/syntax_analyzer.h"

namespace rova {

bool RovaCompiler::Compile(std::string_view path, std::u16string_view text) {
  RovaLexicalAnalyzer lexer;
  if (!lexer.Tokenize(path, text)) {
    status = lexer.GetStatus();
    return false;
  }
  RovaSyntaxAnalyzer parser;
  parser.SetDebugLog(false);
  if (!parser.Parse(path, lexer.GetTokens())) {
    status = parser.GetStatus();
    return false;
  }
  RovaSemanticAnalyzer analyzer;
  if (analyzer.Analyze(path, parser.GetResult())) {
    type_table = std::move(analyzer.GetTypeTable());
  } else {
    status = analyzer.GetStatus();
  }
  // After a successful analysis status is still as it was on entry, so it must have been OK then.
  return status.IsOk();
}

}  // namespace rova
