/*
 * Checks the grammar's data without running a parser: the printed names of its symbols, which
 * non-terminals may derive nothing, and which production each non-terminal and lookahead token
 * select. Many cases use the non-terminals' numeric ids, so inserting or reordering enumerators
 * means updating the arrays here.
 */
#include "compiler/grammar.h"

#include <gtest/gtest.h>

#include <set>

namespace rova {
namespace {

// The table must be filled before productions are looked up. Every test asks for it, so each one
// also works when run alone; calls after the first leave the table as it is.
class GrammarTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildParseTable(); }
};

// The texts are compared letter for letter, so a changed name must be changed here as well. A flag
// prints its non-terminal only, not the token it carries, and a kind outside the enum gets a
// fallback text.
TEST_F(GrammarTest, SymbolTexts) {
  EXPECT_EQ(SymbolToString(GrammarSymbol::MakeTerminal(TOKEN_IDENTIFIER)), "<identifier>");
  EXPECT_EQ(SymbolToString(GrammarSymbol::MakeTerminal(TOKEN_ATTRIBUTE_TYPE)), "<attrubute_type>");
  EXPECT_EQ(SymbolToString(GrammarSymbol::MakeNonTerminal(NonTerminal::TYPE)), "<tpye>");
  EXPECT_EQ(SymbolToString(GrammarSymbol::MakeFlag(NonTerminal::ROVA_FIELD_LIST, TOKEN_EOF)),
            "[Flag]<rova_field_list>");
  GrammarSymbol odd;
  odd.kind = static_cast<GrammarSymbolType>(7);
  EXPECT_EQ(SymbolToString(odd), "<unknown grammar symbol type>");
}

// The position in the array is the non-terminal's id. Id 20 is the first past the end and must
// give the fallback name.
TEST_F(GrammarTest, NonTerminalNames) {
  const char* expected[] = {
      "<start>", "<rova>", "<tpye>", "<type_define>", "<rova_type_define>",
      "<enum_type_define>", "<attribute_declare>", "<attribute>", "<attribute_params>",
      "<attribute_param_value>", "<rova_field_list>", "<rova_field_define>",
      "<rova_field_type_define>", "<rova_field_type_extension>",
      "<rova_field_type_externsion_value>", "<enum_member_list>", "<enum_member_define>",
      "<enum_member_extension>", "<rova_field_type>", "<map_type_define>",
  };
  for (uint32_t id = 0; id < std::size(expected); ++id) {
    EXPECT_STREQ(GetNonTerminalName(static_cast<NonTerminal>(id)), expected[id]) << id;
  }
  EXPECT_STREQ(GetNonTerminalName(static_cast<NonTerminal>(20)), "<unknown>");
}

// Nullable are the ids of <rova>, <attribute_declare>, <attribute_params>, <rova_field_list>, both
// field type extension symbols, <enum_member_list> and <enum_member_extension>.
TEST_F(GrammarTest, ExactlyTheEightListAndOptionalNonTerminalsAreNullable) {
  const std::set<uint32_t> nullable = {1, 6, 8, 10, 13, 14, 15, 17};
  for (uint32_t id = 0; id < 20; ++id) {
    EXPECT_EQ(IsNullable(static_cast<NonTerminal>(id)), nullable.count(id) == 1) << id;
  }
}

// A null result means the token cannot start or follow here, which differs from an empty
// production. An id beyond the last row must also give null rather than read past the table.
TEST_F(GrammarTest, RowsHoldOnlyTheirLookaheads) {
  EXPECT_EQ(FindProduction(NonTerminal::ATTRIBUTE_DECLARE, TOKEN_RIGHT_BRACE), nullptr);
  EXPECT_EQ(FindProduction(NonTerminal::START, TOKEN_IDENTIFIER), nullptr);
  EXPECT_EQ(FindProduction(static_cast<NonTerminal>(20), TOKEN_EOF), nullptr);

  const Production* start = FindProduction(NonTerminal::START, TOKEN_EOF);
  ASSERT_NE(start, nullptr);
  ASSERT_EQ(start->size(), 2u);
  EXPECT_TRUE((*start)[0].IsNonTerminal(NonTerminal::ROVA));
  EXPECT_EQ((*start)[1].kind, GrammarSymbolType::Terminal);
  EXPECT_EQ((*start)[1].value.token_type, TOKEN_EOF);

  // The closing brace ends the list: an entry exists, but it derives nothing.
  const Production* empty_list = FindProduction(NonTerminal::ROVA_FIELD_LIST, TOKEN_RIGHT_BRACE);
  ASSERT_NE(empty_list, nullptr);
  EXPECT_TRUE(empty_list->empty());

  // "<" opens a map type. The production still begins with <attribute_declare>, which is nullable
  // and so can vanish before the type.
  const Production* field = FindProduction(NonTerminal::ROVA_FIELD_DEFINE, TOKEN_LEFT_ANGLE);
  ASSERT_NE(field, nullptr);
  std::string texts;
  for (const GrammarSymbol& symbol : *field) texts += SymbolToString(symbol) + " ";
  EXPECT_EQ(texts,
            "<attribute_declare> <rova_field_type_define> <rova_field_type_extension> "
            "<identifier> ; ");
}

// A count shows a missing or an extra entry in a row, but not which token it belongs to. A new
// token type must be added to all_tokens, or its entries go uncounted.
TEST_F(GrammarTest, EveryRowHasItsLookaheadCount) {
  // Number of lookahead entries per non-terminal, read off the grammar rows.
  const size_t entries[] = {4, 4, 3, 2, 1, 1, 6, 1, 2, 2, 5, 4, 3, 2, 2, 3, 2, 2, 2, 1};
  const TokenType all_tokens[] = {
      TOKEN_ENUM,          TOKEN_ROVA_TYPE,     TOKEN_FIELD_TYPE,   TOKEN_ATTRIBUTE_TYPE,
      TOKEN_SEMICOLON,     TOKEN_COMMA,         TOKEN_ASSIGN,       TOKEN_LEFT_PAREN,
      TOKEN_RIGHT_PAREN,   TOKEN_LEFT_BRACKET,  TOKEN_RIGHT_BRACKET, TOKEN_LEFT_BRACE,
      TOKEN_RIGHT_BRACE,   TOKEN_LEFT_ANGLE,    TOKEN_RIGHT_ANGLE,  TOKEN_IDENTIFIER,
      TOKEN_INTEGER,       TOKEN_EOF,
  };
  for (uint32_t id = 0; id < 20; ++id) {
    size_t count = 0;
    for (TokenType token : all_tokens) {
      if (FindProduction(static_cast<NonTerminal>(id), token) != nullptr) ++count;
    }
    EXPECT_EQ(count, entries[id]) << GetNonTerminalName(static_cast<NonTerminal>(id));
  }
}

}  // namespace
}  // namespace rova
