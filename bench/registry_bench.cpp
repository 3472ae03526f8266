// The visited-state registry: the module's indexed engine (reFast) against
// the literal model the tests hold it to (reLiteral) in the same run. The
// literal engine runs only where it ends in reasonable time; its cost grows
// with the square of the controls.
//
//   registry_bench --benchmark_counters_tabular=true
//
// Counters: "per_control" is the heap the registry takes while N controls are
// attached to it (its indexes and its address lists), divided by N (bytes).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/registry_engines.h"
#include "urllabel/urllabel.h"
#include "vcl/forms.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

using namespace urllabel;
using testing_support::reFast;
using testing_support::reLiteral;
using testing_support::TRegistryEngine;

namespace {

// A root without a window: the links are read without being parented, so
// the read measures construction, streaming and the registry.
class TLinkPage : public vcl::TComponent {
  VCL_DECLARE_CLASS(TLinkPage)

 public:
  using TComponent::TComponent;
};

const vcl::TClassInfo& TLinkPage::StaticClassInfo() {
  static const vcl::TClassInfo info =
      vcl::TClassInfoBuilder<TLinkPage>("TLinkPage", &vcl::TComponent::StaticClassInfo()).Build();
  return info;
}

void Setup() {
  static const bool done = [] {
    InitializeModule();
    vcl::RegisterFrameworkClasses();
    vcl::RegisterClass(TLinkPage::StaticClassInfo());
    return true;
  }();
  (void)done;
}

// A registry of its own that is UrlBase while it lives.
class TScopedRegistry {
 public:
  explicit TScopedRegistry(TRegistryEngine engine)
      : FOwn(std::make_unique<testing_support::TTestUrlBase>(engine)), FSaved(UrlBase) {
    UrlBase = FOwn.get();
  }
  ~TScopedRegistry() { UrlBase = FSaved; }
  TScopedRegistry(const TScopedRegistry&) = delete;
  TScopedRegistry& operator=(const TScopedRegistry&) = delete;
  TUrlBase* operator->() const { return FOwn.get(); }
  TUrlBase* Get() const { return FOwn.get(); }

