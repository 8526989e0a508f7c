#include "docking/dockable_panel.h"

#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/render/renderer.h"
#include "ui/theme_tokens.h"

namespace qz::ui::dock {
namespace {

// Palette entry 3: the background of docked panels.
constexpr std::int32_t kPanelBackgroundToken = 3;
// Below this a group radius draws square corners.
constexpr float kMinimumGroupRadius = 0.5f;

}  // namespace

DockablePanel::DockablePanel(std::u16string id, std::u16string title) : id_(std::move(id)), title_(std::move(title)) {
  SetAutomationId(id_);
  SetAccessibleName(title_);
  SetClipsChildren(true);
  SetBackgroundToken(kPanelBackgroundToken);
  Invalidate(kDirtyRepaint);
}

DockablePanel::~DockablePanel() = default;

void DockablePanel::SetTitle(std::u16string title) {
  title_ = std::move(title);
  SetAccessibleName(title_);
  Invalidate(kDirtyRepaint);
}

void DockablePanel::SetVerbatimTitle(bool value) {
  if (verbatimTitle_ == value) return;
  verbatimTitle_ = value;
  Invalidate(kDirtyRepaint);
}

void DockablePanel::SetPlaying(bool value) {
  if (playing_ == value) return;
  playing_ = value;
  Invalidate(kDirtyRepaint);
}

void DockablePanel::SetFloatingWindow(DockWindowHost* window) {
  floatingWindow_ = window;
  OnFloatingWindowChanged(window);
}

void DockablePanel::SetGroupShape(float radius, bool separated) {
  if (groupRadius_ == radius && separatedGroups_ == separated) return;
  groupRadius_ = radius;
  separatedGroups_ = separated;
  Invalidate(kDirtyRepaint);
}

void DockablePanel::PaintBackground(Renderer& renderer) {
  const Color fill = EffectiveBackgroundColor();
  if (PanelGapSetting() > 0.0f && groupRadius_ > kMinimumGroupRadius) {
    if (separatedGroups_) {
      renderer.FillRoundedRect(bounds, groupRadius_, fill);
      return;
    }
    // Only the bottom corners round: the top ones are pushed above the clip.
    renderer.PushClip(bounds);
    renderer.FillRoundedRect({bounds.x, bounds.y - groupRadius_, bounds.width, bounds.height + groupRadius_},
                             groupRadius_, fill);
    renderer.PopClip();
    return;
  }
  renderer.FillRect(bounds, fill);
}

void DockablePanel::PaintOverlay(Renderer& renderer) {
  if (!ShowsFocusRing()) return;
  ChromePainter* painter = CurrentChromePainter();
  if (!painter) return;
  const Theme& theme = CurrentTheme();
  const float width = theme.emphasisStrokeWidth;
  ChromeState state;
  state.rect = {bounds.x + width / 2, bounds.y + width / 2, bounds.width - width, bounds.height - width};
  state.strokeWidth = width;
  state.cornerRadius = theme.radiusSmall;
  state.stroke = theme.controlAccent;
  painter->Paint(renderer, ChromePart::FocusRing, state);
}

}  // namespace qz::ui::dock
