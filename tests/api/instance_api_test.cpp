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
  void TearDown() override { RovaAPI_Clear(); }
};

TEST(FirstHandleDeathTest, FirstHandleOfAProcessIs257) {
  // A re-executed child has a runtime of its own, whatever ran before here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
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

TEST_F(InstanceApiTest, ReleaseOfAnUnretainedInstanceKeepsIt) {
  const InstanceHandle handle = NewTestInstance("A");
  RovaAPI_ReleaseObject(handle);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 1u);
  EXPECT_EQ(GetRuntime().FindInstance(handle)->GetRefCount(), -1);
}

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
  EXPECT_GT(NewTestInstance("B"), handle);
}

}  // namespace
}  // namespace rova
