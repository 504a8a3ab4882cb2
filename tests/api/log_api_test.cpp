/*
 * Checks where log lines go and which calls produce them, using a callback that stores each line
 * in a shared list. The list is emptied before each test, and the editor mode and callback are put
 * back afterwards because both outlast a single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rovart/rova_api.h"
#include "support/captured_log.h"

namespace {

using rova::testing::CapturedLines;
using rova::testing::CaptureLogLine;

class LogApiTest : public ::testing::Test {
 protected:
  void SetUp() override { CapturedLines().clear(); }
  void TearDown() override {
    // The mode goes off first, since a redirect in editor mode logs an acknowledgement.
    RovaAPI_SetEditorMode(0);
    RovaAPI_Redirect(nullptr);
  }
};

TEST_F(LogApiTest, RedirectAcknowledgesOnlyInEditorMode) {
  RovaAPI_Redirect(CaptureLogLine);
  EXPECT_TRUE(CapturedLines().empty());
  RovaAPI_SetEditorMode(1);
  RovaAPI_Redirect(CaptureLogLine);
  // The first line comes from switching the mode on, the second from the redirect.
  ASSERT_EQ(CapturedLines().size(), 2u);
  EXPECT_EQ(CapturedLines()[1].level, 0);
  EXPECT_EQ(CapturedLines()[1].text, "RovaAPI_Redirect OK");
}

TEST_F(LogApiTest, SetEditorModeLogsTheModeWhenSwitchingOn) {
  RovaAPI_Redirect(CaptureLogLine);
  RovaAPI_SetEditorMode(5);
  RovaAPI_SetEditorMode(0);
  RovaAPI_SetEditorMode(4294967295u);
  // Three calls give two lines, as switching off logs nothing. The largest value prints as
  // unsigned, not as -1.
  ASSERT_EQ(CapturedLines().size(), 2u);
  EXPECT_EQ(CapturedLines()[0].level, 0);
  EXPECT_EQ(CapturedLines()[0].text, "RovaAPI_SetEditorMode: 5");
  EXPECT_EQ(CapturedLines()[1].text, "RovaAPI_SetEditorMode: 4294967295");
}

TEST_F(LogApiTest, NullCallbackSendsLinesBackToTheConsole) {
  RovaAPI_Redirect(CaptureLogLine);
  RovaAPI_Redirect(nullptr);
  ::testing::internal::CaptureStdout();
  RovaAPI_SetEditorMode(1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "RovaAPI_SetEditorMode: 1\n");
  EXPECT_TRUE(CapturedLines().empty());
}

}  // namespace
