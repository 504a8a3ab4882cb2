// Load plus Link of a schema whose types form a reference tree: the cost
// should grow about linearly with the number of types.
#include <benchmark/benchmark.h>

#include <string>

#include "core/runtime.h"

namespace {

// Type i > 0 refers to its parent (i - 1) / 2 through a field, an array and a
// map, so every type has edges and the tree is as deep as log2(count).
std::string ReferenceTreeSchema(int count) {
  std::string text;
  text.reserve(static_cast<size_t>(count) * 120);
  for (int i = 0; i < count; ++i) {
    text += "struct Tree.Node" + std::to_string(i) + " {\n  int id;\n  string name;\n";
    if (i > 0) {
      const std::string parent = "Tree.Node" + std::to_string((i - 1) / 2);
      text += "  " + parent + " parent;\n  " + parent + "[] siblings;\n  <int, " + parent +
              "> by_id;\n";
    }
    text += "}\n";
  }
  return text;
}

void BM_LoadAndLink(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string schema = ReferenceTreeSchema(count);
  rova::RovaRuntime& runtime = rova::GetRuntime();
  for (auto _ : state) {
    runtime.Clear();
    const bool loaded = runtime.Load("tree.rova", schema).IsOk();
    const bool linked = runtime.Link();
    if (!loaded || !linked) state.SkipWithError("schema did not link");
  }
  state.SetComplexityN(count);
  state.counters["types"] = count;
}
BENCHMARK(BM_LoadAndLink)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
