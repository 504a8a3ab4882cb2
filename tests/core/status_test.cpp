/*
 * Checks the text form of a status: code 0 reads "Success" whatever the other fields hold, while
 * the other codes tried give the place and the message.
 */
#include "core/status.h"

#include <gtest/gtest.h>

namespace rova {
namespace {

struct StatusTextCase {
  Status status;
  const char* text;
};

TEST(StatusToTextTest, RendersEveryForm) {
  // A column of 0 is left out but a line of 0 is printed, and an empty path becomes "?", hence
  // "?:0: M".
  const StatusTextCase cases[] = {
      {{0, "a.rova", 3, 7, "ignored"}, "Success"},
      {{2, "a.rova", 3, 7, "M"}, "a.rova:3:7: M"},
      {{4, "a.rova", 3, 0, "M"}, "a.rova:3: M"},
      {{3, "", 0, 0, "M"}, "?:0: M"},
      {{3, "p", 4294967295u, 4294967295u, "M"}, "p:4294967295:4294967295: M"},
      {{3, "p", 1, 0, ""}, "p:1: "},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusToText(c.status), c.text);
}

TEST(StatusToTextTest, NewStatusIsSuccess) {
  Status status;
  EXPECT_TRUE(status.IsOk());
  EXPECT_EQ(status.line, 0u);
  EXPECT_EQ(status.column, 0u);
  EXPECT_TRUE(status.path.empty());
  EXPECT_TRUE(status.message.empty());
}

}  // namespace
}  // namespace rova
