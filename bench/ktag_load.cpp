// Bulk loading of message numbers into a KTag, the way the scans of an area
// fill it: appended in base order then sorted, and added one by one in
// ascending order. Both must stay O(n log n) up to a million numbers; the
// reported complexity fit shows it.
#include "foundation/util/ktag.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint32_t> Shuffled(int64_t n) {
  std::vector<uint32_t> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint32_t>(i + 1);
  std::mt19937 rng(12345);
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

// Numbers in random base order, appended, sorted and freed of duplicates.
void BM_AppendSort(benchmark::State& state) {
  const std::vector<uint32_t> nums = Shuffled(state.range(0));
  for (auto _ : state) {
    KTag t;
    for (uint32_t v : nums) t.append(v);
    t.sort();
    t.elim_dups();
    benchmark::DoNotOptimize(t.entries());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AppendSort)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

// Numbers that arrive in ascending order (an index read front to back), each
// inserted at its place with a search.
void BM_AddAscending(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    KTag t;
    for (uint32_t v = 1; v <= n; ++v) t.add(v);
    benchmark::DoNotOptimize(t.entries());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddAscending)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

// A full list searched for every one of its numbers.
void BM_IndexOf(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  KTag t;
  for (uint32_t v = 1; v <= n; ++v) t.append(v * 3);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (uint32_t v = 1; v <= n; ++v) sum += t.index_of(v * 3);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IndexOf)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
