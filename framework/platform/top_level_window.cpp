// Structure and lifecycle of the top-level window: construction, Create,
// teardown, the thread's window list and the composition of the root.
#include "platform/top_level_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/app_folders.h"
#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "platform/loop_waker.h"
#include "platform/menu_bar.h"
#include "platform/native_display.h"
#include "platform/window_graphics.h"
#include "platform/window_icon.h"
#include "ui/element.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

struct ThreadWindowList {
  std::vector<TopLevelWindow*> windows;
  std::uint64_t nextSerial = 1;
};

ThreadWindowList& WindowList() {
  thread_local ThreadWindowList list;
  return list;
}

// Window sizes desktops accept.
int ClampPixels(double value) {
  if (!std::isfinite(value)) return 1;
  return static_cast<int>(std::clamp(value, 1.0, 32767.0));
}

int ClampPosition(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::lround(std::clamp(value, -32768.0f, 32767.0f)));
}

platform::NativeWindowKind KindOf(const WindowOptions& options) {
  if (options.popup)
    return options.tooltip ? platform::NativeWindowKind::Tooltip : platform::NativeWindowKind::PopupMenu;
  return options.frameless ? platform::NativeWindowKind::Frameless : platform::NativeWindowKind::Normal;
}

}  // namespace

const std::vector<TopLevelWindow*>& TopLevelWindow::ThreadWindows() { return WindowList().windows; }

