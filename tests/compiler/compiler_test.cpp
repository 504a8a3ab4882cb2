/*
 * Runs whole texts through RovaCompiler and checks the status and type table that come out. Status
 * code 0 is success, 2 a lexical error, 3 a syntax error and 4 a semantic error. Fixed cases cover
 * which stage reports and what is left behind; random and truncated texts then check that nothing
 * falls outside those codes.
 */
#include "compiler/compiler.h"

#include <gtest/gtest.h>

#include <random>

#include "compile_support.h"

namespace rova {
namespace {

TEST(CompilerTest, OnlyTheFirstFailingStageReports) {
  // An undefined character wins over a later syntax error, and a syntax
  // error over a semantic one before it.
  Status lexical = CompileStatus("struct A { int a; int a; } }}} $");
  EXPECT_EQ(lexical.code, 2u);
  EXPECT_EQ(lexical.message, "undefined char: $");
  EXPECT_EQ(lexical.path, "test.rova");

  Status syntax = CompileStatus("struct A { int a; int a; }\n}");
  EXPECT_EQ(syntax.code, 3u);
  EXPECT_EQ(syntax.line, 2u);
  EXPECT_EQ(syntax.path, "test.rova");

  Status semantic = CompileStatus("struct A { int a;\n int a; }");
  EXPECT_EQ(semantic.code, 4u);
  EXPECT_EQ(semantic.line, 2u);
  EXPECT_EQ(semantic.path, "test.rova");
  EXPECT_EQ(StatusToText(semantic), "test.rova:2: duplicate symbol: 'a'");
}

// A uses B before B is declared, so the order of declarations does not matter. The path goes into
// each type's src_path, while a successful status leaves its own path empty.
TEST(CompilerTest, SuccessKeepsTheTableAndASuccessStatus) {
  RovaCompiler compiler;
  ASSERT_TRUE(compiler.Compile("game.rova", u"# types\nstruct A { B b; }\nenum B { X, }\n"));
  EXPECT_EQ(compiler.status.code, 0u);
  EXPECT_EQ(compiler.status.path, "");
  EXPECT_EQ(compiler.status.line, 0u);
  EXPECT_EQ(compiler.status.message, "");
  ASSERT_EQ(compiler.GetTypeTable().size(), 2u);
  EXPECT_EQ(compiler.GetTypeTable().at("A").src_path, "game.rova");
}

TEST(CompilerTest, EmptyAndCommentOnlyTextsCompileToEmptyTables) {
  for (const char16_t* text : {u"", u"# only a comment", u"\n\n  \t\r\n# x\n"}) {
    RovaCompiler compiler;
    EXPECT_TRUE(compiler.Compile("e", text));
    EXPECT_TRUE(compiler.GetTypeTable().empty());
  }
}

// The first A is valid on its own, but the duplicate must not leave it behind in the table.
TEST(CompilerTest, FailedCompileLeavesTheTableEmpty) {
  RovaCompiler compiler;
  EXPECT_FALSE(compiler.Compile("f", u"struct A {}\nstruct A {}"));
  EXPECT_TRUE(compiler.GetTypeTable().empty());
  EXPECT_EQ(compiler.status.code, 4u);
}

// No text ends the process: soups of the language's own pieces reach every
// stage and every error path.
TEST(CompilerTest, RandomTokenSoupsFailOrSucceedInAnOrderlyWay) {
  // The pieces include an integer above the int32 limit, an undefined character and a non-ASCII
  // letter. That letter is complete UTF-8, because Units needs well-formed text.
  const char* pieces[] = {"struct", "config", "enum", "component", "tuple", "int", "Key",
                          "ReadOnly", "Singleton", "Flags", "A", "B.C", "x", "0", "7",
                          "4294967296", "{", "}", "[", "]", "(", ")", "<", ">", ",", ";", "=",
                          "\n", " ", "#", "$", "\xC3\xA9", "."};
  // The fixed seed makes a failing soup come back on the next run with the same standard library.
  std::mt19937 random(12345);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += pieces[pick(random)];
    const Status status = CompileStatus(text);
    EXPECT_TRUE(status.code == 0 || status.code == 2 || status.code == 3 || status.code == 4)
        << text;
    if (!status.IsOk()) {
      EXPECT_EQ(status.path, "test.rova");
      EXPECT_FALSE(status.message.empty());
    }
  }
}

// The schema is plain ASCII, so cutting it at any byte still leaves well-formed UTF-8. The loop
// includes the empty prefix and the full text, which itself holds semantic errors such as the
// duplicate field a.
TEST(CompilerTest, EveryPrefixOfASchemaFailsOrSucceedsInAnOrderlyWay) {
  const std::string schema =
      "[Flags] enum E { A, [Key] B = 3, C.D, }\n"
      "[Singleton(x)] component P { [ThreadSafe] <int, P>[2] m; E[] e; int a; int a; }\n"
      "config Item { [Key] string id; [ReadOnly(1)] Mesh mesh; }\n"
      "struct Config.ItemMap { <string, Item> values; }\n";
  for (size_t length = 0; length <= schema.size(); ++length) {
    const Status status = CompileStatus(schema.substr(0, length));
    EXPECT_TRUE(status.code == 0 || (status.code >= 2 && status.code <= 4)) << length;
  }
}

}  // namespace
}  // namespace rova
