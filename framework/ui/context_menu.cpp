#include "ui/context_menu.h"

#include <algorithm>
#include <utility>

#include "foundation/check.h"
#include "foundation/i18n.h"
#include "ui/element_tree_host.h"
#include "ui/window.h"

namespace qz::ui {

namespace {

thread_local ContextMenuBuilder* currentBuilder = nullptr;

// Installs a builder for one element handler and puts the previous one back
// afterwards, so that nested dispatches work.
class ScopedBuilder {
 public:
  explicit ScopedBuilder(ContextMenuBuilder* builder) : previous_(currentBuilder) { currentBuilder = builder; }
  ~ScopedBuilder() { currentBuilder = previous_; }
  ScopedBuilder(const ScopedBuilder&) = delete;
  ScopedBuilder& operator=(const ScopedBuilder&) = delete;

 private:
  ContextMenuBuilder* previous_;
};

// How many handlers a leaf owns: one per swatch of a swatch row, else one.
std::size_t HandlerSpan(const MenuItem& item) { return std::max<std::size_t>(1, item.swatches.size()); }

// Depth first: every leaf with an id gets its handlers and refers to them.
void TakeOver(MenuItem& item, ContextMenuBuilder& builder, const std::shared_ptr<MenuChosen>& chosen) {
  if (!item.children.empty()) {
    for (MenuItem& child : item.children) TakeOver(child, builder, chosen);
    return;
  }
  if (item.id == 0) return;
  const int own = item.id;
  const int first = static_cast<int>(builder.handlers.size()) + 1;
  const std::size_t span = HandlerSpan(item);
  for (std::size_t k = 0; k < span; ++k) {
    if (item.enabled && chosen) {
      const int reported = own + static_cast<int>(k);
      builder.handlers.emplace_back([chosen, reported] { (*chosen)(reported); });
    } else {
      builder.handlers.emplace_back();
    }
  }
  item.id = first;
}

// A trailing entry without label, children or swatches shows as a separator.
bool ShowsAsSeparator(const MenuItem& item) {
  return item.label.empty() && item.children.empty() && item.swatches.empty();
}

// Releases the handlers of disabled leaves, and of every leaf under a
// disabled submenu, so that no disabled entry can run whatever the menu
// shows. Items with children own no handler: their ids are left alone.
void ReleaseDisabled(const MenuItem& item, bool ancestorsEnabled, std::vector<std::function<void()>>& handlers) {
  const bool enabled = ancestorsEnabled && item.enabled;
  if (!item.children.empty()) {
    for (const MenuItem& child : item.children) ReleaseDisabled(child, enabled, handlers);
    return;
  }
  if (enabled || item.id <= 0) return;
  const std::size_t first = static_cast<std::size_t>(item.id) - 1;
  const std::size_t end = std::min(handlers.size(), first + HandlerSpan(item));
  for (std::size_t i = first; i < end; ++i) handlers[i] = nullptr;
}

// One element of the chain a menu was built for, as it was then.
struct ChainRecord {
  std::weak_ptr<Element> element;
  const Element* parent = nullptr;
  std::uint64_t detachGeneration = 0;
  bool enabledInTree = true;
};

struct ChainSnapshot {
  std::vector<ChainRecord> records;  // the origin first, then its ancestors
  Window* window = nullptr;
  ElementTreeHost* host = nullptr;

  static ChainSnapshot Take(Element& origin) {
    ChainSnapshot snapshot;
    for (Element* e = &origin; e; e = e->parent) {
      snapshot.records.push_back({e->weak_from_this(), e->parent, e->detachGeneration, e->IsEnabledInTree()});
    }
    snapshot.window = origin.window;
    snapshot.host = origin.HostingRoot();
    return snapshot;
  }

