#pragma once
// Stand-ins for the menu services of windows and tree hosts: they record the
// menus they were asked to show, so that tests can look at the entries and
// play the user by calling the recorded callbacks.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/test_window.h"
#include "ui/context_menu.h"
#include "ui/element_tree_host.h"
#include "ui/focus.h"
#include "ui/menu_item.h"
#include "ui/window.h"

namespace qz::ui::test {

// One menu a window or host was asked to show.
struct ShownMenuRecord {
  Point position;
  std::vector<MenuItem> items;
  MenuChosen onChosen;
  int placement = 0;
  Rect anchor;
  MenuDismissed onDismiss;

  // Plays the user: chooses the entry with this id, or closes the menu.
  void Choose(int id) const {
    if (onChosen) onChosen(id);
  }
  void Dismiss() const {
    if (onDismiss) onDismiss();
  }
  std::vector<std::u16string> Labels() const {
    std::vector<std::u16string> labels;
    for (const MenuItem& item : items) labels.push_back(item.label);
    return labels;
  }
};

// A headless window that shows menus by recording them.
class MenuWindow : public TestWindow, public WindowMenus {
 public:
  void SetMenuChecked(int commandId, bool checked) override { checkedStates[commandId] = checked; }
  void SetMenuEnabled(int commandId, bool enabled) override { enabledStates[commandId] = enabled; }

  std::vector<ShownMenuRecord> shown;
  std::map<int, bool> checkedStates;
  std::map<int, bool> enabledStates;
  std::vector<std::u16string> announcements;

 protected:
  void PresentContextMenu(Point position, std::vector<MenuItem> items, MenuChosen onChosen, int placement,
                          const Rect& anchor, MenuDismissed onDismiss) override {
    shown.push_back({position, std::move(items), std::move(onChosen), placement, anchor, std::move(onDismiss)});
  }
  void RaiseAnnouncement(std::u16string_view text) override { announcements.emplace_back(text); }
};

// A host of a tree shown without a window, with menus, command states,
// drags, focus and announcements.
class MenuHost : public ElementTreeHost, public ElementHostServices, public FocusHost {
 public:
  Renderer* HostRenderer() override { return nullptr; }

  void RequestMenu(Point position, std::vector<MenuItem> items, MenuChosen onChosen, int placement, const Rect& anchor,
                   MenuDismissed onDismiss) override {
    shown.push_back({position, std::move(items), std::move(onChosen), placement, anchor, std::move(onDismiss)});
  }
  void SetCommandChecked(int commandId, bool checked) override { checkedStates[commandId] = checked; }
  void SetCommandEnabled(int commandId, bool enabled) override { enabledStates[commandId] = enabled; }
  bool BeginDrag(DragPayload payload, DragGhostPainter ghost) override {
    payload.internal = true;
    session.Begin(std::move(payload), std::move(ghost), Point{});
    return true;
  }
  std::shared_ptr<Element> HostContent() const override { return root; }
  std::weak_ptr<const void> HostLifetime() const override { return alive; }

  Element* FocusedElement() override { return nullptr; }
  void SetFocusedElement(Element* /*element*/) override {}
  void QueueAnnouncement(std::u16string text) override { announcements.push_back(std::move(text)); }

  // Hosts `content` (its root carries the host pointer).
  void Host(std::shared_ptr<Element> content) {
    if (root) root->host = nullptr;
    root = std::move(content);
    if (root) root->host = this;
  }

  std::shared_ptr<Element> root;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  std::vector<ShownMenuRecord> shown;
  std::map<int, bool> checkedStates;
  std::map<int, bool> enabledStates;
  std::vector<std::u16string> announcements;
  DragSession session;
};

}  // namespace qz::ui::test
