#include "sample_content.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/combo_box.h"
#include "controls/numeric_field.h"
#include "controls/slider.h"
#include "controls/text_box.h"
#include "foundation/theme_state.h"
#include "ui/context_menu.h"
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

  void Paint(Renderer& renderer) override {
    const ui::Theme& theme = ui::CurrentTheme();
    // The pointer over the card lights it up (input reaching the elements).
    renderer.FillRoundedRect(bounds, radius_, highlightOnHover && hovered ? theme.hoverBackground : fill_(theme));
  }
  void SetFill(Fill fill) {
    fill_ = std::move(fill);
    Invalidate(ui::kDirtyRepaint);
  }
  // The footer's colour choice (its context menu).
  int chosen = 1;
  bool highlightOnHover = false;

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

// One line of text, left-aligned and centred vertically in its bounds.
class Label : public Element {
 public:
  Label(std::u16string text, float size, std::uint16_t family, bool bold)
      : text_(std::move(text)), size_(size), family_(family), bold_(bold) {
    pointerTarget = false;
  }

  void Paint(Renderer& renderer) override {
    renderer.DrawText(text_, bounds, ui::CurrentTheme().text, size_, bold_, 0, 1, true, family_, false, true);
  }

 private:
  std::u16string text_;
  float size_;
  std::uint16_t family_;
  bool bold_;
};

// An interface icon (SVG), drawn in the theme's icon colour.
class Icon : public Element {
 public:
  explicit Icon(const char* svg) : svg_(svg) { pointerTarget = false; }

  void Paint(Renderer& renderer) override {
    const float side = std::min(bounds.width, bounds.height);
    renderer.DrawIcon(svg_, {bounds.x, bounds.y + (bounds.height - side) / 2.0f, side, side}, ui::CurrentTheme().icon);
  }

 private:
  const char* svg_;
};

constexpr const char kFolderIcon[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M20 20a2 2 0 0 0 "
    "2-2V8a2 2 0 0 0-2-2h-7.9a2 2 0 0 1-1.69-.9L9.6 3.9A2 2 0 0 0 7.93 3H4a2 2 0 0 0-2 2v13a2 2 0 0 0 2 2Z\"/></svg>";

// Places `child` over the whole content area of its parent.
void FillParent(Element& child) {
  ui::AnchorPlacement fill;
  fill.enabled = true;
  child.SetAnchors(fill);
}

// The footer's colours, offered by its context menu.
enum FooterColor { kFooterControl = 1, kFooterAccent = 2, kFooterSurface = 3 };

Color FooterFill(const ui::Theme& theme, int choice) {
  switch (choice) {
    case kFooterAccent:
      return theme.accentSubtle;
    case kFooterSurface:
      return theme.surface;
    default:
      return theme.controlBackground;
  }
}

// Adds the footer's entries to the context menu being assembled: a submenu
// of colours, the current one checked. The card is held weakly: the menu
// may outlive it.
void AddFooterMenu(Element& element, ui::ContextMenuBuilder& builder) {
  auto* card = dynamic_cast<Card*>(&element);
  if (!card) return;
  std::weak_ptr<Element> weak = card->weak_from_this();
  const std::pair<int, const char16_t*> choices[] = {
      {kFooterControl, u"&Control"}, {kFooterAccent, u"&Accent"}, {kFooterSurface, u"&Surface"}};
  std::vector<ui::MenuItem> colors;
  for (const auto& [choice, label] : choices) {
    builder.handlers.emplace_back([weak, choice = choice] {
      if (const std::shared_ptr<Element> alive = weak.lock()) {
        auto& footer = static_cast<Card&>(*alive);
        footer.SetFill([choice](const ui::Theme& theme) { return FooterFill(theme, choice); });
        footer.chosen = choice;
      }
    });
    colors.emplace_back(static_cast<int>(builder.handlers.size()), label, std::vector<ui::MenuItem>{},
                        card->chosen == choice);
  }
  builder.items.emplace_back(0, u"Footer &colour", std::move(colors), false);
}

std::shared_ptr<Element> MakeCard(Shape::Kind kind) {
  auto card = std::make_shared<Card>([](const ui::Theme& theme) { return theme.surface; }, 12.0f);
  card->SetFlex(1.0f, 1.0f, -1.0f);
  card->SetPadding({16.0f, 16.0f, 16.0f, 16.0f});
  card->highlightOnHover = true;
  auto shape = std::make_shared<Shape>(kind);
  // The card, not its shape, is what the pointer hovers.
  shape->pointerTarget = false;
  ui::AnchorPlacement fill;
  fill.enabled = true;  // stretched over the card's content
  shape->SetAnchors(fill);
  card->AddChild(shape);
  return card;
}

// A form of the framework's controls on one line: a name, a number with a
// unit, a choice, a check box, a slider and a button.
std::shared_ptr<Element> MakeForm() {
  auto form = std::make_shared<ui::StackPanel>(0);
  form->SetFixedSize(0.0f, 32.0f);
  form->SetSpacing(12.0f);
  form->SetAutomationId(u"form");

  auto name = std::make_shared<ui::TextBox>();
  name->SetText(u"Clip 1");
  name->SetAccessibleName(u"Name");
  name->SetFlex(1.0f, 1.0f, -1.0f);
  form->AddChild(name);

  auto length = std::make_shared<ui::NumericField>();
  length->SetLabel(u"Length");
  length->SetRange(0.0, 600.0);
  length->SetDecimals(1);
  length->SetSuffix(u" s");
  length->SetValue(12.5, false);
  length->SetFixedSize(150.0f, 0.0f);
  form->AddChild(length);

  auto quality = std::make_shared<ui::ComboBox>();
  quality->SetItems({u"Draft", u"Good", u"Best"});
  quality->SetSelectedIndex(1, false);
  quality->SetAccessibleName(u"Quality");
  quality->SetFixedSize(100.0f, 0.0f);
  form->AddChild(quality);

  auto loop = std::make_shared<ui::CheckBox>(u"Loop");
  loop->SetChecked(true);
  // Its measure leaves less room beside the box than its paint takes.
  loop->SetFixedSize(72.0f, 0.0f);
  form->AddChild(loop);

  auto volume = std::make_shared<ui::Slider>();
  volume->SetRange(0.0f, 1.0f);
  volume->SetValue(0.7f, false);
  volume->SetAccessibleName(u"Volume");
  volume->SetFlex(1.0f, 1.0f, -1.0f);
  form->AddChild(volume);

  auto apply = std::make_shared<ui::Button>(u"Apply");
  apply->SetAccent(true);
  form->AddChild(apply);
  return form;
}

}  // namespace

