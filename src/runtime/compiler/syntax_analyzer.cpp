/*
 * Parses the token list with a table-driven predictive parser that keeps its own stack instead of
 * recursing. A non-terminal on top is replaced by the production the current token selects, and a
 * terminal must equal that token, which then moves into ParseState. A Flag lies beneath each
 * non-empty production and surfaces once its symbols are done; CreateNode then builds the node.
 * The finished root is kept only after the stack runs empty.
 */
#include "compiler/syntax_analyzer.h"

#include "compiler/node_builder.h"

namespace rova {
namespace {

using ParseStack = std::vector<GrammarSymbol>;

// Walks down from the top past every nullable non-terminal (and the Flags
// of nullable productions): the first symbol that must consume the token is
// what the text lacks. When all are nullable, the bottom one is named.
GrammarSymbol ChooseExpectedSymbol(const ParseStack& stack) {
  for (auto symbol = stack.rbegin(); symbol != stack.rend(); ++symbol) {
    if (symbol->kind == GrammarSymbolType::Terminal) return *symbol;
    if (!IsNullable(symbol->value.non_terminal)) return *symbol;
  }
  // The stack must not be empty here; both callers ensure that.
  return stack.front();
}

// Symbols go on in reverse so that the leftmost is handled first: A B C lies as Flag, C, B, A from
// the bottom up. The Flag stores the lookahead because the cursor has moved on when it surfaces.
// An empty production gets no Flag and so leaves no node entry.
void PushProduction(ParseStack* stack, NonTerminal id, TokenType lookahead,
                    const Production& production) {
  if (production.empty()) return;
  stack->push_back(GrammarSymbol::MakeFlag(id, lookahead));
  for (auto symbol = production.rbegin(); symbol != production.rend(); ++symbol) {
    stack->push_back(*symbol);
  }
}

}  // namespace

RovaSyntaxAnalyzer::RovaSyntaxAnalyzer() { BuildParseTable(); }

bool RovaSyntaxAnalyzer::Parse(std::string_view path, const std::vector<Token>& tokens) {
  file_name = std::string(path);
  cursor = 0;
  ParseState state;
  state.debug = debug;
  ParseStack stack{GrammarSymbol::MakeNonTerminal(NonTerminal::START)};

  while (!stack.empty()) {
    // A copy, since the stack changes while top is still in use.
    const GrammarSymbol top = stack.back();
    // Handled before the cursor test, because Flags remain after the last token is consumed.
    if (top.kind == GrammarSymbolType::Flag) {
      CreateNode(&state, top.value.non_terminal, top.lookahead);
      stack.pop_back();
      continue;
    }
    if (cursor >= tokens.size()) break;
    const Token& token = tokens[cursor];
    if (top.kind == GrammarSymbolType::NonTerminal) {
      const Production* production = FindProduction(top.value.non_terminal, token.type);
      if (production == nullptr) {
        // The failing non-terminal is still on the stack, so it can be the one named.
        ReportSyntaxError(token, ChooseExpectedSymbol(stack));
        return false;
      }
      stack.pop_back();
      PushProduction(&stack, top.value.non_terminal, token.type, *production);
      continue;
    }
    if (token.type != top.value.token_type) {
      ReportSyntaxError(token, top);
      return false;
    }
    stack.pop_back();
    state.tokens.push_back(token);
    state.symbols.push_back(GrammarSymbol::MakeTerminal(token.type));
    if (debug) WriteTraceLine("[RovaSyntaxAnalyzer] add token: " + token.text);
    ++cursor;
  }
  // Only a list without its closing TOKEN_EOF runs out with symbols left.
  if (!stack.empty()) {
    Token end;
    end.type = TOKEN_EOF;
    if (!tokens.empty()) {
      end.line = tokens.back().line;
      end.column = tokens.back().column;
    }
    ReportSyntaxError(end, ChooseExpectedSymbol(stack));
    return false;
  }
  root = std::move(state.root);
  return status.IsOk();
}

void RovaSyntaxAnalyzer::ReportSyntaxError(const Token& token, const GrammarSymbol& expected) {
  status.code = 3;
  status.path = file_name;
  status.line = token.line;
  status.column = token.column;
  status.message = "'" + SymbolToString(expected) + "' expected near '" + GetTokenText(token) + "'";
}

}  // namespace rova
