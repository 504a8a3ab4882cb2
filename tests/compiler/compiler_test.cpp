#include "compiler/compiler.h"

#include <gtest/gtest.h>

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

TEST(CompilerTest, FailedCompileLeavesTheTableEmpty) {
  RovaCompiler compiler;
  EXPECT_FALSE(compiler.Compile("f", u"struct A {}\nstruct A {}"));
  EXPECT_TRUE(compiler.GetTypeTable().empty());
  EXPECT_EQ(compiler.status.code, 4u);
}

}  // namespace
}  // namespace rova
