#include "sample_content.h"

#include <algorithm>
#include <array>
#include <functional>

#include "foundation/theme_state.h"
#include "ui/panels.h"
#include "ui/render/renderer.h"

namespace qz::sample {

namespace {

using ui::Element;
using ui::Renderer;

// A rounded surface in a theme colour.
class Card : public Element {
 public:
  using Fill = std::function<Color(const ui::Theme&)>;
  Card(Fill fill, float radius) : fill_(std::move(fill)), radius_(radius) {}

  void Paint(Renderer& renderer) override { renderer.FillRoundedRect(bounds, radius_, fill_(ui::CurrentTheme())); }

 private:
  Fill fill_;
  float radius_;
};

// One filled shape centred in its bounds.
class Shape : public Element {
 public:
  enum class Kind { Circle, Square, Pill, Triangle };
  explicit Shape(Kind kind) : kind_(kind) {}

  void Paint(Renderer& renderer) override {
    const ui::Theme& theme = ui::CurrentTheme();
    const float side = std::min(bounds.width, bounds.height) * 0.6f;
    const float cx = bounds.x + bounds.width / 2.0f;
    const float cy = bounds.y + bounds.height / 2.0f;
    switch (kind_) {
      case Kind::Circle:
        renderer.FillCircle({cx, cy}, side / 2.0f, theme.accent);
        break;
      case Kind::Square:
        renderer.FillRect({cx - side / 2.0f, cy - side / 2.0f, side, side}, theme.controlAccent);
        break;
      case Kind::Pill:
        renderer.FillRoundedRect({cx - side / 2.0f, cy - side / 4.0f, side, side / 2.0f}, side / 4.0f,
                                 theme.accentHover);
        break;
      case Kind::Triangle: {
        const std::array<Point, 3> points{Point{cx, cy - side / 2.0f}, Point{cx + side / 2.0f, cy + side / 2.0f},
                                          Point{cx - side / 2.0f, cy + side / 2.0f}};
        renderer.FillPolygon(points.data(), points.size(), theme.text);
        break;
      }
    }
  }

 private:
  Kind kind_;
};

std::shared_ptr<Element> MakeCard(Shape::Kind kind) {
  auto card = std::make_shared<Card>([](const ui::Theme& theme) { return theme.surface; }, 12.0f);
  card->SetFlex(1.0f, 1.0f, -1.0f);
  card->SetPadding({16.0f, 16.0f, 16.0f, 16.0f});
  auto shape = std::make_shared<Shape>(kind);
  ui::AnchorPlacement fill;
  fill.enabled = true;  // stretched over the card's content
  shape->SetAnchors(fill);
  card->AddChild(shape);
  return card;
}

}  // namespace

std::shared_ptr<Element> BuildSampleContent() {
  auto root = std::make_shared<ui::StackPanel>(1);
  root->SetPadding({24.0f, 24.0f, 24.0f, 24.0f});
  root->SetSpacing(16.0f);

  // The title strip; its text arrives with the text layout service.
  auto title = std::make_shared<Card>([](const ui::Theme& theme) { return theme.accentSubtle; }, 8.0f);
  title->SetFixedSize(0.0f, 48.0f);
  root->AddChild(title);

  auto row = std::make_shared<ui::StackPanel>(0);
  row->SetSpacing(16.0f);
  row->SetFlex(1.0f, 1.0f, -1.0f);
  for (Shape::Kind kind : {Shape::Kind::Circle, Shape::Kind::Square, Shape::Kind::Pill, Shape::Kind::Triangle}) {
    row->AddChild(MakeCard(kind));
  }
  root->AddChild(row);

  // The footer strip: the SVG icon and the context menu's target go here
  // once icons and popup menus exist.
  auto footer = std::make_shared<Card>([](const ui::Theme& theme) { return theme.controlBackground; }, 8.0f);
  footer->SetFixedSize(0.0f, 40.0f);
  root->AddChild(footer);
  return root;
}

}  // namespace qz::sample
