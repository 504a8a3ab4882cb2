/*
 * Holds the schema grammar as an LL(1) table: a non-terminal and the next token together select
 * one production. The rows are written as constants in kGrammar, and BuildParseTable expands them
 * once into hash maps that the lookups then read without a lock. BuildParseTable therefore has to
 * have returned before FindProduction or IsNullable can give useful answers. The remaining
 * functions build symbols and turn them into text.
 */
#include "compiler/grammar.h"

#include <atomic>
#include <iterator>
#include <initializer_list>
#include <mutex>

namespace rova {
namespace {

using NT = NonTerminal;

// One symbol of a grammar row, written as the grammar writes it.
struct RuleSymbol {
  // Tells which enum the value came from: TokenType when true, NonTerminal when false.
  bool is_terminal;
  uint32_t value;
};

constexpr RuleSymbol T(TokenType type) { return {true, type}; }
constexpr RuleSymbol N(NonTerminal id) { return {false, static_cast<uint32_t>(id)}; }

// One row of the grammar: the non-terminal, the lookaheads that select the
// production and the production itself (empty for the empty production).
struct GrammarRule {
  NonTerminal non_terminal;
  std::initializer_list<TokenType> lookaheads;
  std::initializer_list<RuleSymbol> production;
};

// Rows with the same non-terminal must not share a lookahead, since FillParseTable would let the
// later row replace the earlier. Lists are right-recursive and end in an empty production chosen
// by the token that follows the list: ENUM_MEMBER_LIST expands on "[" or an identifier and stops
// at "}". The comma is part of an enum member, so the last member needs one too. A row that puts a
// new token after a nullable symbol needs that token among the lookaheads of the symbol's empty
// production.
const GrammarRule kGrammar[] = {
    {NT::START, {TOKEN_LEFT_BRACKET, TOKEN_ROVA_TYPE, TOKEN_ENUM, TOKEN_EOF},
     {N(NT::ROVA), T(TOKEN_EOF)}},
    {NT::ROVA, {TOKEN_LEFT_BRACKET, TOKEN_ROVA_TYPE, TOKEN_ENUM}, {N(NT::TYPE), N(NT::ROVA)}},
    {NT::ROVA, {TOKEN_EOF}, {}},
    {NT::TYPE, {TOKEN_LEFT_BRACKET, TOKEN_ROVA_TYPE, TOKEN_ENUM},
     {N(NT::ATTRIBUTE_DECLARE), N(NT::TYPE_DEFINE)}},
    {NT::TYPE_DEFINE, {TOKEN_ROVA_TYPE}, {N(NT::ROVA_TYPE_DEFINE)}},
    {NT::TYPE_DEFINE, {TOKEN_ENUM}, {N(NT::ENUM_TYPE_DEFINE)}},
    {NT::ROVA_TYPE_DEFINE, {TOKEN_ROVA_TYPE},
     {T(TOKEN_ROVA_TYPE), T(TOKEN_IDENTIFIER), T(TOKEN_LEFT_BRACE), N(NT::ROVA_FIELD_LIST),
      T(TOKEN_RIGHT_BRACE)}},
    {NT::ENUM_TYPE_DEFINE, {TOKEN_ENUM},
     {T(TOKEN_ENUM), T(TOKEN_IDENTIFIER), T(TOKEN_LEFT_BRACE), N(NT::ENUM_MEMBER_LIST),
      T(TOKEN_RIGHT_BRACE)}},
    {NT::ATTRIBUTE_DECLARE, {TOKEN_LEFT_BRACKET},
     {N(NT::ATTRIBUTE), N(NT::ATTRIBUTE_DECLARE)}},
    {NT::ATTRIBUTE_DECLARE,
     {TOKEN_LEFT_ANGLE, TOKEN_ROVA_TYPE, TOKEN_ENUM, TOKEN_FIELD_TYPE, TOKEN_IDENTIFIER},
     {}},
    {NT::ATTRIBUTE, {TOKEN_LEFT_BRACKET},
     {T(TOKEN_LEFT_BRACKET), T(TOKEN_ATTRIBUTE_TYPE), N(NT::ATTRIBUTE_PARAMS),
      T(TOKEN_RIGHT_BRACKET)}},
    {NT::ATTRIBUTE_PARAMS, {TOKEN_LEFT_PAREN},
     {T(TOKEN_LEFT_PAREN), N(NT::ATTRIBUTE_PARAM_VALUE), T(TOKEN_RIGHT_PAREN)}},
    {NT::ATTRIBUTE_PARAMS, {TOKEN_RIGHT_BRACKET}, {}},
    {NT::ATTRIBUTE_PARAM_VALUE, {TOKEN_IDENTIFIER}, {T(TOKEN_IDENTIFIER)}},
    {NT::ATTRIBUTE_PARAM_VALUE, {TOKEN_INTEGER}, {T(TOKEN_INTEGER)}},
    {NT::ROVA_FIELD_LIST,
     {TOKEN_LEFT_BRACKET, TOKEN_FIELD_TYPE, TOKEN_IDENTIFIER, TOKEN_LEFT_ANGLE},
     {N(NT::ROVA_FIELD_DEFINE), N(NT::ROVA_FIELD_LIST)}},
    {NT::ROVA_FIELD_LIST, {TOKEN_RIGHT_BRACE}, {}},
    {NT::ROVA_FIELD_DEFINE,
     {TOKEN_LEFT_BRACKET, TOKEN_FIELD_TYPE, TOKEN_LEFT_ANGLE, TOKEN_IDENTIFIER},
     {N(NT::ATTRIBUTE_DECLARE), N(NT::ROVA_FIELD_TYPE_DEFINE), N(NT::ROVA_FIELD_TYPE_EXTENSION),
      T(TOKEN_IDENTIFIER), T(TOKEN_SEMICOLON)}},
    {NT::ROVA_FIELD_TYPE_DEFINE, {TOKEN_LEFT_ANGLE}, {N(NT::MAP_TYPE_DEFINE)}},
    {NT::ROVA_FIELD_TYPE_DEFINE, {TOKEN_FIELD_TYPE, TOKEN_IDENTIFIER}, {N(NT::ROVA_FIELD_TYPE)}},
    {NT::ROVA_FIELD_TYPE_EXTENSION, {TOKEN_LEFT_BRACKET},
     {T(TOKEN_LEFT_BRACKET), N(NT::ROVA_FIELD_TYPE_EXTENSION_VALUE), T(TOKEN_RIGHT_BRACKET)}},
    {NT::ROVA_FIELD_TYPE_EXTENSION, {TOKEN_IDENTIFIER}, {}},
    {NT::ROVA_FIELD_TYPE_EXTENSION_VALUE, {TOKEN_INTEGER}, {T(TOKEN_INTEGER)}},
    {NT::ROVA_FIELD_TYPE_EXTENSION_VALUE, {TOKEN_RIGHT_BRACKET}, {}},
    {NT::ENUM_MEMBER_LIST, {TOKEN_LEFT_BRACKET, TOKEN_IDENTIFIER},
     {N(NT::ENUM_MEMBER_DEFINE), N(NT::ENUM_MEMBER_LIST)}},
    {NT::ENUM_MEMBER_LIST, {TOKEN_RIGHT_BRACE}, {}},
    {NT::ENUM_MEMBER_DEFINE, {TOKEN_LEFT_BRACKET, TOKEN_IDENTIFIER},
     {N(NT::ATTRIBUTE_DECLARE), T(TOKEN_IDENTIFIER), N(NT::ENUM_MEMBER_EXTENSION),
      T(TOKEN_COMMA)}},
    {NT::ENUM_MEMBER_EXTENSION, {TOKEN_ASSIGN}, {T(TOKEN_ASSIGN), T(TOKEN_INTEGER)}},
    {NT::ENUM_MEMBER_EXTENSION, {TOKEN_COMMA}, {}},
    {NT::ROVA_FIELD_TYPE, {TOKEN_FIELD_TYPE}, {T(TOKEN_FIELD_TYPE)}},
    {NT::ROVA_FIELD_TYPE, {TOKEN_IDENTIFIER}, {T(TOKEN_IDENTIFIER)}},
    {NT::MAP_TYPE_DEFINE, {TOKEN_LEFT_ANGLE},
     {T(TOKEN_LEFT_ANGLE), N(NT::ROVA_FIELD_TYPE), T(TOKEN_COMMA), N(NT::ROVA_FIELD_TYPE),
      T(TOKEN_RIGHT_ANGLE)}},
};

// Indexed by the numeric value of NonTerminal, so the order here must follow the enum from START
// to MAP_TYPE_DEFINE.
constexpr const char* kNonTerminalNames[] = {
    "<start>",
    "<rova>",
    "<tpye>",
    "<type_define>",
    "<rova_type_define>",
    "<enum_type_define>",
    "<attribute_declare>",
    "<attribute>",
    "<attribute_params>",
    "<attribute_param_value>",
    "<rova_field_list>",
    "<rova_field_define>",
    "<rova_field_type_define>",
    "<rova_field_type_extension>",
    "<rova_field_type_externsion_value>",
    "<enum_member_list>",
    "<enum_member_define>",
    "<enum_member_extension>",
    "<rova_field_type>",
    "<map_type_define>",
};

// Constructed empty when the library loads. Once the ready flag is set
// (sequentially consistent, after the last row), the table never changes
// and is read by any number of threads without a lock.
ParseTable g_parse_table;
std::atomic<bool> g_parse_table_ready{false};
std::mutex g_grammar_mutex;

// Keeps the symbols in grammar order; an empty list gives an empty production, which is a valid
// entry and not a missing one.
Production MakeProduction(std::initializer_list<RuleSymbol> symbols) {
  Production production;
  production.reserve(symbols.size());
  for (const RuleSymbol& entry : symbols) {
    if (entry.is_terminal) {
      production.push_back(GrammarSymbol::MakeTerminal(static_cast<TokenType>(entry.value)));
    } else {
      production.push_back(GrammarSymbol::MakeNonTerminal(static_cast<NonTerminal>(entry.value)));
    }
  }
  return production;
}

void FillParseTable() {
  for (const GrammarRule& rule : kGrammar) {
    ParseRow& row = g_parse_table[static_cast<uint32_t>(rule.non_terminal)];
    // Each lookahead gets its own copy of the production: the first ENUM_MEMBER_LIST row stores
    // the same two symbols under "[" and under TOKEN_IDENTIFIER.
    for (TokenType lookahead : rule.lookaheads) row[lookahead] = MakeProduction(rule.production);
  }
}

}  // namespace

GrammarSymbol GrammarSymbol::MakeTerminal(TokenType type) {
  GrammarSymbol symbol;
  symbol.kind = GrammarSymbolType::Terminal;
  // Kind and union member must be set as a pair, because readers pick the member by kind.
  symbol.value.token_type = type;
  return symbol;
}

GrammarSymbol GrammarSymbol::MakeNonTerminal(NonTerminal id) {
  GrammarSymbol symbol;
  symbol.kind = GrammarSymbolType::NonTerminal;
  symbol.value.non_terminal = id;
  return symbol;
}

// Takes both halves of a table key, the non-terminal and the lookahead, so FindProduction can be
// asked for the same production again.
GrammarSymbol GrammarSymbol::MakeFlag(NonTerminal id, TokenType lookahead) {
  GrammarSymbol symbol;
  symbol.kind = GrammarSymbolType::Flag;
  symbol.value.non_terminal = id;
  symbol.lookahead = lookahead;
  return symbol;
}

bool BuildParseTable() {
  // Spares callers the lock once the table is filled.
  if (g_parse_table_ready.load()) return false;
  std::lock_guard<std::mutex> lock(g_grammar_mutex);
  // A thread that waited for the lock may find the table already filled by the one before it.
  if (g_parse_table_ready.load()) return false;
  FillParseTable();
  // Set after the last row: set any earlier, the unlocked check above would let another thread go
  // on to a half-filled table.
  g_parse_table_ready.store(true);
  return true;
}

// Looks up with find, so a miss adds no row that would change the shared table. A null result
// differs from a pointer to an empty production, which means that the symbol expands to nothing.
const Production* FindProduction(NonTerminal id, TokenType lookahead) {
  const auto row = g_parse_table.find(static_cast<uint32_t>(id));
  if (row == g_parse_table.end()) return nullptr;
  const auto entry = row->second.find(lookahead);
  return entry == row->second.end() ? nullptr : &entry->second;
}

// Scans the row for an empty production: ATTRIBUTE_PARAMS is nullable through its "]" entry. A
// table not yet filled gives false.
bool IsNullable(NonTerminal id) {
  const auto row = g_parse_table.find(static_cast<uint32_t>(id));
  if (row == g_parse_table.end()) return false;
  for (const auto& entry : row->second) {
    if (entry.second.empty()) return true;
  }
  return false;
}

const char* GetNonTerminalName(NonTerminal id) {
  const auto index = static_cast<uint32_t>(id);
  return index < std::size(kNonTerminalNames) ? kNonTerminalNames[index] : "<unknown>";
}

std::string SymbolToString(const GrammarSymbol& symbol) {
  switch (symbol.kind) {
    case GrammarSymbolType::Terminal:
      return GetTokenTypeName(symbol.value.token_type);
    case GrammarSymbolType::NonTerminal:
      return GetNonTerminalName(symbol.value.non_terminal);
    case GrammarSymbolType::Flag:
      return std::string("[Flag]") + GetNonTerminalName(symbol.value.non_terminal);
  }
  // Reached only by a kind outside the three enumerators.
  return "<unknown grammar symbol type>";
}

}  // namespace rova
