#pragma once
// The strip along the bottom of a main window: from left to right a status
// text, an optional sync button, a progress indicator with its text, a
// secondary text, an optional trailing label or icon, up to three icon
// actions, an optional right action button and a resource chip. The owner
// drives it (texts, progress, meters); the bar stores, lays out, paints and
// reports clicks. UI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/button.h"
#include "controls/label.h"
#include "ui/element.h"

namespace qz::ui {

class StatusBar : public Element {
 public:
  StatusBar();
  // The children's callbacks reach the bar: they are cut first.
  ~StatusBar() override;

  Element* HitTest(Point point) override;
  bool OnPointerUp(const PointerEvent& event) override;
  int CursorAt(Point point) override;
  std::u16string_view TooltipText(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;

  void SetStatusText(std::u16string text, bool untranslated);
  // The base is translated, the detail (numbers) is drawn as it is in
  // per-character cells.
  void SetStatusParts(std::u16string base, std::u16string detail);
  void SetSecondaryText(std::u16string text, bool untranslated);
  void SetResource(std::u16string text, int state, float minimumWidth);
  void SetResourceTooltip(std::u16string text);
  // The fraction is clamped to 0..1; not a number counts as 0.
  void SetProgress(float fraction, bool shown, std::u16string text, int state);
  void SetRightAction(std::u16string caption, std::u16string tooltip);
  // A null icon is the close icon.
  void SetSyncAction(std::u16string name, bool visible, std::u16string tooltip, const char* icon);
  // Index 0..2; a null or empty icon hides the action.
  void SetIconAction(int index, const char* icon, std::u16string tooltip, bool badge, std::u16string name);
  void SetIconActionExpanded(int index, bool expanded);
  void SetTrailingIcon(const char* icon, std::u16string tooltip, std::u16string name);
  // Grows by the bottom inset of the root's window edge (safe area).
  void SetExtendsIntoWindowEdge(bool value);
  void RefreshAccessibleName();

  std::function<void()> onResourceClick;
  std::function<void()> onTrailingClick;
  std::function<void()> onRightActionClick;
  std::function<void(int)> onIconActionClick;
  std::function<void()> onFirstIconActionClick;
  std::function<void()> onSyncClick;
  std::function<void()> onProgressClick;

  std::u16string statusText;
  bool statusUntranslated = false;
  std::u16string statusBase;
  std::u16string statusDetail;
  std::u16string secondaryText;
  bool secondaryUntranslated = false;
  std::uint64_t nameRevision = 0;
  std::u16string resourceText;
  std::u16string resourceTooltip;
  int resourceState = 0;
  float resourceMinWidth = 124.0f;
  float progressFraction = 0.0f;
  bool progressShown = false;
  std::u16string progressText = u"Idle";
  Rect progressZone;
  int progressState = 0;
  std::u16string syncName;
  std::u16string syncTooltip;
  const char* syncIcon;
  std::shared_ptr<IconButton> syncButton;
  std::array<std::shared_ptr<StatusBarIconAction>, 3> iconActions;
  std::shared_ptr<Label> trailingLabel;
  std::shared_ptr<IconButton> trailingIcon;
  float trailingLabelWidth = 0.0f;
  std::array<bool, 3> badges{};
  float iconActionsLeft = 0.0f;
  std::u16string rightActionCaption;
  std::shared_ptr<Button> rightAction;
  float rightActionWidth = 0.0f;
  Rect contentRect;
  Rect statusRect;
  Rect secondaryRect;
  bool statusClipped = false;
  bool secondaryClipped = false;
  bool extendsIntoWindowEdge = false;

 private:
  struct RightGroup {
    float resource = 0.0f;
    float resourceGap = 0.0f;
    float group = 0.0f;
    float groupGap = 0.0f;
    float width = 0.0f;
  };
  float SlotSize() const;
  float ResourceWidth(float w) const;
  float IconActionsWidth() const;
  float TrailingWidth() const;
  RightGroup RightGroupFor(float w) const;
  float LeftWidth(float w) const;
  bool ProgressInUse() const { return progressShown || !progressText.empty(); }
  Rect ChipColumn() const;
  bool InTrailingLabel(Point point) const;
  void PaintProgress(Renderer& renderer);
  // Runs an owner callback with the bar kept alive.
  void Run(const std::function<void()>& callback);
};

}  // namespace qz::ui