 private:
  std::unique_ptr<TUrlBase> FOwn;
  TUrlBase* FSaved;
};

std::string Address(int i) {
  return "www.example.org/page" + std::to_string(i);
}

// N links over M addresses, link i showing address i mod M; every 13th link
// is stored visited, so loading also spreads visited states.
std::string MakeForm(int n, int m, const std::string& rootClass, bool named) {
  std::string text = "object Page: " + rootClass + "\n";
  for (int i = 0; i < n; ++i) {
    text += named ? "  object L" + std::to_string(i) + ": TUrlLabel\n" : "  object TUrlLabel\n";
    text += "    Caption = '" + Address(i % m) + "'\n";
    if (i % 13 == 0) text += "    Visited = True\n";
    text += "  end\n";
  }
  return text + "end\n";
}

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// Reading a form file of N links over M addresses, unnamed links under a
// windowless root.
template <TRegistryEngine E>
void BM_ReadForm(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const std::string text = MakeForm(n, m, "TLinkPage", false);
  for (auto _ : state) {
    TScopedRegistry registry(E);
    vcl::TComponent* page = vcl::ReadComponentFromText(text, nullptr);
    state.PauseTiming();
    delete page;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// What the reader does for each link, without the form file and without an
// owner (whose insert notification reaches every component it already owns):
// construction, the stored caption and flag, the loaded notification. With
// reFast and reLiteral the registry takes part; with no registry at all the
// figure is the framework's own share.
enum TLoadWith { lwFast, lwLiteral, lwNoRegistry };

template <TLoadWith W>
void BM_LoadLinks(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  std::vector<std::string> captions;
  for (int i = 0; i < n; ++i) captions.push_back(Address(i % m));
  std::vector<TUrlLabel*> links;
  links.reserve(static_cast<std::size_t>(n));
  for (auto _ : state) {
    TScopedRegistry registry(W == lwLiteral ? reLiteral : reFast);
    if (W == lwNoRegistry) UrlBase = nullptr;
    for (int i = 0; i < n; ++i) {
      auto* l = new TUrlLabel(nullptr);
      l->BeginLoading();
      l->setCaption(captions[static_cast<std::size_t>(i)]);
      if (i % 13 == 0) l->setVisited(true);
      l->Loaded();
      links.push_back(l);
    }
    state.PauseTiming();
    while (!links.empty()) {
      delete links.back();
      links.pop_back();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same read as a designer saves it: named links on a TForm. The
// framework checks names and parents one by one, linearly.
template <TRegistryEngine E>
void BM_ReadNamedForm(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const std::string text = MakeForm(n, m, "TForm", true);
  for (auto _ : state) {
    TScopedRegistry registry(E);
    vcl::TComponent* page = vcl::ReadComponentFromText(text, nullptr);
    state.PauseTiming();
    delete page;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// N links, attached one by one without loading (the same for both engines
// and cheap for the literal one). k of them show the target address, spread
// evenly; the others show one of M other addresses.
struct TLinkSet {
  TLinkSet(TUrlBase* registry, int n, int k, int m) {
    TUrlBase* saved = UrlBase;
    UrlBase = nullptr;  // captions go in without the registry
    links.reserve(static_cast<std::size_t>(n));
    const int stride = k > 0 ? n / k : n;
    for (int i = 0; i < n; ++i) {
      auto* l = new TUrlLabel(nullptr);
      const bool target = k > 0 && i % stride == 0 && i / stride < k;
      l->setCaption(target ? std::string("target.example.org") : Address(i % m));
      if (target && first == nullptr) first = l;
      links.push_back(l);
    }
    UrlBase = registry;
    const std::size_t before = HeapInUse();
    for (TUrlLabel* l : links) registry->AttacheControl(l);
    bytesPerControl = static_cast<double>(HeapInUse() - before) / n;
    UrlBase = saved;
  }
  ~TLinkSet() {
    while (!links.empty()) {
      delete links.back();
      links.pop_back();
    }
  }
  TLinkSet(const TLinkSet&) = delete;
  TLinkSet& operator=(const TLinkSet&) = delete;
  // No owner: an owner tells every component it holds about each new one.
  std::vector<TUrlLabel*> links;
  TUrlLabel* first = nullptr;
  double bytesPerControl = 0;
};

// Visiting one address shown by k links among N = 100,000 (M = 1,000 other
// addresses). Only the visit is timed; the un-visit that restores the state
// runs outside the clock.
template <TRegistryEngine E>
void BM_Visit(benchmark::State& state) {
  Setup();
  const int k = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  TScopedRegistry registry(E);
  TLinkSet set(registry.Get(), n, k, 1000);
  state.counters["per_control"] = set.bytesPerControl;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    set.first->setVisited(true);
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    set.first->setVisited(false);
  }
}

// All N links on one address: a visit and an un-visit each change every
// flag (the literal engine would nest N walks deep).
template <TRegistryEngine E>
void BM_VisitAllOnOneAddress(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  TScopedRegistry registry(E);
  TLinkSet set(registry.Get(), n, n, 1);
  for (auto _ : state) {
    set.first->setVisited(true);
    set.first->setVisited(false);
  }
  state.SetItemsProcessed(state.iterations() * 2 * n);
}

// Reset with A visited addresses, each shown by one link. The visited state
// is put back outside the clock: the list refilled by hand and the flags
// stored while loading, then one walk to settle.
template <TRegistryEngine E>
void BM_Reset(benchmark::State& state) {
  Setup();
  const int a = static_cast<int>(state.range(0));
  TScopedRegistry registry(E);
  TLinkSet set(registry.Get(), a, 0, a);
  for (auto _ : state) {
    state.PauseTiming();
    registry->OtherUrls()->Clear();
    for (int i = 0; i < a; ++i) registry->VisitedUrlList()->Add(Address(i));
    for (TUrlLabel* l : set.links) {
      l->BeginLoading();
      l->setVisited(true);
      l->vcl::TComponent::Loaded();
    }
    registry->SetAll();
    state.ResumeTiming();
    registry->Reset();
  }
  state.SetItemsProcessed(state.iterations() * a);
}

// The scenario of a page of links: read N links over N/10 addresses, visit
// one address (shown by 10 links), then Reset.
template <TRegistryEngine E>
void BM_ReadVisitReset(benchmark::State& state) {
  Setup();
  const int n = static_cast<int>(state.range(0));
  const std::string text = MakeForm(n, n / 10, "TLinkPage", false);
  for (auto _ : state) {
    TScopedRegistry registry(E);
    vcl::TComponent* page = vcl::ReadComponentFromText(text, nullptr);
    auto* link = static_cast<TUrlLabel*>(page->Components(1));
    link->setVisited(true);
    registry->Reset();
    state.PauseTiming();
    delete page;
    state.ResumeTiming();
  }
}

constexpr auto ms = benchmark::kMillisecond;
constexpr auto us = benchmark::kMicrosecond;

// At most 16,384 components may be read from one form.
BENCHMARK_TEMPLATE(BM_ReadForm, reFast)
    ->ArgNames({"N", "M"})
    ->Args({100, 10})
    ->Args({1000, 100})
    ->Args({10000, 1000})
    ->Args({16000, 1600})
    ->Unit(ms)
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_ReadForm, reLiteral)
    ->ArgNames({"N", "M"})
    ->Args({100, 10})
    ->Args({1000, 100})
    ->Unit(ms)
    ->Iterations(3);

BENCHMARK_TEMPLATE(BM_LoadLinks, lwFast)
    ->ArgNames({"N", "M"})
    ->Args({100, 10})
    ->Args({1000, 100})
    ->Args({10000, 1000})
    ->Args({100000, 10000})
    ->Unit(ms);
BENCHMARK_TEMPLATE(BM_LoadLinks, lwLiteral)
    ->ArgNames({"N", "M"})
    ->Args({100, 10})
    ->Args({1000, 100})
    ->Unit(ms)
    ->Iterations(3);
BENCHMARK_TEMPLATE(BM_LoadLinks, lwNoRegistry)
    ->ArgNames({"N", "M"})
    ->Args({10000, 1000})
    ->Args({100000, 10000})
    ->Unit(ms);

BENCHMARK_TEMPLATE(BM_ReadNamedForm, reFast)
    ->ArgNames({"N", "M"})
    ->Args({1000, 100})
    ->Unit(ms)
    ->Iterations(3);

BENCHMARK_TEMPLATE(BM_Visit, reFast)
    ->ArgNames({"k", "N"})
    ->Args({1, 100000})
    ->Args({100, 100000})
    ->Args({10000, 100000})
    ->UseManualTime()
    ->Unit(us);
BENCHMARK_TEMPLATE(BM_Visit, reLiteral)
    ->ArgNames({"k", "N"})
    ->Args({1, 100000})
    ->UseManualTime()
    ->Unit(us)
    ->Iterations(3);

BENCHMARK_TEMPLATE(BM_VisitAllOnOneAddress, reFast)->ArgNames({"N"})->Arg(100000)->Unit(ms);
BENCHMARK_TEMPLATE(BM_VisitAllOnOneAddress, reLiteral)
    ->ArgNames({"N"})
    ->Arg(1000)
    ->Unit(ms)
    ->Iterations(1);
BENCHMARK_TEMPLATE(BM_VisitAllOnOneAddress, reFast)->ArgNames({"N"})->Arg(1000)->Unit(ms);

BENCHMARK_TEMPLATE(BM_Reset, reFast)->ArgNames({"A"})->Arg(100)->Arg(1000)->Arg(10000)->Unit(ms);
BENCHMARK_TEMPLATE(BM_Reset, reLiteral)
    ->ArgNames({"A"})
    ->Arg(100)
    ->Arg(1000)
    ->Unit(ms)
    ->Iterations(1);

BENCHMARK_TEMPLATE(BM_ReadVisitReset, reFast)
    ->ArgNames({"N"})
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(ms);
BENCHMARK_TEMPLATE(BM_ReadVisitReset, reLiteral)
    ->ArgNames({"N"})
    ->Arg(100)
    ->Arg(1000)
    ->Unit(ms)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
