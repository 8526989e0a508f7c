// Screen geometry of popup windows (menus and tooltips are placed in
// screen pixels) and the replay of a press that dismissed a menu.
#include <algorithm>
#include <cmath>

#include "platform/message_loop.h"
#include "platform/top_level_window.h"

namespace qz::ui {

PixelRect TopLevelWindow::ClientAreaOnScreen() const {
  if (!native_) return {};
  return PixelRect{screenX_, screenY_, clientWidth_, clientHeight_};
}

void TopLevelWindow::SetPopupGeometry(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  width = std::clamp(width, 1, 32767);
  height = std::clamp(height, 1, 32767);
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  native_->MoveResize({x, y, width, height});
  // A popup takes the geometry at once; the layout follows now rather than
  // at the configure event.
  const bool moved = x != screenX_ || y != screenY_;
  screenX_ = x;
  screenY_ = y;
  OnConfigure(width, height, moved);
}

void TopLevelWindow::WakeLoopSoon() { MessageLoop::SkipNextWait(); }

void TopLevelWindow::ReplayPointerButton(int button, bool press, Point screen, std::uint32_t modifiers) {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  platform::NativeEvent event;
  event.type = press ? platform::NativeEventType::PointerPress : platform::NativeEventType::PointerRelease;
  event.window = native_.get();
  platform::NativePointer& pointer = event.pointer;
  pointer.button = button == 2 ? platform::PointerButton::Right
                               : (button == 3 ? platform::PointerButton::Middle : platform::PointerButton::Left);
  pointer.screen = {std::round(screen.x), std::round(screen.y)};
  pointer.position = {pointer.screen.x - static_cast<float>(screenX_), pointer.screen.y - static_cast<float>(screenY_)};
  pointer.modifiers = modifiers;
  HandleEvent(event);
}

}  // namespace qz::ui
