#include "ui/focus.h"

#include "ui/element_tree_host.h"
#include "ui/text_input_client.h"
#include "ui/window.h"

namespace qz::ui {

namespace {

constexpr std::int32_t kKeyEscape = 27;
constexpr std::int32_t kKeySpace = 32;

bool IsPrintable(char16_t c) { return c >= 32 && c != 127; }

thread_local KeyboardLayout* tKeyboardLayout = nullptr;

// CollectTabStops below an element already known to be visible and enabled
// in the tree.
void CollectEnabled(Element& element, Element* scope, std::vector<Element*>& list) {
  if (&element != scope) {
    if (element.bounds.width > 0.0f && element.bounds.height > 0.0f && element.focusable && element.tabStop) {
      list.push_back(&element);
    }
    if (element.modalScope) return;  // a nested modal scope keeps its own tab stops
  }
  for (std::size_t i = 0; i < element.children.size(); ++i) {
    Element* child = element.children[i].get();
    if (child && child->visible && child->enabled) CollectEnabled(*child, scope, list);
  }
}

// Walks from `element` to its root: the first non-empty tooltip text.
bool FindTooltipText(Element* element, Point point, TooltipResult& result) {
  for (Element* e = element; e; e = e->parent) {
    const std::u16string_view text = e->TooltipText(point);
    if (!text.empty()) {
      result.text.assign(text);
      result.placement = e->TooltipPlacement(point);
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- Focus hosts and the element's focus operations

FocusHost* FocusHostOf(const Element& element) { return dynamic_cast<FocusHost*>(element.HostingRoot()); }

bool Element::Focus() {
  QZ_ASSERT_THREAD(Affinity());
  const std::shared_ptr<Element> self = weak_from_this().lock();
  if (Window* keeper = window) {
    keeper->SetFocusedElement(this);
    // Compare pointers first: the window is used only while it still shows
    // this element.
    return window == keeper && keeper->focusedElement == this;
  }
  FocusHost* host = FocusHostOf(*this);
  if (!host) return false;
  const std::weak_ptr<const void> alive = host->HostLifetime();
  host->SetFocusedElement(this);
  if (alive.expired() || window || FocusHostOf(*this) != host) return false;
  return host->FocusedElement() == this;
}

bool Element::ReleaseFocus() {
  QZ_ASSERT_THREAD(Affinity());
  if (window) {
    if (window->focusedElement != this) return false;
    window->SetFocusedElement(nullptr);
    return true;
  }
  FocusHost* host = FocusHostOf(*this);
  if (!host || host->FocusedElement() != this) return false;
  host->SetFocusedElement(nullptr);
  return true;
}

bool Element::HasFocus() const { return FocusedElement() == this; }

Element* Element::FocusedElement() const {
  if (window) return window->focusedElement;
  if (FocusHost* host = FocusHostOf(*this)) return host->FocusedElement();
  return nullptr;
}

bool Element::ShowsFocusRing() const {
  if (!focused) return false;
  return !window || window->focusCuesVisible;
}

bool Element::Announce(std::u16string_view text) {
  if (text.empty()) return false;
  if (window) {
    window->Announce(text);
    return true;
  }
  FocusHost* host = FocusHostOf(*this);
  if (!host) return false;
  host->QueueAnnouncement(std::u16string(text));
  return true;
}

// ---- Keyboard navigation

void CollectTabStops(Element* element, Element* scope, std::vector<Element*>& list) {
  if (!element || !element->visible || !element->enabled) return;
  if (element->parent && !element->parent->IsEnabledInTree()) return;
  CollectEnabled(*element, scope, list);
}

Element* LastModalScope(Element* element) {
  if (!element || !element->visible) return nullptr;
  Element* last = nullptr;
  for (std::size_t i = 0; i < element->children.size(); ++i) {
    if (Element* found = LastModalScope(element->children[i].get())) last = found;
  }
  if (last) return last;
  return element->modalScope ? element : nullptr;
}

Element* NextFocusTarget(Element* root, Element* current, bool backwards) {
  if (!root) return nullptr;
  Element* scope = nullptr;
  for (Element* e = current; e; e = e->parent) {
    if (e->modalScope) {
      scope = e;
      break;
    }
  }
  if (!scope) {
    if (root->visible) {
      for (std::size_t i = 0; i < root->children.size(); ++i) {
        if (Element* found = LastModalScope(root->children[i].get())) scope = found;
      }
    }
    if (!scope) scope = root;
  }
  if (!scope->visible || !scope->enabled) return nullptr;
  if (scope->parent && !scope->parent->IsEnabledInTree()) return nullptr;

  // Only when Tab is pressed, so the list is not kept between calls.
  std::vector<Element*> stops;
  for (std::size_t i = 0; i < scope->children.size(); ++i) {
    CollectTabStops(scope->children[i].get(), scope, stops);
  }
  if (stops.empty()) return nullptr;
  std::size_t at = stops.size();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (stops[i] == current) {
      at = i;
      break;
    }
  }
  if (at == stops.size() || !current) return backwards ? stops.back() : stops.front();
  if (backwards) return at == 0 ? stops.back() : stops[at - 1];
  return at + 1 == stops.size() ? stops.front() : stops[at + 1];
}

// ---- Key classification

KeyboardLayout* CurrentKeyboardLayout() { return tKeyboardLayout; }

KeyboardLayout* SetKeyboardLayout(KeyboardLayout* layout) {
  KeyboardLayout* previous = tKeyboardLayout;
  tKeyboardLayout = layout;
  return previous;
}

bool IsTextInputKey(const Element* element, const KeyEvent& event) {
  if (!element) return false;
  if (!element->AcceptsTextInput() && !dynamic_cast<const TextInputClient*>(element)) return false;
  const std::int32_t key = event.virtualKey;
  if (key == kKeyEscape) return false;
  const bool ctrl = (event.modifiers & kModCtrl) != 0;
  const bool alt = (event.modifiers & kModAlt) != 0;
  if (ctrl && !alt) return false;  // Ctrl chords are commands
  if (IsPrintable(event.character)) return true;
  if (ctrl && alt) {
    // AltGr: text exactly when the layout types a character with it.
    if (key == 0) return true;
    KeyboardLayout* layout = CurrentKeyboardLayout();
    if (!layout) return false;
    const std::uint32_t held = kModCtrl | kModAlt | (event.modifiers & kModShift);
    return layout->KeyTypesCharacter(key, held);
  }
  if (key == 0 || key == kKeySpace) return true;
  if (key >= 48 && key <= 90) return true;    // digits and letters (91 to 95 are not keys of text)
  if (key >= 96 && key <= 111) return true;   // numeric keypad digits and operators
  if (key >= 186 && key <= 226) return true;  // punctuation keys of the layout
  return false;
}

bool IsTypeAheadKey(const Element* element, const KeyEvent& event) {
  if (!element || !element->AcceptsTypeAhead()) return false;
  if (event.modifiers & (kModCtrl | kModAlt)) return false;
  const std::int32_t key = event.virtualKey;
  return (key >= 48 && key <= 57) || (key >= 65 && key <= 90);
}

bool MatchesCharacterChord(const KeyEvent& event, char16_t character) {
  if (!IsPrintable(character)) return false;
  if (!(event.modifiers & kModCtrl) || (event.modifiers & kModAlt)) return false;
  KeyboardLayout* layout = CurrentKeyboardLayout();
  if (!layout) return false;
  const std::optional<KeyboardLayout::KeyStroke> stroke = layout->KeyForCharacter(character);
  if (!stroke || (stroke->modifiers & (kModCtrl | kModAlt))) return false;
  if ((stroke->virtualKey & 0xFF) != (event.virtualKey & 0xFF)) return false;
  return ((stroke->modifiers & kModShift) != 0) == ((event.modifiers & kModShift) != 0);
}

// ---- Tooltips

TooltipResult TooltipAt(Element* root, Element* fallback, Point point) {
  TooltipResult result;
  if (Element* under = root ? root->FindElementAt(point) : nullptr) {
    // A disabled control's explanation wins over every tooltip on the path.
    for (Element* e = under; e; e = e->parent) {
      if (!e->disabledReason.empty() && !e->IsEnabledInTree()) {
        result.text = e->disabledReason;
        return result;
      }
    }
    if (FindTooltipText(under, point, result)) return result;
  }
  FindTooltipText(fallback, point, result);
  return result;
}

}  // namespace qz::ui
