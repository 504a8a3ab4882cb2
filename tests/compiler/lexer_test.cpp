/*
 * Checks RovaLexicalAnalyzer on short texts: the type, text and position of its tokens, and the
 * status it gives when it stops. The Lex helpers run a fresh analyzer and hand back copies of its
 * results. Lines and columns start at 1, and columns count UTF-16 units rather than characters. A
 * successful scan ends with an EOF token, while a failed one leaves none.
 */
#include "compiler/lexer.h"

#include <gtest/gtest.h>

#include <vector>

#include "compile_support.h"

namespace rova {
namespace {

// Holds copies, so the results outlive the analyzer that made them.
struct Lexed {
  bool ok;
  std::vector<Token> tokens;
  Status status;
};

Lexed Lex(std::u16string_view text) {
  RovaLexicalAnalyzer lexer;
  const bool ok = lexer.Tokenize("lex.rova", text);
  return {ok, lexer.GetTokens(), lexer.GetStatus()};
}

// The converted text is a temporary that lives until the end of this full expression, long enough
// for the call. The returned tokens hold their own strings.
Lexed Lex(std::string_view utf8) { return Lex(std::u16string_view(Units(utf8))); }

TEST(LexerTest, EmptyTextGivesOnlyEofAtOneOne) {
  const Lexed lexed = Lex(std::string_view(""));
  ASSERT_TRUE(lexed.ok);
  ASSERT_EQ(lexed.tokens.size(), 1u);
  EXPECT_EQ(lexed.tokens[0].type, TOKEN_EOF);
  EXPECT_EQ(lexed.tokens[0].text, "");
  EXPECT_EQ(lexed.tokens[0].line, 1u);
  EXPECT_EQ(lexed.tokens[0].column, 1u);
}

TEST(LexerTest, TokensOfAStructCarryTypesTextsAndPositions) {
  const Lexed lexed = Lex(std::string_view("struct A {}\n"));
  ASSERT_TRUE(lexed.ok);
  const std::vector<Token> expected = {
      {TOKEN_ROVA_TYPE, "struct", 1, 1}, {TOKEN_IDENTIFIER, "A", 1, 8},
      {TOKEN_LEFT_BRACE, "{", 1, 10},    {TOKEN_RIGHT_BRACE, "}", 1, 11},
      {TOKEN_EOF, "", 2, 1},
  };
  ASSERT_EQ(lexed.tokens.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lexed.tokens[i].type, expected[i].type) << i;
    EXPECT_EQ(lexed.tokens[i].text, expected[i].text) << i;
    EXPECT_EQ(lexed.tokens[i].line, expected[i].line) << i;
    EXPECT_EQ(lexed.tokens[i].column, expected[i].column) << i;
  }
}

// Where the word x stands, and where the end of input stands.
struct PositionCase {
  const char* name;
  std::u16string text;
  // Expected positions of the word x and of the EOF token.
  uint32_t word_line, word_column, eof_line, eof_column;
};

// CR LF is one line end, but LF CR is two. In "x # note" the text has eight units, so EOF is in
// column 9. The emoji takes two units, so "x #" plus the emoji has five and EOF is in column 6.
// The text with a NUL needs an explicit length, or the string would end at the NUL.
TEST(LexerTest, LinesAndColumnsCountUnitsAndLineEnds) {
  const PositionCase cases[] = {
      {"tab is one column", u"\tx", 1, 2, 1, 3},
      {"spaces", u"   x", 1, 4, 1, 5},
      {"lone CR", u"a\rx", 2, 1, 2, 2},
      {"CR LF is one line end", u"a\r\nx", 2, 1, 2, 2},
      {"LF", u"a\nx", 2, 1, 2, 2},
      {"LF CR is two line ends", u"a\n\rx", 3, 1, 3, 2},
      {"NUL unit is skipped and counted", std::u16string(u"a\0x", 3), 1, 3, 1, 4},
      {"comment then line end", u"# c\r\nx", 2, 1, 2, 2},
      {"final line end moves eof", u"x\n", 1, 1, 2, 1},
      {"comment at the end without line end", u"x # note", 1, 1, 1, 9},
      {"non-ASCII inside a comment", u"x #\u00e9\u4e2d", 1, 1, 1, 6},
      {"surrogate pair inside a comment counts two units", u"x #\U0001F600", 1, 1, 1, 6},
  };
  for (const PositionCase& c : cases) {
    const Lexed lexed = Lex(std::u16string_view(c.text));
    ASSERT_TRUE(lexed.ok) << c.name;
    // The word is found as the token before EOF, so the index below needs at least two tokens.
    ASSERT_GE(lexed.tokens.size(), 2u) << c.name;
    const Token& word = lexed.tokens[lexed.tokens.size() - 2];
    const Token& eof = lexed.tokens.back();
    EXPECT_EQ(word.text, "x") << c.name;
    EXPECT_EQ(word.line, c.word_line) << c.name;
    EXPECT_EQ(word.column, c.word_column) << c.name;
    EXPECT_EQ(eof.type, TOKEN_EOF) << c.name;
    EXPECT_EQ(eof.line, c.eof_line) << c.name;
    EXPECT_EQ(eof.column, c.eof_column) << c.name;
  }
}

// Keywords are case-sensitive: "Key" is an attribute but "key" an identifier. Dots belong to a
// word once it has begun, so "int.x" is one identifier instead of a field type and a rest, and the
// analyzer also accepts "a..b" and "a.".
TEST(LexerTest, WordsAreKeywordsOnlyWhenSpelledExactly) {
  const struct {
    const char* word;
    TokenType type;
  } cases[] = {
      {"enum", TOKEN_ENUM},           {"struct", TOKEN_ROVA_TYPE},
      {"component", TOKEN_ROVA_TYPE}, {"tuple", TOKEN_ROVA_TYPE},
      {"config", TOKEN_ROVA_TYPE},    {"int", TOKEN_FIELD_TYPE},
      {"Mesh", TOKEN_FIELD_TYPE},     {"Prefab", TOKEN_FIELD_TYPE},
      {"Key", TOKEN_ATTRIBUTE_TYPE},  {"ThreadSafe", TOKEN_ATTRIBUTE_TYPE},
      {"key", TOKEN_IDENTIFIER},      {"mesh", TOKEN_IDENTIFIER},
      {"Enum", TOKEN_IDENTIFIER},     {"_x9", TOKEN_IDENTIFIER},
      {"a.b.c", TOKEN_IDENTIFIER},    {"a..b", TOKEN_IDENTIFIER},
      {"a.", TOKEN_IDENTIFIER},       {"int.x", TOKEN_IDENTIFIER},
  };
  for (const auto& c : cases) {
    const Lexed lexed = Lex(std::string_view(c.word));
    ASSERT_TRUE(lexed.ok) << c.word;
    ASSERT_EQ(lexed.tokens.size(), 2u) << c.word;
    EXPECT_EQ(lexed.tokens[0].type, c.type) << c.word;
    EXPECT_EQ(lexed.tokens[0].text, c.word);
  }
}

// A number ends at the first non-digit without needing a space, so "12ab" gives 12 and then ab.
// The token keeps the digits as written, leading zeros included.
TEST(LexerTest, IntegersKeepTheirDigitsAndEndBeforeLetters) {
  const Lexed lexed = Lex(std::string_view("007 12ab x = 2;"));
  ASSERT_TRUE(lexed.ok);
  const std::vector<std::pair<TokenType, std::string>> expected = {
      {TOKEN_INTEGER, "007"},    {TOKEN_INTEGER, "12"}, {TOKEN_IDENTIFIER, "ab"},
      {TOKEN_IDENTIFIER, "x"},   {TOKEN_ASSIGN, "="},   {TOKEN_INTEGER, "2"},
      {TOKEN_SEMICOLON, ";"},    {TOKEN_EOF, ""},
  };
  ASSERT_EQ(lexed.tokens.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lexed.tokens[i].type, expected[i].first) << i;
    EXPECT_EQ(lexed.tokens[i].text, expected[i].second) << i;
  }
}

