/*
 * Provides a minimal instance for tests of reference counting and destruction, with helpers that
 * register it and find it again. Its serialising methods are stubs.
 */
#pragma once

#include <string>
#include <vector>

#include "core/instance.h"
#include "core/runtime.h"

namespace rova::testing {

// Stands in for the concrete instance classes: it holds references on its
// children and releases them when destroyed, as every instance does.
class TestInstance : public RovaInstance {
 public:
  // `destroyed` may be null. Otherwise it is borrowed and must outlive the instance, whose
  // destructor writes to it.
  TestInstance(InstanceHandle handle, std::string meta_name, std::vector<std::string>* destroyed)
      : RovaInstance(handle), meta_name_(std::move(meta_name)), destroyed_(destroyed) {}
  // The name is recorded before the children are released, so a parent comes before its children
  // in the list.
  ~TestInstance() override {
    if (destroyed_ != nullptr) destroyed_->push_back(meta_name_);
    for (InstanceHandle child : children_) GetRuntime().ReleaseObject(child);
  }

  // Each call takes one reference, which the destructor gives back, so adopting a child twice is
  // balanced by two releases.
  void AdoptChild(InstanceHandle child) {
    GetRuntime().RetainObject(child);
    children_.push_back(child);
  }

  RovaInstanceType GetInstanceType() const override { return RovaInstanceType::INSTANCE_OBJECT; }
  std::string GetMetaName() const override { return meta_name_; }
  void WriteJson(JsonWriter& writer) const override { writer.Null(); }
  void ReadJson(const JsonValue&) override {}
  uint64_t ProtobufByteSize(uint32_t, bool, bool) const override { return 0; }
  void WriteProtobuf(ProtoOutput&, uint32_t, bool) const override {}
  uint32_t ReadProtobuf(ProtoInput&) override { return 0; }

 private:
  std::string meta_name_;
  std::vector<std::string>* destroyed_;
  std::vector<InstanceHandle> children_;
};

// Creates and registers a TestInstance the way every creating worker does.
inline InstanceHandle NewTestInstance(const std::string& meta_name,
                                      std::vector<std::string>* destroyed = nullptr) {
  RovaRuntime& runtime = GetRuntime();
  const InstanceHandle handle = runtime.DrawHandle();
  runtime.RegisterInstance(handle, new TestInstance(handle, meta_name, destroyed));
  return handle;
}

// The cast is unchecked: the handle must name a TestInstance. For an unknown handle the result is
// null.
inline TestInstance* FindTestInstance(InstanceHandle handle) {
  return static_cast<TestInstance*>(GetRuntime().FindInstance(handle));
}

}  // namespace rova::testing
