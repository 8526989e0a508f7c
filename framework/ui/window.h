#pragma once
// What the element tree needs of the window that shows it: a redraw request,
// the references into the tree that must be cleared when elements leave it,
// the content root, the window's renderer, keyboard focus with its cues and
// Tab navigation, the active modal scope and spoken announcements. The
// platform layer derives its top-level window from this class; tests use a
// headless stand-in.
//
// UI thread only.
#include <cstdint>
#include <memory>
#include <string_view>

#include "ui/drag.h"
#include "ui/render/renderer.h"

namespace qz::ui {

class Element;

// The activity id of the window's announcements, for the accessibility
// bridge.
inline constexpr std::u16string_view kAnnouncementActivityId = u"krz-status";

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // Detaches the content root from the window.
  virtual ~Window();

  // Marks the content dirty and asks for a frame. `origin` is the element
  // whose change caused the request (may be null). Called often, once for
  // each element on the way up the tree: implementations coalesce. Never
  // fails.
  virtual void RequestRedraw(Element* origin) = 0;

  // Replaces the root: the window's references into the old root are
  // cleared and it is detached (SetWindow(null)), the new one attached
  // (SetWindow(this)).
  void SetContent(std::shared_ptr<Element> root);
  const std::shared_ptr<Element>& Content() const { return root_; }
  // True when `element` is the root or any descendant of it.
  bool ContainsElement(const Element* element) const;

  // References into the tree. The element core clears them (sets them to
  // null, the capture state to 0) when the element they name, or one of its
  // ancestors, is detached or destroyed; they are never owners.
  Element* focusedElement = nullptr;
  Element* hoveredElement = nullptr;
  Element* captureElement = nullptr;
  std::int32_t captureState = 0;
  // Focused again when the window regains keyboard focus.
  Element* regainFocusElement = nullptr;
  bool focusCuesVisible = true;

  Renderer renderer;

  // ---- Keyboard focus (focus.cpp has navigation). The window keeps the one
  // focused element above; elements mirror it in their focused flag through
  // Element::SetFocused. Element handlers run inside these operations and
  // may change the tree or ask for focus again: the latest request wins and
  // the earlier one stops where it is.

  // Moves focus to `element` (null clears it). An element that is not in
  // this window's tree or is disabled in the tree counts as null, and a
  // non-focusable one leaves nothing focused. Stale focus is dropped first;
  // then the old element is told it lost focus and the new one that it
  // gained it.
  void SetFocusedElement(Element* element);
  // Tab navigation (NextFocusTarget) inside the active modal scope: turns
  // focus cues on and focuses the next tab stop. True when that tab stop
  // holds focus afterwards. Tab stops are found by their bounds: callers lay
  // a dirty tree out first.
  bool MoveFocus(bool backward);
  // Clears the focused element when it left the tree, and when it is
  // disabled or hidden in the tree (telling it that it lost focus).
  void DropStaleFocus();
  // Focus cues are the keyboard focus rings: shown by navigation keys,
  // hidden by pointer presses. Turning them on starts the focused element's
  // arrival motion; either change repaints the content.
  void SetFocusCuesVisible(bool visible);
  // The window lost keyboard focus: remembers the focused element
  // (regainFocusElement), clears the focus and tells the element.
  void KeyboardFocusLost();
  // It regained keyboard focus: focuses the remembered element again when it
  // is still in this window, enabled in the tree and visible in the tree.
  void KeyboardFocusGained();
  // The active modal scope of the content (LastModalScope of the root), or
  // null: the one Escape dismisses and Tab stays inside.
  Element* ActiveModalScope() const;
  // Speaks `text` to assistive technology (RaiseAnnouncement) when it is not
  // empty and the window has content. Reports no failure.
  void Announce(std::u16string_view text);

  // ---- Timed redraws. An element whose look changes at a known time (a
  // caret blink) asks for a redraw then, and asks again for its next change
  // when it paints. The window keeps the earliest time asked for; the
  // platform's loop sleeps until it and wakes for nothing else on its
  // account. Times are SteadyMilliseconds; 0 is none.
  void RequestRedrawAt(std::uint64_t dueMs);
  std::uint64_t RedrawDeadline() const { return redrawDeadlineMs_; }
  // When the deadline has come by `nowMs`: clears it, asks for a redraw and
  // returns true.
  bool ServeRedrawDeadline(std::uint64_t nowMs);

