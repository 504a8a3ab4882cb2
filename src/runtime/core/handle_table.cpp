/*
 * Finds, adds and removes instances by walking and relinking the chains that start in `buckets_`.
 * The bucket count stays 2^bucket_bits_, which BucketOf relies on, so Grow and swap change both
 * together. Instances are not deleted here.
 */
#include "core/handle_table.h"

#include <utility>

#include "core/hash_map.h"

namespace rova {

HandleTable::HandleTable() : buckets_(size_t{1} << kInitialBucketBits, nullptr) {}

size_t HandleTable::BucketOf(InstanceHandle handle) const {
  constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;  // 2^64 / phi
  // The top bits of the product pick the bucket: 3 bucket bits shift by 61 and give 0 to 7.
  return static_cast<size_t>((Fnv1aLittleEndian(handle, 8) * kGoldenRatio) >> (64 - bucket_bits_));
}

RovaInstance* HandleTable::Find(InstanceHandle handle) const {
  RovaInstance* instance = buckets_[BucketOf(handle)];
  while (instance != nullptr && instance->GetHandle() != handle) {
    instance = instance->next_in_table_;
  }
  return instance;
}

RovaInstance** HandleTable::FindLink(InstanceHandle handle) {
  // A link is the bucket head or the previous instance's next_in_table_, so Unlink needs no
  // special case for the first.
  RovaInstance** link = &buckets_[BucketOf(handle)];
  while (*link != nullptr && (*link)->GetHandle() != handle) link = &(*link)->next_in_table_;
  return *link == nullptr ? nullptr : link;
}

void HandleTable::Unlink(RovaInstance** link) {
  *link = (*link)->next_in_table_;
  --size_;
}

void HandleTable::PushFront(RovaInstance* instance) {
  RovaInstance*& head = buckets_[BucketOf(instance->GetHandle())];
  instance->next_in_table_ = head;
  head = instance;
}

void HandleTable::Insert(RovaInstance* instance) {
  if (size_ + 1 > buckets_.size()) Grow();
  PushFront(instance);
  ++size_;
}

void HandleTable::Grow() {
  std::vector<RovaInstance*> old(buckets_.size() * 2, nullptr);
  old.swap(buckets_);
  // Must precede the PushFront calls, whose BucketOf has to use the doubled count.
  ++bucket_bits_;
  for (RovaInstance* head : old) {
    for (RovaInstance* instance = head; instance != nullptr;) {
      // Read first, because PushFront overwrites this link.
      RovaInstance* next = instance->next_in_table_;
      PushFront(instance);
      instance = next;
    }
  }
}

void HandleTable::swap(HandleTable& other) {
  buckets_.swap(other.buckets_);
  std::swap(bucket_bits_, other.bucket_bits_);
  std::swap(size_, other.size_);
}

}  // namespace rova