// With no spaces between them, each character must end the token before it. The token at index i
// stands in column i + 1, with EOF in column 12 after eleven characters.
TEST(LexerTest, EveryPunctuationCharacterIsItsOwnToken) {
  const Lexed lexed = Lex(std::string_view("();,<=>[]{}"));
  ASSERT_TRUE(lexed.ok);
  const TokenType expected[] = {TOKEN_LEFT_PAREN,   TOKEN_RIGHT_PAREN,   TOKEN_SEMICOLON,
                                TOKEN_COMMA,        TOKEN_LEFT_ANGLE,    TOKEN_ASSIGN,
                                TOKEN_RIGHT_ANGLE,  TOKEN_LEFT_BRACKET,  TOKEN_RIGHT_BRACKET,
                                TOKEN_LEFT_BRACE,   TOKEN_RIGHT_BRACE,   TOKEN_EOF};
  ASSERT_EQ(lexed.tokens.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(lexed.tokens[i].type, expected[i]) << i;
    EXPECT_EQ(lexed.tokens[i].column, i + 1) << i;
  }
}

// The position is where the offending character or integer begins, not where the scan noticed it.
struct ErrorCase {
  const char* name;
  std::u16string text;
  uint32_t line, column;
  std::string message;
};

// The message shows the character as UTF-8: a surrogate pair is joined into one character, and a
// lone surrogate is shown as U+FFFD. A dot cannot follow a number, so "1.5" fails in column 2. An
// oversized integer is reported at its first digit, as in column 14 of the enum text, and quoted
// with its leading zeros.
TEST(LexerTest, UndefinedCharactersAndOversizedIntegersStopTheScan) {
  const ErrorCase cases[] = {
      {"dot after an integer", u"1.5", 1, 2, "undefined char: ."},
      {"leading dot", u"x .y", 1, 3, "undefined char: ."},
      {"minus sign", u"-1", 1, 1, "undefined char: -"},
      {"percent", u"a\n  %", 2, 3, "undefined char: %"},
      {"two-byte character", u"\u00e9", 1, 1, "undefined char: \xC3\xA9"},
      {"three-byte character", u"x \u4e2d", 1, 3, "undefined char: \xE4\xB8\xAD"},
      {"byte-order mark", u"\ufeffstruct A {}", 1, 1, "undefined char: \xEF\xBB\xBF"},
      {"surrogate pair shows its character", u"\U0001F600", 1, 1,
       "undefined char: \xF0\x9F\x98\x80"},
      {"lone surrogate shows the replacement character", std::u16string(1, char16_t(0xD800)), 1,
       1, "undefined char: \xEF\xBF\xBD"},
      {"control character", u"\x01", 1, 1, std::string("undefined char: \x01")},
      {"integer above int32", u"enum E { A = 2147483648, }", 1, 14,
       "integer literal out of range: '2147483648' (at most 2147483647)"},
      {"huge integer with leading zeros", u"\n x[00099999999999999999999]", 2, 4,
       "integer literal out of range: '00099999999999999999999' (at most 2147483647)"},
  };
  for (const ErrorCase& c : cases) {
    const Lexed lexed = Lex(std::u16string_view(c.text));
    EXPECT_FALSE(lexed.ok) << c.name;
    EXPECT_EQ(lexed.status.code, 2u) << c.name;
    EXPECT_EQ(lexed.status.path, "lex.rova") << c.name;
    EXPECT_EQ(lexed.status.line, c.line) << c.name;
    EXPECT_EQ(lexed.status.column, c.column) << c.name;
    EXPECT_EQ(lexed.status.message, c.message) << c.name;
    // Tokens read before the error may remain, but EOF must not be among them, so a cut-off list
    // cannot pass for a complete one.
    for (const Token& token : lexed.tokens) EXPECT_NE(token.type, TOKEN_EOF) << c.name;
  }
}

