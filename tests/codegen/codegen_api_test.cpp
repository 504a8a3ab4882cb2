/*
 * Checks RovaAPI_GenerateCSharpCode as a host sees it: a 16-byte buffer returned by value that
 * points at the generated source, or is all zero on failure. The text belongs to the calling
 * thread, so the tests copy it with Text before a later call and compare the copies. A log
 * callback records lines, which shows that compile errors are logged while null arguments are not.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "rovart/rova_api.h"
#include "support/captured_log.h"

namespace {

using rova::testing::CapturedLines;
using rova::testing::CaptureLogLine;

class CodegenApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CapturedLines().clear();
    RovaAPI_Redirect(CaptureLogLine);
  }
  void TearDown() override { RovaAPI_Redirect(nullptr); }
};

// Compares the raw bytes, so the reserved field must be zero as well as the pointer and length.
bool IsAllZero(const RovaBuffer& buffer) {
  const RovaBuffer zero{};
  return std::memcmp(&buffer, &zero, sizeof buffer) == 0;
}

// Copies by length and does not stop at a NUL, and the copy no longer depends on the thread's
// result text.
std::string Text(const RovaBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.length);
}

TEST_F(CodegenApiTest, ResultIsTheNulTerminatedSourceAndItsLength) {
  static_assert(sizeof(RovaBuffer) == 16, "the host reads 16 bytes");
  const RovaBuffer buffer = RovaAPI_GenerateCSharpCode("a.schema", "struct A { int x; }");
  ASSERT_NE(buffer.data, nullptr);
  EXPECT_EQ(buffer.reserved, 0u);
  const char* text = reinterpret_cast<const char*>(buffer.data);
  EXPECT_EQ(static_cast<size_t>(buffer.length), std::strlen(text));
  EXPECT_NE(Text(buffer).find("public partial class A : RovaObject\r\n"), std::string::npos);
  EXPECT_TRUE(CapturedLines().empty());
}

TEST_F(CodegenApiTest, EmptyTableStillGivesTheHeader) {
  const RovaBuffer buffer = RovaAPI_GenerateCSharpCode("", "");
  ASSERT_NE(buffer.data, nullptr);
  const std::string text = Text(buffer);
  EXPECT_NE(text.find("/// rova path: \r\n"), std::string::npos);
  // Even with no types, the header is followed by an empty line.
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_F(CodegenApiTest, CompileFailureIsAnAllZeroBufferAndOneErrorLine) {
  // A success comes first, so a failure that handed back the earlier result would be noticed.
  ASSERT_NE(RovaAPI_GenerateCSharpCode("ok.schema", "struct A { }").data, nullptr);
  for (const char* text : {"struct A {", "struct A { } !", "\xC3"}) {
    CapturedLines().clear();
    EXPECT_TRUE(IsAllZero(RovaAPI_GenerateCSharpCode("bad.schema", text))) << text;
    ASSERT_EQ(CapturedLines().size(), 1u) << text;
    EXPECT_EQ(CapturedLines()[0].level, 3);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(CapturedLines()[0].text.rfind("bad.schema:", 0), 0u) << CapturedLines()[0].text;
  }
}

TEST_F(CodegenApiTest, NullArgumentsHaveNoEffect) {
  const RovaBuffer kept = RovaAPI_GenerateCSharpCode("keep.schema", "struct Kept { }");
  const std::string before = Text(kept);
  EXPECT_TRUE(IsAllZero(RovaAPI_GenerateCSharpCode(nullptr, "struct A { }")));
  EXPECT_TRUE(IsAllZero(RovaAPI_GenerateCSharpCode("p", nullptr)));
  EXPECT_TRUE(IsAllZero(RovaAPI_GenerateCSharpCode(nullptr, nullptr)));
  EXPECT_TRUE(CapturedLines().empty());
  // The rejected calls must not touch the thread's result either, so the buffer obtained earlier
  // still reads the same.
  EXPECT_EQ(Text(kept), before);
}

TEST_F(CodegenApiTest, LoadedAndLinkedSchemasPlayNoPart) {
  const char* text = "struct a.User { Thing thing; Thing[] things; }";
  const std::string before = Text(RovaAPI_GenerateCSharpCode("u.schema", text));
  ASSERT_TRUE(RovaAPI_Load("thing.schema", "enum Thing { A, }"));
  ASSERT_TRUE(RovaAPI_Link());
  // Thing is now a linked enum in the runtime, but the generator sees only the text it is given,
  // so the field types come out as they did before the load.
  const std::string after = Text(RovaAPI_GenerateCSharpCode("u.schema", text));
  EXPECT_EQ(after, before);
  EXPECT_EQ(after.find("public enum Thing"), std::string::npos);
  // This fixture does not clear the runtime, so the schema loaded here has to be removed by hand.
  RovaAPI_Clear();
}

TEST_F(CodegenApiTest, ThreadsGeneratingAtOnceEachGetTheirOwnText) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  std::vector<std::string> texts;
  std::vector<std::string> expected;
  for (int i = 0; i < kThreads; ++i) {
    const std::string n = std::to_string(i);
    texts.push_back("struct ns" + n + ".T" + n + " { int f" + n + "; <string, E" + n +
                    "> m; }\n[Flags] enum E" + n + " { A = " + n + ", B, }\nconfig C" + n +
                    " { [Key] int id; }");
    // The expected texts are made one after another on this thread, as a reference for the
    // concurrent runs.
    expected.push_back(Text(RovaAPI_GenerateCSharpCode(("p" + n).c_str(), texts[i].c_str())));
    ASSERT_FALSE(expected.back().empty());
  }
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop moves on while the thread runs. Each thread
    // writes only its own element of mismatches and only reads the other vectors, so no lock is
    // needed, and the counts are checked after the joins.
    threads.emplace_back([&, i] {
      const std::string path = "p" + std::to_string(i);
      for (int round = 0; round < kRounds; ++round) {
        const RovaBuffer buffer = RovaAPI_GenerateCSharpCode(path.c_str(), texts[i].c_str());
        if (buffer.data == nullptr || Text(buffer) != expected[i]) ++mismatches[i];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(mismatches[i], 0) << "thread " << i;
  EXPECT_TRUE(CapturedLines().empty());
}

TEST_F(CodegenApiTest, AnotherThreadsCallLeavesThisThreadsTextValid) {
  const RovaBuffer mine = RovaAPI_GenerateCSharpCode("mine", "struct Mine { }");
  const std::string before = Text(mine);
  // The other thread generates a different text and has ended before the comparison, so neither
  // its call nor its exit may disturb this thread's result.
  std::thread([] { RovaAPI_GenerateCSharpCode("theirs", "struct Theirs { long l; }"); }).join();
  EXPECT_EQ(Text(mine), before);
}

}  // namespace
