// Keyboard input: the display's key records (the key, then the text it
// types) and the routing of keys and characters to the focused element,
// the roots, the key hook and the window's own keys (Tab, Escape,
// context-menu keys).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/top_level_window.h"
#include "ui/context_menu.h"
#include "ui/element.h"
#include "ui/focus.h"
#include "ui/text_input_client.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

std::shared_ptr<Element> Lock(Element* element) { return element ? element->weak_from_this().lock() : nullptr; }

bool IsTextControl(const Element* element) {
  return element && (element->AcceptsTextInput() || dynamic_cast<const TextInputClient*>(element));
}

}  // namespace

// ---- The display's key records

void TopLevelWindow::OnNativeKey(const platform::NativeKey& key) {
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  if (key.virtualKey != 0) {
    KeyEvent keyEvent;
    keyEvent.virtualKey = key.virtualKey;
    keyEvent.modifiers = key.modifiers;
    keyEvent.repeat = key.repeat;
    RouteKey(keyEvent, key.down, true);
    if (lifetime->window != this) return;
  }
  if (!key.down || key.text.empty()) return;

  // The text the key types. Alt chords type nothing (their characters
  // belong to the menus), nor do control characters with Alt held; the
  // Delete key is a key, not text.
  const bool ctrl = (key.modifiers & kModCtrl) != 0;
  const bool alt = (key.modifiers & kModAlt) != 0;
  if (alt && !ctrl) return;
  if (key.virtualKey == kVkDelete) return;
  std::u16string text = key.text;
  if (alt) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7f; }), text.end());
  }
  if (composing_ && dynamic_cast<TextInputClient*>(focusedElement)) {
    RouteCompositionCommit(text);
  } else {
    RouteText(text, key.modifiers);
  }
}

void TopLevelWindow::InputFocusChanged(bool gained) {
  windowFocused_ = gained;
  if (!gained) {
    chordKey_ = 0;
    composing_ = false;
  }
  // The input method follows the window's focus (window_ime.cpp).
  UpdateImeAssociation();
}

// ---- Routing

bool TopLevelWindow::DispatchKeyDownToRoots(const KeyEvent& event) {
  const std::shared_ptr<Element> root = Root();
  const std::shared_ptr<Element> content = content_;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  if (root && root->OnKeyDown(event)) return true;
  if (lifetime->window != this) return false;
  if (!content || content == root) return false;
  for (Element* e = focusedElement; e; e = e->parent) {
    if (e == content.get()) return false;
  }
  return content->OnKeyDown(event);
}

bool TopLevelWindow::DispatchKeyUpToRoots(const KeyEvent& event) {
  const std::shared_ptr<Element> root = Root();
  const std::shared_ptr<Element> content = content_;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  if (root && root->OnKeyUp(event)) return true;
  if (lifetime->window != this) return false;
  if (!content || content == root || content.get() == focusedElement) return false;
  return content->OnKeyUp(event);
}

bool TopLevelWindow::DispatchCharToRoots(const KeyEvent& event) {
  const std::shared_ptr<Element> root = Root();
  const std::shared_ptr<Element> content = content_;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  if (root && root->OnChar(event)) return true;
  if (lifetime->window != this) return false;
  if (!content || content == root || content.get() == focusedElement) return false;
  return content->OnChar(event);
}

bool TopLevelWindow::HandleNavigationKey(const KeyEvent& event) {
  if (event.virtualKey == kVkTab && !(event.modifiers & kModCtrl)) {
    NavigateFocus((event.modifiers & kModShift) != 0);
    return true;
  }
  if (event.virtualKey == kVkEscape && TooltipVisible()) {
    HideTooltip();
    return true;
  }
  return false;
}

bool TopLevelWindow::NavigateFocus(bool backward) {
  QZ_ASSERT_THREAD(affinity_);
  if (layoutGuard_) return false;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  DropStaleReferences();
  std::shared_ptr<Element> root = Root();
  if (root && (root->dirtyFlags & (kDirtyMeasure | kDirtyArrange)) != 0) {
    Relayout();
    if (Root() != root) return false;
  }
  Element* before = focusedElement;
  const bool moved = MoveFocus(backward);
  if (lifetime->window != this) return moved;
  Element* focused = focusedElement;
  if (!moved || !focused || focused == before) return moved && focused != before;
  // The tooltip of the newly focused element (or its nearest ancestor
  // with one), under it.
  for (Element* e = focused; e; e = e->parent) {
    const Point anchor{focused->bounds.x + focused->bounds.width / 2.0f, focused->bounds.y + focused->bounds.height};
    const std::u16string_view text = e->TooltipText(anchor);
    if (text.empty()) continue;
    ScheduleTooltip(std::u16string(text), anchor, true, e->TooltipPlacement(anchor));
    return true;
  }
  HideTooltip();
  return true;
}

