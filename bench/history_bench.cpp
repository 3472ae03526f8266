// The visited history in a file:
//  - attaching a file of N addresses against the floor of reading the same
//    lines into a std::unordered_set<std::string>, time and memory, side by
//    side in one run;
//  - what a visit costs the GUI thread with the history and without it;
//  - how soon another process sees a visit (median and 99th percentile);
//  - eight processes visiting at once: what was lost or stored twice.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/child_process.h"
#include "urllabel/history.h"
#include "urllabel/urllabel.h"

namespace fs = std::filesystem;
using urllabel::TUrlHistory;
using urllabel::TUrlLabel;

namespace {

// A folder for the run's files, removed at the end.
struct TScratch {
  fs::path Dir;
  TScratch() {
    char tmpl[] = "/tmp/urllabel-history-bench-XXXXXX";
    Dir = mkdtemp(tmpl);
  }
  ~TScratch() { fs::remove_all(Dir); }
};
TScratch& Scratch() {
  static TScratch s;
  return s;
}

// Addresses of the length links usually have, all different.
std::string AddressOf(long i) {
  return "www.example-" + std::to_string(i % 9973) + ".org/page/" + std::to_string(i);
}

// A history file of n addresses, made once per n.
std::string HistoryFile(long n) {
  static std::map<long, std::string> made;
  auto& name = made[n];
  if (name.empty()) {
    name = (Scratch().Dir / ("history-" + std::to_string(n))).string();
    std::ofstream out(name, std::ios::binary);
    out << "#urllabel-history 1\n";
    for (long i = 0; i < n; ++i) out << AddressOf(i) << '\n';
  }
  return name;
}

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The peak resident memory is counted from here: freed memory goes back to
// the system first, so that the peak is what the next step adds.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}
std::size_t Resident(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoul(line.substr(std::strlen(field))) * 1024;
  return 0;
}

// Attaching a history of N addresses against reading its lines into an
// unordered_set: each iteration runs both, the floor first. The registry
// has 100 links, half of them showing a stored address.
void BM_AttachVsUnorderedSet(benchmark::State& state) {
  const long n = state.range(0);
  const std::string file = HistoryFile(n);
  vcl::TComponent owner(nullptr);
  for (long i = 0; i < 100; ++i) {
    auto* link = new TUrlLabel(&owner);
    link->setCaption(i % 2 == 0 ? AddressOf(i * (n / 100)) : "elsewhere.org/" + std::to_string(i));
  }
  double floor = 0, ours = 0;
  std::size_t floorBytes = 0, ourBytes = 0, floorPeak = 0, ourPeak = 0;
  for (auto _ : state) {
    {
      ResetPeak();
      const std::size_t before = HeapInUse();
      const std::size_t rssBefore = Resident("VmRSS:");
      const auto start = std::chrono::steady_clock::now();
      std::unordered_set<std::string> set;
      std::ifstream in(file, std::ios::binary);
      std::string line;
      while (std::getline(in, line)) set.insert(line);
      floor += Seconds(std::chrono::steady_clock::now() - start);
      floorBytes = HeapInUse() - before;
      floorPeak = Resident("VmHWM:") - rssBefore;
      benchmark::DoNotOptimize(set.size());
    }
    {
      ResetPeak();
      const std::size_t before = HeapInUse();
      const std::size_t rssBefore = Resident("VmRSS:");
      const auto start = std::chrono::steady_clock::now();
      TUrlHistory history(*urllabel::UrlBase, file);
      const double took = Seconds(std::chrono::steady_clock::now() - start);
      ours += took;
      state.SetIterationTime(took);
      ourBytes = HeapInUse() - before;
      ourPeak = Resident("VmHWM:") - rssBefore;
      if (history.Count() != static_cast<std::size_t>(n)) state.SkipWithError("not all read");
      if (urllabel::UrlBase->VisitedUrlList()->Count() != 50) state.SkipWithError("not applied");
    }
    urllabel::UrlBase->Reset();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor / iterations * 1e3;
  state.counters["ours_ms"] = ours / iterations * 1e3;
  state.counters["ratio"] = ours / floor;
  state.counters["floor_MB"] = static_cast<double>(floorBytes) / 1e6;
  state.counters["ours_MB"] = static_cast<double>(ourBytes) / 1e6;
  state.counters["floor_peak_MB"] = static_cast<double>(floorPeak) / 1e6;
  state.counters["ours_peak_MB"] = static_cast<double>(ourPeak) / 1e6;
}
BENCHMARK(BM_AttachVsUnorderedSet)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One visit of a new address, as a click makes it: the registry's work and,
// with the history, the line stored in the file. Arg 1: with the history.
void BM_Visit(benchmark::State& state) {
  const bool withHistory = state.range(0) != 0;
  const std::string file = (Scratch().Dir / ("visits-" + std::to_string(state.range(0)))).string();
  std::unique_ptr<TUrlHistory> history;
  if (withHistory) history = std::make_unique<TUrlHistory>(*urllabel::UrlBase, file);
  vcl::TComponent owner(nullptr);
  auto* link = new TUrlLabel(&owner);
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(state.max_iterations));
  long i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    link->setVisited(false);
    link->setCaption("visit.example.org/" + std::to_string(i++));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    link->setVisited(true);
    times.push_back(Seconds(std::chrono::steady_clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  state.counters["median_us"] = times[times.size() / 2] * 1e6;
  state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
  state.counters["max_us"] = times.back() * 1e6;
  state.counters["over_1ms"] =
      static_cast<double>(times.end() - std::upper_bound(times.begin(), times.end(), 1e-3));
  history.reset();
  fs::remove(file);
}
BENCHMARK(BM_Visit)->Arg(0)->Arg(1)->Iterations(5000);

long long Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// A visit here, seen by another process attached in shared mode: from just
// before the visit to the moment the other process's link turned visited.
void BM_CrossProcessLatency(benchmark::State& state) {
  const std::string file = (Scratch().Dir / "shared").string();
  TUrlHistory history(*urllabel::UrlBase, file, {urllabel::hmShared, {}, {}});
  testing_support::TChildProcess peer(HISTORY_PEER_PATH, {file, "--shared", "--echo"});
  if (peer.Ask("count").rfind("count", 0) != 0) return state.SkipWithError("peer not ready");
  peer.Send("watch");
  vcl::TComponent owner(nullptr);
  std::vector<double> latencies;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      auto* link = new TUrlLabel(&owner);
      const std::string address = "latency.example.org/" + std::to_string(i);
      link->setCaption(address);
      const long long start = Now();
      link->setVisited(true);
      const std::string line = peer.Line(2000);
      if (line.rfind("arrived " + address + " ", 0) != 0)
        return state.SkipWithError(("unexpected: " + line).c_str());
      latencies.push_back(
          static_cast<double>(std::stoll(line.substr(line.rfind(' ') + 1)) - start));
      delete link;
    }
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["visits"] = static_cast<double>(latencies.size());
  state.counters["median_ms"] = latencies[latencies.size() / 2] / 1e6;
  state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100] / 1e6;
  state.counters["max_ms"] = latencies.back() / 1e6;
  peer.Finish();
}
BENCHMARK(BM_CrossProcessLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

// Eight processes visit 1,000 addresses each at once, every other one of
// their first thousand an address all of them visit. Counted in the file
// afterwards: addresses missing, and lines naming an address again.
void BM_EightWriters(benchmark::State& state) {
  constexpr int kWriters = 8, kVisits = 1000, kCommon = 250;
  double lost = 0, duplicated = 0;
  for (auto _ : state) {
    const std::string file = (Scratch().Dir / "eight").string();
    fs::remove(file);
    std::vector<std::unique_ptr<testing_support::TChildProcess>> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.push_back(std::make_unique<testing_support::TChildProcess>(
          HISTORY_PEER_PATH,
          std::vector<std::string>{file, "--shared", "--visit-range", "w" + std::to_string(w) + "-",
                                   std::to_string(kVisits), "--common", std::to_string(kCommon)}));
    for (auto& w : writers)
      if (w->Finish() != 0) return state.SkipWithError("a writer failed");
    state.PauseTiming();
    std::set<std::string> expected;
    for (int w = 0; w < kWriters; ++w)
      for (int i = 0; i < kVisits; ++i)
        expected.insert(i % 2 == 1 && i / 2 < kCommon
                            ? "common" + std::to_string(i / 2)
                            : "w" + std::to_string(w) + "-" + std::to_string(i));
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // the header
    std::multiset<std::string> found;
    while (std::getline(in, line)) found.insert(line);
    const std::set<std::string> distinct(found.begin(), found.end());
    duplicated += static_cast<double>(found.size() - distinct.size());
    for (const auto& e : expected) lost += distinct.count(e) == 0;
    state.counters["addresses"] = static_cast<double>(expected.size());
    state.ResumeTiming();
  }
  state.counters["visits"] = kWriters * kVisits;
  state.counters["lost"] = lost;
  state.counters["duplicated"] = duplicated;
}
BENCHMARK(BM_EightWriters)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  urllabel::InitializeModule();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  urllabel::FinalizeModule();
  return 0;
}
