#pragma once
// qz::ui::TopLevelWindow: the framework's top-level X11 window. It hosts one
// element tree, owns the paint context (the Window base's renderer) for it
// and carries the per-window state of message handling, frame pacing and
// painting. Main windows, secondary windows, popup menus and tooltips are
// all such windows (popups as override-redirect windows).
//
// Thread: a window belongs to the UI thread that constructed it; it is
// created, used and destroyed there. Each UI thread has its own X
// connection, its own list of windows and its own message loop. The only
// part that other threads touch is the wake (Wake()).
//
// Ownership: created on the heap and held uniquely by its owner; neither
// copied nor moved. The native window may go first (closed by the user);
// the object then stays valid with NativeWindow() == 0.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility_lifetime.h"
#include "platform/coalesced_wake.h"
#include "ui/geometry.h"
#include "ui/window.h"

// Xlib's event record; only the platform's .cpp files see its definition.
union _XEvent;

namespace qz::platform {
// Prepares Xlib for several UI threads (XInitThreads). Programs call it
// first thing in main, before any thread or library touches Xlib; the first
// window does it too.
void InitializeXThreads();
}  // namespace qz::platform

namespace qz::ui {

class Element;
class GraphicsDeviceProvider;
class MessageLoop;
class TopLevelWindow;
// The pixels of a captured frame (defined with the renderer).
struct FrameCapture;

struct WindowOptions {
  // Not the main window: destroying it does not end the message loop.
  bool secondary = false;
  // Create does not attach the renderer.
  bool noRenderer = false;
  // An owned popup that never takes focus (menus, tooltips).
  bool popup = false;
  // The owner of a popup; its graphics device is borrowed when this window
  // has none.
  TopLevelWindow* owner = nullptr;
  // Screen position in pixels of a popup or frameless window.
  float x = 0.0f;
  float y = 0.0f;
  bool topmost = false;
  // Borderless, without a taskbar entry; drawn title bars drag it.
  bool frameless = false;
  // With `popup`: a tooltip window.
  bool tooltip = false;
};

// The bounds the window had when its native window was destroyed.
struct NormalBounds {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool maximized = false;
};

class TopLevelWindow : public Window, public WindowMenus {
 public:
  // Window timers.
  static constexpr std::uint32_t kFrameTimer = 1;
  static constexpr std::uint32_t kTooltipTimer = 2;
  static constexpr std::uint32_t kPaintRetryTimer = 3;

  // The empty window, registered in this thread's window list, listening to
  // language and theme changes. No native window yet.
  TopLevelWindow();
  // Tears down in order: wake, accessibility, content, thread list,
  // listeners, native window, renderer.
  ~TopLevelWindow() override;

  // Creates the native window (not yet shown) of `width` x `height` DIPs
  // and attaches the renderer. False when there is no X server, the window
  // cannot be made, a required graphics device is missing or the renderer
  // cannot attach; a native window may then be left behind, and the caller
  // destroys the object.
  bool Create(std::u16string_view title, int width, int height, const WindowOptions& options = {});

  // The X window id, 0 before Create and after the native window is gone.
  unsigned long NativeWindow() const { return native_; }
  // The native window is mapped (shown, not iconified).
  bool IsVisible() const { return native_ != 0 && mapped_; }

  // Maps and raises the window and gives it keyboard focus once the server
  // has mapped it. Hide withdraws it.
  void ShowAndActivate();
  void Hide();
  // Asks to close the window the way the desktop does (the close callback
  // may refuse); handled at the next dispatch.
  void Close();
  // Destroys the native window now: closes the wake, records the normal
  // bounds and, for a main window, ends the message loop. The object stays.
  void DestroyNativeWindow();

  // ---- Content. The root that is laid out and painted is composed from
  // the content (and, once the menu bar exists, the hosted menu bar).
  void SetContent(std::shared_ptr<Element> content);
  const std::shared_ptr<Element>& ContentElement() const { return content_; }
  const std::shared_ptr<Element>& Root() const { return Window::Content(); }
  void RebuildRoot();
  // Drops the element tree and every pointer into it.
  void DetachContent();
  // Released together with the content.
  std::shared_ptr<Element> extraElement;

