/*
 * Tests the parser's own contract: its errors, its handling of incomplete token lists and its
 * debug trace. ParseText runs the lexer first and passes its tokens to the parser, then returns
 * the outcome, status and root by value. One test skips the lexer and builds tokens by hand,
 * because it needs lists that lack the end-of-input token.
 */
#include "compiler/syntax_analyzer.h"

#include <gtest/gtest.h>

#include "compile_support.h"

namespace rova {
namespace {

struct Parsed {
  bool ok;
  Status status;
  RovaSyntaxTree root;
};

// The root is fetched even when parsing fails, so that callers can check it was left empty. The
// debug switch is set before Parse, as the trace is written during parsing.
Parsed ParseText(std::string_view text, bool debug = false) {
  RovaLexicalAnalyzer lexer;
  EXPECT_TRUE(lexer.Tokenize("p.rova", Units(text))) << StatusToText(lexer.GetStatus());
  RovaSyntaxAnalyzer parser;
  parser.SetDebugLog(debug);
  const bool ok = parser.Parse("p.rova", lexer.GetTokens());
  return {ok, parser.GetStatus(), parser.GetResult()};
}

TEST(SyntaxAnalyzerTest, CommentOnlyTextParsesToAnEmptyRoot) {
  const Parsed parsed = ParseText("# nothing here\n");
  EXPECT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.status.IsOk());
  EXPECT_TRUE(parsed.root.types.empty());
}

TEST(SyntaxAnalyzerTest, ErrorsNameTheExpectedSymbolAndTheTokenFound) {
  // The position is that of the token found, not of the gap before it. In "enum E { A }" the comma
  // after the member is missing, and the brace at column 12 is named. End of input counts as one
  // column past the text: "struct A {" has ten characters, so column 11. Key is refused as a field
  // name because it is an attribute keyword. The symbol names are compared letter for letter.
  const struct {
    const char* text;
    uint32_t line, column;
    const char* message;
  } cases[] = {
      {"foo", 1, 1, "'<start>' expected near 'foo'"},
      {"struct A {} ;", 1, 13, "'<eof>' expected near ';'"},
      {"enum E { A }", 1, 12, "',' expected near '}'"},
      {"[Foo] struct A {}", 1, 2, "'<attrubute_type>' expected near 'Foo'"},
      {"struct A { int ; }", 1, 16, "'<identifier>' expected near ';'"},
      {"struct A {", 1, 11, "'}' expected near '<eof>'"},
      {"struct A { [ReadOnly] }", 1, 23, "'<rova_field_type_define>' expected near '}'"},
      {"struct A { int Key; }", 1, 16, "'<identifier>' expected near 'Key'"},
      {"struct A {\n  int x\n}", 3, 1, "';' expected near '}'"},
      {"struct A { <int> m; }", 1, 16, "',' expected near '>'"},
      {"struct A { int[x] y; }", 1, 16, "']' expected near 'x'"},
      {"[Key(1, 2)] enum E {}", 1, 7, "')' expected near ','"},
      {"enum E { A = B, }", 1, 14, "'<integer>' expected near 'B'"},
      {"struct {}", 1, 8, "'<identifier>' expected near '{'"},
      {"[ReadOnly]", 1, 11, "'<type_define>' expected near '<eof>'"},
      {"struct A {} struct A", 1, 21, "'{' expected near '<eof>'"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = ParseText(c.text);
    EXPECT_FALSE(parsed.ok) << c.text;
    EXPECT_EQ(parsed.status.code, 3u) << c.text;
    EXPECT_EQ(parsed.status.path, "p.rova") << c.text;
    EXPECT_EQ(parsed.status.line, c.line) << c.text;
    EXPECT_EQ(parsed.status.column, c.column) << c.text;
    EXPECT_EQ(parsed.status.message, c.message) << c.text;
    // A failure discards everything: the last case has a complete struct before the error, and it
    // must not remain in the root.
    EXPECT_TRUE(parsed.root.types.empty()) << c.text;
  }
}

TEST(SyntaxAnalyzerTest, TokenListWithoutEndOfInputIsAnErrorNotASuccess) {
  RovaSyntaxAnalyzer parser;
  // Running out of tokens is treated like reaching the end of input, so an empty list fails as
  // well.
  EXPECT_FALSE(parser.Parse("p", {}));
  EXPECT_EQ(parser.GetStatus().code, 3u);
  EXPECT_EQ(parser.GetStatus().message, "'<start>' expected near '<eof>'");

  std::vector<Token> cut = {{TOKEN_ROVA_TYPE, "struct", 1, 1}, {TOKEN_IDENTIFIER, "A", 1, 8}};
  RovaSyntaxAnalyzer second;
  EXPECT_FALSE(second.Parse("p", cut));
  EXPECT_EQ(second.GetStatus().code, 3u);
  EXPECT_EQ(second.GetStatus().message, "'{' expected near '<eof>'");
}

TEST(SyntaxAnalyzerTest, TraceGoesToStandardOutputOnlyWhenSwitchedOn) {
  // Googletest allows only one stdout capture at a time, so each one is read back before the next
  // begins.
  testing::internal::CaptureStdout();
  ParseText("struct A {}");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  ASSERT_TRUE(ParseText("enum E {}", true).ok);
  const std::string trace = testing::internal::GetCapturedStdout();
  // All four tokens are stacked before the enum is built, and its parts are then taken off from
  // last to first. The finished node is wrapped step by step in the enclosing symbols.
  const char* expected =
      "[RovaSyntaxAnalyzer] add token: enum\n"
      "[RovaSyntaxAnalyzer] add token: E\n"
      "[RovaSyntaxAnalyzer] add token: {\n"
      "[RovaSyntaxAnalyzer] add token: }\n"
      "[RovaSyntaxAnalyzer] start creat: <enum_type_define> enum\n"
      "[RovaSyntaxAnalyzer] cost token: }\n"
      "[RovaSyntaxAnalyzer] cost token: {\n"
      "[RovaSyntaxAnalyzer] cost token: E\n"
      "[RovaSyntaxAnalyzer] cost token: enum\n"
      "[RovaSyntaxAnalyzer] end creat: <enum_type_define>\n"
      "[RovaSyntaxAnalyzer] start creat: <type_define> enum\n"
      "[RovaSyntaxAnalyzer] cost node: <enum_type_define>\n"
      "[RovaSyntaxAnalyzer] end creat: <type_define>\n"
      "[RovaSyntaxAnalyzer] start creat: <tpye> enum\n"
      "[RovaSyntaxAnalyzer] cost node: <type_define>\n"
      "[RovaSyntaxAnalyzer] end creat: <tpye>\n";
  // Only the beginning is compared in full; the two searches below cover the end-of-input token
  // and the final reduction to the root.
  EXPECT_EQ(trace.substr(0, std::string(expected).size()), expected);
  EXPECT_NE(trace.find("[RovaSyntaxAnalyzer] add token: \n"), std::string::npos);  // the eof
  EXPECT_NE(trace.find("[RovaSyntaxAnalyzer] end creat: <start>\n"), std::string::npos);
}

}  // namespace
}  // namespace rova
