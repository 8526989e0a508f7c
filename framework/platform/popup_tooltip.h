#pragma once
// qz::ui::PopupTooltip: the content of a tooltip window, a wrapped text of
// a few lines on a rounded, bordered, elevated background. The window's
// tooltip service makes one for every tooltip it shows, measures it within
// 640 x 280 DIPs and places its own tooltip window below the anchor.
//
// UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/element.h"

namespace qz::ui {

class PopupTooltip : public Element {
 public:
  // `text` is shown as given (already translated by the caller).
  PopupTooltip(std::u16string text, std::int32_t placement);
  ~PopupTooltip() override;

  const std::u16string& Text() const { return text_; }
  std::int32_t Placement() const { return placement_; }
  // The text broken into lines at 360 DIPs (times the interface scale).
  std::vector<std::u16string> WrapLines() const;

  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;

 private:
  std::u16string text_;
  std::int32_t placement_ = 0;
};

}  // namespace qz::ui
