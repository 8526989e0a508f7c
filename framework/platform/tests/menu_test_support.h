#pragma once
// What the menu tests share: entries and submenus, a focusable content, a
// script of steps the menu session hook runs, the screen centre of an
// entry, and an owner window for menus.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/menu_session.h"
#include "platform/popup_menu.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/menu_item.h"

namespace qz::ui {

inline MenuItem Entry(int id, std::u16string label, bool enabled = true) {
  MenuItem item(id, std::move(label), {}, false);
  item.enabled = enabled;
  item.translate = false;
  return item;
}

inline MenuItem Submenu(std::u16string label, std::vector<MenuItem> children) {
  MenuItem item(0, std::move(label), std::move(children), false);
  item.translate = false;
  return item;
}

class Focusable : public Element {
 public:
  Focusable() { focusable = true; }
};

// Steps the session hook runs in order: a step returns true when it is done
// (a wait returns false until its condition holds). A script that does not
// finish within its turns cancels the session and fails the test.
class SessionScript {
 public:
  using Step = std::function<bool(TrackedMenuSession&)>;

  explicit SessionScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    SetMenuSessionHook([this](TrackedMenuSession& session) { Run(session); });
  }
  ~SessionScript() { SetMenuSessionHook(nullptr); }

  bool Finished() const { return next_ == steps_.size(); }
  int Calls() const { return calls_; }

 private:
  void Run(TrackedMenuSession& session) {
    ++calls_;
    while (next_ < steps_.size() && session.Running()) {
      if (!steps_[next_](session)) break;
      ++next_;
    }
    if (next_ < steps_.size() && calls_ > 20000) {
      ADD_FAILURE() << "the menu script stopped at step " << next_;
      session.Cancel();
    }
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int calls_ = 0;
};

inline SessionScript::Step Shown(std::size_t level) {
  return [level](TrackedMenuSession& s) {
    return s.LevelCount() > level && s.LevelWindow(level)->IsVisible() && s.LevelMenu(level)->itemRects.size() > 0;
  };
}
inline SessionScript::Step Press(std::int32_t key, std::uint32_t modifiers = 0) {
  return [key, modifiers](TrackedMenuSession& s) {
    s.KeyDown(key, modifiers);
    return true;
  };
}
inline SessionScript::Step Do(std::function<void(TrackedMenuSession&)> action) {
  return [action = std::move(action)](TrackedMenuSession& s) {
    action(s);
    return true;
  };
}

// The centre of entry `index` of level `level`, in screen pixels.
inline Point ItemCentre(const TrackedMenuSession& s, std::size_t level, int index) {
  const TopLevelWindow* window = s.LevelWindow(level);
  const PixelRect area = window->ClientAreaOnScreen();
  const Rect r = s.LevelMenu(level)->itemRects[static_cast<std::size_t>(index)];
  const float scale = window->DpiScale();
  return Point{static_cast<float>(area.x) + (r.x + r.width / 2.0f) * scale,
               static_cast<float>(area.y) + (r.y + r.height / 2.0f) * scale};
}

// An owner window for menus that is never mapped: secondary, so closing one
// does not end the thread's loop (a later menu session in the same test
// would end at once); null, with a failure, when it cannot be made.
inline std::unique_ptr<TopLevelWindow> MakeMenuOwner(std::shared_ptr<Element> content = nullptr) {
  auto window = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.secondary = true;
  options.frameless = true;
  options.x = 900.0f;
  options.y = 500.0f;
  if (!window->Create(u"qz menus test", 320, 240, options)) {
    ADD_FAILURE() << "Create failed";
    return nullptr;
  }
  window->SetContent(content ? std::move(content) : std::make_shared<Focusable>());
  return window;
}

}  // namespace qz::ui
