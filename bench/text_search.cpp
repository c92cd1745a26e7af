// The compiled Boyer-Moore search against the C library's memmem and
// std::search, over the same 16 MiB of message-like text with the pattern
// only near its end, so every run walks the whole text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "foundation/util/text_search.h"

namespace {

// Builds the text once, on the first call, and shares it among the benchmarks below. Each of them
// calls this before its timed loop, so the building is not measured. The fixed seed makes every
// run search the same words.
const std::string& corpus() {
  static const std::string text = [] {
    const char* words[] = {"Hello", "All", "the", "tosser", "echomail", "netmail", "Sysop", "node",
                           "FidoNet", "message", "area", "reply", "quote", "origin", "kludge", "JAM",
                           "Squish", "packet", "mailer", "BBS", "is", "and", "of", "to", "a", "in"};
    std::mt19937 rng(7);
    std::string t;
    t.reserve(16u << 20);
    size_t col = 0;
    while (t.size() < (16u << 20)) {
      const char* w = words[rng() % (sizeof words / sizeof *words)];
      t += w;
      col += std::strlen(w);
      // A line ends once it passes 70 columns. Seven times in eight the break is a single "\r";
      // otherwise an empty line and a quote prefix follow.
      if (col > 70) {
        t += rng() % 8 ? "\r" : "\r\r> ";
        col = 0;
      } else {
        t += ' ';
        ++col;
      }
    }
    // The last word or separator can overshoot 16 MiB, so the text is cut to the exact size. The
    // needle then replaces as many bytes as it has itself, which keeps that size and puts the
    // match at 16777216 - 4096 = 16773120.
    t.resize(16u << 20);
    const std::string needle = "Kestro Msg Editor";
    t.replace(t.size() - 4096, needle.size(), needle);
    return t;
  }();
  return text;
}

// Must stay equal to `needle` in corpus(), or the case-sensitive searches find no match.
const char pattern[] = "Kestro Msg Editor";

void BM_BoyerMoore(benchmark::State& state) {
  const std::string& t = corpus();
  bm_search rec;
  // The pattern is prepared once, outside the loop, so only the search itself is timed.
  bm_search_init(rec, pattern, false);
  for (auto _ : state) benchmark::DoNotOptimize(bm_search_find(rec, t.data(), t.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

void BM_BoyerMooreIgnoreCase(benchmark::State& state) {
  const std::string& t = corpus();
  bm_search rec;
  // Spelled in another case than the text, so the match is found only by ignoring case.
  bm_search_init(rec, "kestro MSG editor", true);
  for (auto _ : state) benchmark::DoNotOptimize(bm_search_find(rec, t.data(), t.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

void BM_Memmem(benchmark::State& state) {
  const std::string& t = corpus();
  const size_t n = std::strlen(pattern);
  // memmem gets the bare pattern on each call, so whatever preparation it does counts in its time.
  for (auto _ : state) benchmark::DoNotOptimize(memmem(t.data(), t.size(), pattern, n));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

void BM_StdSearch(benchmark::State& state) {
  const std::string& t = corpus();
  const char* p = pattern;
  const char* pe = pattern + std::strlen(pattern);
  for (auto _ : state) benchmark::DoNotOptimize(std::search(t.data(), t.data() + t.size(), p, pe));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

void BM_StdSearchIgnoreCase(benchmark::State& state) {
  const std::string& t = corpus();
  const char* p = pattern;
  const char* pe = pattern + std::strlen(pattern);
  // Folds both characters at each comparison, ASCII letters only: 'k' (107) less 32 is 'K' (75).
  auto eq = [](char a, char b) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    return up(a) == up(b);
  };
  for (auto _ : state) benchmark::DoNotOptimize(std::search(t.data(), t.data() + t.size(), p, pe, eq));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

}  // namespace

BENCHMARK(BM_BoyerMoore);
BENCHMARK(BM_BoyerMooreIgnoreCase);
BENCHMARK(BM_Memmem);
BENCHMARK(BM_StdSearch);
BENCHMARK(BM_StdSearchIgnoreCase);
