// Context menus of the window: a request that no context menu being
// collected took (WindowMenus::ShowContextMenu merges those) is shown here
// as the framework's popup menu, modally; the chosen command and the
// dismissal reach the caller.
#include <memory>
#include <utility>

#include "platform/menu_session.h"
#include "platform/top_level_window.h"
#include "platform/window_menus.h"
#include "platform/window_statistics.h"

namespace qz::ui {

void TopLevelWindow::PresentContextMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChosen,
                                        int placement, const Rect& anchor, std::function<void()> onDismiss) {
  QZ_ASSERT_THREAD(affinity_);
  // Runs the on-dismiss callback exactly once, on whichever path the menu
  // ends: before a chosen command, after a dismissal, or here when nothing
  // can be shown.
  const auto dismissal = std::make_shared<detail::MenuDismissal>(std::move(onDismiss));
  if (!native_ || items.empty()) {
    dismissal->Dismiss();
    return;
  }
  std::function<void(int)> wrapper = [dismissal, chosen = std::move(onChosen)](int id) {
    dismissal->Dismiss();
    if (chosen) chosen(id);
  };
  ++menuSessionCounter;
  // UI tests choose the only entry of a one-entry menu without opening it.
  if (UiTestMode() && items.size() == 1 && items[0].enabled && items[0].id != 0 && items[0].children.empty()) {
    wrapper(items[0].id);
    return;
  }
  // The popup's int argument: the press that opened the menu is still held.
  RunContextMenu(*this, position, std::move(items), std::move(wrapper), placement != 0, anchor);
  dismissal->Dismiss();
}

}  // namespace qz::ui
