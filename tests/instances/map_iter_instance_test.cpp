/*
 * Checks how iterators over an int-keyed map behave through the C API: key order, changes made to
 * the map during a walk, lifetimes, and handles of the wrong kind. The fixture holds one retained
 * map for each test, which the tests fill through Set and walk through NewIter and Key. Keys cross
 * the API as slots, so they are packed on the way in and unpacked on the way out.
 */
#include "instances/map_iter_instance.h"

#include <gtest/gtest.h>

#include "instances/container_test_support.h"
#include "rovart/rova_api.h"

namespace rova::testing {
namespace {

constexpr uint32_t kInt = 1, kString = 7;

class MapIterTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    map_ = RovaAPI_NewMap(kInt, kString, "", "");
    RovaAPI_RetainObject(map_);
  }
  void Set(int32_t key, const char* value) {
    RovaAPI_SetMapItemValue(map_, PackInt32Slot(key), Text(value));
  }
  InstanceHandle NewIter() {
    const InstanceHandle iter = RovaAPI_GetMapIter(map_);
    // A new iterator starts without a reference, so after this retain a single release destroys
    // it.
    RovaAPI_RetainObject(iter);
    return iter;
  }
  int32_t Key(InstanceHandle iter) { return SlotToInt32(RovaAPI_GetMapIterKey(iter)); }

  InstanceHandle map_ = 0;
};

TEST_F(MapIterTest, WalksInKeyOrderAndStaysAtTheEnd) {
  const InstanceHandle empty = NewIter();
  EXPECT_TRUE(RovaAPI_IsMapIterEnd(empty));
  EXPECT_STREQ(RovaAPI_GetInstanceMetaName(empty), "iter");
  EXPECT_EQ(RovaAPI_GetRovaInstanceType(empty), 4u);

  Set(2, "two");
  Set(-1, "minus one");
  const InstanceHandle iter = NewIter();
  EXPECT_FALSE(RovaAPI_IsMapIterEnd(iter));
  EXPECT_EQ(Key(iter), -1);
  EXPECT_EQ(TextOf(RovaAPI_GetMapIterValue(iter)), "minus one");
  Set(-1, "replaced");  // seen by the next read
  EXPECT_EQ(TextOf(RovaAPI_GetMapIterValue(iter)), "replaced");
  // The move returns whether the iterator is at the end after the step: from -1 to 2 gives false,
  // past 2 gives true, and a further move stays at the end and gives true again.
  EXPECT_FALSE(RovaAPI_MoveMapIterNext(iter));
  EXPECT_EQ(Key(iter), 2);
  EXPECT_TRUE(RovaAPI_MoveMapIterNext(iter));
  EXPECT_TRUE(RovaAPI_MoveMapIterNext(iter));
  EXPECT_TRUE(RovaAPI_IsMapIterEnd(iter));
  EXPECT_EQ(RovaAPI_GetMapIterKey(iter), 0u);
  EXPECT_EQ(RovaAPI_GetMapIterValue(iter), 0u);
  EXPECT_EQ(RovaAPI_GetInstanceVersion(iter), 0u);
  EXPECT_EQ(Hex(RovaAPI_SerializeToProtobuf(iter)), "");
}

TEST_F(MapIterTest, SeesKeysAddedAfterItsPositionOnly) {
  Set(10, "a");
  Set(20, "b");
  const InstanceHandle iter = NewIter();
  // The iterator stands on 10 here. Key 5 sorts before it and is missed, while 15 and 30 lie ahead
  // and are visited.
  Set(5, "before");
  Set(15, "between");
  Set(30, "after");
  RovaAPI_RemoveMapKey(map_, PackInt32Slot(20));  // removed before it is reached
  std::vector<int32_t> seen;
  for (; !RovaAPI_IsMapIterEnd(iter); RovaAPI_MoveMapIterNext(iter)) seen.push_back(Key(iter));
  EXPECT_EQ(seen, (std::vector<int32_t>{10, 15, 30}));
}

