#include "ui/window.h"

#include "ui/element.h"
#include "ui/focus.h"
#include "ui/motion.h"

namespace qz::ui {

namespace {

std::shared_ptr<Element> KeepAlive(Element* element) { return element ? element->weak_from_this().lock() : nullptr; }

}  // namespace

void AssertWindowThread(const Window& window) {
  if (const Element* content = window.Content().get()) QZ_ASSERT_THREAD(content->Affinity());
}

Window::~Window() {
  if (root_) root_->SetWindow(nullptr);
}

void Window::SetContent(std::shared_ptr<Element> root) {
  AssertWindowThread(*this);
  if (root) QZ_ASSERT_THREAD(root->Affinity());
  if (root == root_) return;
  std::shared_ptr<Element> old = std::move(root_);
  root_ = std::move(root);
  if (old) {
    // Focus, hover and capture must not keep pointing into a tree that has
    // left the window (its elements could be destroyed without telling it).
    ClearWindowReferences(*old, this);
    old->SetWindow(nullptr);
  }
  if (root_) root_->SetWindow(this);
}

bool Window::ContainsElement(const Element* element) const {
  if (!element || !root_) return false;
  return root_->TreeContains(element);
}

// ---- Focus

void Window::DropStaleFocus() {
  Element* focused = focusedElement;
  if (!focused) return;
  if (!ContainsElement(focused)) {
    focusedElement = nullptr;
    ++focusRequests_;
    return;
  }
  if (focused->IsEnabledInTree() && focused->IsVisibleInTree()) return;
  const std::shared_ptr<Element> keep = KeepAlive(focused);
  focusedElement = nullptr;
  ++focusRequests_;
  focused->SetFocused(false);
}

void Window::SetFocusedElement(Element* element) {
  AssertWindowThread(*this);
  DropStaleFocus();
  if (element && (!ContainsElement(element) || !element->IsEnabledInTree())) element = nullptr;
  if (element == focusedElement) return;
  const std::uint64_t request = ++focusRequests_;
  const std::shared_ptr<Element> keepNew = KeepAlive(element);

  if (Element* old = focusedElement) {
    const std::shared_ptr<Element> keepOld = KeepAlive(old);
    focusedElement = nullptr;
    old->SetFocused(false);
    if (focusRequests_ != request) return;  // the handler moved focus itself
  }
  // The old element's handler may have changed the tree.
  if (element && (!element->focusable || !ContainsElement(element) || !element->IsEnabledInTree())) {
    element = nullptr;
  }
  if (element) {
    focusedElement = element;
    element->SetFocused(true);
    if (focusRequests_ != request) return;
  }
  FocusMoved(focusedElement);
}

bool Window::MoveFocus(bool backward) {
  AssertWindowThread(*this);
  const std::shared_ptr<Element> root = root_;  // handlers may replace the content
  DropStaleFocus();
  Element* target = NextFocusTarget(root.get(), focusedElement, backward);
  if (!target) return false;
  const std::shared_ptr<Element> keep = KeepAlive(target);
  SetFocusCuesVisible(true);
  SetFocusedElement(target);
  return focusedElement == target;
}

void Window::SetFocusCuesVisible(bool visible) {
  if (focusCuesVisible == visible) return;
  focusCuesVisible = visible;
  if (visible && focusedElement) NoteFocusArrived(*focusedElement);
  if (root_) root_->Invalidate(kDirtyRepaint);
}

void Window::KeyboardFocusLost() {
  AssertWindowThread(*this);
  Element* focused = focusedElement;
  regainFocusElement = focused;
  if (!focused) return;
  const std::shared_ptr<Element> keep = KeepAlive(focused);
  focusedElement = nullptr;
  ++focusRequests_;
  focused->SetFocused(false);
}

void Window::KeyboardFocusGained() {
  AssertWindowThread(*this);
  Element* remembered = regainFocusElement;
  regainFocusElement = nullptr;
  if (!remembered || !ContainsElement(remembered)) return;
  if (!remembered->IsEnabledInTree() || !remembered->IsVisibleInTree()) return;
  SetFocusedElement(remembered);
}

Element* Window::ActiveModalScope() const { return LastModalScope(root_.get()); }

void Window::Announce(std::u16string_view text) {
  if (text.empty() || !root_) return;
  RaiseAnnouncement(text);
}

void Window::RequestRedrawAt(std::uint64_t dueMs) {
  if (dueMs == 0) return;
  if (redrawDeadlineMs_ == 0 || dueMs < redrawDeadlineMs_) redrawDeadlineMs_ = dueMs;
}

bool Window::ServeRedrawDeadline(std::uint64_t nowMs) {
  if (redrawDeadlineMs_ == 0 || nowMs < redrawDeadlineMs_) return false;
  redrawDeadlineMs_ = 0;
  RequestRedraw(nullptr);
  return true;
}

}  // namespace qz::ui
