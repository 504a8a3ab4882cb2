/*
 * Exercises Runtime::Load from source text to stored type table. Tests load text under a path,
 * then inspect either the returned Status or the entry in source_tables. They all share the one
 * runtime from GetRuntime(), so the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include "core/runtime.h"

namespace rova {
namespace {

class RuntimeLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { GetRuntime().Clear(); }
  void TearDown() override { GetRuntime().Clear(); }

  // Gives null when nothing is stored under the path, which lets a test tell a missing table from
  // an empty one. The pointer leads into the runtime's own map, so fetch it after the loads whose
  // effect is being checked.
  static const TypeTable* Table(const std::string& path) {
    const auto found = GetRuntime().source_tables.find(path);
    return found == GetRuntime().source_tables.end() ? nullptr : &found->second;
  }
};

TEST_F(RuntimeLoadTest, SuccessStoresTheTableUnderItsPath) {
  const Status status = GetRuntime().Load("a.rova", "struct A { int x; }\nconfig C {}");
  EXPECT_EQ(status.code, 0u);
  EXPECT_EQ(status.path, "");
  EXPECT_EQ(status.message, "");
  const TypeTable* table = Table("a.rova");
  ASSERT_NE(table, nullptr);
  // Two declarations give three entries: A, Config.C and the container Config.CArray that is
  // generated for a config without a Key field.
  EXPECT_EQ(table->size(), 3u);
  EXPECT_EQ(table->at("A").src_path, "a.rova");
}

TEST_F(RuntimeLoadTest, LoadingAPathAgainReplacesItsTableWhole) {
  ASSERT_TRUE(GetRuntime().Load("a.rova", "struct Old {} struct Both {}").IsOk());
  ASSERT_TRUE(GetRuntime().Load("b.rova", "struct Other {}").IsOk());
  ASSERT_TRUE(GetRuntime().Load("a.rova", "struct Both { int x; }").IsOk());
  const TypeTable* table = Table("a.rova");
  ASSERT_NE(table, nullptr);
  // A merge would leave Old and Both here; size 1 shows that the second load of a.rova dropped the
  // earlier table.
  EXPECT_EQ(table->size(), 1u);
  EXPECT_EQ(table->count("Old"), 0u);
  EXPECT_EQ(table->at("Both").rova_meta()->fields.size(), 1u);
  EXPECT_EQ(GetRuntime().source_tables.size(), 2u);
}

TEST_F(RuntimeLoadTest, FailedLoadStoresNothingAndKeepsTheEarlierTable) {
  ASSERT_TRUE(GetRuntime().Load("a.rova", "struct Kept {}").IsOk());
  // One text for each stage that can refuse a load. The last one breaks off a UTF-8 sequence
  // inside a comment, so comments do not excuse malformed bytes.
  const char* failing[] = {
      "struct Kept {} $",              // lexical
      "struct New {",                  // syntax
      "struct New {} struct New {}",   // semantic
      "struct New {} # \xC3",          // not UTF-8
  };
  for (const char* text : failing) {
    // Each text is tried on a path that already has a table and on one that has none, since a
    // failure must neither replace the first nor create the second.
    EXPECT_FALSE(GetRuntime().Load("a.rova", text).IsOk()) << text;
    EXPECT_FALSE(GetRuntime().Load("fresh.rova", text).IsOk()) << text;
  }
  ASSERT_NE(Table("a.rova"), nullptr);
  EXPECT_EQ(Table("a.rova")->count("Kept"), 1u);
  EXPECT_EQ(Table("a.rova")->size(), 1u);
  EXPECT_EQ(Table("fresh.rova"), nullptr);
}

TEST_F(RuntimeLoadTest, EmptyAndCommentOnlyTextsStoreEmptyTables) {
  ASSERT_TRUE(GetRuntime().Load("e.rova", "").IsOk());
  ASSERT_TRUE(GetRuntime().Load("c.rova", "# \xE4\xB8\xAD \xF0\x9F\x98\x80 comment").IsOk());
  ASSERT_NE(Table("e.rova"), nullptr);
  EXPECT_TRUE(Table("e.rova")->empty());
  ASSERT_NE(Table("c.rova"), nullptr);
  EXPECT_TRUE(Table("c.rova")->empty());
}

TEST_F(RuntimeLoadTest, ByteOrderMarkIsAnUndefinedCharacter) {
  const Status status = GetRuntime().Load("bom.rova", "\xEF\xBB\xBFstruct A {}");
  EXPECT_EQ(status.code, 2u);
  EXPECT_EQ(status.path, "bom.rova");
  EXPECT_EQ(status.line, 1u);
  EXPECT_EQ(status.column, 1u);
  // The mark is well-formed UTF-8, so it passes decoding and is refused afterwards as a character,
  // at column 1.
  EXPECT_EQ(status.message, "undefined char: \xEF\xBB\xBF");
  EXPECT_EQ(Table("bom.rova"), nullptr);
}

TEST_F(RuntimeLoadTest, CharactersOutsideAsciiAreRefusedOutsideComments) {
  const struct {
    const char* text;
    uint32_t column;
    const char* message;
  } cases[] = {
      {"struct \xC3\xA9 {}", 8, "undefined char: \xC3\xA9"},
      {"struct A {} \xF0\x9F\x98\x80", 13, "undefined char: \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    const Status status = GetRuntime().Load("u.rova", c.text);
    EXPECT_EQ(status.code, 2u) << c.text;
    EXPECT_EQ(status.line, 1u);
    EXPECT_EQ(status.column, c.column);
    EXPECT_EQ(status.message, c.message);
  }
}

TEST_F(RuntimeLoadTest, MalformedUtf8NamesTheBadByte) {
  const Status status = GetRuntime().Load("m.rova", "struct A {}\n  \x80");
  EXPECT_EQ(status.code, 2u);
  EXPECT_EQ(status.path, "m.rova");
  EXPECT_EQ(status.line, 2u);
  EXPECT_EQ(status.column, 3u);
  EXPECT_EQ(status.message, "invalid UTF-8: byte 0x80 at byte offset 14");
  EXPECT_TRUE(GetRuntime().source_tables.empty());
}

}  // namespace
}  // namespace rova
