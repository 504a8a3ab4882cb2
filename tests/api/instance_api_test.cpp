/*
 * Exercises instance handles through the C interface: their numbering, type and name queries,
 * reference counting, and the text that lists live instances per type. Instances come from
 * NewTestInstance and live in one runtime shared by the whole process, so both fixtures clear it
 * after each test. Strings returned by the interface belong to the calling thread, which the tests
 * with a second thread check.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/runtime.h"
#include "core/test_instance.h"
#include "rovart/rova_api.h"

namespace rova {
namespace {

using testing::NewTestInstance;

class InstanceApiTest : public ::testing::Test {
 protected:
  // Instances left behind would change the counts the next test expects.
  void TearDown() override { RovaAPI_Clear(); }
};

TEST(FirstHandleDeathTest, FirstHandleOfAProcessIs257) {
  // A re-executed child has a runtime of its own, whatever ran before here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The two handles are taken in separate statements so that their order is fixed. The child exits
  // with 0 only if they were 257 and then 258.
  EXPECT_EXIT(
      {
        const bool first = NewTestInstance("A") == 257;
        const bool second = NewTestInstance("A") == 258;
        std::exit(first && second ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(InstanceApiTest, ReportsTypeAndMetaName) {
  const InstanceHandle handle = NewTestInstance("Shop.Item");
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(handle), 1u);
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(handle), "Shop.Item");
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(0), 0u);
  EXPECT_EQ(RovaAPI_GetInstanceMetaName(0), nullptr);
}

TEST_F(InstanceApiTest, MetaNameStringsArePerThread) {
  const InstanceHandle a = NewTestInstance("first");
  const InstanceHandle b = NewTestInstance("second");
  const char* mine = RovaAPI_GetInstanceMetaName(a);
  std::string theirs;
  std::thread other([&] { theirs = RovaAPI_GetInstanceMetaName(b); });
  other.join();
  EXPECT_EQ(theirs, "second");
  EXPECT_STREQ(mine, "first");  // still valid: the other thread has its own string
  const char* again = RovaAPI_GetInstanceMetaName(b);
  EXPECT_STREQ(again, "second");
}

// A new instance starts at count 0, so one release takes it to -1. Destruction happens on reaching
// zero through a release, not on being at or below it, and the instance stays registered.
TEST_F(InstanceApiTest, ReleaseOfAnUnretainedInstanceKeepsIt) {
  const InstanceHandle handle = NewTestInstance("A");
  RovaAPI_ReleaseObject(handle);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 1u);
  EXPECT_EQ(GetRuntime().FindInstance(handle)->GetRefCount(), -1);
}

// The count runs 0, 1, 2, 1, 0. The instance survives the first release and is gone after the
// second, when its handle answers like an unknown one.
TEST_F(InstanceApiTest, RetainAndReleaseDestroyAtZero) {
  const InstanceHandle handle = NewTestInstance("A");
  RovaAPI_RetainObject(handle);
  RovaAPI_RetainObject(handle);
  RovaAPI_ReleaseObject(handle);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 1u);
  RovaAPI_ReleaseObject(handle);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(handle), 0u);
}

TEST_F(InstanceApiTest, ClearMakesEveryHandleUnknown) {
  const InstanceHandle handle = NewTestInstance("A");
  RovaAPI_RetainObject(handle);
  RovaAPI_Clear();
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(handle), 0u);
  // Numbering carries on across a clear, so a handle kept from before cannot come to mean a newer
  // instance.
  EXPECT_GT(NewTestInstance("B"), handle);
}

}  // namespace
}  // namespace rova

namespace rova {
namespace {

class OverviewTest : public ::testing::Test {
 protected:
  void TearDown() override { RovaAPI_Clear(); }
};

TEST_F(OverviewTest, EmptyWhenNothingIsLive) {
  const char* text = RovaAPI_GetObjectsCountOverview();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
}

TEST_F(OverviewTest, MostNumerousFirstEveryLineEndingInCrLf) {
  testing::NewTestInstance("int[]");
  testing::NewTestInstance("Shop.Item");
  const InstanceHandle negative = testing::NewTestInstance("Shop.Item");
  RovaAPI_ReleaseObject(negative);  // count -1: still registered, still counted
  testing::NewTestInstance("Shop.Item");
  // Shop.Item was created after int[] but comes first with 3 against 1, so the order follows the
  // counts and not creation.
  EXPECT_STREQ(RovaAPI_GetObjectsCountOverview(), "Shop.Item : 3\r\nint[] : 1\r\n");
}

TEST_F(OverviewTest, EqualCountsBothGetALine) {
  testing::NewTestInstance("a");
  testing::NewTestInstance("b");
  const std::string text = RovaAPI_GetObjectsCountOverview();
  // The order of types with equal counts is left open, so both orders pass.
  EXPECT_TRUE(text == "a : 1\r\nb : 1\r\n" || text == "b : 1\r\na : 1\r\n") << text;
}

TEST_F(OverviewTest, AbandonedInstancesAreNotCounted) {
  testing::NewTestInstance("a");
  RovaAPI_Clear();
  EXPECT_STREQ(RovaAPI_GetObjectsCountOverview(), "");
}

TEST_F(OverviewTest, EachThreadHasItsOwnText) {
  testing::NewTestInstance("a");
  const char* mine = RovaAPI_GetObjectsCountOverview();
  std::string theirs;
  std::thread other([&] {
    testing::NewTestInstance("b");
    theirs = RovaAPI_GetObjectsCountOverview();
  });
  other.join();
  // The other thread has since added "b" and built its own text, yet this one still shows the
  // state at the time of its call.
  EXPECT_STREQ(mine, "a : 1\r\n");
  // The instances are shared even though the texts are not, so the other thread's list also holds
  // "a"; searching for one line avoids depending on the order of the tie.
  EXPECT_NE(theirs.find("b : 1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace rova
