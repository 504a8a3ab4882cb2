/*
 * Checks the hash table that finds instances by handle: growth, lookup, removal and whole-table
 * iteration. In the first three tests MakeInstances owns the instances and the table gets raw
 * pointers, so the instances are declared first and outlive the table. Removal takes two steps,
 * joined in Remove: FindLink gives the address of the pointer that leads to an entry, and Unlink
 * takes that address. The last test hands over instances made with plain new and deletes them
 * while iterating.
 */
#include "core/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

#include "core/test_instance.h"

namespace rova {
namespace {

using testing::TestInstance;

// Instances that are never registered with the runtime: the table alone.
std::vector<std::unique_ptr<TestInstance>> MakeInstances(
    const std::vector<InstanceHandle>& handles) {
  std::vector<std::unique_ptr<TestInstance>> instances;
  for (InstanceHandle handle : handles) {
    instances.push_back(std::make_unique<TestInstance>(handle, "T", nullptr));
  }
  return instances;
}

// ASSERT_NE returns from this helper alone: a missing handle skips the dereference below, but the
// calling test carries on.
void Remove(HandleTable& table, InstanceHandle handle) {
  RovaInstance** link = table.FindLink(handle);
  ASSERT_NE(link, nullptr) << handle;
  EXPECT_EQ((*link)->GetHandle(), handle);
  table.Unlink(link);
}

std::vector<InstanceHandle> SequentialAndSpreadHandles() {
  std::vector<InstanceHandle> handles;
  for (InstanceHandle h = 257; h < 257 + 5000; ++h) handles.push_back(h);
  // Handles that differ only in their high bytes must not share one bucket.
  for (uint64_t i = 1; i <= 3000; ++i) handles.push_back(i << 40);
  // The largest handle, with all 64 bits set. It brings the list to 5000 + 3000 + 1 = 8001
  // distinct handles.
  handles.push_back(~uint64_t{0});
  return handles;
}

TEST(HandleTableTest, FindsEveryEntryWhileGrowingWithinLoadFactorOne) {
  const auto handles = SequentialAndSpreadHandles();
  const auto instances = MakeInstances(handles);
  HandleTable table;
  EXPECT_EQ(table.bucket_count(), 8u);
  EXPECT_EQ(table.Find(257), nullptr);
  for (const auto& instance : instances) {
    table.Insert(instance.get());
    // Checked after each insert, so the table must have grown by the time Insert returns: a ninth
    // entry may not leave it at 8 buckets.
    ASSERT_LE(table.size(), table.bucket_count());
  }
  EXPECT_EQ(table.size(), handles.size());
  for (const auto& instance : instances) {
    EXPECT_EQ(table.Find(instance->GetHandle()), instance.get());
  }
  EXPECT_EQ(table.Find(0), nullptr);
  EXPECT_EQ(table.Find(256), nullptr);
  EXPECT_EQ(table.Find(257 + 5000), nullptr);
}

TEST(HandleTableTest, RemovesFromAnyPlaceOfAChain) {
  const auto handles = SequentialAndSpreadHandles();
  const auto instances = MakeInstances(handles);
  HandleTable table;
  for (const auto& instance : instances) table.Insert(instance.get());
  // Every third entry: heads, middles and ends of chains alike.
  for (size_t i = 0; i < instances.size(); i += 3) Remove(table, instances[i]->GetHandle());
  for (size_t i = 0; i < instances.size(); ++i) {
    const InstanceHandle handle = instances[i]->GetHandle();
    EXPECT_EQ(table.Find(handle), i % 3 == 0 ? nullptr : instances[i].get()) << handle;
  }
  // Indices 0, 3, 6 and so on were removed, a third of the entries rounded up: (8001 + 2) / 3 =
  // 2667 removed, 5334 left.
  EXPECT_EQ(table.size(), handles.size() - (handles.size() + 2) / 3);
  // A handle that is no longer there has no link.
  EXPECT_EQ(table.FindLink(instances[0]->GetHandle()), nullptr);
  EXPECT_EQ(table.size(), handles.size() - (handles.size() + 2) / 3);
  // A removed instance can come back.
  table.Insert(instances[0].get());
  EXPECT_EQ(table.Find(instances[0]->GetHandle()), instances[0].get());
}

TEST(HandleTableTest, AgreesWithAReferenceUnderInterleavedInsertsAndRemoves) {
  std::vector<InstanceHandle> handles;
  for (InstanceHandle h = 1; h <= 600; ++h) handles.push_back(h * 7919);
  const auto instances = MakeInstances(handles);
  HandleTable table;
  std::vector<bool> present(instances.size(), false);
  // The fixed seed repeats the same sequence of steps in each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  for (int step = 1; step <= 30000; ++step) {
    const size_t i = random() % instances.size();
    // `present` mirrors the table. Each step toggles one entry, so no instance is inserted while
    // it is already there and Remove expects to find its handle.
    if (present[i]) {
      Remove(table, handles[i]);
    } else {
      table.Insert(instances[i].get());
    }
    present[i] = !present[i];
    // Comparing all 600 entries costs far more than one step, so it is done every 1000th step, 30
    // times in all.
    if (step % 1000 != 0) continue;
    size_t count = 0;
    for (size_t j = 0; j < instances.size(); ++j) {
      ASSERT_EQ(table.Find(handles[j]), present[j] ? instances[j].get() : nullptr) << step;
      count += present[j] ? 1 : 0;
    }
    ASSERT_EQ(table.size(), count);
  }
}

TEST(HandleTableTest, ForEachVisitsEveryEntryOnceAndMayDeleteIt) {
  HandleTable table;
  std::set<InstanceHandle> inserted;
  for (InstanceHandle h = 1000; h < 1100; ++h) {
    table.Insert(new TestInstance(h, "T", nullptr));
    inserted.insert(h);
  }
  // A multiset keeps duplicates, so an entry visited twice fails the final comparison; a set would
  // hide it.
  std::multiset<InstanceHandle> visited;
  HandleTable emptied;
  emptied.swap(table);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.Find(1000), nullptr);
  // The callback deletes its argument, so ForEach must not touch an instance once the callback has
  // returned.
  emptied.ForEach([&visited](RovaInstance* instance) {
    visited.insert(instance->GetHandle());
    delete instance;
  });
  EXPECT_EQ(visited, std::multiset<InstanceHandle>(inserted.begin(), inserted.end()));
}

}  // namespace
}  // namespace rova
