#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/lexer.h"
#include "core/hash_map.h"

namespace rova {

enum class GrammarSymbolType : uint32_t {
  Terminal = 0,
  NonTerminal = 1,
  Flag = 2,  // end of a production; placed by the syntax analyser only
};

// Ids of the non-terminals; the names the grammar prints are GetNonTerminalName's.
enum class NonTerminal : uint32_t {
  START = 0,
  ROVA = 1,
  TYPE = 2,
  TYPE_DEFINE = 3,
  ROVA_TYPE_DEFINE = 4,
  ENUM_TYPE_DEFINE = 5,
  ATTRIBUTE_DECLARE = 6,
  ATTRIBUTE = 7,
  ATTRIBUTE_PARAMS = 8,
  ATTRIBUTE_PARAM_VALUE = 9,
  ROVA_FIELD_LIST = 10,
  ROVA_FIELD_DEFINE = 11,
  ROVA_FIELD_TYPE_DEFINE = 12,
  ROVA_FIELD_TYPE_EXTENSION = 13,
  ROVA_FIELD_TYPE_EXTENSION_VALUE = 14,
  ENUM_MEMBER_LIST = 15,
  ENUM_MEMBER_DEFINE = 16,
  ENUM_MEMBER_EXTENSION = 17,
  ROVA_FIELD_TYPE = 18,
  MAP_TYPE_DEFINE = 19,
};

struct GrammarSymbol {
  GrammarSymbolType kind = GrammarSymbolType::Terminal;
  union {
    NonTerminal non_terminal;  // NonTerminal and Flag symbols
    TokenType token_type;      // Terminal symbols
  } value{};
  TokenType lookahead = TOKEN_EMPTY;  // Flag symbols only

  static GrammarSymbol MakeTerminal(TokenType type);
  static GrammarSymbol MakeNonTerminal(NonTerminal id);
  static GrammarSymbol MakeFlag(NonTerminal id, TokenType lookahead);

  bool IsNonTerminal(NonTerminal id) const {
    return kind == GrammarSymbolType::NonTerminal && value.non_terminal == id;
  }
};

using Production = std::vector<GrammarSymbol>;
using ParseRow = HashMap<uint32_t, Production>;   // lookahead TokenType to production
using ParseTable = HashMap<uint32_t, ParseRow>;  // NonTerminal id to its row

// Fills the process-wide table once; every later call returns at once.
// True only for the one call that filled it.
bool BuildParseTable();

// The production of `id` for `lookahead`; null when the row has no entry,
// which is a syntax error. Valid only after BuildParseTable.
const Production* FindProduction(NonTerminal id, TokenType lookahead);

// A non-terminal is nullable when its row holds an empty production.
bool IsNullable(NonTerminal id);

const char* GetNonTerminalName(NonTerminal id);
std::string SymbolToString(const GrammarSymbol& symbol);

}  // namespace rova
