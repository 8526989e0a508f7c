#include "platform/menu_bar.h"

#include <algorithm>
#include <cmath>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "platform/top_level_window.h"
#include "ui/chrome_painter.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"
#include "ui/window.h"

namespace qz::ui {

MenuBar::MenuBar() {
  accessibleName = u"Menu bar";
  focusable = true;
  tabStop = false;
}

MenuBar::~MenuBar() = default;

void MenuBar::SetMenus(std::vector<MenuSpec> newMenus, std::function<void(int)> command) {
  onCommand = std::move(command);
  if (SameMenuSpecs(menus, newMenus)) return;
  bool titlesChanged = newMenus.size() != menus.size();
  for (std::size_t i = 0; !titlesChanged && i < menus.size(); ++i) titlesChanged = menus[i].title != newMenus[i].title;
  menus = std::move(newMenus);
  if (openIndex >= static_cast<int>(menus.size())) ExitKeyboardMode();
  if (titlesChanged) {
    RebuildTitles();
    Invalidate(kDirtyMeasure);
  }
}

bool MenuBar::TitlesStale() const {
  return titles.size() != menus.size() || titlesRevision != i18n::LanguageRevision();
}

void MenuBar::RebuildTitles() {
  titlesRevision = i18n::LanguageRevision();
  titles.clear();
  titles.reserve(menus.size());
  for (const MenuSpec& menu : menus) titles.push_back({MenuDisplayLabel(i18n::Translate(menu.title)), Rect{}});
  textWidths.assign(titles.size(), 0.0f);
}

float MenuBar::BarHeight() const {
  const Theme& theme = CurrentTheme();
  return theme.menuItemHeight > 0.0f ? theme.menuItemHeight : theme.barHeight;
}

float MenuBar::TitlePadding() const { return UiScale() * CurrentTheme().spacing12; }

int MenuBar::TitleAt(Point point) const {
  for (std::size_t i = 0; i < titles.size(); ++i) {
    if (titles[i].rect.Contains(point)) return static_cast<int>(i);
  }
  return -1;
}

void MenuBar::SetHotIndex(int index) {
  if (index < -1 || index >= static_cast<int>(titles.size())) index = -1;
  if (index == hotIndex) return;
  hotIndex = index;
  Invalidate(kDirtyRepaint);
}

void MenuBar::SetOpenIndex(int index) {
  if (index < 0 || index >= static_cast<int>(menus.size()) || index == openIndex) return;
  openIndex = index;
  Invalidate(kDirtyRepaint);
}

void MenuBar::EnterKeyboardMode() {
  if (keyboardMode) return;
  savedFocus = window ? window->focusedElement : nullptr;
  keyboardMode = true;
}

void MenuBar::ExitKeyboardMode() {
  if (openIndex == -1 && !titlePressed && !keyboardMode) return;
  openIndex = -1;
  titlePressed = false;
  pressedIndex = -1;
  Invalidate(kDirtyRepaint);
  if (!keyboardMode) return;
  keyboardMode = false;
  Element* restore = savedFocus;
  savedFocus = nullptr;
  if (!window) return;
  if (!restore) {
    if (window->focusedElement == this) window->SetFocusedElement(nullptr);
  } else if (window->ContainsElement(restore)) {
    window->SetFocusedElement(restore);
  }
}

bool MenuBar::OpenMenu(int index, bool byPointer) {
  if (index < 0 || index >= static_cast<int>(menus.size())) return false;
  if (!keyboardMode) {
    savedFocus = window ? window->focusedElement : nullptr;
    keyboardMode = true;
  }
  if (index != openIndex) {
    openIndex = index;
    Invalidate(kDirtyRepaint);
  }
  auto* topLevel = dynamic_cast<TopLevelWindow*>(window);
  if (!topLevel) return true;
  // The bar (and the callback) stay alive through the modal session.
  const std::shared_ptr<Element> keep = shared_from_this();
  const int id = topLevel->TrackMenuBarMenu(*this, index, byPointer ? 1 : 0);
  if (openIndex != -1 || titlePressed || keyboardMode) ExitKeyboardMode();
  if (id != 0 && onCommand) {
    const std::function<void(int)> command = onCommand;
    command(id);
  }
  return true;
}

bool MenuBar::OpenByMnemonic(std::int32_t virtualKey) {
  if (virtualKey <= 0) return false;
  const char32_t key = MenuLowerCase(static_cast<char32_t>(virtualKey));
  for (std::size_t i = 0; i < menus.size(); ++i) {
    if (MenuTitleMnemonic(i18n::Translate(menus[i].title)) == key) return OpenMenu(static_cast<int>(i), false);
  }
  return false;
}

// ---- Accessibility: the titles.

int MenuBar::AccessibleItemCount() const { return static_cast<int>(titles.size()); }

std::u16string MenuBar::AccessibleItemInfo(int index) const {
  if (index < 0 || index >= static_cast<int>(titles.size())) return {};
  return titles[index].text;
}

Rect MenuBar::AccessibleItemBounds(int index) const {
  if (index < 0 || index >= static_cast<int>(titles.size())) return {};
  return titles[index].rect;
}

bool MenuBar::AccessibleItemSelected(int index) const { return index >= 0 && index == openIndex; }

void MenuBar::InvokeAccessibleItem(int index) {
  if (index >= 0 && index < static_cast<int>(titles.size())) OpenMenu(index, false);
}

// ---- Pointer and keys (outside a menu session; inside one the session
// drives the bar).

bool MenuBar::OnPointerLeave() {
  pressedIndex = -1;
  if (hotIndex == -1) return false;
  hotIndex = -1;
  Invalidate(kDirtyRepaint);
  return true;
}

bool MenuBar::OnPointerMove(const PointerEvent& event) {
  const int index = TitleAt(event.windowPosition);
  const bool changed = index != hotIndex;
  SetHotIndex(index);
  if (openIndex >= 0 && index >= 0 && index != openIndex) {
    SetOpenIndex(index);
    pressedIndex = -1;
    return true;
  }
  return changed;
}

bool MenuBar::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1) return false;
  const int index = TitleAt(event.windowPosition);
  if (index < 0) return false;
  SetHotIndex(index);
  titlePressed = true;
  pressedIndex = openIndex < 0 ? -1 : index;
  if (openIndex < 0) {
    const std::shared_ptr<Element> keep = shared_from_this();
    const bool result = OpenMenu(index, true);
    if (window) {
      titlePressed = false;
      pressedIndex = -1;
    }
    return result;
  }
  SetOpenIndex(index);
  return true;
}

