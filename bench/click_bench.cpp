// What a click on a link costs the GUI thread when the desktop's handler for
// the link starts and then sleeps: 1,000 clicks, time per click, and the
// children and threads of ours alive afterwards. The baseline is a click
// whose shell request is replaced by a function that starts nothing.
//
//   click_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/process_env.h"
#include "support/recording_desktop.h"
#include "urllabel/urllabel.h"
#include "vcl/shellapi.h"

namespace {

using testing_support::ChildrenOfUs;
using testing_support::ThreadsOfUs;

void Clicks(benchmark::State& state, bool realShell) {
  urllabel::InitializeModule();
  auto& desktop = testing_support::TRecordingDesktop::Get(BENCH_OPENER_DIR);
  (void)desktop;
  // The handler records nothing and sleeps two seconds after it started.
  unsetenv("OPENER_LOG");
  setenv("OPENER_SLEEP", "2", 1);
  std::unique_ptr<vcl::TScopedShellExecute> hook;
  if (!realShell)
    hook = std::make_unique<vcl::TScopedShellExecute>(
        [](std::intptr_t, const std::string&, const std::string&, const std::string*,
           const std::string&, int) { return vcl::SE_OK; });
  urllabel::TUrlLabel link(nullptr);
  link.setLinkType(urllabel::ltHttp);
  link.setCaption("www.example.org/bench");
  int failures = 0;
  link.setOnAfterExecuted(
      urllabel::TAfterExecuteEvent([&](vcl::TObject*, std::int32_t r) { failures += r <= 32; }));
  link.Click();  // GIO reads the association data once
  const int threadsBefore = ThreadsOfUs();
  double slowest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    link.Click();
    slowest = std::max(
        slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  state.counters["slowest_ms"] = slowest;
  state.counters["failures"] = failures;
  state.counters["children_after"] = ChildrenOfUs();
  state.counters["threads_before"] = threadsBefore;
  state.counters["threads_after"] = ThreadsOfUs();
}

void BM_ClickWithoutStarting(benchmark::State& state) {
  Clicks(state, false);
}
void BM_ClickStartingASleepingHandler(benchmark::State& state) {
  Clicks(state, true);
}

BENCHMARK(BM_ClickWithoutStarting)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickStartingASleepingHandler)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
