/*
 * Checks that a runtime without instances counts zero, and that calls on unknown handles change
 * nothing.
 */
#include <gtest/gtest.h>

#include "rovart/rova_api.h"

namespace {

TEST(LifetimeApiTest, FreshRuntimeHasNoInstances) {
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);
  RovaAPI_Clear();
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);
}

TEST(LifetimeApiTest, UnknownHandlesAreAnsweredWithoutEffect) {
  // 257 is the first handle a process gives out, so it looks plausible but is not live here.
  for (InstanceHandle handle : {InstanceHandle{0}, InstanceHandle{257}, ~InstanceHandle{0}}) {
    RovaAPI_RetainObject(handle);
    RovaAPI_ReleaseObject(handle);
    EXPECT_EQ(RovaAPI_GetRovaInstanceType(handle), 0u);
    EXPECT_EQ(RovaAPI_GetInstanceMetaName(handle), nullptr);
  }
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);
}

}  // namespace