// The limit applies to the value and not to the number of digits, so leading zeros do not make a
// literal too large.
TEST(LexerTest, LargestInt32LiteralIsAccepted) {
  const Lexed lexed = Lex(std::string_view("2147483647 0000000000002147483647"));
  ASSERT_TRUE(lexed.ok);
  EXPECT_EQ(lexed.tokens[0].text, "2147483647");
  EXPECT_EQ(lexed.tokens[1].text, "0000000000002147483647");
}

TEST(LexerTest, TextLongerThanTheLimitIsRefusedBeforeReading) {
  const char16_t one_unit[] = u"x";
  // Only the length is looked at; no unit beyond the first is read.
  const std::u16string_view huge(one_unit, kMaxSourceUnits + 1);
  const Lexed lexed = Lex(huge);
  EXPECT_FALSE(lexed.ok);
  EXPECT_EQ(lexed.status.code, 2u);
  EXPECT_EQ(lexed.status.path, "lex.rova");
  EXPECT_EQ(lexed.status.message, "source text too long: more than 2147483647 UTF-16 code units");
  EXPECT_TRUE(lexed.tokens.empty());
}

TEST(LexerTest, TokenizeStartsOver) {
  RovaLexicalAnalyzer lexer;
  ASSERT_FALSE(lexer.Tokenize("a", u"x\n$"));
  ASSERT_TRUE(lexer.Tokenize("b", u"y"));
  ASSERT_EQ(lexer.GetTokens().size(), 2u);
  EXPECT_EQ(lexer.GetTokens()[0].text, "y");
  EXPECT_EQ(lexer.GetTokens()[0].line, 1u);
  EXPECT_TRUE(lexer.GetStatus().IsOk());
}

