/*
 * Drives loading and linking of schemas through the C interface and compares the exact log lines
 * that result. A link logs a summary at level 1, and a failed one follows it with the collected
 * errors at level 3. Those errors persist from link to link until RovaAPI_Clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rovart/rova_api.h"
#include "support/captured_log.h"

namespace {

using rova::testing::CapturedLines;
using rova::testing::CaptureLogLine;

class SchemaApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaAPI_Clear();
    RovaAPI_Redirect(CaptureLogLine);
    // Emptied last, so nothing logged during the setup is counted by a test.
    CapturedLines().clear();
  }
  void TearDown() override {
    RovaAPI_Redirect(nullptr);
    RovaAPI_Clear();
  }
};

TEST_F(SchemaApiTest, SuccessfulLinkLogsOnlySuccess) {
  ASSERT_TRUE(RovaAPI_Load("a", "struct A { int x; }"));
  EXPECT_TRUE(RovaAPI_Link());
  ASSERT_EQ(CapturedLines().size(), 1u);
  EXPECT_EQ(CapturedLines()[0].level, 1);
  EXPECT_EQ(CapturedLines()[0].text, "Link success!");
}

TEST_F(SchemaApiTest, FailedLinksLogEveryErrorSinceTheLastClear) {
  ASSERT_TRUE(RovaAPI_Load("100%s.rova", "struct A {\n  Nope n;\n}"));
  EXPECT_FALSE(RovaAPI_Link());
  ASSERT_TRUE(RovaAPI_Load("b", "struct B {\n\n  Gone g;\n}"));
  EXPECT_FALSE(RovaAPI_Link());  // the old error fails it; B is dropped unlinked
  ASSERT_TRUE(RovaAPI_Load("c", "struct C { C c; }"));
  EXPECT_FALSE(RovaAPI_Link());
  // The failures report one, two and then three errors, each after a summary line, which makes
  // nine lines. The "%s" in the path must come through untouched, so the text cannot have been
  // used as a format string.
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {1, "Link failed!"},
      {3, "100%s.rova:2: type not found: 'Nope'"},
      {1, "Link failed!"},
      {3, "100%s.rova:2: type not found: 'Nope'"},
      {3, "b:3: type not found: 'Gone'"},
      {1, "Link failed!"},
      {3, "100%s.rova:2: type not found: 'Nope'"},
      {3, "b:3: type not found: 'Gone'"},
      {3, "c: 'C' and 'C' cause a cycle"},
  };
  ASSERT_EQ(CapturedLines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(CapturedLines()[i].level, expected[i].first) << i;
    EXPECT_EQ(CapturedLines()[i].text, expected[i].second) << i;
  }
  EXPECT_EQ(RovaAPI_GetMetaDataObject(), 0u);

  // Clearing drops the old errors; without it this valid schema would fail to link too.
  RovaAPI_Clear();
  ASSERT_TRUE(RovaAPI_Load("good", "struct G { int x; }"));
  EXPECT_TRUE(RovaAPI_Link());
}

}  // namespace