  // ---- Frames.
  // Marks the content dirty and asks for a paint at the next frame.
  void RequestRedraw(Element* origin) override;
  // Measures and arranges the root at the client size.
  void Relayout();
  // Invalidates, lays out and redraws every window of the calling thread.
  static void RelayoutAllWindows();
  // Paints the tree and presents; with `snapshotPath` or `capture` the frame
  // is also read back into the file or the record. False when nothing was
  // presented (layout running, device busy or lost, drawing failed).
  bool RenderFrame(const std::filesystem::path* snapshotPath = nullptr, FrameCapture* capture = nullptr);
  // RenderFrame up to 120 times, 4 ms apart.
  bool RenderFrameWithRetry(const std::filesystem::path* snapshotPath = nullptr, FrameCapture* capture = nullptr);
  // Requested frames per second: 60 when not finite or not above 0, else
  // clamped to 1..1000.
  void SetFrameRate(double framesPerSecond);
  double FrameRate() const { return frameRate_; }
  // Reads the refresh rate of the display the window is on (0 unknown).
  void UpdateRefreshRate();
  double DisplayRefreshRate() const { return displayRefreshRate_; }
  // Counts one input event; the loop paces faster while input arrives.
  void NoteInput() { ++inputCounter_; }
  std::uint64_t InputCounter() const { return inputCounter_; }
  bool RepaintPending() const { return repaintPending_; }
  // Frames begun and drawn, and frames presented, since creation.
  std::uint64_t RenderedFrameCount() const { return renderedFrames_; }
  std::uint64_t PresentedFrameCount() const { return presentedFrames_; }

  // ---- Playback mode (partial redraw): while on, an unchanged frame is
  // reused and only the live regions are painted again.
  void EnterPlaybackMode();
  void LeavePlaybackMode();
  bool InPlaybackMode() const { return playbackMode_; }
  // An element that changes every frame (a playing video view).
  void AddLiveRegion(const std::shared_ptr<Element>& element);
  void NoteRedrawSource(Element* element);
  void CollectLiveRegions();
  void PaintLiveRegions();

  // ---- Message loop of the calling thread (see MessageLoop).
  // Runs until the main window is destroyed or QuitMessageLoop; returns the
  // quit code. -1 when there is no X server.
  static int RunMessageLoop();
  // Ends the running loop at its next message with `code`.
  static void QuitMessageLoop(int code);
  // The windows of the calling thread, in construction order.
  static const std::vector<TopLevelWindow*>& ThreadWindows();
  static bool IsLive(const TopLevelWindow* window);

  // ---- State shared with other parts of the window.
  // A handle other threads use to wake this window: the UI thread then
  // requests a redraw and runs the frame callback once with 0 seconds.
  platform::CoalescedWake Wake() const { return wake_; }
  const std::shared_ptr<AccessibilityLifetime>& Lifetime() const { return lifetime_; }
  // Window pixels per DIP (DPI / 96).
  float DpiScale() const { return dpiScale_; }
  std::int32_t ClientWidth() const { return clientWidth_; }
  std::int32_t ClientHeight() const { return clientHeight_; }
  bool IsSecondary() const { return secondary_; }
  bool IsPopup() const { return popup_; }
  bool IsFrameless() const { return frameless_; }
  bool IsTooltipWindow() const { return tooltipWindow_; }
  bool IsFullScreen() const { return fullScreen_; }
  const NormalBounds& LastNormalBounds() const { return lastNormalBounds_; }
  // Handed to the renderer before it attaches; popups borrow their owner's.
  void SetDeviceProvider(GraphicsDeviceProvider* provider);
  GraphicsDeviceProvider* DeviceProvider() const { return deviceProvider_; }

  // A frameless window's drawn title bar: true when the element chain
  // under `point` (DIPs) has a caption area and nothing invokable, or when
  // nothing is hit and the root is a caption area.
  bool IsCaptionPoint(Point point);

  // Called once per frame with the frame interval in seconds, and once with
  // 0 after a wake. Empty: none. The callback may destroy the window.
  void SetFrameCallback(std::function<void(double seconds)> callback);
  bool HasFrameCallback() const { return static_cast<bool>(frameCallback_); }

  // ---- Application callbacks (empty ones are skipped; each may destroy
  // the window).
  std::function<void(bool active)> activationCallback;
  // False keeps the window open.
  std::function<bool()> closeCallback;
  std::function<void()> themeChangeCallback;
  // A command of the menu bar.
  std::function<void(std::int32_t commandId)> menuCommandCallback;
  // Paints the background instead of the theme's colour when it returns
  // true.
  std::function<bool(Renderer&)> backgroundPainter;
  // Painted after the tree (and the drag ghost).
  std::function<void(Renderer&)> overlayPainter;

  // While set, activation, closing and keyboard input go to the blocker.
  TopLevelWindow* modalBlocker = nullptr;
  // Applied to the whole frame (zoomed presentation views).
  Matrix3x2 viewTransform;

  // ---- Menus (the menu bar and popup menus build on these).
  void SetMenuChecked(int commandId, bool checked) override;
  void SetMenuEnabled(int commandId, bool enabled) override;

 protected:
  void PresentContextMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChosen, int placement,
                          const Rect& anchor, std::function<void()> onDismiss) override;

