// Dock host frame costs with 40 panels in 12 groups: the layout pass of a
// steady frame (and its heap allocations, which should be none) and a
// split-bar drag frame (new ratio and layout). Headless: no window, so tab
// widths are the host's estimates.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "docking/dock_host.h"

namespace {

using namespace qz::ui;
using namespace qz::ui::dock;

constexpr int kPanels = 40;
constexpr int kGroups = 12;
constexpr qz::Rect kArea{0, 0, 2560, 1440};

std::u16string Id(int i) { return u"panel-" + std::u16string(1, static_cast<char16_t>(u'A' + i)); }

// Groups of 3 or 4 panels, joined into alternating splits.
DockNodePtr BuildTree() {
  std::vector<DockNodePtr> groups;
  int next = 0;
  for (int g = 0; g < kGroups; ++g) {
    const int count = g < kPanels % kGroups ? kPanels / kGroups + 1 : kPanels / kGroups;
    std::vector<std::u16string> ids;
    for (int k = 0; k < count; ++k) ids.push_back(Id(next++));
    groups.push_back(MakeTabsNode(std::move(ids), count - 1));
  }
  while (groups.size() > 1) {
    std::vector<DockNodePtr> joined;
    for (std::size_t i = 0; i + 1 < groups.size(); i += 2)
      joined.push_back(MakeSplitNode(joined.size() % 2 == 1, 0.5f, std::move(groups[i]), std::move(groups[i + 1])));
    if (groups.size() % 2 == 1) joined.push_back(std::move(groups.back()));
    groups = std::move(joined);
  }
  return std::move(groups.front());
}

struct Fixture {
  Fixture() {
    for (int i = 0; i < kPanels; ++i) {
      const std::u16string id = Id(i);
      registry.panels.push_back({id,
                                 u"Panel title " + id,
                                 [id] { return std::make_shared<DockablePanel>(id, u"Panel title " + id); },
                                 {},
                                 false});
    }
    host = std::make_shared<DockHost>();
    host->Manager().SetRegistry(&registry);
    for (int i = 0; i < kPanels; ++i) static_cast<void>(host->Manager().EnsurePanel(Id(i)));
    host->SetRoot(BuildTree());
    host->OnArrange(kArea);  // the first pass sizes the caches
  }
  PanelRegistry registry;
  std::shared_ptr<DockHost> host;
};

void BM_DockSteadyLayout(benchmark::State& state) {
  Fixture f;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = qz::bench::Allocations();
    f.host->OnArrange(kArea);
    allocations += qz::bench::Allocations() - before;
  }
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_DockSplitDragFrame(benchmark::State& state) {
  Fixture f;
  float ratio = 0.3f;
  for (auto _ : state) {
    ratio = ratio > 0.7f ? 0.3f : ratio + 0.01f;
    f.host->Root()->ratio = ratio;
    f.host->OnArrange(kArea);
    benchmark::DoNotOptimize(f.host->Root()->cache.splitBar);
  }
}

BENCHMARK(BM_DockSteadyLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DockSplitDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
