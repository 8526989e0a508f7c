#pragma once
// Context menus, and the other services an element obtains from whatever
// shows it (its window, or the host of a tree shown without one): menu
// command states, drag start and view tokens.
//
// A context menu is assembled, not owned: on a right click (or the Menu key,
// or Shift+F10) the element under the pointer (or the focused element)
// contributes its own entries, the nearest ancestor with a context-menu
// provider adds the panel's entries, and every ancestor may add a guard that
// can veto the chosen command. The command runs later, when the user
// chooses; by then the tree may have changed, so the chain of elements the
// menu was built for is remembered and a command of a changed chain is
// refused with an announcement instead.
//
// UI thread only; the builder being filled is per thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/drag.h"
#include "ui/element.h"
#include "ui/geometry.h"
#include "ui/menu_item.h"

namespace qz::ui {

class ElementTreeHost;
class Window;

// Receives the chosen entry's id.
using MenuChosen = std::function<void(int)>;
// Runs when a menu closes without a choice.
using MenuDismissed = std::function<void()>;

// What the window passes for a right click, the Menu key or Shift+F10.
struct ContextMenuRequest {
  Point position;         // window coordinates (DIPs)
  bool keyboard = false;  // the Menu key or Shift+F10
};

// Spoken (translated) when a context menu's command is refused because the
// elements it was built for changed while it was open.
inline constexpr std::u16string_view kViewChangedAnnouncement = u"The view changed. Open the context menu again.";

// The merged context menu being assembled. Providers append to the lists
// directly; elements reach it through ShowHostContextMenu (or the window's
// ShowContextMenu), which call Append while the builder is installed.
//
// A leaf's id in `items` is the 1-based position of its handler (0: none);
// a swatch row of n colours owns n handlers from there on, one per swatch,
// so that "id + k" reaches swatch k. Items with children refer to no
// handler.
class ContextMenuBuilder {
 public:
  std::vector<MenuItem> items;
  std::vector<std::function<void()>> handlers;
  // Run when the menu closes without a choice.
  std::vector<std::function<void()>> dismissHandlers;
  // All asked, in order, before a chosen command runs; false cancels it.
  std::vector<MenuGuard> guards;

  // Appends copies of `items` (children included) to this thread's current
  // builder: each leaf with a non-zero id gets handlers that call
  // `onChosen` with the leaf's own id (plus k for swatch k), empty ones when
  // the leaf is disabled or `onChosen` is empty, and its id is made to refer
  // to them. `onDismiss`, when set, joins the dismiss handlers. False (and
  // `onDismiss` is released unrun) when no builder is installed.
  [[nodiscard]] static bool Append(std::vector<MenuItem> items, MenuChosen onChosen, MenuDismissed onDismiss);
};

// The builder installed while DispatchContextMenu runs an element's own
// menu handler; null otherwise.
ContextMenuBuilder* CurrentContextMenuBuilder();

// The window's entry point for context menus, with the element under the
// pointer (or the focused element for the keyboard). Returns whether the
// request was handled: a menu was shown, or the element acted on it itself.
// False when no element offered an entry, so that the window may fall back
// to its default behaviour.
[[nodiscard]] bool DispatchContextMenu(Element& element, const ContextMenuRequest& request);

// Shows a menu for `element` at `position` (window coordinates) through its
// window, else through its tree host; while a context menu is being
// assembled the entries are appended to it instead. `placement` and
// `anchor` (a rectangle the menu opens against; empty: at the position) are
// handed on unchanged. The callbacks hold the element weakly: neither runs
// once the element is destroyed. Without window and host, `onDismiss` runs
// at once and the result is false.
[[nodiscard]] bool ShowHostContextMenu(Element& element, Point position, std::vector<MenuItem> items,
                                       MenuChosen onChosen, int placement, const Rect& anchor, MenuDismissed onDismiss);

// A plain menu entry: a command id and its label.
struct MenuEntry {
  std::int32_t id = 0;
  std::u16string label;
};
// The same with plain entries (enabled leaves), placement 0 and no anchor.
[[nodiscard]] bool ShowHostContextMenu(Element& element, Point position, const std::vector<MenuEntry>& entries,
                                       MenuChosen onChosen, MenuDismissed onDismiss = {});

// Which view an element belongs to: its window and the window's content
// root, or its tree host and the host's content root. Widgets capture one
// when they open their own menus and check it before acting on the choice,
// so that a choice made in a replaced view does nothing.
struct ViewToken {
  Window* window = nullptr;
  ElementTreeHost* host = nullptr;
  // Held, so that a new root can never pass for the recorded one.
  std::shared_ptr<Element> root;
  std::weak_ptr<const void> hostLifetime;
};
// An empty token (never current) when the element has neither window nor a
// host that offers its content root.
ViewToken CaptureViewToken(const Element& element);
// True while the element is still shown by the token's window (or host, which
// must still exist) and that one's content root is still the recorded root.
bool IsViewTokenCurrent(const Element& element, const ViewToken& token);

// Sets the checked or enabled state of the menu command `commandId`:
// through the window's menu bar, else in the tree host's command states.
// True when a window or host took it.
[[nodiscard]] bool SetMenuChecked(Element& element, int commandId, bool checked);
[[nodiscard]] bool SetMenuEnabled(Element& element, int commandId, bool enabled);

// Begins an internal drag for the element through its window (or tree
// host), which hands the payload and the ghost painter to its drag session.
// False at once for a payload with neither object nor paths, and false
// (both released) without window and host.
[[nodiscard]] bool StartDrag(Element& element, DragPayload payload, DragGhostPainter ghost);

// The menu, command-state and drag services of a host that shows an element
// tree outside a window. A host that offers them derives from this interface
// beside ElementTreeHost; the services above find it through the tree's
// HostingRoot. Callbacks handed to the host may run arbitrary element code.
class ElementHostServices {
 public:
  virtual ~ElementHostServices() = default;
  // Shows (or keeps for the embedder to show) a menu: same arguments and
  // contract as WindowMenus::ShowContextMenu.
  virtual void RequestMenu(Point position, std::vector<MenuItem> items, MenuChosen onChosen, int placement,
                           const Rect& anchor, MenuDismissed onDismiss) = 0;
  virtual void SetCommandChecked(int commandId, bool checked) = 0;
  virtual void SetCommandEnabled(int commandId, bool enabled) = 0;
  // Starts an internal drag on the host's drag session at the last pointer
  // position; false when nothing started.
  [[nodiscard]] virtual bool BeginDrag(DragPayload payload, DragGhostPainter ghost) = 0;
  // The root of the hosted tree.
  virtual std::shared_ptr<Element> HostContent() const = 0;
  // Expires when the host is destroyed.
  virtual std::weak_ptr<const void> HostLifetime() const = 0;
};

// The services of the host of `element`'s tree; null when the tree has no
// host or its host offers none.
ElementHostServices* HostServicesOf(const Element& element);

}  // namespace qz::ui
