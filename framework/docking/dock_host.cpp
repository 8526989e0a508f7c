#include "docking/dock_host.h"

#include <algorithm>
#include <numeric>

#include "docking/tab_metrics.h"
#include "foundation/i18n.h"
#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "ui/render/renderer.h"
#include "ui/window.h"

namespace qz::ui::dock {
namespace {

// Palette entry 0: the window background shows between the groups.
constexpr std::int32_t kWindowBackgroundToken = 0;
// An unbounded measure gets this size.
constexpr float kUnbounded = 1e8f;
constexpr Size kUnboundedSize{800.0f, 600.0f};
// Unscaled lengths of the tab strip.
constexpr float kMinimumTab = 60.0f;
constexpr float kEstimatedCharacter = 7.0f;
constexpr float kOverflowButton = 22.0f;
constexpr float kMinimumGroup = 80.0f;

float Scale() { return UiScale(); }

}  // namespace

DockHost::ChromeLayer::ChromeLayer(DockHost* owner) : host(owner) {
  SetAutomationId(u"DockChrome");
  hitTestable = false;
}

DockHost::DockHost() : DockHost(nullptr) { manager_->SetPrimaryHost(this); }

DockHost::DockHost(DockManager* manager) {
  SetAutomationId(u"DockHost");
  SetBackgroundToken(kWindowBackgroundToken);
  if (!manager) {
    ownedManager_ = std::make_unique<DockManager>();
    manager = ownedManager_.get();
  }
  manager_ = manager;
  if (!manager_->PrimaryHost()) manager_->SetPrimaryHost(this);
  chromeLayer_ = std::make_shared<ChromeLayer>(this);
  AddChild(chromeLayer_);
}

DockHost::~DockHost() {
  // A shared manager must not keep a host that is gone.
  if (manager_->PrimaryHost() == this) manager_->SetPrimaryHost(nullptr);
}

void DockHost::SetHideSingleTabStrips(bool value) {
  if (hideSingleTabStrips_ == value) return;
  hideSingleTabStrips_ = value;
  Invalidate(kDirtyAll);
}

std::u16string DockHost::PanelTitle(std::u16string_view id) const { return std::u16string(TitleView(id)); }

std::u16string_view DockHost::TitleView(std::u16string_view id) const {
  if (const DockablePanel* panel = manager_->PeekPanel(id)) return panel->Title();
  const PanelRegistry* registry = manager_->Registry();
  const PanelDescriptor* descriptor = registry ? registry->Find(id) : nullptr;
  return descriptor ? std::u16string_view(descriptor->title) : id;
}

bool DockHost::PanelTitleIsVerbatim(std::u16string_view id) const {
  if (const DockablePanel* panel = manager_->PeekPanel(id)) return panel->VerbatimTitle();
  const PanelRegistry* registry = manager_->Registry();
  const PanelDescriptor* descriptor = registry ? registry->Find(id) : nullptr;
  return descriptor && descriptor->verbatimTitle;
}

float DockHost::SplitBarThickness() { return PanelGap(); }

Size DockHost::MeasureContent(const SizeConstraints& constraints) {
  return {constraints.maxWidth > kUnbounded ? kUnboundedSize.width : constraints.maxWidth,
          constraints.maxHeight > kUnbounded ? kUnboundedSize.height : constraints.maxHeight};
}

void DockHost::SyncTabMeasurementsToTheme() {
  const std::uint64_t theme = ThemeRevision();
  const std::uint64_t language = i18n::LanguageRevision();
  const float fontSize = CurrentTheme().fontSizeSmall;
  if (theme == measuredThemeRevision_ && language == measuredLanguageRevision_ && fontSize == measuredFontSize_) return;
  measuredThemeRevision_ = theme;
  measuredLanguageRevision_ = language;
  measuredFontSize_ = fontSize;
  ForEachGroup(root_.get(), [](DockNode& group) { group.cache.tabWidths.clear(); });
}

void DockHost::OnArrange(const Rect& r) {
  chromeLayer_->Measure(SizeConstraints::Exact(r.width, r.height));
  chromeLayer_->Arrange(r);
  if (!root_) return;
  SyncTabMeasurementsToTheme();
  const float gap = PanelGapSetting();
  LayoutNode(root_.get(), gap > 0.0f ? Rect{r.x + gap, r.y + gap, r.width - 2 * gap, r.height - 2 * gap} : r);
  ForEachGroup(root_.get(), [this](DockNode& group) {
    const std::u16string& id = group.ActivePanelId();
    if (id.empty()) return;
    DockablePanel* panel = manager_->PeekPanel(id);
    if (!panel || !panel->visible) return;
    panel->Measure(SizeConstraints::Exact(group.cache.content.width, group.cache.content.height));
    panel->Arrange(group.cache.content);
  });
}

void DockHost::LayoutNode(DockNode* node, const Rect& r) {
  if (!node) return;
  node->cache.bounds = r;
  if (node->IsTabs()) {
    LayoutGroup(*node, r);
    return;
  }
  const float bar = SplitBarThickness();
  if (node->vertical) {
    const float avail = std::max(r.height - bar, 0.0f);
    const float first = std::max(std::min(avail * node->ratio, avail), 0.0f);
    node->cache.splitBar = {r.x, r.y + first, r.width, bar};
    LayoutNode(node->first.get(), {r.x, r.y, r.width, first});
    LayoutNode(node->second.get(), {r.x, r.y + first + bar, r.width, avail - first});
  } else {
    const float avail = std::max(r.width - bar, 0.0f);
    const float first = std::max(std::min(avail * node->ratio, avail), 0.0f);
    node->cache.splitBar = {r.x + first, r.y, bar, r.height};
    LayoutNode(node->first.get(), {r.x, r.y, first, r.height});
    LayoutNode(node->second.get(), {r.x + first + bar, r.y, avail - first, r.height});
  }
}

void DockHost::MeasureTabs(DockNode& group) {
  tabWidths_.clear();
  if (window) {
    for (const auto& id : group.panels) tabWidths_.push_back(TabWidth(window->renderer, id));
    return;
  }
  auto& cached = group.cache.tabWidths;
  if (cached.size() == group.panels.size()) {
    tabWidths_.assign(cached.begin(), cached.end());
    return;
  }
  cached.clear();
  // Without a window to measure with: 7 units a character.
  const float s = Scale();
  for (const auto& id : group.panels) {
    const auto n = static_cast<float>(TitleView(id).size());
    tabWidths_.push_back(std::max(2 * kTabMargin * s + kEstimatedCharacter * s * n + kCloseGlyph * s, kMinimumTab * s));
  }
}

void DockHost::LayoutGroup(DockNode& group, const Rect& r) {
  DockLayoutCache& cache = group.cache;
  if (hideSingleTabStrips_ && group.panels.size() == 1) {
    cache.tabStrip = {r.x, r.y, r.width, 0.0f};
    cache.content = r;
    cache.tabRects.clear();
    cache.tabScroll = 0.0f;
    cache.overflowButton = {};
    cache.tabsTotalWidth = 0.0f;
    return;
  }
  const float s = Scale();
  const float h = std::min(CurrentTheme().dockTabHeight, r.height);
  cache.tabStrip = {r.x, r.y, r.width, h};
  cache.content = {r.x, r.y + h, r.width, std::max(r.height - h, 0.0f)};

  MeasureTabs(group);
  std::vector<float>& shown = tabWidths_;
  float total = std::accumulate(shown.begin(), shown.end(), 0.0f);
  const float a = std::max(r.width, 0.0f);
  if (shown.size() == 1 && kOverflowButton * s + total + 0.5f >= a) {
    // A single tab is never shown with an overflow button: it takes the strip.
    shown[0] = std::max(a, 0.0f);
    total = shown[0];
    cache.tabScroll = 0.0f;
    group.ensureActiveVisible = false;
  }
  cache.tabsTotalWidth = total;
  cache.overflowButton = total > a + 0.5f ? Rect{r.x + a - kOverflowButton * s, r.y, kOverflowButton * s, h} : Rect{};
  const float v = VisibleStripRect(group).width;
  const float maxScroll = std::max(total - v, 0.0f);
  float scroll = cache.tabScroll;
  if (group.ensureActiveVisible) {
    const std::size_t k = shown.empty() ? 0
                                        : static_cast<std::size_t>(std::clamp<std::int32_t>(
                                              group.active, 0, static_cast<std::int32_t>(shown.size()) - 1));
    const float left = std::accumulate(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(k), 0.0f);
    const float w = k < shown.size() ? shown[k] : 0.0f;
    scroll = std::max(left + w - v, std::min(left, scroll));
    group.ensureActiveVisible = false;
  }
  cache.tabScroll = std::max(std::min(scroll, maxScroll), 0.0f);
  cache.tabRects.clear();
  float x = r.x - cache.tabScroll;
  for (const float w : shown) {
    cache.tabRects.push_back({x, r.y, w, h});
    x += w;
  }
}

Rect DockHost::VisibleStripRect(const DockNode& group) const {
  const DockLayoutCache& cache = group.cache;
  Rect visible = cache.tabStrip;
  if (cache.overflowButton.width > 0.0f) visible.width = std::max(cache.overflowButton.x - cache.tabStrip.x, 0.0f);
  return visible;
}

float DockHost::TabWidth(Renderer& renderer, std::u16string_view id) const {
  const float s = Scale();
  const std::u16string title = PanelTitle(id);
  const Size text = renderer.MeasureText(title, CurrentTheme().fontSizeSmall, true, kMeasureMaxWidth, 0, false,
                                         PanelTitleIsVerbatim(id));
  return std::max(2 * kTabMargin * s + text.width + kCloseGlyph * s + kCloseGap * s, kMinimumTab * s);
}

float DockHost::MinimumHeight(const DockNode* node) const {
  if (!node) return 0.0f;
  if (node->IsTabs()) {
    if (node->panels.size() == 1) {
      if (const DockablePanel* panel = manager_->PeekPanel(node->panels[0]);
          panel && panel->PanelMinimumSize().height > 0.0f)
        return panel->PanelMinimumSize().height;
    }
    return kMinimumGroup * Scale();
  }
  const float first = MinimumHeight(node->first.get());
  const float second = MinimumHeight(node->second.get());
  return node->vertical ? SplitBarThickness() + first + second : std::max(first, second);
}

float DockHost::MinimumWidth(const DockNode* node) const {
  if (!node) return 0.0f;
  if (node->IsTabs()) {
    if (node->panels.size() != 1) return kMinimumGroup * Scale();
    if (const DockablePanel* panel = manager_->PeekPanel(node->panels[0]);
        panel && panel->PanelMinimumSize().width > 0.0f)
      return panel->PanelMinimumSize().width;
    const float tab = window ? TabWidth(window->renderer, node->panels[0]) : 0.0f;
    return std::max(tab, kMinimumGroup * Scale());
  }
  const float first = MinimumWidth(node->first.get());
  const float second = MinimumWidth(node->second.get());
  return node->vertical ? std::max(first, second) : SplitBarThickness() + first + second;
}

}  // namespace qz::ui::dock