bool TopLevelWindow::RouteKey(const KeyEvent& input, bool down, bool menuBarKeys) {
  QZ_ASSERT_THREAD(affinity_);
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  const auto gone = [&] { return lifetime->window != this; };
  NoteInput();
  DropStaleReferences();
  KeyEvent event = input;
  event.character = 0;
  const std::int32_t key = event.virtualKey;
  const std::uint32_t modifiers = event.modifiers;
  const bool ctrlOrAlt = (modifiers & (kModCtrl | kModAlt)) != 0;

  if (!down) {
    event.repeat = false;
    if (chordKey_ != 0 && chordKey_ == key) chordKey_ = 0;
    if (menuBarKeys && HandleMenuBarKey(event, false)) return true;
    if (gone()) return true;
    std::shared_ptr<Element> focused = Lock(focusedElement);
    bool handled = focused && focused->OnKeyUp(event);
    if (gone()) return true;
    const bool types = IsTextInputKey(focusedElement, event);
    if (!handled && !types) handled = DispatchKeyUpToRoots(event);
    if (gone()) return true;
    if (!handled && !types && keyHook) {
      const std::function<bool(const KeyEvent&, bool)> hook = keyHook;
      handled = hook(event, false);
      if (gone()) return true;
    }
    if (!handled && IsModifierKey(key)) {
      NoteModifiersChanged(modifiers);
      if (gone()) return true;
      UpdateCursor();
    }
    return handled;
  }

  // A chord key repeating after its modifier was released does nothing.
  if (chordKey_ != 0 && chordKey_ == key && !ctrlOrAlt) return true;
  if (!IsModifierKey(key) && ctrlOrAlt) chordKey_ = key;
  if (menuBarKeys && HandleMenuBarKey(event, true)) return true;
  if (gone()) return true;

  if (key == kVkEscape) {
    if (dragSession.IsActive()) {
      DragCaptureLost();
      if (!gone()) RequestRedraw(nullptr);
      return true;
    }
    if (const std::shared_ptr<Element> captured = Lock(captureElement)) {
      captureElement = nullptr;
      captureState = 0;
      ReleaseNativeCapture();
      const bool cancelled = captured->OnPointerCancel();
      if (gone()) return true;
      RequestRedraw(nullptr);
      if (cancelled) return true;
    }
  }
  if (IsNavigationKey(key) && !focusCuesVisible) SetFocusCuesVisible(true);
  if (!TooltipKeepsOnKey()) HideTooltip();
  if (gone()) return true;

  const std::shared_ptr<Element> root = Root();
  const std::shared_ptr<Element> content = content_;
  if (key == kVkEscape && modifiers == 0 && root) {
    Element* modal = LastModalScope(root.get());
    bool containsFocus = false;
    for (Element* e = focusedElement; e && modal; e = e->parent) {
      if (e == modal) containsFocus = true;
    }
    if (modal && modal != root.get() && !containsFocus) {
      for (Element* e = modal; e && e != root.get();) {
        const std::shared_ptr<Element> keep = Lock(e);
        if (e->OnKeyDown(event)) return true;
        if (gone()) return true;
        e = e->parent;
      }
      if (DispatchKeyDownToRoots(event)) return true;
      if (gone()) return true;
    }
  }
  if (key == kVkSpace && modifiers == 0 && !IsTextInputKey(focusedElement, event)) {
    if (DispatchKeyDownToRoots(event)) return true;
    if (gone()) return true;
  }

  {
    const std::shared_ptr<Element> focused = Lock(focusedElement);
    bool handled = false;
    if (focused) {
      handled = focused->OnKeyDown(event);
      if (gone()) return true;
      if (handled) return true;
      // A key that types into a text control is the control's, handled or
      // not; Escape goes on to the ancestors and the roots, but no further.
      if (IsTextInputKey(focused.get(), event)) return false;
      for (Element* e = focused->parent; e && e != root.get();) {
        const std::shared_ptr<Element> keep = Lock(e);
        if (e->OnKeyDown(event)) return true;
        if (gone()) return true;
        e = e->parent;
      }
    }
    if (DispatchKeyDownToRoots(event)) return true;
    if (gone()) return true;
    if (key == kVkEscape && IsTextControl(focused.get())) return false;
  }

  // The context menu from the keyboard: Shift+F10 or the Applications key.
  if ((key == kVkF10 && modifiers == kModShift) || (key == kVkApps && modifiers == 0)) {
    if (const std::shared_ptr<Element> focused = Lock(focusedElement)) {
      const ContextMenuRequest request{focused->AccessibleFocusPoint(), true};
      for (Element* e = focused.get(); e;) {
        const std::shared_ptr<Element> keep = Lock(e);
        if (DispatchContextMenu(*e, request)) return true;
        if (gone()) return true;
        e = e->parent;
      }
    }
  }
  if (keyHook) {
    const std::function<bool(const KeyEvent&, bool)> hook = keyHook;
    if (hook(event, true)) return true;
    if (gone()) return true;
  }
  if (HandleNavigationKey(event)) return true;
  if (gone()) return true;
  if (IsModifierKey(key)) {
    NoteModifiersChanged(modifiers);
    if (gone()) return false;
    UpdateCursor();
  }
  return false;
}

void TopLevelWindow::RouteChar(const KeyEvent& input) {
  QZ_ASSERT_THREAD(affinity_);
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  NoteInput();
  DropStaleReferences();
  KeyEvent event = input;
  event.virtualKey = 0;
  event.repeat = false;
  const std::shared_ptr<Element> focused = Lock(focusedElement);
  const bool handled = focused && focused->OnChar(event);
  if (lifetime->window != this || handled) return;
  if (!IsTextInputKey(focusedElement, event)) DispatchCharToRoots(event);
}

void TopLevelWindow::RouteText(std::u16string_view text, std::uint32_t modifiers) {
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  for (const char16_t unit : text) {
    KeyEvent event;
    event.character = unit;
    event.modifiers = modifiers;
    RouteChar(event);
    if (lifetime->window != this) return;
  }
}

}  // namespace qz::ui
