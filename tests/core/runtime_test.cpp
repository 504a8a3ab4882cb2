/*
 * Checks the runtime's ownership rules: handle numbering, reference counts, cascading destruction
 * and clearing. The tests share the one runtime that GetRuntime returns, and the fixture clears it
 * after each of them. Clear leaves the handle counter running, so expected handles are stated
 * relative to one drawn in the same test. Where a test passes a `destroyed` list, the instances'
 * destructors write their names to it, which shows the order of destruction.
 */
#include "core/runtime.h"

#include <gtest/gtest.h>

#include "core/test_instance.h"

namespace rova {
namespace {

using testing::FindTestInstance;
using testing::NewTestInstance;

// TearDown runs after the locals of the test body are gone. A test that gives instances a local
// `destroyed` list must therefore get rid of those instances before it returns.
class RuntimeTest : public ::testing::Test {
 protected:
  void TearDown() override { GetRuntime().Clear(); }
  RovaRuntime& runtime_ = GetRuntime();
};

TEST_F(RuntimeTest, HandlesCountUpAndAreNeverReused) {
  const InstanceHandle first = NewTestInstance("A");
  const InstanceHandle second = NewTestInstance("A");
  EXPECT_EQ(second, first + 1);
  runtime_.Clear();
  // The counter survives Clear, so a handle kept from before cannot come to name a new instance.
  EXPECT_EQ(NewTestInstance("A"), second + 1);
}

TEST_F(RuntimeTest, NewInstancesStartUnowned) {
  const InstanceHandle handle = NewTestInstance("A");
  EXPECT_EQ(runtime_.GetObjectsCount(), 1u);
  EXPECT_EQ(runtime_.FindInstance(handle)->GetRefCount(), 0);
  EXPECT_EQ(runtime_.FindInstance(0), nullptr);
  EXPECT_EQ(runtime_.FindInstance(handle + 1000), nullptr);
}

TEST_F(RuntimeTest, ReleaseAtZeroLeavesANegativeCount) {
  const InstanceHandle handle = NewTestInstance("A");
  // The count goes from 0 to -1 without arriving at 0, so the instance stays registered.
  runtime_.ReleaseObject(handle);
  ASSERT_NE(runtime_.FindInstance(handle), nullptr);
  EXPECT_EQ(runtime_.FindInstance(handle)->GetRefCount(), -1);
  EXPECT_EQ(runtime_.GetObjectsCount(), 1u);
  // Back to 0 by a retain does not destroy: only a release reaching 0 does.
  runtime_.RetainObject(handle);
  EXPECT_EQ(runtime_.FindInstance(handle)->GetRefCount(), 0);
  // From 0 the count now goes to 1 and back to 0, and this time the release destroys the instance.
  runtime_.RetainObject(handle);
  runtime_.ReleaseObject(handle);
  EXPECT_EQ(runtime_.FindInstance(handle), nullptr);
}

TEST_F(RuntimeTest, UnknownHandlesAreIgnored) {
  NewTestInstance("A");
  for (InstanceHandle handle : {InstanceHandle{0}, InstanceHandle{1}, ~InstanceHandle{0}}) {
    runtime_.RetainObject(handle);
    runtime_.ReleaseObject(handle);
    runtime_.DestroyInstance(handle);
    runtime_.DestroyIfUnreferenced(handle);
  }
  EXPECT_EQ(runtime_.GetObjectsCount(), 1u);
}

TEST_F(RuntimeTest, DestructionCascadesDepthFirst) {
  std::vector<std::string> destroyed;
  const InstanceHandle root = NewTestInstance("root", &destroyed);
  const InstanceHandle child = NewTestInstance("child", &destroyed);
  const InstanceHandle grandchild = NewTestInstance("grandchild", &destroyed);
  const InstanceHandle shared = NewTestInstance("shared", &destroyed);
  FindTestInstance(child)->AdoptChild(grandchild);
  FindTestInstance(root)->AdoptChild(child);
  FindTestInstance(root)->AdoptChild(shared);
  // Adopted by root and retained here, `shared` has a count of 2, so root's destruction can only
  // bring it down to 1.
  runtime_.RetainObject(shared);  // the host keeps this one

  runtime_.RetainObject(root);
  // The count falls from 1 to 0. Root's destructor records its name and then releases child, whose
  // destructor does the same for grandchild before root goes on to `shared`.
  runtime_.ReleaseObject(root);

  EXPECT_EQ(destroyed, (std::vector<std::string>{"root", "child", "grandchild"}));
  EXPECT_EQ(runtime_.GetObjectsCount(), 1u);
  ASSERT_NE(runtime_.FindInstance(shared), nullptr);
  EXPECT_EQ(runtime_.FindInstance(shared)->GetRefCount(), 1);
  runtime_.Clear();  // before `destroyed` goes out of scope
}

TEST_F(RuntimeTest, DestroyIfUnreferencedSparesRetainedInstances) {
  const InstanceHandle kept = NewTestInstance("A");
  const InstanceHandle dropped = NewTestInstance("A");
  runtime_.RetainObject(kept);
  runtime_.DestroyIfUnreferenced(kept);
  runtime_.DestroyIfUnreferenced(dropped);
  EXPECT_NE(runtime_.FindInstance(kept), nullptr);
  EXPECT_EQ(runtime_.FindInstance(dropped), nullptr);
}

TEST_F(RuntimeTest, ClearAbandonsEveryInstanceWithoutReleasing) {
  std::vector<std::string> destroyed;
  const InstanceHandle parent = NewTestInstance("parent", &destroyed);
  const InstanceHandle child = NewTestInstance("child", &destroyed);
  FindTestInstance(parent)->AdoptChild(child);
  // These three get values other than their cleared ones, so that the checks after Clear can fail.
  runtime_.link_errors.push_back(Status{5, "p", 0, 0, "m"});
  runtime_.next_type_id = 300;
  runtime_.meta_data_object = parent;

  runtime_.Clear();

  EXPECT_EQ(runtime_.GetObjectsCount(), 0u);
  EXPECT_EQ(runtime_.FindInstance(parent), nullptr);
  EXPECT_EQ(runtime_.FindInstance(child), nullptr);
  EXPECT_TRUE(runtime_.link_errors.empty());
  EXPECT_EQ(runtime_.next_type_id, 256u);
  EXPECT_EQ(runtime_.GetMetaDataObject(), 0u);
  // Their memory is reclaimed, each instance once; no release reaches the
  // new table.
  EXPECT_EQ(destroyed.size(), 2u);
  const InstanceHandle next = NewTestInstance("after");
  EXPECT_GT(next, child);
  EXPECT_EQ(runtime_.FindInstance(next)->GetRefCount(), 0);
}

}  // namespace
}  // namespace rova
