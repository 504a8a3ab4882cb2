#pragma once

// The two data sets of the peer benchmark, built alike on every side:
// RovaRT through its exported functions, protoc's generated classes, and
// DynamicMessage over a pool parsed at run time from the same .proto.

#include <cstdint>
#include <memory>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>

#include "peer_bench.pb.h"
#include "rovart/rova_api.h"

namespace rova_bench {

constexpr int kChildCount = 1000;
constexpr int kNameCount = 1000;
constexpr int kLootCount = 100;

// Value words as the host packs them: 32-bit values in the low half.
inline RovaValueSlot IntSlot(int32_t value) { return static_cast<uint32_t>(value); }
RovaValueSlot FloatSlot(float value);
RovaValueSlot DoubleSlot(double value);
inline RovaValueSlot TextSlot(const char* text) {
  return static_cast<RovaValueSlot>(reinterpret_cast<uintptr_t>(text));
}

// Loads and links the RovaRT schema equivalent to peer_bench.proto.
bool LinkRovaSchema();

void FillFlat(bench_peer::Flat& message);
void FillGame(bench_peer::GameData& message);
// Retained once, as a host keeps what it makes.
InstanceHandle NewRovaFlat();
InstanceHandle NewRovaGame();

std::string DeterministicBytes(const google::protobuf::Message& message);
std::string RovaBytes(InstanceHandle handle);

// The DynamicMessage peer: the .proto parsed at run time into its own pool.
class DynamicPeer {
 public:
  // False when the .proto at `proto_path` cannot be read or built.
  bool Build(const std::string& proto_path);
  const google::protobuf::Message& Prototype(const std::string& message_name);

 private:
  google::protobuf::DescriptorPool pool_;
  std::unique_ptr<google::protobuf::DynamicMessageFactory> factory_;
};

}  // namespace rova_bench