 private:
  friend class MessageLoop;
  friend void TickThreadWindows(double frameSeconds, double motionSeconds);
  struct WindowTimer {
    std::uint32_t id = 0;
    std::int64_t intervalNs = 0;
    std::int64_t dueNs = 0;
  };

  // The one dispatch of native events to this window.
  void HandleEvent(const _XEvent& event);
  // Events of the root window (resources, displays), for every window.
  void HandleRootChange(bool resourcesChanged, bool displaysChanged);
  void OnNativeDestroyed();
  void OnConfigure(std::int32_t width, std::int32_t height, bool moved);
  void OnCloseRequest();
  void OnActivate(bool active);
  void OnFocusGained();
  void OnFocusLost();
  void OnTimer(std::uint32_t id);
  void OnDpiChanged(float dpi);
  void OnSettingsChanged();
  void OnDisplayChanged();
  void OnWake();
  // Runs the frame callback without letting it destroy itself while it
  // runs; false when the window was destroyed by it.
  bool RunFrameCallback(double seconds);
  void ActivateBlockingWindow();
  // The paint of a window whose repaint is pending: renders one frame and
  // arms the paint-retry timer when that fails.
  void Paint();
  void SetTimer(std::uint32_t id, std::int64_t intervalMs);
  void KillTimer(std::uint32_t id);
  void MarkStaleFromHost();
  void ApplyLanguageOrThemeChange(bool language);
  void TooltipCleanup() {}
  void RecordNormalBounds();
  bool AttachRenderer();
  void DetachRenderer();

  // Unique per thread, so that a snapshot of the window list can tell a
  // window from a new one at the same address.
  std::uint64_t serial_ = 0;
  // ---- Native.
  unsigned long native_ = 0;
  bool mapped_ = false;
  bool activateWhenMapped_ = false;
  // Root coordinates of the client area's top-left corner.
  std::int32_t screenX_ = 0;
  std::int32_t screenY_ = 0;
  // The display the refresh rate was read from (a RandR CRTC), 0 none.
  unsigned long cachedMonitor_ = 0;
  NormalBounds lastNormalBounds_;

  // ---- Creation flags.
  bool secondary_ = false;
  bool popup_ = false;
  bool frameless_ = false;
  bool tooltipWindow_ = false;
  bool topmost_ = false;
  bool fullScreen_ = false;

  // ---- Tree.
  bool layoutGuard_ = false;
  std::shared_ptr<Element> content_;
  std::shared_ptr<AccessibilityLifetime> lifetime_;

  // ---- Paint.
  bool repaintPending_ = false;
  bool dirty_ = true;
  bool playbackMode_ = false;
  bool frameStale_ = true;
  bool forcedFullFrame_ = false;
  bool paintRetryArmed_ = false;
  std::vector<std::weak_ptr<Element>> liveRegions_;
  std::vector<std::shared_ptr<Element>> markedLiveElements_;
  float dpiScale_ = 1.0f;
  float dpi_ = 96.0f;
  // Set by UI tests to pin the scale; DPI changes are then ignored.
  float testScaleOverride_ = 0.0f;
  std::int32_t clientWidth_ = 0;
  std::int32_t clientHeight_ = 0;
  GraphicsDeviceProvider* deviceProvider_ = nullptr;
  bool rendererAttached_ = false;
  std::uint64_t renderedFrames_ = 0;
  std::uint64_t presentedFrames_ = 0;

  // ---- Frame pacing.
  std::function<void(double)> frameCallback_;
  // Raised by SetFrameCallback, so that a caller that took the callback out
  // to run it can tell whether it was replaced meanwhile.
  std::uint64_t frameCallbackEpoch_ = 0;
  platform::CoalescedWake wake_;
  double frameRate_ = 60.0;
  double displayRefreshRate_ = 0.0;
  std::uint64_t inputCounter_ = 0;
  std::vector<WindowTimer> timers_;

  // ---- Listeners: ids of the language and theme registrations, and the
  // token their callbacks check (a listener removed during a notification
  // may still be called once in that pass).
  int languageListener_ = 0;
  int themeListener_ = 0;
  std::shared_ptr<TopLevelWindow*> listenerToken_;
};

// One frame of every window of the calling thread: motions advance by
// `motionSeconds`, frame callbacks run with `frameSeconds`, and windows
// with a pending repaint that are shown are painted. Windows destroyed by a
// callback during the tick are skipped.
void TickThreadWindows(double frameSeconds, double motionSeconds);
inline void TickThreadWindows(double seconds) { TickThreadWindows(seconds, seconds); }

// The refresh rate in Hz of the display output named `outputName` (a RandR
// output such as "DP-1"), 0 when there is none or it is off.
double QueryDisplayRefreshRate(std::string_view outputName);

}  // namespace qz::ui
