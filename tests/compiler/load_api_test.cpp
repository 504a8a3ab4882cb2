/*
 * Checks the loading entry point through its boolean result and the lines it logs. The fixture
 * routes log output to Collect, which appends level and text to g_lines, so a test calls
 * RovaAPI_Load and then compares the lines exactly. Setup and teardown clear the runtime and
 * switch the redirection on and off, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "rovart/rova_api.h"

namespace {

std::vector<std::pair<int32_t, std::string>> g_lines;

void Collect(int32_t level, const char* text) { g_lines.emplace_back(level, text); }

class LoadApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaAPI_Clear();
    RovaAPI_Redirect(Collect);
    // Emptied last, so that anything logged by the two calls above is not counted against the
    // test.
    g_lines.clear();
  }
  void TearDown() override {
    RovaAPI_Redirect(nullptr);
    RovaAPI_Clear();
  }
};

TEST_F(LoadApiTest, SuccessReturnsTrueAndLogsNothing) {
  EXPECT_TRUE(RovaAPI_Load("ok.rova", "struct A { int x; }"));
  EXPECT_TRUE(RovaAPI_Load("empty.rova", ""));
  EXPECT_TRUE(g_lines.empty());
}

TEST_F(LoadApiTest, FailureLogsTheStatusTextOnceAtErrorLevel) {
  // The first line shows the position rule: '$' follows a newline and two spaces, hence 2:3.
  // Semantic failures such as the duplicate 'A' carry no column, so their text has only path and
  // line.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"struct A {}\n  $", "f.rova:2:3: undefined char: $"},
      {"struct A {", "f.rova:1:11: '}' expected near '<eof>'"},
      {"struct A {}\nstruct A {}", "f.rova:2: duplicate symbol: 'A'"},
      {"enum E { A = 99999999999, }", "f.rova:1:14: integer literal out of range: "
                                      "'99999999999' (at most 2147483647)"},
      {"struct S {\n <int, int>[] x; }",
       "f.rova:2: illegal array of map: 'x' (a map type cannot take [] or [N])"},
      {"struct A {} \xE2\x82", "f.rova:1:13: invalid UTF-8: sequence cut off at the end of the "
                               "text (byte offset 14)"},
  };
  for (const auto& c : cases) {
    g_lines.clear();
    EXPECT_FALSE(RovaAPI_Load("f.rova", c.text)) << c.text;
    ASSERT_EQ(g_lines.size(), 1u) << c.text;
    EXPECT_EQ(g_lines[0].first, 3);
    EXPECT_EQ(g_lines[0].second, c.line);
  }
}

TEST_F(LoadApiTest, PercentSignsInPathAndMessageAreLoggedUnchanged) {
  // Path and text hold printf conversions; a logger that used the finished line as a format string
  // would alter them or read missing arguments.
  EXPECT_FALSE(RovaAPI_Load("dir%s/%n%d.rova", "%"));
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].second, "dir%s/%n%d.rova:1:1: undefined char: %");
}

TEST_F(LoadApiTest, NullArgumentsAreRefusedSilently) {
  EXPECT_FALSE(RovaAPI_Load(nullptr, "struct A {}"));
  EXPECT_FALSE(RovaAPI_Load("p", nullptr));
  EXPECT_FALSE(RovaAPI_Load(nullptr, nullptr));
  EXPECT_TRUE(g_lines.empty());
}

}  // namespace
