// Element tree frame costs: layout of a 10,000-element tree from scratch, the
// re-recording of its display list after one element asks for a repaint,
// the heap allocations of such a steady frame, and the frame cost of a
// virtualised scroll viewer as its row count grows.
//
// Headless: a window stand-in that only counts redraw requests, a surface
// painter that draws rounded rectangles, and a fixed-advance text measurer
// that allocates nothing (so the allocation counter sees only the element
// tree, the renderer and the display list).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bench_stage.h"
#include "foundation/i18n.h"
#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/element.h"
#include "ui/grid.h"
#include "ui/panels.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"
#include "ui/scroll.h"
#include "ui/text_measurer.h"
#include "ui/theme_tokens.h"
#include "ui/window.h"

namespace {

using qz::bench::Allocations;

}  // namespace

namespace {

using namespace qz::ui;
using namespace qz::bench;
using qz::Color;
using qz::Rect;
using qz::Size;

constexpr float kWindowWidth = 1600.0f;
constexpr float kWindowHeight = 900.0f;
constexpr float kRowHeight = 28.0f;

std::int32_t ColorToken(Color Theme::*member) {
  const auto* begin = std::begin(kThemeColorTokens);
  const auto* found = std::find(begin, std::end(kThemeColorTokens), member);
  return found == std::end(kThemeColorTokens) ? kNoThemeToken : static_cast<std::int32_t>(found - begin);
}

// ---- Elements of the benchmark tree

// One line of text, trimmed with an ellipsis to its box. `raw` texts (file
// names, numbers) skip the translation lookup, the others go through it.
class Label : public Element {
 public:
  Label(std::u16string text, bool raw) : text_(std::move(text)), raw_(raw) {
    hitTestable = false;
    SetForegroundToken(ColorToken(&Theme::text));
  }

  Size MeasureContent(const SizeConstraints& /*constraints*/) override {
    const Insets pad = Padding();
    TextMeasurer* measurer = CurrentTextMeasurer();
    const Size text =
        measurer ? measurer->Measure(text_, TextStyle{EffectiveFontSize(), 0, bold, false}, 0.0f) : Size{};
    return {text.width + pad.left + pad.right, text.height + pad.top + pad.bottom};
  }

  void Paint(Renderer& renderer) override {
    renderer.DrawText(text_, ContentRect(), EffectiveForegroundColor(), EffectiveFontSize(), bold, textAlignH,
                      textAlignV, true, 0, false, raw_);
  }

 private:
  std::u16string text_;
  bool raw_;
};

// A small coloured square (a label colour, a keyframe marker).
std::shared_ptr<Element> MakeSwatch(const Color& color, float size) {
  auto swatch = std::make_shared<Element>();
  swatch->SetFixedSize(size, size);
  swatch->SetBackgroundColor(color);
  swatch->SetCornerRadius(3.0f);
  swatch->hitTestable = false;
  return swatch;
}

// A list of fixed-height rows, all of them children, of which it arranges
// and paints only those that meet the viewport its scroll viewer reports.
// Its height comes from the row count, so measuring it costs nothing per
// row.
class RowList : public Element, public VirtualizedContent {
 public:
  explicit RowList(float rowHeight) : rowHeight_(rowHeight) {}

  void SetViewport(const Rect& viewport) override { viewport_ = viewport; }

  Size MeasureContent(const SizeConstraints& constraints) override {
    const float width = constraints.maxWidth < kUnboundedLength ? constraints.maxWidth : 0.0f;
    return {width, static_cast<float>(children.size()) * rowHeight_};
  }

  void OnArrange(const Rect& content) override {
    const auto count = static_cast<std::int64_t>(children.size());
    const float top = std::max(viewport_.y, content.y) - content.y;
    const float bottom = std::min(viewport_.Bottom(), content.Bottom()) - content.y;
    first_ = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(top / rowHeight_)), 0, count);
    end_ = bottom > top
               ? std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(bottom / rowHeight_)), first_, count)
               : first_;
    for (std::int64_t i = first_; i < end_; ++i) {
      Element& row = *children[static_cast<std::size_t>(i)];
      const Rect rect{content.x, content.y + static_cast<float>(i) * rowHeight_, content.width, rowHeight_};
      if ((row.dirtyFlags & kDirtyMeasure) || row.desiredSize.width != rect.width) {
        row.Measure(SizeConstraints::Exact(rect.width, rect.height));
      }
      row.Arrange(rect);
    }
  }

  void PaintChildren(Renderer& renderer) override {
    for (std::int64_t i = first_; i < end_; ++i) PaintElement(*children[static_cast<std::size_t>(i)], renderer);
  }

  std::int64_t VisibleRows() const { return end_ - first_; }

 private:
  float rowHeight_;
  Rect viewport_;
  std::int64_t first_ = 0;
  std::int64_t end_ = 0;
};

