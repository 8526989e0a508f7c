#pragma once
// Push buttons and their small relatives: the caption button with an
// optional leading icon (accent, warning, danger, quiet, toggle and
// popup-opening styles), the square icon button, the status bar's icon
// action with its badge dot, and the non-interactive icon glyph.
//
// Icons are static NUL-terminated SVG documents (24 x 24 view box, white
// round-capped strokes) referenced by pointer, never copied, and drawn
// tinted in one colour. UI thread only.
#include <functional>
#include <string>

#include "foundation/color.h"
#include "ui/element.h"
#include "ui/motion.h"

namespace qz::ui {

class Button : public Element, public MotionTarget {
 public:
  explicit Button(std::u16string caption);
  ~Button() override;

  bool IsInvokable() const override { return true; }
  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnKeyDown(const KeyEvent& event) override;
  void OnHoverChanged(bool hovered) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;
  void PaintBackground(Renderer& renderer) override;
  bool AdvanceMotion(double seconds) override;

  // Measure when the caption changes.
  void SetText(std::u16string caption);
  // Repaints; the icon's room enters the size at the next measure.
  void SetIcon(const char* svg);
  // Each stores the flag when it differs and repaints.
  void SetAccent(bool value);
  void SetDanger(bool value);
  void SetWarning(bool value);
  void SetQuiet(bool value);
  void SetToggle(bool value);
  // Never calls onClick.
  void SetChecked(bool value);
  void SetOpensPopup(bool value);
  void SetPopupOpen(bool value);
  void SetKeepFocusRing(bool value);
  void SetAnimateHover(bool value);

  // The fill both paint passes use for the current state.
  Color FillColor() const;
  // Accessibility's expand and collapse of a popup-opening button.
  void Expand();
  void Collapse();

  const std::u16string& Caption() const { return caption; }
  const char* Icon() const { return icon; }
  bool Checked() const { return checked; }
  bool PressedInside() const { return pointerInside; }

  std::function<void()> onClick;
  std::function<void()> onCollapse;

 protected:
  // Flips a toggle, then calls onClick; keeps the button alive meanwhile.
  void Activate();
  // The pressed look: pressed inside, or a checked toggle.
  bool PressedLook() const { return pointerInside || (toggle && checked); }
  float HoverFactor() const;
  Color TextColor() const;

  std::u16string caption;
  const char* icon = nullptr;
  bool opensPopup = false;
  bool popupOpen = false;
  bool accent = false;
  bool danger = false;
  bool warning = false;
  bool quiet = false;
  bool toggle = false;
  bool checked = false;
  bool pressedDown = false;
  bool pointerInside = false;
  bool keepFocusRing = false;
  AnimatedValue hoverAmount;
  bool animateHover = false;

 private:
  template <typename T>
  void SetLook(T& field, T value);
};

// A button sized as a square box for its icon; callers give it an empty
// caption, an icon and a tooltip.
class IconButton : public Button {
 public:
  IconButton(std::u16string caption, float iconBoxSize);
  Size MeasureContent(const SizeConstraints& constraints) override;

  float iconBoxSize = 0.0f;
};

// An icon button of the status bar that can show a small warning dot.
class StatusBarIconAction : public IconButton {
 public:
  StatusBarIconAction();
  void Paint(Renderer& renderer) override;
  // Repaints when it changes.
  void SetBadge(bool value);

  bool badge = false;
};

// One tinted icon, centred in its bounds; takes no input.
class IconGlyph : public Element {
 public:
  IconGlyph(const char* svg, float size);
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;

  const char* icon = nullptr;
  float size = 0.0f;
};

}  // namespace qz::ui
