// Its own executable, so the grammar table is still empty when it starts.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "compile_support.h"
#include "compiler/grammar.h"

namespace rova {
namespace {

// BuildParseTable returns true only to the call that filled the table, so eight racing threads
// must count one fill, and a later call gets false.
TEST(GrammarOnceTest, ConcurrentFirstUsesFillTheTableOnceAndCompileAlike) {
  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads};
  std::atomic<int> fills{0};
  std::vector<Status> statuses(kThreads);
  std::vector<size_t> type_counts(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // Each thread counts itself in and spins until the last has arrived, so the first calls
      // overlap as closely as possible.
      --waiting;
      while (waiting.load() > 0) {
      }
      if (BuildParseTable()) ++fills;
      RovaCompiler compiler;
      compiler.Compile("t", Units("[Flags] enum E { A, B, }\nconfig C { [Key] int id; }\n"
                                  "struct S { <int, S> m; E[4] e; }"));
      // Each thread writes only its own slot, and the slots are read after the joins, so no lock
      // is needed.
      statuses[i] = compiler.status;
      type_counts[i] = compiler.GetTypeTable().size();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(fills.load(), 1);
  EXPECT_FALSE(BuildParseTable());
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_TRUE(statuses[i].IsOk()) << StatusToText(statuses[i]);
    // The text declares three types, E, C and S; the table holds one more than that.
    EXPECT_EQ(type_counts[i], 4u);
  }
}

}  // namespace
}  // namespace rova