  bool Valid() const {
    for (const ChainRecord& record : records) {
      const std::shared_ptr<Element> e = record.element.lock();
      if (!e || e->parent != record.parent || e->detachGeneration != record.detachGeneration) return false;
      if (e->IsEnabledInTree() != record.enabledInTree || !e->IsVisibleInTree()) return false;
      if (e->window != window || e->HostingRoot() != host) return false;
    }
    return !records.empty();
  }
};

// The lists of a shown context menu, owned by its two callbacks until the
// window (or host) releases them.
struct ShownMenu {
  std::vector<std::function<void()>> handlers;
  std::vector<std::function<void()>> dismissHandlers;
  std::vector<MenuGuard> guards;
  ChainSnapshot chain;
  std::weak_ptr<Element> origin;
};

void RunChosen(const std::shared_ptr<ShownMenu>& menu, int index) {
  if (!menu->chain.Valid()) {
    if (const std::shared_ptr<Element> origin = menu->origin.lock()) {
      origin->Announce(i18n::Translate(kViewChangedAnnouncement));
    }
    return;
  }
  for (std::size_t i = 0; i < menu->guards.size(); ++i) {
    const MenuGuard guard = menu->guards[i];  // a copy: the guard may run anything
    if (guard && !guard()) return;
  }
  if (index < 1 || static_cast<std::size_t>(index) > menu->handlers.size()) return;
  const std::function<void()> handler = menu->handlers[static_cast<std::size_t>(index) - 1];
  if (handler) handler();
}

void RunDismissed(const std::shared_ptr<ShownMenu>& menu) {
  if (!menu->chain.Valid()) return;
  // Taken out first: they run once, even if the window calls again.
  const std::vector<std::function<void()>> handlers = std::move(menu->dismissHandlers);
  menu->dismissHandlers.clear();
  for (const auto& handler : handlers) {
    if (handler) handler();
  }
}

bool RunOwnHandler(Element& element, const ContextMenuRequest& request) {
  return request.keyboard ? element.OnContextMenuKey(request.position, request)
                          : element.OnContextMenu(request.position, request);
}

}  // namespace

ContextMenuBuilder* CurrentContextMenuBuilder() { return currentBuilder; }

bool ContextMenuBuilder::Append(std::vector<MenuItem> items, MenuChosen onChosen, MenuDismissed onDismiss) {
  ContextMenuBuilder* builder = currentBuilder;
  if (!builder) return false;
  // One shared copy for all the handlers of this call.
  const std::shared_ptr<MenuChosen> chosen = onChosen ? std::make_shared<MenuChosen>(std::move(onChosen)) : nullptr;
  for (MenuItem& item : items) {
    TakeOver(item, *builder, chosen);
    builder->items.push_back(std::move(item));
  }
  if (onDismiss) builder->dismissHandlers.push_back(std::move(onDismiss));
  return true;
}

bool DispatchContextMenu(Element& element, const ContextMenuRequest& request) {
  Element* owner = &element;
  while (owner && !owner->contextMenuProvider) owner = owner->parent;
  if (!owner) return RunOwnHandler(element, request);

  // Whatever the handlers do, neither the origin nor the provider's owner is
  // destroyed under this call.
  const std::shared_ptr<Element> keep = element.weak_from_this().lock();
  const std::shared_ptr<Element> keepOwner = owner->weak_from_this().lock();
  const std::uint64_t generation = element.detachGeneration;
  const Element* parent = element.parent;
  const Window* window = element.window;
  const ElementTreeHost* host = element.HostingRoot();

  ContextMenuBuilder builder;
  {
    const ScopedBuilder installed(&builder);
    RunOwnHandler(element, request);
  }
  if (element.detachGeneration != generation || element.parent != parent || element.window != window ||
      element.HostingRoot() != host) {
    return true;  // the element acted on the request itself
  }

  // A copy: the provider may replace itself while it runs.
  if (const ContextMenuProvider provider = owner->contextMenuProvider) provider(element, request, builder);

  // The chain is held while contributors run outside code.
  std::vector<std::shared_ptr<Element>> chain;
  for (Element* e = &element; e; e = e->parent) chain.push_back(e->weak_from_this().lock());
  for (const auto& e : chain) {
    if (!e) continue;
    if (const MenuContributor contributor = e->menuContributor) {
      if (MenuGuard guard = contributor()) builder.guards.push_back(std::move(guard));
    }
  }

  auto menu = std::make_shared<ShownMenu>();
  while (!builder.items.empty() && ShowsAsSeparator(builder.items.back())) builder.items.pop_back();
  if (builder.items.empty()) {
    // Nothing to show; callers that appended entries still learn that their
    // menu is gone.
    menu->dismissHandlers = std::move(builder.dismissHandlers);
    menu->chain = ChainSnapshot::Take(element);
    RunDismissed(menu);
    return false;
  }

  menu->chain = ChainSnapshot::Take(element);
  for (const MenuItem& item : builder.items) ReleaseDisabled(item, true, builder.handlers);
  menu->handlers = std::move(builder.handlers);
  menu->dismissHandlers = std::move(builder.dismissHandlers);
  menu->guards = std::move(builder.guards);
  menu->origin = element.weak_from_this();

  MenuChosen onChosen = [menu](int index) {
    const std::shared_ptr<ShownMenu> held = menu;  // the window may drop this callback while it runs
    RunChosen(held, index);
  };
  MenuDismissed onDismiss = [menu] {
    const std::shared_ptr<ShownMenu> held = menu;
    RunDismissed(held);
  };
  return ShowHostContextMenu(element, request.position, std::move(builder.items), std::move(onChosen), 0, Rect{},
                             std::move(onDismiss));
}

bool ShowHostContextMenu(Element& element, Point position, std::vector<MenuItem> items, MenuChosen onChosen,
                         int placement, const Rect& anchor, MenuDismissed onDismiss) {
  if (currentBuilder) return ContextMenuBuilder::Append(std::move(items), std::move(onChosen), std::move(onDismiss));

  const std::weak_ptr<Element> weak = element.weak_from_this();
  if ((onChosen || onDismiss) && !weak.expired()) {
    if (onChosen) {
      onChosen = [weak, call = std::move(onChosen)](int id) {
        if (const std::shared_ptr<Element> alive = weak.lock()) call(id);
      };
    }
    if (onDismiss) {
      onDismiss = [weak, call = std::move(onDismiss)] {
        if (const std::shared_ptr<Element> alive = weak.lock()) call();
      };
    }
  }

  if (element.window) {
    if (WindowMenus* menus = MenusOf(element.window)) {
      menus->ShowContextMenu(position, std::move(items), std::move(onChosen), placement, anchor, std::move(onDismiss));
      return true;
    }
  } else if (ElementHostServices* host = HostServicesOf(element)) {
    host->RequestMenu(position, std::move(items), std::move(onChosen), placement, anchor, std::move(onDismiss));
    return true;
  }
  items.clear();
  onChosen = nullptr;
  if (onDismiss) onDismiss();
  return false;
}

bool ShowHostContextMenu(Element& element, Point position, const std::vector<MenuEntry>& entries, MenuChosen onChosen,
                         MenuDismissed onDismiss) {
  std::vector<MenuItem> items;
  items.reserve(entries.size());
  for (const MenuEntry& entry : entries) items.emplace_back(entry.id, entry.label, std::vector<MenuItem>{}, false);
  return ShowHostContextMenu(element, position, std::move(items), std::move(onChosen), 0, Rect{}, std::move(onDismiss));
}

void WindowMenus::ShowContextMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChosen,
                                  int placement, const Rect& anchor, std::function<void()> onDismiss) {
  if (currentBuilder) {
    const bool appended = ContextMenuBuilder::Append(std::move(items), std::move(onChosen), std::move(onDismiss));
    QZ_ASSERT(appended, "a builder is installed, so the entries join it");
    return;
  }
  PresentContextMenu(position, std::move(items), std::move(onChosen), placement, anchor, std::move(onDismiss));
}

