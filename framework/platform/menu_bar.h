#pragma once
// qz::ui::MenuBar: the framework's own menu bar, a row of top-level menu
// titles drawn at the top of a window that opens each menu as a tracked
// popup menu (menu_session.h). The window owns it: SetMenuBar hands it the
// menus and a command callback, and the window feeds it Alt, F10 and
// Alt+letter. qz::ui::HostedWindowRoot stacks the menu bar above the
// window's content; the window builds it as its root while it has a menu
// bar.
//
// UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_menus.h"
#include "ui/element.h"

namespace qz::ui {

struct MenuBarTitle {
  std::u16string text;  // translated, as shown
  Rect rect;            // window coordinates
};

class MenuBar : public Element {
 public:
  MenuBar();
  ~MenuBar() override;

  // Replaces the command callback always, and the menus unless they equal
  // the current ones. Changed titles ask for a new measure; entries are
  // read each time a menu opens.
  void SetMenus(std::vector<MenuSpec> newMenus, std::function<void(int)> command);
  const std::vector<MenuSpec>& Menus() const { return menus; }
  const std::vector<MenuBarTitle>& Titles() const { return titles; }
  int TitleAt(Point point) const;
  void SetHotIndex(int index);
  void SetOpenIndex(int index);
  int OpenIndex() const { return openIndex; }
  int HotIndex() const { return hotIndex; }
  bool InKeyboardMode() const { return keyboardMode; }
  // Remembers the focused element once; the window then focuses the bar.
  void EnterKeyboardMode();
  // Closes the highlight; after keyboard mode, gives focus back to the
  // element that had it when that element is still in the window.
  void ExitKeyboardMode();
  // Runs menu `index` through the window (modal until it closes), then
  // hands a chosen command to the callback. False for an invalid index.
  bool OpenMenu(int index, bool byPointer);
  // Opens the menu whose title mnemonic is `virtualKey` lower-cased.
  bool OpenByMnemonic(std::int32_t virtualKey);
  // Rebuilds the titles when the menus or the language changed.
  void RebuildTitles();

  // ---- Element.
  int AccessibleItemCount() const override;
  std::u16string AccessibleItemInfo(int index) const override;
  Rect AccessibleItemBounds(int index) const override;
  bool AccessibleItemSelected(int index) const override;
  void InvokeAccessibleItem(int index) override;
  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnKeyDown(const KeyEvent& event) override;
  void OnFocusLost() override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;

 private:
  bool TitlesStale() const;
  float BarHeight() const;
  float TitlePadding() const;

  std::vector<MenuSpec> menus;
  std::vector<MenuBarTitle> titles;
  std::vector<float> textWidths;
  std::function<void(int)> onCommand;
  int openIndex = -1;
  int hotIndex = -1;
  bool titlePressed = false;
  int pressedIndex = -1;
  Element* savedFocus = nullptr;
  bool keyboardMode = false;
  std::uint64_t titlesRevision = 0;
};

// The window root made of the menu bar above the content (either may be
// null): the bar takes the bar height at the top, the content the rest.
class HostedWindowRoot : public Element {
 public:
  HostedWindowRoot(std::shared_ptr<Element> menuBar, std::shared_ptr<Element> content);
  ~HostedWindowRoot() override;

  const std::shared_ptr<Element>& MenuBarElement() const { return menuBar_; }
  const std::shared_ptr<Element>& ContentElement() const { return content_; }

  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;

 private:
  std::shared_ptr<Element> menuBar_;
  std::shared_ptr<Element> content_;
};

}  // namespace qz::ui
