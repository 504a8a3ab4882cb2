#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rovart/rova_api.h"

namespace {

struct LogLine {
  int32_t level;
  std::string text;
};

std::vector<LogLine> g_lines;

void Capture(int32_t level, const char* text) { g_lines.push_back({level, text}); }

class LogApiTest : public ::testing::Test {
 protected:
  void SetUp() override { g_lines.clear(); }
  void TearDown() override {
    RovaAPI_SetEditorMode(0);
    RovaAPI_Redirect(nullptr);
  }
};

TEST_F(LogApiTest, RedirectAcknowledgesOnlyInEditorMode) {
  RovaAPI_Redirect(Capture);
  EXPECT_TRUE(g_lines.empty());
  RovaAPI_SetEditorMode(1);
  RovaAPI_Redirect(Capture);
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[1].level, 0);
  EXPECT_EQ(g_lines[1].text, "RovaAPI_Redirect OK");
}

TEST_F(LogApiTest, SetEditorModeLogsTheModeWhenSwitchingOn) {
  RovaAPI_Redirect(Capture);
  RovaAPI_SetEditorMode(5);
  RovaAPI_SetEditorMode(0);
  RovaAPI_SetEditorMode(4294967295u);
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0].level, 0);
  EXPECT_EQ(g_lines[0].text, "RovaAPI_SetEditorMode: 5");
  EXPECT_EQ(g_lines[1].text, "RovaAPI_SetEditorMode: 4294967295");
}

TEST_F(LogApiTest, NullCallbackSendsLinesBackToTheConsole) {
  RovaAPI_Redirect(Capture);
  RovaAPI_Redirect(nullptr);
  ::testing::internal::CaptureStdout();
  RovaAPI_SetEditorMode(1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "RovaAPI_SetEditorMode: 1\n");
  EXPECT_TRUE(g_lines.empty());
}

}  // namespace