bool TopLevelWindow::IsLive(const TopLevelWindow* window) {
  if (!window) return false;
  const std::vector<TopLevelWindow*>& windows = WindowList().windows;
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

TopLevelWindow::TopLevelWindow() {
  MarkUiThread();
  lifetime_ = std::make_shared<AccessibilityLifetime>(this);
  ThreadWindowList& list = WindowList();
  serial_ = list.nextSerial++;
  list.windows.push_back(this);
  // A listener removed during a notification may still be called in that
  // pass, so the callbacks reach the window only through a token that the
  // destructor drops.
  listenerToken_ = std::make_shared<TopLevelWindow*>(this);
  std::weak_ptr<TopLevelWindow*> token = listenerToken_;
  languageListener_ = i18n::AddLanguageListener([token] {
    if (std::shared_ptr<TopLevelWindow*> window = token.lock()) (*window)->ApplyLanguageOrThemeChange(true);
  });
  themeListener_ = AddThemeListener([token] {
    if (std::shared_ptr<TopLevelWindow*> window = token.lock()) (*window)->ApplyLanguageOrThemeChange(false);
  });
}

TopLevelWindow::~TopLevelWindow() {
  QZ_ASSERT_THREAD(affinity_);
  wake_.Close();
  HideTooltip();
  std::unique_lock<std::recursive_mutex> accessibility = lifetime_->LockAndBumpGeneration();
  lifetime_->DetachWindow();
  DetachContent();
  std::vector<TopLevelWindow*>& windows = WindowList().windows;
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  i18n::RemoveLanguageListener(languageListener_);
  RemoveThemeListener(themeListener_);
  languageListener_ = 0;
  themeListener_ = 0;
  listenerToken_.reset();
  DestroyNativeWindow();
  // Device resources go before the renderer itself (a base member).
  DetachRenderer();
  accessibility.unlock();
  wake_.Close();
}

bool TopLevelWindow::Create(std::u16string_view title, int width, int height, const WindowOptions& options) {
  QZ_ASSERT_THREAD(affinity_);
  if (native_) return false;  // one native window per object
  secondary_ = options.secondary || options.popup || options.frameless;
  popup_ = options.popup;
  frameless_ = options.frameless;
  tooltipWindow_ = options.popup && options.tooltip;
  topmost_ = options.topmost;
  owner_ = options.owner;

  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  if (!display) return false;
  float dpi = display->Dpi();
  if (!(dpi >= 96.0f)) dpi = 96.0f;
  const float scale = dpi / 96.0f;
  const bool placed = popup_ || frameless_;
  platform::NativeWindowSpec spec;
  spec.title = std::u16string(title);
  spec.placed = placed;
  spec.kind = KindOf(options);
  spec.topmost = topmost_;
  spec.owner = popup_ && options.owner ? options.owner->native_.get() : nullptr;
  if (placed) {
    spec.rect = {ClampPosition(options.x), ClampPosition(options.y),
                 ClampPixels(std::round(static_cast<double>(width) * scale)),
                 ClampPixels(std::round(static_cast<double>(height) * scale))};
  } else {
    spec.rect = {0, 0, ClampPixels(std::trunc(static_cast<double>(width) * scale)),
                 ClampPixels(std::trunc(static_cast<double>(height) * scale))};
  }
  native_ = display->CreateWindow(spec);
  if (!native_) return false;
  // Normal windows carry the application's icon; popups and frameless
  // windows have no frame or task switcher entry to show it in.
  if (!popup_ && !frameless_) native_->SetIcon(ApplicationIconImages());
  mapped_ = false;
  screenX_ = spec.rect.x;
  screenY_ = spec.rect.y;

  std::shared_ptr<platform::LoopWaker> waker = platform::ThreadLoopWaker();
  wake_.SetCallback([waker] { return waker->Signal(); });
  dpi_ = dpi;
  dpiScale_ = scale;
  clientWidth_ = spec.rect.width;
  clientHeight_ = spec.rect.height;
  UpdateRefreshRate();
  // The input method joins once a text input client has focus.
  UpdateImeAssociation();
  if (options.owner && !deviceProvider_) deviceProvider_ = options.owner->deviceProvider_;
  if (!options.noRenderer && !AttachRenderer()) return false;
  return true;
}

bool TopLevelWindow::AttachRenderer() {
  if (rendererAttached_) return true;
  if (DefaultAppDescriptor().requireGraphicsDevice && (!deviceProvider_ || !deviceProvider_->NativeDevice())) {
    return false;
  }
  platform::EnsureWindowGraphics();
  renderer.SetDeviceProvider(deviceProvider_);
  if (!renderer.Initialize(native_->Surface())) return false;
  rendererAttached_ = true;
  // Per-operation drawing counters feed the statistics files of UI tests.
  if (UiTestMode()) renderer.SetStatisticsEnabled(true);
  renderer.SetDpi(dpi_);
  if (clientWidth_ > 0 && clientHeight_ > 0) {
    renderer.Resize(static_cast<std::uint32_t>(clientWidth_), static_cast<std::uint32_t>(clientHeight_));
  }
  if (const std::shared_ptr<Element>& root = Root()) root->Invalidate(kDirtyAll);
  return true;
}

void TopLevelWindow::DetachRenderer() {
  if (!rendererAttached_) return;
  rendererAttached_ = false;
  renderer.Shutdown();
}

void TopLevelWindow::SetDeviceProvider(GraphicsDeviceProvider* provider) {
  QZ_ASSERT_THREAD(affinity_);
  deviceProvider_ = provider;
}

void TopLevelWindow::ShowAndActivate() {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  native_->ShowRaised();
  activateWhenMapped_ = !popup_;
  if (mapped_ && activateWhenMapped_) {
    activateWhenMapped_ = false;
    native_->Focus();
  }
}

void TopLevelWindow::Hide() {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  activateWhenMapped_ = false;
  native_->Hide();
}

void TopLevelWindow::Close() {
  QZ_ASSERT_THREAD(affinity_);
  // The same request the desktop sends, queued to ourselves.
  if (native_) native_->RequestClose();
}

void TopLevelWindow::DestroyNativeWindow() {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  OnNativeDestroyed();
  // The renderer's surface goes before the window it draws into.
  DetachRenderer();
  native_.reset();
  mapped_ = false;
  activateWhenMapped_ = false;
  repaintPending_ = false;
  timers_.clear();
  paintRetryArmed_ = false;
}

void TopLevelWindow::RecordNormalBounds() {
  if (!native_) return;
  // The normal bounds and state of the placement (window_show.cpp).
  const WindowPlacement placement = Placement();
  if (placement.rect.width <= 0 || placement.rect.height <= 0) return;
  lastNormalBounds_ = {placement.rect, placement.maximized};
}

// ---- Content

void TopLevelWindow::SetContent(std::shared_ptr<Element> content) {
  QZ_ASSERT_THREAD(affinity_);
  dragSession.End();
  content_ = std::move(content);
  RebuildRoot();
}

void TopLevelWindow::RebuildRoot() {
  QZ_ASSERT_THREAD(affinity_);
  dragSession.End();
  std::unique_lock<std::recursive_mutex> accessibility = lifetime_->LockAndBumpGeneration();
  if (Element* focused = focusedElement; focused && ContainsElement(focused)) {
    const std::shared_ptr<Element> keep = focused->weak_from_this().lock();
    focusedElement = nullptr;
    focused->SetFocused(false);
  }
  focusedElement = nullptr;
  hoveredElement = nullptr;
  captureElement = nullptr;
  captureState = 0;
  // With a menu bar shown the root stacks it above the content; otherwise
  // the root is the content itself.
  std::shared_ptr<Element> root = content_;
  if (menuBar_ && menuBarShown && !fullScreen_) {
    root = std::make_shared<HostedWindowRoot>(menuBar_, content_);
  }
  Window::SetContent(root);
  if (root) {
    Relayout();
    RequestRedraw(nullptr);
  }
}

void TopLevelWindow::DetachContent() {
  QZ_ASSERT_THREAD(affinity_);
  if (modalBlocker) modalBlocker = nullptr;
  for (TopLevelWindow* window : ThreadWindows()) {
    if (window->modalBlocker == this) window->modalBlocker = nullptr;
  }
  dragSession.End();
  Window::SetContent(nullptr);
  focusedElement = nullptr;
  hoveredElement = nullptr;
  captureElement = nullptr;
  captureState = 0;
  regainFocusElement = nullptr;
  content_.reset();
  extraElement.reset();
  menuBar_.reset();
  for (const std::shared_ptr<Element>& element : markedLiveElements_) element->paintSuppressed = false;
  markedLiveElements_.clear();
  liveRegions_.clear();
}

void TopLevelWindow::ApplyLanguageOrThemeChange(bool /*language*/) {
  // The menus are the framework's own: a relayout shows the new language
  // and theme.
  if (const std::shared_ptr<Element> root = Root()) {
    root->Invalidate(kDirtyAll);
    Relayout();
    RequestRedraw(nullptr);
  }
}

bool TopLevelWindow::IsCaptionPoint(Point point) {
  const std::shared_ptr<Element> root = Root();
  if (!root) return false;
  Element* hit = root->HitTest(point);
  if (!hit) return root->IsCaptionArea();
  bool caption = false;
  for (Element* element = hit; element; element = element->parent) {
    if (element->IsInvokable()) return false;
    if (element->IsCaptionArea()) caption = true;
  }
  return caption;
}

// Menus: window_menu_bar.cpp and context_menus.cpp; tooltips:
// window_tooltips.cpp.

}  // namespace qz::ui
