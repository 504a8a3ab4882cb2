/*
 * Runs eight threads against the runtime at once, meant to be built with a race detector but also
 * checking results itself. In the first test the threads build trees that share leaves, serialise
 * them, read them back and release them; in the second, code generation runs beside instance work.
 * The schema is loaded and linked before the threads start and cleared after they are joined.
 * Different threads may retain, release and store the same instance, but other calls on one
 * instance must not overlap, so shared leaves are taken out of a tree before it is serialised.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "rovart/rova_api.h"

namespace {

constexpr char kSchemaPath[] = "concurrency.schema";
constexpr char kSchema[] = R"(
enum Conc.Color {
  RED,
  GREEN = 5,
}

struct Conc.Leaf {
  int value;
  string label;
}

struct Conc.Node {
  string name;
  int id;
  long big;
  Conc.Color color;
  Conc.Leaf leaf;
  Conc.Leaf[] leaves;
  <string, Conc.Leaf> by_name;
  <int, long> numbers;
  string[] tags;
}
)";

constexpr int kThreads = 8;
constexpr int kRounds = 40;

// Log lines come from every thread at once (the broken text below fails to
// compile on each); they are counted, not shown.
std::atomic<int> g_log_lines{0};
void CountLogLine(int32_t, const char*) { g_log_lines.fetch_add(1); }

// The slot carries the address of the characters and owns nothing, so `text` must live until the
// call that takes the slot returns. A temporary made from a literal in the argument list does.
RovaValueSlot Text(const std::string& text) { return reinterpret_cast<uintptr_t>(text.c_str()); }

std::string Json(InstanceHandle handle) {
  const char* json = RovaAPI_SerializeToJson(handle);
  // Building a std::string from a null pointer is undefined, so a null result becomes an empty
  // string.
  return json == nullptr ? std::string() : json;
}

std::string Protobuf(InstanceHandle handle) {
  const RovaBuffer bytes = RovaAPI_SerializeToProtobuf(handle);
  // Protobuf bytes can contain zeros, so the copy goes by length and not up to a terminator.
  return std::string(reinterpret_cast<const char*>(bytes.data), static_cast<size_t>(bytes.length));
}

std::string CSharp(const char* text) {
  const RovaBuffer code = RovaAPI_GenerateCSharpCode(kSchemaPath, text);
  return std::string(reinterpret_cast<const char*>(code.data), static_cast<size_t>(code.length));
}

// One thread's tree, every text in it naming the thread and the round, and
// `shared` (an instance other threads hold too) stored in three places.
InstanceHandle BuildTree(int thread, int round, InstanceHandle shared) {
  const std::string tag = "thread " + std::to_string(thread) + " round " + std::to_string(round);
  const InstanceHandle node = RovaAPI_NewObject("Conc.Node");
  // This reference passes to the caller, who must release the returned node.
  RovaAPI_RetainObject(node);
  RovaAPI_SetFieldValue(node, "name", Text(tag));
  RovaAPI_SetFieldValue(node, "id", static_cast<uint32_t>(thread));
  // From round 1 on the value is at least 2^40, so a `long` cut to 32 bits would not survive.
  RovaAPI_SetFieldValue(node, "big", static_cast<uint64_t>(round) << 40);
  RovaAPI_SetFieldValue(node, "color", 5);
  const InstanceHandle leaf = RovaAPI_GetFieldValue(node, "leaf");
  RovaAPI_SetFieldValue(leaf, "value", static_cast<uint32_t>(round));
  RovaAPI_SetFieldValue(leaf, "label", Text(tag));

  const InstanceHandle leaves = RovaAPI_GetFieldValue(node, "leaves");
  RovaAPI_ResizeArray(leaves, 3);
  for (int i = 0; i < 2; ++i) {
    const InstanceHandle item = RovaAPI_NewObject("Conc.Leaf");
    RovaAPI_SetFieldValue(item, "value", static_cast<uint32_t>(i));
    RovaAPI_SetArrayItemValue(leaves, i, item);
  }
  // The array and, under the key "shared", the map below each refer to the same leaf that other
  // threads are storing in their own trees.
  RovaAPI_SetArrayItemValue(leaves, 2, shared);

  const InstanceHandle by_name = RovaAPI_GetFieldValue(node, "by_name");
  RovaAPI_SetMapItemValue(by_name, Text(tag), RovaAPI_NewObject("Conc.Leaf"));
  RovaAPI_SetMapItemValue(by_name, Text("shared"), shared);
  const InstanceHandle numbers = RovaAPI_GetFieldValue(node, "numbers");
  // Thread 2 writes the keys 0, 2, 4, 6 and 8, while thread 0 writes key 0 five times.
  for (int i = 0; i < 5; ++i) RovaAPI_SetMapItemValue(numbers, i * thread, i);
  const InstanceHandle tags = RovaAPI_GetFieldValue(node, "tags");
  RovaAPI_ResizeArray(tags, 1);
  RovaAPI_SetArrayItemValue(tags, 0, Text(tag));
  return node;
}

// Takes `shared` out of the tree again, so that only the thread's own
// instances are serialised (calls on one instance must not overlap).
void DetachShared(InstanceHandle node) {
  // Storing 0 empties the slot but keeps the array at three elements.
  RovaAPI_SetArrayItemValue(RovaAPI_GetFieldValue(node, "leaves"), 2, 0);
  RovaAPI_RemoveMapKey(RovaAPI_GetFieldValue(node, "by_name"), Text("shared"));
}

class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RovaAPI_Redirect(CountLogLine);
    RovaAPI_Clear();
    ASSERT_TRUE(RovaAPI_Load(kSchemaPath, kSchema));
    ASSERT_TRUE(RovaAPI_Link());
    // Read after the link, so objects the link itself creates belong to the baseline.
    baseline_ = RovaAPI_GetObjectsCount();
    // Generated before any thread starts, as the reference for the concurrent results.
    expected_csharp_ = CSharp(kSchema);
    ASSERT_FALSE(expected_csharp_.empty());
  }

  void TearDown() override {
    RovaAPI_Clear();
    RovaAPI_Redirect(nullptr);
  }

  // What one thread does in one round; the failures it finds go to `errors`.
  void RunRound(int thread, int round, InstanceHandle shared, std::vector<std::string>& errors) {
    const InstanceHandle node = BuildTree(thread, round, shared);
    // Changes the leaf's count while other threads do the same. The new tree and the host still
    // hold the leaf, so this release cannot destroy it.
    RovaAPI_RetainObject(shared);
    RovaAPI_ReleaseObject(shared);
    DetachShared(node);
    const std::string tag = "thread " + std::to_string(thread) + " round " + std::to_string(round);

    // The result strings are the thread's own: other threads serialising and
    // generating in the meantime leave them as they were.
    const char* json_pointer = RovaAPI_SerializeToJson(node);
    // Keeps a copy beside the raw pointer, so the check further down can tell whether the text
    // behind the pointer has changed.
    const std::string json = json_pointer;
    if (json.find(tag) == std::string::npos) errors.push_back("foreign JSON: " + json);
    const RovaBuffer protobuf_buffer = RovaAPI_SerializeToProtobuf(node);
    const std::string protobuf(reinterpret_cast<const char*>(protobuf_buffer.data),
                               static_cast<size_t>(protobuf_buffer.length));
    if (CSharp(kSchema) != expected_csharp_) errors.push_back("C# differs");
    const char* meta_name = RovaAPI_GetInstanceMetaName(node);
    // Must run before this thread serialises to JSON again, since only other kinds of calls have
    // come in between. The Protobuf check below depends on the same order.
    if (json != json_pointer) errors.push_back("JSON result string changed under the thread");
    if (std::string(meta_name) != "Conc.Node") errors.push_back("meta name result string changed");
    if (protobuf.compare(0, protobuf.size(), reinterpret_cast<const char*>(protobuf_buffer.data),
                         static_cast<size_t>(protobuf_buffer.length)) != 0) {
      errors.push_back("protobuf result string changed under the thread");
    }

    const InstanceHandle from_json = RovaAPI_DeserializeObjectFromJson(json.c_str(), "Conc.Node");
    RovaAPI_RetainObject(from_json);
    if (Json(from_json) != json) errors.push_back("JSON round trip differs");
    const InstanceHandle from_protobuf = RovaAPI_DeserializeObjectFromProtobuf(
        reinterpret_cast<const uint8_t*>(protobuf.data()), static_cast<int32_t>(protobuf.size()),
        "Conc.Node");
    RovaAPI_RetainObject(from_protobuf);
    // Comparing whole byte strings also requires that the entries of `numbers` come back in the
    // same order.
    if (Protobuf(from_protobuf) != protobuf) errors.push_back("protobuf round trip differs");
    if (std::string(RovaAPI_GetInstanceMetaName(from_protobuf)) != "Conc.Node") {
      errors.push_back("meta name differs");
    }

    // Each of the three holds exactly one reference, from BuildTree or from the retains above. A
    // release left out here would show in the objects count at the end of the test.
    for (InstanceHandle handle : {node, from_json, from_protobuf}) RovaAPI_ReleaseObject(handle);
  }

  uint32_t baseline_ = 0;
  std::string expected_csharp_;
};

TEST_F(ConcurrencyTest, ThreadsBuildSerializeAndReleaseTreesWithSharedChildren) {
  // Each shared leaf is held by the host and, at times, by several threads'
  // trees at once.
  std::vector<InstanceHandle> shared;
  for (int i = 0; i < 2; ++i) {
    shared.push_back(RovaAPI_NewObject("Conc.Leaf"));
    // The host's own reference keeps the leaf alive when no tree holds it for a moment.
    RovaAPI_RetainObject(shared.back());
  }
  // Sized before the threads start, so each one writes to its own element without a lock and the
  // outer vector never moves.
  std::vector<std::vector<std::string>> errors(kThreads);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([this, thread, &shared, &errors] {
      for (int round = 0; round < kRounds; ++round) {
        // With two leaves, the even threads share one and the odd threads the other, four threads
        // to a leaf.
        RunRound(thread, round, shared[thread % shared.size()], errors[thread]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int thread = 0; thread < kThreads; ++thread) {
    // The text after `<<` is evaluated only when the check fails, so `front()` is not called on an
    // empty list.
    EXPECT_TRUE(errors[thread].empty()) << "thread " << thread << ": " << errors[thread].front();
  }
  // Every reference the threads took on the shared leaves was given back.
  EXPECT_EQ(RovaAPI_GetObjectsCount(), baseline_ + shared.size());
  for (InstanceHandle leaf : shared) RovaAPI_ReleaseObject(leaf);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), baseline_);
}

TEST_F(ConcurrencyTest, CodeGenerationRunsBesideInstanceWork) {
  std::vector<std::string> generated(kThreads);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([thread, &generated] {
      for (int round = 0; round < kRounds; ++round) {
        // Even threads generate code and odd ones work on instances, so both kinds of work
        // overlap.
        if (thread % 2 == 0) {
          generated[thread] = CSharp(kSchema);
          // A text that does not compile answers no result on every thread.
          if (RovaAPI_GenerateCSharpCode(kSchemaPath, "struct {").data != nullptr) {
            generated[thread] = "broken text compiled";
          }
        } else {
          const InstanceHandle node = RovaAPI_NewObject("Conc.Node");
          RovaAPI_RetainObject(node);
          RovaAPI_SerializeToJson(node);
          RovaAPI_ReleaseObject(node);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Steps by two because the odd threads generate nothing and their strings stay empty.
  for (int thread = 0; thread < kThreads; thread += 2) {
    EXPECT_EQ(generated[thread], expected_csharp_) << "thread " << thread;
  }
  // The four generating threads each compile the broken text 40 times, so at least 4 * 40 = 160
  // lines must have been logged. It is a lower bound because the counter is not reset between
  // tests and one failure may log several lines.
  EXPECT_GE(g_log_lines.load(), kThreads / 2 * kRounds);
  EXPECT_EQ(RovaAPI_GetObjectsCount(), baseline_);
}

}  // namespace