// ---- The trees

const Color kPalette[] = {{0.86f, 0.33f, 0.31f, 1.0f}, {0.30f, 0.62f, 0.87f, 1.0f}, {0.40f, 0.74f, 0.42f, 1.0f},
                          {0.93f, 0.71f, 0.25f, 1.0f}, {0.62f, 0.45f, 0.85f, 1.0f}, {0.55f, 0.55f, 0.58f, 1.0f}};

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Numbered(const char* format, long value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return Ascii(buffer);
}

// A media bin row: a colour label, the file name and its size.
std::shared_ptr<Element> MakeRow(long index) {
  auto row = std::make_shared<StackPanel>(0);
  row->SetSpacing(6.0f);
  row->SetPadding(Insets{6.0f, 2.0f, 6.0f, 2.0f});
  row->crossAlignment = 1;
  if (index % 2 == 1) row->SetBackgroundToken(ColorToken(&Theme::trackBackgroundAlt));
  row->AddChild(MakeSwatch(kPalette[index % std::size(kPalette)], 12.0f));
  auto name = std::make_shared<Label>(Numbered("Interview take %05ld.mov", index), true);
  name->SetFlex(1.0f, 1.0f, -1.0f);
  row->AddChild(name);
  row->AddChild(std::make_shared<Label>(Numbered("%ld MB", 10 + index % 990), true));
  return row;
}

std::shared_ptr<RowList> MakeRowList(long rows) {
  auto list = std::make_shared<RowList>(kRowHeight);
  for (long i = 0; i < rows; ++i) list->AddChild(MakeRow(i));
  return list;
}

const char* const kPropertyNames[] = {"Opacity", "Blend mode", "Position X", "Position Y",
                                      "Scale",   "Rotation",   "Anchor",     "Crop left"};

// An inspector card: a title and one row per property (name, value, two
// keyframe markers).
std::shared_ptr<Element> MakeCard(int index, std::vector<Element*>& markers) {
  auto card = std::make_shared<StackPanel>(1);
  card->SetPadding(Insets{6.0f, 6.0f, 6.0f, 6.0f});
  card->SetSpacing(2.0f);
  card->SetBackgroundToken(ColorToken(&Theme::surface));
  card->SetBorderToken(ColorToken(&Theme::border));
  card->SetBorderWidth(1.0f);
  card->SetCornerRadius(6.0f);
  card->SetClipsChildren(true);
  auto title = std::make_shared<Label>(Numbered("Effect %ld", index), true);
  title->SetBold(true);
  card->AddChild(title);
  for (int p = 0; p < 8; ++p) {
    auto line = std::make_shared<Grid>();
    line->SetColumns({GridLength{GridLength::Star, 1.0f}, GridLength{GridLength::Auto, 0.0f}});
    line->SetRows({GridLength{GridLength::Auto, 0.0f}});
    auto name = std::make_shared<Label>(Ascii(kPropertyNames[p]), false);
    name->SetForegroundToken(ColorToken(&Theme::textSecondary));
    line->AddChild(name);
    line->SetCell(name, 0, 0);
    auto value = std::make_shared<StackPanel>(0);
    value->SetSpacing(3.0f);
    value->crossAlignment = 1;
    value->AddChild(std::make_shared<Label>(Numbered("%ld.0", (index * 7 + p * 13) % 200), true));
    for (int m = 0; m < 2; ++m) {
      auto marker = MakeSwatch(kPalette[(index + p + m) % std::size(kPalette)], 7.0f);
      markers.push_back(marker.get());
      value->AddChild(marker);
    }
    line->AddChild(value);
    line->SetCell(value, 1, 0);
    card->AddChild(line);
  }
  return card;
}

struct BenchTree {
  std::shared_ptr<Element> root;
  std::shared_ptr<ScrollViewer> viewer;
  std::shared_ptr<RowList> list;
  std::vector<Element*> markers;  // the elements a steady frame repaints
  std::size_t elements = 0;
};