bool MenuBar::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1 || !titlePressed) return false;
  if (pressedIndex >= 0 && pressedIndex == TitleAt(event.windowPosition) && pressedIndex == openIndex) {
    titlePressed = false;
    pressedIndex = -1;
    ExitKeyboardMode();
  } else {
    titlePressed = false;
    pressedIndex = -1;
  }
  return true;
}

bool MenuBar::OnPointerCancel() {
  if (!titlePressed && openIndex < 0) return false;
  titlePressed = false;
  pressedIndex = -1;
  ExitKeyboardMode();
  return true;
}

bool MenuBar::OnKeyDown(const KeyEvent& event) {
  const int count = static_cast<int>(menus.size());
  if (count == 0) return false;
  switch (event.virtualKey) {
    case kVkReturn:
    case kVkSpace:
    case kVkDown:
      return OpenMenu(std::max(openIndex, 0), false);
    case kVkEscape:
      if (openIndex == -1 && !keyboardMode) return false;
      ExitKeyboardMode();
      return true;
    case kVkLeft:
      return OpenMenu(openIndex < 1 ? count - 1 : openIndex - 1, false);
    case kVkRight:
      return OpenMenu(openIndex >= 0 && openIndex < count - 1 ? openIndex + 1 : 0, false);
    case kVkHome:
      return OpenMenu(0, false);
    case kVkEnd:
      return OpenMenu(count - 1, false);
    default:
      return false;
  }
}

void MenuBar::OnFocusLost() {
  if (openIndex >= 0) return;
  // Focus went elsewhere: keyboard mode ends without giving it back.
  savedFocus = nullptr;
  keyboardMode = false;
  Invalidate(kDirtyRepaint);
}

// ---- Layout and painting

Size MenuBar::MeasureContent(const SizeConstraints& c) {
  if (TitlesStale()) RebuildTitles();
  const float padding = TitlePadding();
  float width = 0.0f;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    textWidths[i] = MeasureText(titles[i].text, 0.0f, false, 1e6f, 0, false, false).width;
    width += 2.0f * padding + textWidths[i];
  }
  return Size{std::min(c.maxWidth, width), BarHeight()};
}

