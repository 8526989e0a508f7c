#pragma once
// The visible card of dialogs built from child elements: an anchor panel
// on the control fill with the card radius and the deepest shadow, that
// places its title element at the top and moves its body element below the
// title. UI thread only.
#include <memory>
#include <string>

#include "ui/panels.h"

namespace qz::ui {

class DialogCard : public AnchorPanel {
 public:
  DialogCard();

  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnWindowChanged(Window* previous) override;
  void PaintBackground(Renderer& renderer) override;

  // Also the card's accessible name. Repaints.
  void SetTitle(std::u16string text);
  // The card places the title element across its top, `inset` in from
  // each side.
  void SetTitleElement(const std::shared_ptr<Element>& element, float inset);
  // The caller places the title element.
  void SetTitleElement(const std::shared_ptr<Element>& element);
  // The body starts `inset` below the content top.
  void SetBodyElement(const std::shared_ptr<Element>& element, float inset);
  void ApplyLayout();

  std::u16string title;
  std::weak_ptr<Element> titleElement;
  std::weak_ptr<Element> bodyElement;
  float titleInset = 0.0f;
  float bodyInset = 0.0f;
  bool placeTitle = false;
};

}  // namespace qz::ui