  // ---- Drags, the pointer and the painted pointer. The functions of this
  // block are defined with the drag session (drag.cpp) and the cursors
  // (cursor.cpp).

  // Every drag over the content runs through this session.
  DragSession dragSession;
  // The pointer in DIPs (window coordinates), whether it is inside the
  // client area, and the modifier keys held (1 Ctrl, 2 Shift, 4 Alt).
  Point pointerPosition;
  bool pointerInside = false;
  std::uint32_t pointerModifiers = 0;
  // Paints the pointer into every frame, large, for presentations and
  // screen recordings.
  bool largePointer = false;

  // Records the pointer; a coordinate that is not a number keeps its old
  // value, the others are clamped to ±1e6.
  void SetPointerState(Point position, bool inside, std::uint32_t modifiers);
  // Starts an in-program drag (the payload is marked internal) at `start`,
  // or at the pointer when `start` is (0, 0). False, and nothing starts,
  // when the payload carries neither an object nor a path.
  bool BeginDrag(DragPayload payload, Point start, DragGhostPainter ghost);
  // Feed the session from the pointer while a drag runs: a move (stale
  // target dropped, then DragOver on the content), the button release
  // (Drop) and the loss of the pointer capture (Leave).
  DropEffect DragPointerMoved(Point position, std::uint32_t modifiers);
  bool DragPointerReleased(Point position, std::uint32_t modifiers, bool* endedElsewhere = nullptr);
  void DragCaptureLost();
  // The cursor kind to show: asked of the element holding the pointer
  // capture, else of the element under the pointer, then its ancestors;
  // the arrow when none has a preference.
  int CursorKindUnderPointer();
  // After the tree has painted: the drag ghost, then the large pointer
  // (while it is on and the pointer is inside), into `renderer`.
  void PaintPointerOverlays();

 protected:
  // The platform window's part of a focus change, after the elements were
  // told: scroll the new element into view, move accessibility focus, update
  // the input method and hide a keyboard tooltip. `focused` may be null.
  virtual void FocusMoved(Element* /*focused*/) {}
  // Raises `text` as an accessibility notification (activity id
  // kAnnouncementActivityId) for the content root.
  virtual void RaiseAnnouncement(std::u16string_view /*text*/) {}

 private:
  std::shared_ptr<Element> root_;
  // Raised by every focus change, so that an operation can tell that a
  // handler it called moved focus itself.
  std::uint64_t focusRequests_ = 0;
  std::uint64_t redrawDeadlineMs_ = 0;
};

}  // namespace qz::ui

// ---- Menus shown by the window ------------------------------------------
// The platform's window shows context menus and keeps the states of its menu
// bar's commands. A window that does derives from WindowMenus beside Window;
// the element services of context_menu.h reach it through MenusOf.
#include <functional>
#include <vector>

namespace qz::ui {

struct MenuItem;

class WindowMenus {
 public:
  virtual ~WindowMenus() = default;

  // Shows a menu of `items` at `position` (window coordinates), or against
  // `anchor` when that has a size; `placement` is handed on to the popup
  // unchanged. When the menu closes, `onDismiss` runs once, and then, when
  // an entry was chosen, `onChosen` with its id. While a context
  // menu is being assembled on this thread (DispatchContextMenu), the items
  // and both callbacks are appended to it instead and nothing is shown.
  // Defined with the context menus (context_menu.cpp).
  void ShowContextMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChosen, int placement,
                       const Rect& anchor, std::function<void()> onDismiss);
  // The checked or enabled state of the menu bar entry with `commandId`.
  virtual void SetMenuChecked(int commandId, bool checked) = 0;
  virtual void SetMenuEnabled(int commandId, bool enabled) = 0;

 protected:
  // Shows the menu (the popup and its tracking are the platform's).
  virtual void PresentContextMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChosen,
                                  int placement, const Rect& anchor, std::function<void()> onDismiss) = 0;
};

// The menus of `window`; null for null or a window that shows none.
WindowMenus* MenusOf(Window* window);

}  // namespace qz::ui