TEST_F(MapIterTest, RemovingTheKeyUnderItMovesItToTheNextKey) {
  Set(1, "a");
  Set(2, "b");
  Set(3, "c");
  const InstanceHandle iter = NewIter();
  const InstanceHandle other = NewIter();
  // Now iter stands on 2 and other on 1, so removing 2 must move the first and leave the second
  // alone.
  RovaAPI_MoveMapIterNext(iter);
  RovaAPI_RemoveMapKey(map_, PackInt32Slot(2));
  EXPECT_EQ(Key(iter), 3);
  EXPECT_EQ(TextOf(RovaAPI_GetMapIterValue(iter)), "c");
  EXPECT_EQ(Key(other), 1);
  RovaAPI_RemoveMapKey(map_, PackInt32Slot(3));
  EXPECT_TRUE(RovaAPI_IsMapIterEnd(iter));
  EXPECT_EQ(RovaAPI_GetMapIterKey(iter), 0u);
  RovaAPI_ClearMap(map_);
  EXPECT_TRUE(RovaAPI_IsMapIterEnd(other));
  EXPECT_EQ(RovaAPI_GetMapIterKey(other), 0u);
  EXPECT_EQ(RovaAPI_GetMapIterValue(other), 0u);
  EXPECT_TRUE(RovaAPI_MoveMapIterNext(other));
  // Once the map is filled again an iterator at the end stays there.
  Set(4, "d");
  EXPECT_TRUE(RovaAPI_IsMapIterEnd(other));
  RovaAPI_ReleaseObject(iter);
  RovaAPI_ReleaseObject(other);
  RovaAPI_RemoveMapKey(map_, PackInt32Slot(4));  // no cursor left to move
}

TEST_F(MapIterTest, KeepsItsMapAliveUntilItIsReleased) {
  Set(1, "a");
  const InstanceHandle iter = NewIter();
  EXPECT_EQ(RefCount(map_), 2);
  RovaAPI_ReleaseObject(map_);
  EXPECT_TRUE(IsLive(map_));
  EXPECT_EQ(Key(iter), 1);
  RovaAPI_ReleaseObject(iter);
  EXPECT_FALSE(IsLive(iter));
  EXPECT_FALSE(IsLive(map_));
  EXPECT_EQ(LiveCount(), 0u);
}

TEST_F(MapIterTest, AnswersAsAtItsEndOnceTheMapIsGone) {
  Set(1, "a");
  const InstanceHandle iter = NewIter();
  // The first release gives up the test's reference, the second the one the iterator took, so the
  // map is destroyed while the iterator lives on.
  RovaAPI_ReleaseObject(map_);
  RovaAPI_ReleaseObject(map_);  // more often than retained: the map goes
  EXPECT_FALSE(IsLive(map_));
  EXPECT_TRUE(RovaAPI_IsMapIterEnd(iter));
  EXPECT_EQ(RovaAPI_GetMapIterKey(iter), 0u);
  EXPECT_EQ(RovaAPI_GetMapIterValue(iter), 0u);
  EXPECT_TRUE(RovaAPI_MoveMapIterNext(iter));
  RovaAPI_ReleaseObject(iter);
  EXPECT_EQ(LiveCount(), 0u);
}

TEST_F(MapIterTest, UnknownHandlesAnswerFalseAndZero) {
  const InstanceHandle array = RovaAPI_NewArray(kInt, "");
  // None of these is an iterator. The end check is false for them, unlike for an iterator whose
  // map is gone, so false alone does not prove that there is an entry to read.
  for (const InstanceHandle handle : {InstanceHandle{0}, array, map_}) {
    EXPECT_FALSE(RovaAPI_IsMapIterEnd(handle));
    EXPECT_FALSE(RovaAPI_MoveMapIterNext(handle));
    EXPECT_EQ(RovaAPI_GetMapIterKey(handle), 0u);
    EXPECT_EQ(RovaAPI_GetMapIterValue(handle), 0u);
  }
}

TEST_F(MapIterTest, ClearAbandonsMapsAndIteratorsInAnyOrder) {
  Set(1, "a");
  NewIter();
  NewIter();
  RovaAPI_Clear();  // destroys what it abandons, maps before or after their iterators
  EXPECT_EQ(RovaAPI_GetObjectsCount(), 0u);
}

}  // namespace
}  // namespace rova::testing
