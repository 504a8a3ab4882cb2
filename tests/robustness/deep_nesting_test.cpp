/*
 * Builds a tree as deep as the linker allows, converts it to JSON and Protobuf and back, and
 * destroys it, all on a thread with a small stack. Recursion that uses too much stack per level
 * would end the process here. Loading and linking happen beforehand on the calling thread, and the
 * objects count must return to its value after the link.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#if !defined(_WIN32)
#include <pthread.h>
#endif

#include "rovart/rova_api.h"

namespace {

// The deepest chain the linker takes: type i holds type i + 1.
std::string DeepestChain() {
  constexpr int kDepth = 1000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) {
    text += "struct Chain.T" + std::to_string(i) + " { ";
    text += i + 1 < kDepth ? "Chain.T" + std::to_string(i + 1) + " next; }\n" : "int last; }\n";
  }
  return text;
}

// Runs `body` on a thread with a 1 MiB stack, the default of a Windows thread.
template <typename Body>
void OnSmallStack(Body body) {
#if defined(_WIN32)
  std::thread(body).join();
#else
  // std::thread offers no way to set a stack size, hence pthreads here.
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  // Without captures the lambda converts to the function pointer pthread_create needs. `body` is
  // passed by address, which stays valid because the join comes before this function returns.
  auto run = [](void* argument) -> void* {
    (*static_cast<Body*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
#endif
}

TEST(DeepNestingTest, TheDeepestLinkableTreeLivesOnASmallStack) {
  RovaAPI_Clear();
  ASSERT_TRUE(RovaAPI_Load("chain", DeepestChain().c_str()));
  ASSERT_TRUE(RovaAPI_Link());
  const uint32_t metadata_count = RovaAPI_GetObjectsCount();
  bool round_trip = false;
  OnSmallStack([&round_trip] {
    const InstanceHandle root = RovaAPI_NewObject("Chain.T0");
    RovaAPI_RetainObject(root);
    const std::string json = RovaAPI_SerializeToJson(root);
    const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(root);
    const InstanceHandle from_json = RovaAPI_DeserializeObjectFromJson(json.c_str(), "Chain.T0");
    const InstanceHandle from_bytes =
        RovaAPI_DeserializeObjectFromProtobuf(bytes.data, bytes.length, "Chain.T0");
    round_trip = from_json != 0 && from_bytes != 0 && json == RovaAPI_SerializeToJson(from_json);
    // A new object has no holder yet, so this retain and release pair is what destroys it.
    RovaAPI_RetainObject(from_json);
    RovaAPI_ReleaseObject(from_json);
    RovaAPI_RetainObject(from_bytes);
    RovaAPI_ReleaseObject(from_bytes);
    RovaAPI_ReleaseObject(root);
  });
  EXPECT_TRUE(round_trip);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), metadata_count);
  RovaAPI_Clear();
}

}  // namespace