std::size_t CountElements(const Element& element) {
  std::size_t count = 1;
  for (const auto& child : element.children) count += CountElements(*child);
  return count;
}

// Window content of 10,000 elements: a tool bar, a media bin (a scroll
// viewer over 1,000 rows, about 30 in view) and a grid of inspector cards.
BenchTree BuildTree() {
  BenchTree tree;
  auto root = std::make_shared<Grid>();
  root->SetColumns({GridLength{GridLength::Pixel, 340.0f}, GridLength{GridLength::Star, 1.0f}});
  root->SetRows({GridLength{GridLength::Pixel, 36.0f}, GridLength{GridLength::Star, 1.0f}});
  root->SetBackgroundToken(ColorToken(&Theme::background));

  auto toolbar = std::make_shared<StackPanel>(0);
  toolbar->SetSpacing(4.0f);
  toolbar->SetPadding(Insets{6.0f, 4.0f, 6.0f, 4.0f});
  toolbar->SetBackgroundToken(ColorToken(&Theme::chromeBackground));
  for (int i = 0; i < 24; ++i) {
    auto button = std::make_shared<Label>(Numbered("Command %ld", i), false);
    button->SetPadding(Insets{8.0f, 4.0f, 8.0f, 4.0f});
    button->SetBackgroundToken(ColorToken(&Theme::controlBackground));
    button->SetCornerRadius(4.0f);
    toolbar->AddChild(button);
  }
  root->AddChild(toolbar);
  root->SetCell(toolbar, 0, 0, 2, 1);

  tree.viewer = std::make_shared<ScrollViewer>();
  tree.list = MakeRowList(1000);
  tree.viewer->SetContent(tree.list);
  root->AddChild(tree.viewer);
  root->SetCell(tree.viewer, 0, 1);

  auto cards = std::make_shared<Grid>();
  constexpr int kCardColumns = 12;
  constexpr int kCardRows = 10;
  cards->SetColumns(std::vector<GridLength>(kCardColumns, GridLength{GridLength::Star, 1.0f}));
  cards->SetRows(std::vector<GridLength>(kCardRows, GridLength{GridLength::Star, 1.0f}));
  cards->SetSpacing(4.0f, 4.0f);
  cards->SetPadding(Insets{4.0f, 4.0f, 4.0f, 4.0f});
  for (int r = 0; r < kCardRows; ++r) {
    for (int c = 0; c < kCardColumns; ++c) {
      auto card = MakeCard(r * kCardColumns + c, tree.markers);
      cards->AddChild(card);
      cards->SetCell(card, c, r);
    }
  }
  root->AddChild(cards);
  root->SetCell(cards, 1, 1);

  tree.root = root;
  tree.elements = CountElements(*root);
  return tree;
}

void MarkAllDirty(Element& element) {
  element.dirtyFlags = kDirtyAll;
  for (const auto& child : element.children) MarkAllDirty(*child);
}

// ---- The frame, as the window runs it: lay out what is dirty, then record
// the whole tree into the display list it keeps from frame to frame.

void LayOut(Element& root, float width, float height) {
  root.Measure(SizeConstraints::Exact(width, height));
  root.Arrange(Rect{0.0f, 0.0f, width, height});
}

// True when the frame had layout to do.
bool Frame(Element& root, Renderer& renderer, render::DisplayList& list, float width, float height) {
  const bool layout = (root.dirtyFlags & (kDirtyMeasure | kDirtyArrange)) != 0;
  if (layout) LayOut(root, width, height);
  Record(root, renderer, list);
  return layout;
}

// 1. Measure and arrange the whole tree with every element dirty.
void BM_LayoutFromScratch(benchmark::State& state) {
  BenchTree tree = BuildTree();
  Stage stage(tree.root);
  LayOut(*tree.root, kWindowWidth, kWindowHeight);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MarkAllDirty(*tree.root);
    const std::uint64_t before = Allocations();
    state.ResumeTiming();
    LayOut(*tree.root, kWindowWidth, kWindowHeight);
    allocations += Allocations() - before;
  }
  state.counters["elements"] = static_cast<double>(tree.elements);
  state.counters["allocs_per_layout"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LayoutFromScratch)->Unit(benchmark::kMicrosecond);

