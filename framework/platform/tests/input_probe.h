#pragma once
// The elements the input tests route to: a probe that logs what the window
// hands it ("name:what") and answers as told, a text control for the input
// method, a half of the window's width for a child, and the fixture of a
// window holding a root probe with a left and a right half.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/message_loop.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"
#include "ui/context_menu.h"
#include "ui/element.h"
#include "ui/text_input_client.h"

namespace qz::ui {

// Records what the window hands it into a log shared by the elements of a
// test ("name:what").
class Probe : public Element {
 public:
  Probe(std::string name, std::shared_ptr<std::vector<std::string>> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  bool OnPointerHover(const PointerEvent& e) override { return Note("hover", e, false); }
  bool OnPointerLeave() override {
    log_->push_back(name_ + ":leave");
    if (onLeave) onLeave();
    return false;
  }
  bool OnPointerMove(const PointerEvent& e) override { return Note("move", e, handleMove); }
  bool OnPointerDown(const PointerEvent& e) override {
    if (onDown) onDown();
    return Note("down", e, handleDown);
  }
  bool OnPointerUp(const PointerEvent& e) override {
    lastUp = e;
    return Note("up", e, handleUp);
  }
  bool OnPointerWheel(const PointerEvent& e) override {
    lastWheel = e;
    return Note("wheel", e, handleWheel);
  }
  bool OnDoubleClick(const PointerEvent& e) override {
    if (onDoubleClick) onDoubleClick();
    return Note("double" + std::to_string(e.clickCount), e, handleDouble);
  }
  bool OnPointerCancel() override {
    log_->push_back(name_ + ":cancel");
    return false;
  }
  bool OnKeyDown(const KeyEvent& e) override {
    if (onKeyDown) onKeyDown();
    lastDown = e;
    return NoteKey("keydown", e, handleKey);
  }
  bool OnKeyUp(const KeyEvent& e) override { return NoteKey("keyup", e, false); }
  bool OnChar(const KeyEvent& e) override {
    chars.push_back(e.character);
    return NoteKey("char", e, handleChar);
  }
  bool AcceptsTextInput() const override { return text; }
  void OnFocusGained() override { log_->push_back(name_ + ":focus"); }
  void OnFocusLost() override { log_->push_back(name_ + ":blur"); }
  bool OnContextMenu(Point p, const ContextMenuRequest&) override {
    menuPoint = p;
    log_->push_back(name_ + ":menu");
    return handleMenu;
  }
  bool OnContextMenuKey(Point p, const ContextMenuRequest&) override {
    menuPoint = p;
    log_->push_back(name_ + ":menukey");
    return handleMenu;
  }
  Point AccessibleFocusPoint() const override { return focusPoint; }
  int CursorAt(Point) override { return cursor; }
  bool IsCaptionArea() const override { return caption; }

  bool handleMove = false;
  bool handleDown = true;
  bool handleUp = true;
  bool handleWheel = true;
  bool handleDouble = true;
  bool handleKey = false;
  bool handleChar = false;
  bool handleMenu = true;
  bool text = false;
  bool caption = false;
  int cursor = 0;
  Point focusPoint{5.0f, 6.0f};
  Point menuPoint;
  PointerEvent last;
  // The latest release and wheel turn: events of other kinds (a move by
  // another test on a shared server) may follow them in one batch.
  PointerEvent lastUp;
  PointerEvent lastWheel;
  KeyEvent lastKey;
  KeyEvent lastDown;
  std::u16string chars;
  std::function<void()> onDoubleClick;
  std::function<void()> onLeave;
  std::function<void()> onDown;
  std::function<void()> onKeyDown;

 private:
  bool Note(const std::string& what, const PointerEvent& e, bool result) {
    last = e;
    log_->push_back(name_ + ":" + what);
    return result;
  }
  bool NoteKey(const std::string& what, const KeyEvent& e, bool result) {
    lastKey = e;
    log_->push_back(name_ + ":" + what);
    return result;
  }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

// A text control for the input method: keeps the composition and the
// committed text.
class TextProbe : public Probe, public TextInputClient {
 public:
  using Probe::Probe;
  void SetComposition(std::u16string_view t, std::int32_t selectionStart, std::int32_t, std::int32_t,
                      std::int32_t) override {
    composition = std::u16string(t);
    compositionCaret = selectionStart;
  }
  void CommitText(std::u16string_view t) override {
    committed += t;
    composition.clear();
  }
  void CancelComposition() override {
    composition.clear();
    ++cancels;
  }
  bool HasComposition() const override { return !composition.empty(); }
  void ReplaceRange(std::int32_t, std::int32_t, std::u16string_view) override {}
  std::u16string DisplayText() const override { return committed + composition; }
  TextInterval DisplaySelection() const override { return {}; }
  TextSelection Selection() const override { return {}; }
  void SetSelection(std::int32_t, std::int32_t) override {}
  TextRange CompositionSpan() const override { return {-1, 0}; }
  TextRange CompositionTarget() const override { return {-1, 0}; }
  Rect InputCaretRect() const override { return {10.0f, 12.0f, 1.0f, 16.0f}; }
  std::int32_t IndexAtX(float) const override { return 0; }
  Rect IndexRect(std::int32_t) const override { return {}; }
  std::int32_t IndexAtPoint(Point) const override { return 0; }
  std::vector<Rect> RangeRects(std::int32_t, std::int32_t) const override { return {}; }

  std::u16string composition;
  std::int32_t compositionCaret = -1;
  std::u16string committed;
  int cancels = 0;
};

inline AnchorPlacement Half(bool right) {
  AnchorPlacement placement;
  placement.enabled = true;
  placement.minX = right ? 0.5f : 0.0f;
  placement.maxX = right ? 1.0f : 0.5f;
  return placement;
}

// A window of 200 x 100 DIPs (secondary: destroying it leaves no quit
// request for later tests; no renderer) whose root probe holds a left and a
// right half probe, all logging into one list. Input goes in at points in
// DIPs.
class ProbeWindowTest : public testing::Test {
 protected:
  using Action = TopLevelWindow::PointerAction;

  void MakeProbeWindow() {
    log_ = std::make_shared<std::vector<std::string>>();
    window_ = std::make_unique<TopLevelWindow>();
    WindowOptions options;
    options.noRenderer = true;
    options.secondary = true;
    ASSERT_TRUE(window_->Create(u"qz input test", 200, 100, options));
    root_ = std::make_shared<Probe>("root", log_);
    left_ = std::make_shared<Probe>("left", log_);
    right_ = std::make_shared<Probe>("right", log_);
    left_->SetAnchors(Half(false));
    right_->SetAnchors(Half(true));
    root_->AddChild(left_);
    root_->AddChild(right_);
    window_->SetContent(root_);
    ASSERT_GT(right_->bounds.width, 0.0f);
    scale_ = window_->DpiScale();
  }

  TopLevelWindow::PointerInput At(Action action, float x, float y, std::uint32_t timeMs = 1000) const {
    TopLevelWindow::PointerInput input;
    input.action = action;
    input.position = {x * scale_, y * scale_};
    input.timeMs = timeMs;
    return input;
  }
  void Route(Action action, float x, float y, std::uint32_t timeMs = 1000) {
    window_->RoutePointer(At(action, x, y, timeMs));
  }
  bool Key(std::int32_t key, std::uint32_t modifiers, bool down = true, bool repeat = false) {
    KeyEvent event;
    event.virtualKey = key;
    event.modifiers = modifiers;
    event.repeat = repeat;
    return window_->RouteKey(event, down, false);
  }
  bool Logged(const std::string& entry) const { return Count(entry) > 0; }
  std::size_t Count(const std::string& entry) const {
    std::size_t n = 0;
    for (const std::string& e : *log_) n += e == entry ? 1 : 0;
    return n;
  }

  std::shared_ptr<std::vector<std::string>> log_;
  std::unique_ptr<TopLevelWindow> window_;
  std::shared_ptr<Probe> root_, left_, right_;
  float scale_ = 1.0f;
};

// Two popups shown at one place: the later one lies on top, and once it
// hides the earlier one has the point; `unshown` (never shown) never has
// it.
inline void ExpectTheTopmostPopupHasThePoint(MessageLoop& loop, const TopLevelWindow& unshown) {
  std::unique_ptr<TopLevelWindow> popups[2];
  for (auto& popup : popups) {
    popup = std::make_unique<TopLevelWindow>();
    WindowOptions options;
    options.noRenderer = true;
    options.popup = true;
    options.x = -3000.0f;
    options.y = -3000.0f;
    ASSERT_TRUE(popup->Create(u"qz stacking test", 60, 40, options));
    popup->ShowAndActivate();
    ASSERT_TRUE(PumpUntil(loop, [&] { return popup->IsVisible(); }));
  }
  EXPECT_FALSE(popups[0]->PointBelongsToWindow(-2990.0f, -2990.0f));
  EXPECT_TRUE(popups[1]->PointBelongsToWindow(-2990.0f, -2990.0f));
  EXPECT_FALSE(popups[1]->PointBelongsToWindow(-2000.0f, -2990.0f));
  popups[1]->Hide();
  ASSERT_TRUE(PumpUntil(loop, [&] { return !popups[1]->IsVisible(); }));
  EXPECT_TRUE(popups[0]->PointBelongsToWindow(-2990.0f, -2990.0f));
  EXPECT_FALSE(unshown.PointBelongsToWindow(-2990.0f, -2990.0f)) << "never shown";
}

}  // namespace qz::ui
