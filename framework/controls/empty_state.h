#pragma once
// The placeholder shown where a list or view has nothing yet: a message, a
// detail line and an optional accent action button, either inline (centred
// in the view) or on a framed card with a title. Automation id
// "EmptyState"; the button's is "EmptyStateAction". UI thread only.
#include <functional>
#include <memory>
#include <string>

#include "controls/button.h"
#include "ui/element.h"

namespace qz::ui {

class EmptyState : public Element {
 public:
  EmptyState(std::u16string message, std::u16string detail);

  int CursorAt(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;

  void SetTitle(std::u16string value);
  void SetMessage(std::u16string messageText, std::u16string detailText);
  // The button shows exactly when the caption is not empty and the
  // callback is set.
  void SetAction(std::u16string caption, std::function<void()> callback);
  void SetCard(bool value);

  std::u16string title;
  std::u16string message;
  std::u16string detail;
  bool card = false;
  Rect areaRect;
  Rect messageRect;
  Rect detailRect;
  std::shared_ptr<Button> action;

 private:
  struct TextHeights {
    float message = 0.0f;
    float detail = 0.0f;
    float gap = 0.0f;
  };
  TextHeights MeasureTexts(float width, float gapBetween) const;
  float CardContentHeight(float width) const;
  float ButtonHeight(float limit) const;
  float ButtonWidth(float available);
  void ArrangeCard(const Rect& area);
  bool LayoutInline(float h, float v);
  void RefreshAccessibleName();
};

}  // namespace qz::ui