std::shared_ptr<Element> BuildSampleContent() {
  auto root = std::make_shared<ui::StackPanel>(1);
  root->SetPadding({24.0f, 24.0f, 24.0f, 24.0f});
  root->SetSpacing(16.0f);

  // The title strip: text in the interface font and in the monospace font.
  auto title = std::make_shared<Card>([](const ui::Theme& theme) { return theme.accentSubtle; }, 8.0f);
  title->SetFixedSize(0.0f, 48.0f);
  title->SetPadding({16.0f, 4.0f, 16.0f, 4.0f});
  auto titleLines = std::make_shared<ui::StackPanel>(1);
  FillParent(*titleLines);
  auto heading = std::make_shared<Label>(u"qz framework sample", 16.0f, 0, true);
  heading->SetFlex(1.0f, 1.0f, -1.0f);
  auto mono = std::make_shared<Label>(u"OpenGL 4.5 \u00b7 FreeType \u00b7 HarfBuzz \u00b7 X11", 11.0f, 1, false);
  mono->SetFlex(1.0f, 1.0f, -1.0f);
  titleLines->AddChild(heading);
  titleLines->AddChild(mono);
  title->AddChild(titleLines);
  root->AddChild(title);

  auto row = std::make_shared<ui::StackPanel>(0);
  row->SetSpacing(16.0f);
  row->SetFlex(1.0f, 1.0f, -1.0f);
  for (Shape::Kind kind : {Shape::Kind::Circle, Shape::Kind::Square, Shape::Kind::Pill, Shape::Kind::Triangle}) {
    row->AddChild(MakeCard(kind));
  }
  root->AddChild(row);
  root->AddChild(MakeForm());

  // The footer strip: an SVG icon and a hint. A right click on it offers a
  // menu that recolours it.
  auto footer = std::make_shared<Card>([](const ui::Theme& theme) { return theme.controlBackground; }, 8.0f);
  footer->SetFixedSize(0.0f, 40.0f);
  footer->SetPadding({12.0f, 8.0f, 12.0f, 8.0f});
  auto footerLine = std::make_shared<ui::StackPanel>(0);
  footerLine->SetSpacing(8.0f);
  FillParent(*footerLine);
  auto icon = std::make_shared<Icon>(kFolderIcon);
  icon->SetFixedSize(24.0f, 24.0f);
  auto hint = std::make_shared<Label>(u"Right-click here for a menu", 13.0f, 0, false);
  hint->SetFlex(1.0f, 1.0f, -1.0f);
  footerLine->AddChild(icon);
  footerLine->AddChild(hint);
  footer->AddChild(footerLine);
  footer->SetAutomationId(u"footer");
  footer->contextMenuProvider = [](Element& element, const ui::ContextMenuRequest&, ui::ContextMenuBuilder& builder) {
    AddFooterMenu(element, builder);
  };
  root->AddChild(footer);
  return root;
}

void SetUpSampleWindow(ui::TopLevelWindow& window) {
  const std::shared_ptr<Element> content = BuildSampleContent();
  window.SetContent(content);
  // The menu bar: File > Quit, View > Show footer (checked while shown).
  // The footer strip has a context menu of its own.
  enum Command : std::int32_t { kQuit = 1, kShowFooter = 2 };
  ui::MenuItem quit(kQuit, u"&Quit\tCtrl+Q", {}, false);
  ui::MenuItem footer(kShowFooter, u"Show &footer", {}, true);
  ui::TopLevelWindow* target = &window;
  window.SetMenuBar({ui::MenuSpec{u"&File", {quit}}, ui::MenuSpec{u"&View", {footer}}},
                    [target, content](std::int32_t id) {
                      if (id == kQuit) {
                        target->Close();
                      } else if (id == kShowFooter) {
                        if (const std::shared_ptr<Element> strip = content->FindByAutomationId(u"footer")) {
                          strip->SetVisible(!strip->visible);
                          target->SetMenuChecked(kShowFooter, strip->visible);
                        }
                      }
                    });
  window.keyHook = [target](const ui::KeyEvent& event, bool down) {
    if (!down || event.virtualKey != 'Q' || event.modifiers != ui::kModCtrl) return false;
    target->RouteMenuCommand(kQuit);
    return true;
  };
}

}  // namespace qz::sample
