// The dock host's chrome: background, split bars, group frames, tab strips
// with their tabs and overflow buttons, the blocked scrim and the drop
// preview of a panel drag.
#include <algorithm>
#include <cmath>

#include "docking/dock_host.h"
#include "docking/tab_metrics.h"
#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/render/elevation.h"
#include "ui/render/renderer.h"
#include "ui/surface_light.h"
#include "ui/text_measurer.h"

namespace qz::ui::dock {
namespace {

// Chrome painter state flags.
constexpr std::uint16_t kHovered = 1;
constexpr std::uint16_t kPressed = 2;
constexpr std::uint16_t kSelected = 16;
// Unscaled lengths of a tab's chrome.
constexpr float kCloseGlyphInset = 4.0f;
constexpr float kCloseStroke = 1.4f;
constexpr float kSeparatorInset = 4.0f;
constexpr float kOverflowIcon = 14.0f;
constexpr int kGroupElevation = 3;
// Pattern 6 of the renderer's fill patterns.
constexpr int kDockPattern = 6;
constexpr float kDropPreviewFadeMs = 90.0f;
constexpr float kDropFillAlpha = 0.22f;
constexpr float kDropTargetAlpha = 0.5f;
constexpr float kDropGrowth = 4.0f;
constexpr float kVisibleAlpha = 0.001f;

constexpr const char* kChevronDownIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"m6 9 6 6 6-6\"/></svg>";

bool IsSet(const Color& c) { return c.a > 0.0f; }

Color WithAlpha(Color c, float alpha) {
  c.a = alpha;
  return c;
}

// The dock background: the theme's own when it sets one, else the window's.
Color DockBackground(const Theme& theme) {
  return IsSet(theme.backgroundOverride) ? theme.backgroundOverride : theme.background;
}

// Rounding of the group frames: only where groups stand apart.
float GroupRadius(bool gapped) { return gapped ? CurrentTheme().radiusMedium : 0.0f; }

bool BorderVisible(const Theme& theme) { return theme.borderWidth > 0.0f && theme.border.a > kVisibleAlpha; }

Rect Shrunk(const Rect& r, float by) {
  return {r.x + by, r.y + by, std::max(r.width - 2 * by, 0.0f), std::max(r.height - 2 * by, 0.0f)};
}

void PaintPart(Renderer& renderer, ChromePart part, const ChromeState& state) {
  if (ChromePainter* painter = CurrentChromePainter()) static_cast<void>(painter->Paint(renderer, part, state));
}

}  // namespace

void DockHost::Paint(Renderer& renderer) { PaintInternal(renderer, true); }

void DockHost::DropNodePointers() {
  splitDrag_ = nullptr;
  pointer_.closePressed = false;
  pointer_.closePressedInside = false;
  pointer_.hoverGroup = nullptr;
  pointer_.hoverTab = -1;
  pointer_.hoverClose = false;
  pointer_.overflowGroup = nullptr;
  pointer_.overflowPressed = false;
  dropHoverGroup_ = nullptr;
}

void DockHost::PaintInternal(Renderer& renderer, bool paintFills) {
  if (!root_) return;
  const Theme& theme = CurrentTheme();
  const bool gapped = PanelGapSetting() > 0.0f;
  const bool separated = PanelsDetached();
  if (paintFills && gapped) {
    const Color background = DockBackground(theme);
    if (IsSet(theme.workspaceTint)) {
      renderer.FillPattern(bounds, kDockPattern, theme.workspaceTint, background, UiScale());
    } else {
      renderer.FillRect(bounds, background);
    }
  }
  ForEachNode(root_.get(), [&](DockNode& node) { PaintNode(renderer, node, gapped, separated, paintFills); });
}

void DockHost::PaintNode(Renderer& renderer, DockNode& node, bool gapped, bool separated, bool paintFills) {
  if (node.IsTabs()) {
    PaintGroup(renderer, node, gapped, separated, paintFills);
    return;
  }
  if (gapped) return;
  ChromeState state;
  state.rect = node.cache.splitBar;
  state.fill = CurrentTheme().background;
  PaintPart(renderer, ChromePart::Separator, state);
}

void DockHost::PaintGroup(Renderer& renderer, DockNode& group, bool gapped, bool separated, bool paintFills) {
  DockLayoutCache& cache = group.cache;
  if (!window && cache.tabWidths.size() != group.panels.size()) {
    // Without a window the layout estimated the titles; measure them now.
    cache.tabWidths.clear();
    for (const auto& id : group.panels) cache.tabWidths.push_back(TabWidth(renderer, id));
    LayoutNode(&group, cache.bounds);
  }
  const Theme& theme = CurrentTheme();
  const Rect v = VisibleStripRect(group);
  const Rect frame = separated ? cache.content : cache.bounds;
  const float fr = GroupRadius(gapped);

  float spanLeft = 0.0f;
  float spanWidth = 0.0f;
  if (separated && group.active >= 0 && static_cast<std::size_t>(group.active) < cache.tabRects.size()) {
    const Rect& tab = cache.tabRects[static_cast<std::size_t>(group.active)];
    spanLeft = std::max(v.x, tab.x);
    spanWidth = std::min(v.x + v.width, tab.x + tab.width) - spanLeft;
  }
  if (gapped) {
    if (paintFills) {
      DrawElevationShadow(renderer, frame, fr, SurfaceMaterialFor(kGroupElevation), SurfaceLightFor(frame, true),
                          theme.shadow);
      renderer.FillRoundedRect(frame, fr, theme.canvasBackground);
    }
    if (BorderVisible(theme)) {
      if (spanWidth <= 0.0f) {
        renderer.StrokeRoundedRect(frame, fr, theme.border, theme.borderWidth);
      } else {
        // The top edge stays open under the active tab.
        const float t = std::max(1.0f, theme.borderWidth);
        const auto strokeIn = [&](const Rect& clip) {
          renderer.PushClip(clip);
          renderer.StrokeRoundedRect(frame, fr, theme.border, theme.borderWidth);
          renderer.PopClip();
        };
        strokeIn({frame.x, frame.y + t, frame.width, std::max(frame.height - t, 0.0f)});
        if (spanLeft - frame.x > 0.0f) strokeIn({frame.x, frame.y, spanLeft - frame.x, t});
        const float right = frame.x + frame.width - (spanLeft + spanWidth);
        if (right > 0.0f) strokeIn({spanLeft + spanWidth, frame.y, right, t});
      }
    }
  } else if (cache.tabStrip.height > 0.0f) {
    ChromeState strip;
    strip.rect = cache.tabStrip;
    strip.fill = theme.surface;
    strip.elevation = 1;
    PaintPart(renderer, ChromePart::Surface, strip);
    ChromeState line;
    line.rect = {cache.tabStrip.x, cache.tabStrip.y + cache.tabStrip.height - 0.5f, cache.tabStrip.width, 0.0f};
    line.variant = 1;
    line.stroke = theme.border;
    line.strokeWidth = theme.borderWidth;
    PaintPart(renderer, ChromePart::Separator, line);
  }
  if (cache.tabStrip.height <= 0.0f) return;

  renderer.PushClip(v);
  for (std::size_t i = 0; i < cache.tabRects.size() && i < group.panels.size(); ++i) {
    const Rect& t = cache.tabRects[i];
    if (v.x > t.x + t.width || t.x > v.x + v.width) continue;
    PaintTab(renderer, group, i, gapped, separated);
  }
  renderer.PopClip();
  PaintOverflowButton(renderer, group, separated);
}

void DockHost::PaintTab(Renderer& renderer, const DockNode& group, std::size_t index, bool gapped, bool separated) {
  const Theme& theme = CurrentTheme();
  const float s = UiScale();
  const Rect& t = group.cache.tabRects[index];
  const std::u16string& id = group.panels[index];
  const bool active = static_cast<std::size_t>(group.active) == index;
  const bool hovered = pointer_.hoverGroup == &group && pointer_.hoverTab == static_cast<std::int32_t>(index);
  const std::uint16_t flags = active ? kSelected : (hovered ? kHovered : 0);

  if (separated) {
    const float tr = std::min(group.cache.tabStrip.height / 2, GroupRadius(true));
    const Rect back{t.x, t.y, t.width, t.height + tr};
    if (active) {
      renderer.FillRoundedRect(back, tr, theme.canvasBackground);
      if (BorderVisible(theme)) renderer.StrokeRoundedRect(back, tr, theme.border, theme.borderWidth);
    } else {
      renderer.FillRoundedRect(back, tr, hovered ? theme.hoverBackground : DockBackground(theme));
    }
  }
  ChromeState tab;
  tab.rect = t;
  tab.flags = flags;
  if (!separated) tab.fill = active ? theme.selectionBackground : (hovered ? theme.hoverBackground : Color{});
  PaintPart(renderer, ChromePart::Tab, tab);
  if (!gapped) {
    const float x = t.x + t.width - 0.5f;
    renderer.DrawLine({x, t.y + kSeparatorInset * s}, {x, t.y + t.height - kSeparatorInset * s}, theme.border,
                      theme.borderWidth);
  }

  const std::u16string_view title = TitleView(id);
  const bool verbatim = PanelTitleIsVerbatim(id);
  const bool showClose =
      (active || hovered) && manager_->PanelOptionsFor(id).closable && TabShowsCloseButton(t, title, verbatim);
  const float p = std::min(0.15f * t.width, kTabMargin * s);
  const float reserve = showClose ? (kCloseGlyph + kCloseRightMargin + kCloseGap) * s : p;
  const Rect titleBox{t.x + p, t.y, std::max(t.width - p - reserve, 0.0f), t.height};
  Color color = active ? theme.text : theme.textSecondary;
  if (const DockablePanel* panel = manager_->PeekPanel(id); panel && panel->Playing())
    color = GlowColor(theme, playingClock_);
  renderer.DrawText(title, titleBox, color, theme.fontSizeSmall, active, 0, 1, group.panels.size() == 1, 0, false,
                    verbatim);
  if (!showClose) return;

  const Rect glyph{t.x + t.width - (kCloseGlyph + kCloseRightMargin) * s, t.y + (t.height - kCloseGlyph * s) / 2,
                   kCloseGlyph * s, kCloseGlyph * s};
  const bool pressed = pointer_.closePressed && pointer_.closePressedInside && pointer_.closePanelId == id;
  const bool closeHovered = hovered && pointer_.hoverClose;
  ChromeState close;
  close.rect = Shrunk(glyph, kCloseGlyphInset * s);
  close.flags = pressed ? kPressed : (closeHovered ? kHovered : 0);
  close.stroke = pressed || closeHovered ? theme.danger : theme.textTertiary;
  close.strokeWidth = kCloseStroke * s;
  PaintPart(renderer, ChromePart::CloseGlyph, close);
}

void DockHost::PaintOverflowButton(Renderer& renderer, const DockNode& group, bool separated) {
  const Rect& o = group.cache.overflowButton;
  if (o.width <= 0.0f) return;
  const Theme& theme = CurrentTheme();
  const float s = UiScale();
  const bool mine = pointer_.overflowGroup == &group;
  const bool pressed = mine && pointer_.overflowPressed && pointer_.overflowPressedInside;
  const bool hovered = !pressed && mine;
  const Color background = pressed     ? theme.selectionBackground
                           : hovered   ? theme.hoverBackground
                           : separated ? DockBackground(theme)
                                       : theme.surface;
  if (separated) {
    const float tr = std::min(group.cache.tabStrip.height / 2, GroupRadius(true));
    renderer.PushClip(group.cache.tabStrip);
    renderer.FillRoundedRect({o.x, o.y, o.width, o.height + tr}, tr, background);
    renderer.PopClip();
  } else {
    renderer.FillRect(o, background);
    renderer.DrawLine({o.x - 0.5f, o.y + kSeparatorInset * s}, {o.x - 0.5f, o.y + o.height - kSeparatorInset * s},
                      theme.border, theme.borderWidth);
  }
  const float icon = kOverflowIcon * s;
  const Color chevron = pressed ? theme.selectionText : (hovered ? theme.text : theme.textTertiary);
  renderer.DrawIcon(kChevronDownIcon, {o.x + (o.width - icon) / 2, o.y + (o.height - icon) / 2, icon, icon}, chevron);
}

bool DockHost::TabShowsCloseButton(const Rect& tab, std::u16string_view title, bool verbatim) {
  if (tab.width <= 0.0f) return false;
  const float s = UiScale();
  const Size text = MeasureText(title, CurrentTheme().fontSizeSmall, true, kMeasureMaxWidth, 0, !verbatim, false);
  return text.width <= tab.width - std::min(0.15f * tab.width, kTabMargin * s) - 24.0f * s + 0.5f;
}

Rect DockHost::DropZoneRect(const DockNode* group, DockZone zone) const {
  const Rect r = group ? group->cache.bounds : bounds;
  switch (zone) {
    case DockZone::Left:
      return {r.x, r.y, r.width / 2, r.height};
    case DockZone::Top:
      return {r.x, r.y, r.width, r.height / 2};
    case DockZone::Right:
      return {r.x + r.width / 2, r.y, r.width / 2, r.height};
    case DockZone::Bottom:
      return {r.x, r.y + r.height / 2, r.width, r.height / 2};
    case DockZone::Center:
      return group ? group->cache.content : r;
    case DockZone::None:
      return {};
  }
  return {};
}

void DockHost::PaintOverlay(Renderer& renderer) {
  const Theme& theme = CurrentTheme();
  if (manager_->IsInputBlocked(this)) {
    renderer.FillRect(bounds, theme.scrim);
    return;
  }
  const DockZone z = dropHoverZone_;
  const bool animating = dropHoverOpacity_.running;
  if (z == DockZone::None && !animating) return;
  float o = 1.0f;
  Rect zone;
  if (animating) {
    o = dropHoverOpacity_.current;
    if (o <= kVisibleAlpha) return;
    zone = z != DockZone::None ? DropZoneRect(dropHoverGroup_, z) : fadingZoneRect_;
  } else {
    zone = DropZoneRect(dropHoverGroup_, z);
  }
  const Color& drop = theme.dockDropIndicator;
  if (zone.width > 1.0f && zone.height > 1.0f) {
    const Rect grown = Shrunk(zone, kDropGrowth * UiScale() * (1.0f - o));
    renderer.FillRect(grown, WithAlpha(drop, kDropFillAlpha * o));
    renderer.StrokeRect(grown, WithAlpha(drop, o), 2 * theme.borderWidth);
  }
  Rect target = fadingTargetRect_;
  if (z != DockZone::None) target = dropHoverGroup_ ? dropHoverGroup_->cache.bounds : bounds;
  if (target.width > 1.0f && target.height > 1.0f) {
    renderer.StrokeRect(Shrunk(target, theme.borderWidth), WithAlpha(drop, kDropTargetAlpha * o), theme.borderWidth);
  }
}

void DockHost::SetDropHover(DockNode* group, DockZone zone) {
  if (group == dropHoverGroup_ && zone == dropHoverZone_) return;
  const bool wasShown = dropHoverZone_ != DockZone::None;
  const bool shown = zone != DockZone::None;
  if (wasShown && !shown) {
    fadingZoneRect_ = DropZoneRect(dropHoverGroup_, dropHoverZone_);
    fadingTargetRect_ = dropHoverGroup_ ? dropHoverGroup_->cache.bounds : bounds;
    dropHoverOpacity_.SetDuration(kDropPreviewFadeMs);
    dropHoverOpacity_.AnimateTo(0.0f);
    if (dropHoverOpacity_.running) {
      RequestFrames();
    } else {
      fadingZoneRect_ = {};
    }
  } else if (!wasShown && shown) {
    dropHoverOpacity_.SnapTo(0.0f);
    dropHoverOpacity_.SetDuration(kDropPreviewFadeMs);
    dropHoverOpacity_.AnimateTo(1.0f);
    if (dropHoverOpacity_.running) RequestFrames();
  }
  dropHoverGroup_ = group;
  dropHoverZone_ = zone;
  Invalidate(kDirtyRepaint);
}

bool DockHost::AdvanceMotion(double seconds) {
  const bool moving = dropHoverOpacity_.Advance(seconds);
  if (!moving) fadingZoneRect_ = {};
  Invalidate(kDirtyRepaint);
  return moving;
}

}  // namespace qz::ui::dock