void MenuBar::OnArrange(const Rect& /*content*/) {
  if (TitlesStale()) {
    RebuildTitles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      textWidths[i] = MeasureText(titles[i].text, 0.0f, false, 1e6f, 0, false, false).width;
    }
  }
  float textSum = 0.0f;
  for (float w : textWidths) textSum += w;
  const float free = std::max(bounds.width, 0.0f) - textSum;
  const float share = titles.empty() ? 0.0f : std::max(free / (2.0f * static_cast<float>(titles.size())), 0.0f);
  const float pad = std::min(TitlePadding(), share);
  float x = bounds.x;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const float w = 2.0f * pad + textWidths[i];
    titles[i].rect = Rect{x, bounds.y, w, bounds.height};
    x += w;
  }
}

void MenuBar::Paint(Renderer& renderer) {
  const Theme& theme = CurrentTheme();
  renderer.FillRect(bounds, theme.background);
  const float line = std::max(std::round(theme.borderWidth), 1.0f);
  renderer.FillRect(Rect{bounds.x, bounds.Bottom() - line, bounds.width, line}, theme.border);
  ChromePainter* painter = CurrentChromePainter();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const bool open = static_cast<int>(i) == openIndex;
    const bool hot = static_cast<int>(i) == hotIndex;
    ChromeState state;
    state.rect = titles[i].rect;
    state.flags = static_cast<std::uint16_t>((open ? kChromeCurrent : 0) | (hot ? kChromeHovered : 0));
    state.fill = open ? theme.selectionBackground : (hot ? theme.hoverBackground : Color{0.0f, 0.0f, 0.0f, 0.0f});
    painter->Paint(renderer, ChromePart::MenuBarItem, state);
    renderer.DrawText(titles[i].text, titles[i].rect, open ? theme.selectionText : theme.text, 0.0f, false, 1, 1, true,
                      0, false, true);
  }
}

// ---- HostedWindowRoot

HostedWindowRoot::HostedWindowRoot(std::shared_ptr<Element> menuBar, std::shared_ptr<Element> content)
    : menuBar_(std::move(menuBar)), content_(std::move(content)) {
  if (menuBar_) AddChild(menuBar_);
  if (content_) AddChild(content_);
}

HostedWindowRoot::~HostedWindowRoot() = default;

Size HostedWindowRoot::MeasureContent(const SizeConstraints& c) {
  const Insets insets = CurrentChromePainter()->WindowFrameInsets();
  const float availableWidth = std::max(c.maxWidth - insets.left - insets.right, 0.0f);
  const float availableHeight = std::max(c.maxHeight - insets.top - insets.bottom, 0.0f);
  Size bar;
  if (menuBar_) bar = menuBar_->Measure(SizeConstraints{0.0f, availableWidth, 0.0f, availableHeight});
  Size content;
  if (content_) {
    content =
        content_->Measure(SizeConstraints{0.0f, availableWidth, 0.0f, std::max(availableHeight - bar.height, 0.0f)});
  }
  float width = insets.left + insets.right + std::max(bar.width, content.width);
  float height = bar.height + content.height + insets.top + insets.bottom;
  width = std::max(std::min(width, c.maxWidth), c.minWidth);
  height = std::max(std::min(height, c.maxHeight), c.minHeight);
  return Size{width, height};
}

void HostedWindowRoot::OnArrange(const Rect& /*content*/) {
  const Insets insets = CurrentChromePainter()->WindowFrameInsets();
  const Rect inner{bounds.x + insets.left, bounds.y + insets.top,
                   std::max(bounds.width - insets.left - insets.right, 0.0f),
                   std::max(bounds.height - insets.top - insets.bottom, 0.0f)};
  float y = inner.y;
  if (menuBar_) {
    const Theme& theme = CurrentTheme();
    const float barHeight = theme.menuItemHeight > 0.0f ? theme.menuItemHeight : theme.barHeight;
    const float h = std::max(std::min(barHeight, inner.height), 0.0f);
    menuBar_->Arrange(Rect{inner.x, y, inner.width, h});
    y += h;
  }
  if (content_) content_->Arrange(Rect{inner.x, y, inner.width, std::max(inner.Bottom() - y, 0.0f)});
}

void HostedWindowRoot::Paint(Renderer& renderer) {
  const Theme& theme = CurrentTheme();
  renderer.FillRect(bounds, theme.background);
  const Insets insets = CurrentChromePainter()->WindowFrameInsets();
  if (insets.left + insets.right > 0.0f || insets.top + insets.bottom > 0.0f) {
    ChromeState frame;
    frame.rect = bounds;
    frame.flags = kChromeAccentBand;
    frame.fill = theme.background;
    frame.stroke = theme.border;
    frame.strokeWidth = theme.borderWidth;
    CurrentChromePainter()->Paint(renderer, ChromePart::WindowFrame, frame);
  }
}

}  // namespace qz::ui
