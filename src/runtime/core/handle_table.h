#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/instance.h"

namespace rova {

// Every registered instance by handle. A chained hash table whose chains run
// through the instances themselves: registering allocates nothing, and a
// lookup touches only its bucket and the instances of that bucket, the one
// it finds included, which the caller is about to use anyway. FNV-1a over the
// handle's 8 bytes, least significant first; 8 buckets at creation, doubled
// whenever the entries would outnumber them (maximum load factor 1.0).
// Not locked: the runtime guards it.
class HandleTable {
 public:
  HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Null when no instance is registered under `handle`.
  RovaInstance* Find(InstanceHandle handle) const;
  // The link that points at the instance registered under `handle`, null
  // when there is none; valid until the table next changes. A lookup whose
  // answer may be taken out then needs no second walk.
  RovaInstance** FindLink(InstanceHandle handle);
  // Takes the instance that `link` points at out of the table.
  void Unlink(RovaInstance** link);
  // Under the instance's own handle, which must not be registered yet.
  void Insert(RovaInstance* instance);
  size_t size() const { return size_; }
  size_t bucket_count() const { return buckets_.size(); }
  void swap(HandleTable& other);

  template <typename Visit>
  void ForEach(Visit visit) const {
    for (RovaInstance* head : buckets_) {
      for (RovaInstance* instance = head; instance != nullptr;) {
        // Read the link first: the visitor may delete the instance.
        RovaInstance* next = instance->next_in_table_;
        visit(instance);
        instance = next;
      }
    }
  }

 private:
  static constexpr unsigned kInitialBucketBits = 3;

  size_t BucketOf(InstanceHandle handle) const;
  // Makes the instance the head of its bucket's chain; the count is the
  // caller's.
  void PushFront(RovaInstance* instance);
  void Grow();

  // The hash is spread over the buckets by Fibonacci hashing: FNV-1a's own
  // top bits crowd handles that differ in their low bytes only, the usual
  // ones, into a few buckets.
  std::vector<RovaInstance*> buckets_;
  unsigned bucket_bits_ = kInitialBucketBits;
  size_t size_ = 0;
};

}  // namespace rova