// 2. One marker changes colour; the display list is recorded again from the
// clean tree (no layout work).
void BM_RerecordAfterOneRepaint(benchmark::State& state) {
  BenchTree tree = BuildTree();
  Stage stage(tree.root);
  Renderer& renderer = stage.window.renderer;
  Frame(*tree.root, renderer, stage.list, kWindowWidth, kWindowHeight);
  Element& marker = *tree.markers[tree.markers.size() / 2];
  const Color colors[2] = {kPalette[0], kPalette[1]};
  std::size_t flip = 0;
  const std::uint64_t before = Allocations();
  for (auto _ : state) {
    marker.SetBackgroundColor(colors[flip ^= 1]);
    Record(*tree.root, renderer, stage.list);
    benchmark::DoNotOptimize(stage.list.Commands().data());
  }
  ReportAllocations(state, before);
  state.counters["elements"] = static_cast<double>(tree.elements);
  state.counters["commands"] = static_cast<double>(stage.list.Commands().size());
}
BENCHMARK(BM_RerecordAfterOneRepaint)->Unit(benchmark::kMicrosecond);

// 3. The steady frame of the window: one element asks for a repaint, the
// layout check finds nothing to do, the tree is recorded. Allocations per
// frame must be 0, in English and in a translated UI.
void BM_SteadyFrame(benchmark::State& state) {
  const ScopedGerman language(state.range(0) == 1);
  BenchTree tree = BuildTree();
  Stage stage(tree.root);
  Renderer& renderer = stage.window.renderer;
  // Two frames: the first grows the list's storage to its steady size.
  Frame(*tree.root, renderer, stage.list, kWindowWidth, kWindowHeight);
  Frame(*tree.root, renderer, stage.list, kWindowWidth, kWindowHeight);
  std::size_t next = 0;
  std::int64_t layouts = 0;
  const std::uint64_t before = Allocations();
  for (auto _ : state) {
    tree.markers[next]->Invalidate(kDirtyRepaint);
    next = (next + 97) % tree.markers.size();
    layouts += Frame(*tree.root, renderer, stage.list, kWindowWidth, kWindowHeight) ? 1 : 0;
    benchmark::DoNotOptimize(stage.list.Commands().data());
  }
  ReportAllocations(state, before);
  state.counters["layouts"] = static_cast<double>(layouts);
  state.counters["elements"] = static_cast<double>(tree.elements);
  state.SetLabel(state.range(0) == 1 ? "translated" : "English");
}
BENCHMARK(BM_SteadyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 4. A scroll viewer alone in the window, over `rows` rows of which
// `visible` fit its height: each frame scrolls by a few pixels, so the viewer
// arranges its content again and the frame is recorded. The cost follows the
// rows in view, not the rows in the list.
void BM_ScrollViewerFrame(benchmark::State& state) {
  const long rows = static_cast<long>(state.range(0));
  const auto visible = static_cast<float>(state.range(1));
  auto viewer = std::make_shared<ScrollViewer>();
  auto list = MakeRowList(rows);
  viewer->SetContent(list);
  Stage stage(viewer);
  Renderer& renderer = stage.window.renderer;
  constexpr float kViewerWidth = 340.0f;
  const float viewerHeight = visible * kRowHeight;
  Frame(*viewer, renderer, stage.list, kViewerWidth, viewerHeight);
  // Around the middle of the list, moving up and down by 3 px.
  viewer->ScrollTo(0.0f, static_cast<float>(rows / 2) * kRowHeight);
  Frame(*viewer, renderer, stage.list, kViewerWidth, viewerHeight);
  float step = 3.0f;
  const std::uint64_t before = Allocations();
  for (auto _ : state) {
    step = -step;
    viewer->ScrollTo(0.0f, viewer->offsetY + step);
    Frame(*viewer, renderer, stage.list, kViewerWidth, viewerHeight);
    benchmark::DoNotOptimize(stage.list.Commands().data());
  }
  ReportAllocations(state, before);
  state.counters["visible_rows"] = static_cast<double>(list->VisibleRows());
  state.counters["commands"] = static_cast<double>(stage.list.Commands().size());
  state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(state.range(1)) + " in view");
}
BENCHMARK(BM_ScrollViewerFrame)
    ->Args({1000, 30})
    ->Args({100000, 30})
    ->Args({100000, 60})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
