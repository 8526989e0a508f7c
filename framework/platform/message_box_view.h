#pragma once
// The content of the message box window: the icon, the text wrapped to the
// box's width and the row of buttons, right-aligned, the focused one in the
// accent colour. Keys: Enter and Space choose the focused button, Tab and
// the arrows move the focus, Escape dismisses.
#include <functional>

#include "platform/message_box.h"
#include "ui/element.h"

namespace qz::platform {

class MessageBoxView final : public ui::Element {
 public:
  MessageBoxView(MessageBoxFace face, std::function<void(MessageBoxResult)> answer);

  // The window's client size in DIPs: a fixed width (wider when the buttons
  // need it), the height of the wrapped text and the button row.
  [[nodiscard]] Size PreferredSize() const;
  std::size_t FocusedButton() const { return focused_; }
  // A button's rectangle in window DIPs.
  [[nodiscard]] Rect ButtonRect(std::size_t index) const;
  // A key pressed in the box; true when it was the box's.
  bool OnKey(const ui::KeyEvent& event);

  void Paint(ui::Renderer& renderer) override;
  bool OnPointerDown(const ui::PointerEvent& event) override;
  bool OnPointerUp(const ui::PointerEvent& event) override;

 private:
  float ButtonWidth(std::size_t index) const;
  float TextLeft() const;
  // The button under a point in window DIPs, or the button count.
  std::size_t ButtonAt(Point point) const;
  void Focus(std::size_t index);

  MessageBoxFace face_;
  std::function<void(MessageBoxResult)> answer_;
  std::size_t focused_ = 0;
  std::size_t pressed_;
};

}  // namespace qz::platform