WindowMenus* MenusOf(Window* window) { return dynamic_cast<WindowMenus*>(window); }

ElementHostServices* HostServicesOf(const Element& element) {
  return dynamic_cast<ElementHostServices*>(element.HostingRoot());
}

// ---- View tokens

ViewToken CaptureViewToken(const Element& element) {
  ViewToken token;
  if (Window* window = element.window) {
    token.window = window;
    token.root = window->Content();
    return token;
  }
  ElementTreeHost* host = element.HostingRoot();
  auto* services = dynamic_cast<ElementHostServices*>(host);
  if (!services) return token;
  token.host = host;
  token.root = services->HostContent();
  token.hostLifetime = services->HostLifetime();
  return token;
}

bool IsViewTokenCurrent(const Element& element, const ViewToken& token) {
  if (!token.root) return false;
  if (token.window) return element.window == token.window && token.window->Content() == token.root;
  if (!token.host || token.hostLifetime.expired()) return false;
  // Only the element's own (live) host is asked for its root.
  if (element.window || element.HostingRoot() != token.host) return false;
  const ElementHostServices* services = HostServicesOf(element);
  return services && services->HostContent() == token.root;
}

// ---- Menu command states and drags

bool SetMenuChecked(Element& element, int commandId, bool checked) {
  if (element.window) {
    WindowMenus* menus = MenusOf(element.window);
    if (!menus) return false;
    menus->SetMenuChecked(commandId, checked);
    return true;
  }
  ElementHostServices* host = HostServicesOf(element);
  if (!host) return false;
  host->SetCommandChecked(commandId, checked);
  return true;
}

bool SetMenuEnabled(Element& element, int commandId, bool enabled) {
  if (element.window) {
    WindowMenus* menus = MenusOf(element.window);
    if (!menus) return false;
    menus->SetMenuEnabled(commandId, enabled);
    return true;
  }
  ElementHostServices* host = HostServicesOf(element);
  if (!host) return false;
  host->SetCommandEnabled(commandId, enabled);
  return true;
}

bool StartDrag(Element& element, DragPayload payload, DragGhostPainter ghost) {
  if (!payload.object && payload.paths.empty()) return false;
  if (Window* window = element.window) return window->BeginDrag(std::move(payload), Point{}, std::move(ghost));
  if (ElementHostServices* host = HostServicesOf(element)) return host->BeginDrag(std::move(payload), std::move(ghost));
  return false;
}

}  // namespace qz::ui
