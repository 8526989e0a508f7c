#pragma once
// Keyboard navigation, key classification and tooltip lookup over the
// element tree, and the interfaces through which focus and announcements
// reach a tree shown outside a window. The element's own focus operations
// (Element::Focus, HasFocus, SetFocused, SetEnabled, Announce...) are
// declared in element.h.
//
// UI thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/element.h"

namespace qz::ui {

// The focus and announcement services of an element tree host (a tree
// shown without a window). A host that offers them derives from this
// interface beside ElementTreeHost; the element operations find it through
// the tree's HostingRoot.
class FocusHost {
 public:
  virtual ~FocusHost() = default;
  // The focused element, or null when the stored one left the hosted tree.
  virtual Element* FocusedElement() = 0;
  // Moves focus (null clears it), telling the old and new element through
  // Element::SetFocused. May run arbitrary element code.
  virtual void SetFocusedElement(Element* element) = 0;
  // Keeps `text` for the embedder to speak.
  virtual void QueueAnnouncement(std::u16string text) = 0;
  // Expires when the host is destroyed; callers check it after each call
  // that may run element code.
  virtual std::weak_ptr<const void> HostLifetime() const = 0;
};

// The focus host of the tree `element` belongs to; null when the tree has
// no host or its host does not offer focus.
FocusHost* FocusHostOf(const Element& element);

// ---- Keyboard navigation

// The element Tab (or Shift+Tab when `backwards`) moves focus to from
// `current` (null: nothing focused), inside the active modal scope. Tab
// wraps around inside the scope; null when the scope is hidden or disabled
// or has no tab stops.
Element* NextFocusTarget(Element* root, Element* current, bool backwards);
// Appends the tab stops of `element`'s subtree in depth-first order (parent
// before children): visible, enabled, focusable tab stops with a non-empty
// size, other than `scope`. Hidden or disabled subtrees and nested modal
// scopes are not entered.
void CollectTabStops(Element* element, Element* scope, std::vector<Element*>& list);
// The active modal scope inside `element`'s subtree: the last visible
// element flagged as a modal scope in tree order, an inner scope winning over
// the one that contains it; null when there is none.
Element* LastModalScope(Element* element);

// ---- Key classification

// The keyboard layout of this thread, as key classification needs it. The
// platform layer installs one; without one, no key with Ctrl and Alt types
// a character and no character chord matches.
class KeyboardLayout {
 public:
  virtual ~KeyboardLayout() = default;
  struct KeyStroke {
    std::int32_t virtualKey = 0;
    std::uint32_t modifiers = 0;  // kMod* bits the layout needs for the character
  };
  // The key and modifiers that type `character`; none when the layout
  // cannot type it.
  virtual std::optional<KeyStroke> KeyForCharacter(char16_t character) = 0;
  // Whether `virtualKey` produces a character with `modifiers` held.
  virtual bool KeyTypesCharacter(std::int32_t virtualKey, std::uint32_t modifiers) = 0;
};

KeyboardLayout* CurrentKeyboardLayout();
// Installs `layout` (not owned; null removes it) for this thread and returns
// the previous one.
KeyboardLayout* SetKeyboardLayout(KeyboardLayout* layout);

// Whether a key press should be left to the focused element's character
// input rather than treated as a command.
bool IsTextInputKey(const Element* element, const KeyEvent& event);
// A letter or digit without Ctrl or Alt for an element that takes
// type-ahead.
bool IsTypeAheadKey(const Element* element, const KeyEvent& event);
// Whether `event` (Ctrl without Alt) is the chord Ctrl+`character` on the
// current layout: the key that types the character without Ctrl or Alt,
// with the same Shift state. Matches shortcuts written as characters on any
// layout.
bool MatchesCharacterChord(const KeyEvent& event, char16_t character);

// ---- Tooltips

struct TooltipResult {
  std::u16string text;
  std::int32_t placement = 0;  // 0 when the text is a disabled reason or nothing was found
};

// The tooltip at a window point: the disabled reason of the first disabled
// element from the element under the point up to the root, else the first
// tooltip text on that path, else the first on the path from `fallback` up.
TooltipResult TooltipAt(Element* root, Element* fallback, Point point);

}  // namespace qz::ui
