/*
 * Checks how log lines are filtered by level, formatted, cut to length and sent to a callback or
 * to the standard streams. The callback, the editor mode and the captured lines are shared by all
 * tests here, so the fixture clears the lines before each test and resets the other two
 * afterwards.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/captured_log.h"

namespace rova {
namespace {

using rova::testing::CapturedLines;
using rova::testing::CaptureLogLine;

// The stream test installs no callback of its own, so it depends on TearDown having removed the
// one set by an earlier test.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { CapturedLines().clear(); }
  void TearDown() override {
    SetLogCallback(nullptr);
    SetEditorMode(false);
  }
};

TEST_F(LogTest, VerboseLinesNeedEditorMode) {
  SetLogCallback(CaptureLogLine);
  Log(LOG_VERBOSE, "dropped");
  LogInfo("dropped too");
  Log(-1, "negative");
  EXPECT_TRUE(CapturedLines().empty());

  SetEditorMode(true);
  Log(-1, "negative %d", 1);
  LogInfo("info %s", "x");
  ASSERT_EQ(CapturedLines().size(), 2u);
  EXPECT_EQ(CapturedLines()[0].level, -1);
  EXPECT_EQ(CapturedLines()[0].text, "negative 1");
  // LogInfo logs at level 0, so it needs editor mode, unlike LOG_INFO, which the tests below log
  // without it.
  EXPECT_EQ(CapturedLines()[1].level, 0);
  EXPECT_EQ(CapturedLines()[1].text, "info x");
}

TEST_F(LogTest, CallbackGetsTheLineWithoutALineEnd) {
  SetLogCallback(CaptureLogLine);
  for (int32_t level : {1, 2, 3, 4}) Log(level, "line %d", level);
  ASSERT_EQ(CapturedLines().size(), 4u);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(CapturedLines()[i].level, i + 1);
    EXPECT_EQ(CapturedLines()[i].text, "line " + std::to_string(i + 1));
  }
}

TEST_F(LogTest, LongLinesAreCutAt8191Bytes) {
  SetLogCallback(CaptureLogLine);
  const std::string long_text(9000, 'x');
  Log(LOG_INFO, "%s", long_text.c_str());
  ASSERT_EQ(CapturedLines().size(), 1u);
  // 8191 characters and a terminating zero make 8192 bytes.
  EXPECT_EQ(CapturedLines()[0].text, std::string(8191, 'x'));
}

TEST_F(LogTest, WithoutCallbackErrorsGoToStderrAndTheRestToStdout) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Log(LOG_ERROR, "error line");
  Log(LOG_WARNING, "warning line");
  Log(4, "level four");
  Log(LOG_VERBOSE, "dropped");
  SetEditorMode(true);
  Log(-1, "negative");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "error line\n");
  EXPECT_EQ(out, "warning line\nlevel four\nnegative\n");
}

TEST_F(LogTest, ThreadsFormatInTheirOwnBuffers) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so pointers to its elements stay valid and each thread writes
  // a string of its own.
  std::vector<std::string> seen(4);
  // Each thread logs through a callback that records what it saw on its own
  // thread; the buffers must not mix.
  static thread_local std::string* sink = nullptr;
  SetLogCallback([](int32_t, const char* text) { *sink = text; });
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &seen] {
      // Must run on the new thread before its first Log: `sink` starts out null in each thread and
      // the callback dereferences it.
      sink = &seen[t];
      for (int i = 0; i < 1000; ++i) Log(LOG_INFO, "thread %d", t);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(seen[t], "thread " + std::to_string(t));
}

}  // namespace
}  // namespace rova