// The class describes a single unit without its context: 0 is CHAR_END although a NUL inside a
// text is skipped, and '#' is CHAR_OTHER although it starts a comment. A vertical tab does not
// count as space.
TEST(LexerTest, ClassesOfUnits) {
  const struct {
    char16_t unit;
    CharClass char_class;
  } cases[] = {
      {0, CHAR_END},           {'A', CHAR_LETTER},      {'z', CHAR_LETTER},
      {'0', CHAR_DIGIT},       {'9', CHAR_DIGIT},       {'_', CHAR_UNDERSCORE},
      {'(', CHAR_PUNCTUATION}, {'}', CHAR_PUNCTUATION}, {'=', CHAR_PUNCTUATION},
      {'.', CHAR_DOT},         {'\t', CHAR_SPACE},      {' ', CHAR_SPACE},
      {'\n', CHAR_NEWLINE},    {'\r', CHAR_NEWLINE},    {'#', CHAR_OTHER},
      {'-', CHAR_OTHER},       {'"', CHAR_OTHER},       {0x7F, CHAR_OTHER},
      {0xE9, CHAR_OTHER},      {0xFEFF, CHAR_OTHER},    {0xD800, CHAR_OTHER},
      {'\v', CHAR_OTHER},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyChar(c.unit), c.char_class) << int(c.unit);
}

// GetTokenTypeName knows only the type, so it gives a general name such as <integer>, and
// <unknown> for a value outside the enum. GetTokenText prefers what was written, such as 007; EOF
// has an empty text and falls back to <eof>.
TEST(LexerTest, PrintedNamesAndQuotedTexts) {
  EXPECT_STREQ(GetTokenTypeName(TOKEN_EMPTY), "<empty>");
  EXPECT_STREQ(GetTokenTypeName(TOKEN_ENUM), "enum");
  EXPECT_STREQ(GetTokenTypeName(TOKEN_ROVA_TYPE), "<rova_type>");
  EXPECT_STREQ(GetTokenTypeName(TOKEN_FIELD_TYPE), "<field_type>");
  EXPECT_STREQ(GetTokenTypeName(TOKEN_ATTRIBUTE_TYPE), "<attrubute_type>");
  EXPECT_STREQ(GetTokenTypeName(TOKEN_LEFT_ANGLE), "<");
  EXPECT_STREQ(GetTokenTypeName(TOKEN_IDENTIFIER), "<identifier>");
  EXPECT_STREQ(GetTokenTypeName(TOKEN_INTEGER), "<integer>");
  EXPECT_STREQ(GetTokenTypeName(TOKEN_EOF), "<eof>");
  EXPECT_STREQ(GetTokenTypeName(static_cast<TokenType>(50)), "<unknown>");

  EXPECT_EQ(GetTokenText({TOKEN_IDENTIFIER, "Foo.Bar", 1, 1}), "Foo.Bar");
  EXPECT_EQ(GetTokenText({TOKEN_ROVA_TYPE, "struct", 1, 1}), "struct");
  EXPECT_EQ(GetTokenText({TOKEN_INTEGER, "007", 1, 1}), "007");
  EXPECT_EQ(GetTokenText({TOKEN_EOF, "", 1, 1}), "<eof>");
  EXPECT_EQ(GetTokenText({TOKEN_SEMICOLON, ";", 1, 1}), ";");
}

}  // namespace
}  // namespace rova
