#pragma once
// qz::ui::TopLevelWindow: the framework's top-level window. It hosts one
// element tree, owns the paint context (the Window base's renderer) for it
// and carries the per-window state of message handling, frame pacing and
// painting. Main windows, secondary windows, popup menus and tooltips are
// all such windows. The desktop's side is a platform::NativeWindow of the
// thread's display (native_display.h); what happens on the desktop reaches
// the window as platform::NativeEvent records.
//
// Thread: a window belongs to the UI thread that constructed it; it is
// created, used and destroyed there (checked). Each UI thread has its own
// display, its own list of windows and its own message loop. The only part
// that other threads touch is the wake (Wake()).
//
// Ownership: created on the heap and held uniquely by its owner; neither
// copied nor moved. The native window may go first (closed by the user);
// the object then stays valid without it (HasNativeWindow() false).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/check.h"
#include "platform/accessibility_lifetime.h"
#include "platform/coalesced_wake.h"
#include "platform/native_event.h"
#include "platform/native_window.h"
#include "platform/pixel_rect.h"
#include "platform/test_messages.h"
#include "platform/window_menus.h"
#include "platform/window_statistics.h"
#include "platform/window_test_state.h"
#include "ui/geometry.h"
#include "ui/input_events.h"
#include "ui/window.h"

namespace qz::ui {

class Element;
class GraphicsDeviceProvider;
class MenuBar;
class MessageLoop;
class TopLevelWindow;
// The pixels of a captured frame (defined with the renderer).
struct FrameCapture;
// Empties a capture's size and flags; its pixel buffer stays for reuse.
void ResetFrameCapture(FrameCapture& capture);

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

// The bounds the window had when its native window was destroyed: the
// client area in screen pixels.
struct NormalBounds {
  PixelRect rect;
  bool maximized = false;
};

// ---- Records of the input routing and the showing services.

// A saved window placement: the client area in screen pixels. All zeros
// means none was stored.
struct WindowPlacement {
  PixelRect rect;
  bool maximized = false;
  bool valid = false;
};
// Valid only when (x, y) is not (0, 0) and both sizes are above 0.
WindowPlacement MakeWindowPlacement(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    bool maximized);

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
  // and attaches the renderer. False when the thread has no display, the
  // window cannot be made, a required graphics device is missing or the
  // renderer cannot attach; a native window may then be left behind, and
  // the caller destroys the object.
  [[nodiscard]] bool Create(std::u16string_view title, int width, int height, const WindowOptions& options = {});

  // The native window; null before Create and after it is gone.
  platform::NativeWindow* Native() const { return native_.get(); }
  bool HasNativeWindow() const { return native_ != nullptr; }
  // The native window is mapped (shown, not iconified).
  bool IsVisible() const { return native_ && mapped_; }

  // Maps and raises the window and gives it keyboard focus once the server
  // has mapped it. Hide withdraws it.
  void ShowAndActivate();
  void Hide();
  // Asks to close the window the way the desktop does (the close callback
  // may refuse); handled when the loop takes the request.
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
  [[nodiscard]] bool RenderFrame(const std::filesystem::path* snapshotPath = nullptr, FrameCapture* capture = nullptr);
  // RenderFrame up to 120 times, 4 ms apart.
  [[nodiscard]] bool RenderFrameWithRetry(const std::filesystem::path* snapshotPath = nullptr,
                                          FrameCapture* capture = nullptr);
  // Requested frames per second: 60 when not finite or not above 0, else
  // clamped to 1..1000.
  void SetFrameRate(double framesPerSecond);
  double FrameRate() const { return frameRate_; }
  // Reads the refresh rate of the display the window is on (0 unknown).
  void UpdateRefreshRate();
  double DisplayRefreshRate() const { return displayRefreshRate_; }
  // Counts one input event and notes its time (LatestInputMs); the loop
  // paces faster while input arrives.
  void NoteInput();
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
  // quit code. -1 when the thread has no display.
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

  // ---- Statistics and UI test instrumentation (window_statistics.h,
  // window_instrumentation.cpp; the test messages and other test-only
  // entry points are WindowTestDriver's). UI thread only.
  const WindowStatistics& Statistics() const { return statistics_; }
  // Named test values; nothing outside UI test mode or for an empty name.
  void SetTestMetric(std::string_view name, double value) { statistics_.SetTestMetric(name, value); }
  // Keeps the larger of the stored and the new value.
  void SetTestMetricMax(std::string_view name, double value) { statistics_.SetTestMetricMax(name, value); }
  // Starts a new measurement period (see WindowStatistics::Reset).
  void ResetStatistics();
  // Writes the statistics file; false on any failure.
  [[nodiscard]] bool WriteStatisticsFile(const std::filesystem::path& path);
  // Renders until a frame is captured with valid pixels: up to 120
  // attempts at least 4 ms apart. The capture's size and flags are reset
  // first.
  [[nodiscard]] bool CaptureFrame(FrameCapture& capture);
  // The client size in DIPs.
  Size LogicalClientSize() const;
  // Steady-clock milliseconds of the latest NoteInput (0: none yet).
  std::uint64_t LatestInputMs() const { return latestInputMs_; }
  // Called by the test command message with its two parameters.
  std::function<void(std::int64_t, std::int64_t)> testCommandCallback;

  // ---- Input routing (window_input.cpp, window_keyboard.cpp, window_ime.cpp;
  // the key numbers in window_keys.h).
  // The display's input records are turned into these calls; UI tests
  // inject through the same entry points. Elements receive positions
  // in DIPs mapped into the content (MapPointToContent). Every call
  // tolerates a missing root, focused element or native window.
  enum class PointerAction : std::uint8_t {
    Move,
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    MiddleDown,
    MiddleUp,
    MiddleDoubleClick,
    Wheel,
  };
  struct PointerInput {
    PointerAction action = PointerAction::Move;
    // Client pixels (fractions allowed).
    Point position;
    // Wheel turns in notches: vertical positive away from the user,
    // horizontal positive to the right.
    float wheelY = 0.0f;
    float wheelX = 0.0f;
    // A touchpad, or a wheel that turns in fractions of a notch: elements
    // also get pixel deltas (48 per notch).
    bool precise = false;
    // Milliseconds on the event's clock, for triple clicks; 0: the steady
    // clock now.
    std::uint32_t timeMs = 0;
  };
  // One pointer message: hover, drag following, press, release, double and
  // triple click, wheel (see window_input.cpp for the order).
  void RoutePointer(const PointerInput& input);
  // The pointer left the client area: hover and the tooltip end.
  void RoutePointerLeave();
  // The element under a pointer that did not move: the layout changed under
  // it (a resize, a scroll, a relayout), and the desktop sends no motion
  // then. Hover, tooltip and cursor follow as if the pointer had moved
  // there. Runs in the tick after a layout; may destroy the window.
  void RefreshHover();
  // A layout ran since the last RefreshHover.
  bool HoverStale() const { return hoverStale_; }
  // Another window (`newCaptureWindow`, null: one that is not the
  // program's) took the pointer: the captured element and a running drag
  // are cancelled; a popup menu closes unless the window is its own popup.
  void RouteCaptureLost(const TopLevelWindow* newCaptureWindow = nullptr);
  // A key went down or up. `event.modifiers` are the modifiers held
  // (CurrentModifiers for native keys). `menuBarKeys`: the menu bar's
  // keyboard handling applies (native keys; injected keys skip it). True
  // when an element, the key hook or the window handled the key.
  bool RouteKey(const KeyEvent& event, bool down, bool menuBarKeys = true);
  // One typed UTF-16 unit (virtualKey 0): the focused element's OnChar,
  // then the roots unless it types into the focused element.
  void RouteChar(const KeyEvent& event);
  // Typed text: each UTF-16 unit through RouteChar.
  void RouteText(std::u16string_view text, std::uint32_t modifiers);
  // Input method composition for a focused text input client (others get
  // nothing, except a commit, which is typed as text): the pre-edit text
  // with its caret (UTF-16 index), the committed result, the end.
  void RouteCompositionStart();
  void RouteComposition(std::u16string_view text, std::int32_t caret);
  void RouteCompositionCommit(std::u16string_view text);
  void RouteCompositionEnd();

  // Clears focus, hover and capture references that left the tree or were
  // disabled or hidden; a captured element that can no longer hold the
  // pointer gets OnPointerCancel.
  void DropStaleReferences();
  // OnKeyDown / OnKeyUp / OnChar of the root, then of the content element
  // when it is not the root and not on the focused element's chain.
  bool DispatchKeyDownToRoots(const KeyEvent& event);
  bool DispatchKeyUpToRoots(const KeyEvent& event);
  bool DispatchCharToRoots(const KeyEvent& event);
  // Tab (without Ctrl) moves focus; Escape hides a visible tooltip.
  bool HandleNavigationKey(const KeyEvent& event);
  // Tab navigation of the window: lays a dirty root out first, moves focus
  // (Window::MoveFocus) and shows the new focus's tooltip. True when focus
  // moved.
  bool NavigateFocus(bool backward);
  // Window DIPs to content DIPs: the inverse view transform (not for
  // injected input), then the point filter.
  Point MapPointToContent(Point point);
  // Publishes the pointer for surface light and repaints the lit element.
  void NotePointerMoved(Point point, bool inside);
  // Records the pointer for the cursor and the painted pointer.
  void SetCursorPoint(Point point, std::uint32_t modifiers, bool inside);
  // The modifier keys changed: the captured element and a running drag are
  // told.
  void NoteModifiersChanged(std::uint32_t modifiers);
  // The screen pixel belongs to this window: it is the topmost of the
  // thread's shown windows under the point.
  bool PointBelongsToWindow(float screenX, float screenY) const;
  // The modifier bits held: injected ones while injected input runs, else
  // the keyboard's state as the latest input event reported it.
  std::uint32_t CurrentModifiers() const;
  // Puts the input method's candidate window under the focused text input
  // client's caret.
  void PlaceImeWindows();
  // The input method serves the window only while a text input client has
  // focus.
  void UpdateImeAssociation();
  bool InputMethodOff() const { return inputMethodOff_; }
  // The last non-modifier key pressed with Ctrl or Alt (0 none).
  std::int32_t ChordKey() const { return chordKey_; }
  // The cursor kind shown over the client area (-1 before the first).
  int ShownCursorKind() const { return shownCursorKind_; }

  // Input state shared with the menus, drags and UI tests.
  // Raised while a test feeds input: the injected modifiers replace the
  // keyboard's, and the pointer is neither grabbed nor mapped through the
  // view transform.
  bool injectedInputActive = false;
  std::uint32_t injectedModifiers = 0;
  // Raised for every menu bar menu and context menu opened from this window.
  std::uint64_t menuSessionCounter = 0;
  // Raised by a popup menu's loop around each message it dispatches here:
  // presses do not capture while it is above 0.
  std::int32_t captureSuppression = 0;
  // Optional last step of MapPointToContent; may change the point.
  std::function<bool(Point&)> pointFilter;
  // Window-level key handler (application shortcuts), called with the key
  // event and true for key down; true when handled.
  std::function<bool(const KeyEvent&, bool)> keyHook;

  // ---- Showing, full screen and placement (window_show.cpp). Placements
  // and screen rectangles are the client area's pixels; nothing happens
  // without a native window.
  // The first show of a main window: in UI test mode centred on the primary
  // work area at `width` x `height` DIPs; else the saved placement, or
  // maximized without one.
  void Show(int width, int height, const WindowPlacement* saved);
  void ShowMaximized();
  // Maps the window without taking keyboard focus.
  void ShowNoActivate();
  // Shows it normal at `width` x `height` DIPs, centred on the primary work
  // area.
  void ShowCentered(int width, int height);
  // Full screen on the window's monitor; leaving restores the placement
  // saved on entry. Nothing when the state does not change.
  void SetFullScreen(bool on);
  // Taskbar progress: the state (0 none, 1 normal, 2 paused, 3 error,
  // 4 indeterminate) and value (clamped to 0..1) are kept, and the
  // desktop's launcher shows them (taskbar_progress.h). A value change
  // below 0.0005 is no change.
  void SetTaskbarProgress(std::int32_t state, float value);
  std::int32_t TaskbarProgressState() const { return taskbarState_; }
  float TaskbarProgressValue() const { return taskbarValue_; }
  void SetTitle(std::u16string_view title);
  // The normal (not maximized, not full screen) bounds and whether the
  // window is maximized; the last normal bounds after the native window is
  // gone.
  WindowPlacement Placement() const;
  bool IsMaximized() const { return maximized_; }
  // The outer size in DIPs (frame included); 1400 x 900 when unknown.
  Size OuterSize() const;
  // The element's bounds in screen pixels; zeros for an element of another
  // window or without a native window.
  PixelRect ElementScreenRect(const Element* element) const;
  Point ScreenToClientDips(Point screen) const;
  Point PixelsToDips(Point pixels) const;
  bool IsForeground() const;
  bool IsHidden() const;

  // ---- Placement, cursor, UI scale and utilities (window_services.cpp).
  // Applies a saved placement; bounds on no monitor are moved, centred and
  // shrunk, onto the primary work area. Nothing for a size of 0 or less.
  void RestorePlacement(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool maximized);
  // Re-reads the client size after a placement change.
  void SyncClientSize();
  // Shows the cursor of the element under the pointer.
  void UpdateCursor();
  // Makes `scale` the UI scale of the thread's windows, lays them out again
  // and announces the interface size.
  void ApplyUiScale(float scale);
  // Called with the new UI scale by ApplyUiScale.
  std::function<void(float)> uiScaleChangedCallback;
  PixelRect ClientRectToScreen(const Rect& rect) const;
  // Renders a frame into a PNG file (up to 120 attempts); false for an
  // empty path or when every attempt failed.
  [[nodiscard]] bool CaptureToFile(const std::filesystem::path& path);
  // Hides this window's tooltip and destroys the native windows of the
  // thread's tooltip windows that no window owns.
  void CloseStrayTooltips();

  // ---- Menus and tooltips (window_menu_bar.cpp, context_menus.cpp,
  // window_tooltips.cpp, window_popups.cpp). UI thread only.
  // The menu bar: `menus` is drawn as the framework's own menu bar above
  // the content and every chosen command goes to `callback` (it becomes
  // menuCommandCallback). Without a native window the callback is dropped
  // and nothing else happens.
  void SetMenuBar(std::vector<MenuSpec> menus, std::function<void(std::int32_t)> callback);
  const std::vector<MenuSpec>& MenuBarModel() const { return menuModel_; }
  const std::shared_ptr<MenuBar>& MenuBarElement() const { return menuBar_; }
  // The checked or enabled flag of the first entry with `commandId` in
  // each top-level menu; nothing happens when no flag changes.
  void SetMenuChecked(int commandId, bool checked) override;
  void SetMenuEnabled(int commandId, bool enabled) override;
  // The hosted menu bar is part of the root (RebuildRoot applies a change).
  bool menuBarShown = true;
  // Runs menu `index` of the menu bar modally (raising menuSessionCounter);
  // the chosen id, 0 for none or without a native window.
  int TrackMenuBarMenu(MenuBar& menuBar, int index, int openedWithButtonDown);
  // A menu command: a non-zero id goes to menuCommandCallback.
  void RouteMenuCommand(std::int32_t commandId);
  // The menu bar's keyboard (Alt alone, F10, Alt+letter) for a key going
  // down or up; true when it took the key. Applies while the window shows
  // its menu bar and is not full screen.
  bool HandleMenuBarKey(const KeyEvent& event, bool down);
  // Alt went down alone and may toggle the menu bar on its release.
  bool AltMenuArmed() const { return altMenuArmed_; }
  void ClearAltMenuState() { altMenuArmed_ = false; }

  // Tooltips: one at a time per UI thread, shown after a short delay in a
  // popup window of its own below `anchor` (DIPs). Scheduling the same text
  // again changes nothing; `keepOnKey` (keyboard focus) survives key
  // presses but not a focus change.
  void ScheduleTooltip(std::u16string text, Point anchor, bool keepOnKey, std::int32_t placement);
  void ShowTooltip(std::u16string_view text, Point anchor, std::int32_t placement);
  void HideTooltip();
  // Hides the tooltip when it was scheduled for keyboard focus.
  void HideKeyboardTooltip();
  // Every other window of the thread with a visible or pending tooltip
  // hides it.
  static void HideOtherTooltips(const TopLevelWindow* keep);
  // Per frame: windows that may not show a tooltip hide theirs, and only
  // the most recently shown tooltip of the thread stays.
  static void UpdateTooltips();
  // Visible, not iconified, not blocked by a modal window, and the program
  // has the keyboard focus.
  bool CanShowTooltip() const;
  bool TooltipVisible() const { return tooltipVisible_; }
  bool TooltipPending() const { return tooltipTimerPending_; }
  bool TooltipKeepsOnKey() const { return tooltipKeepOnKey_; }
  const std::u16string& ShownTooltipText() const { return tooltipShownText_; }
  TopLevelWindow* TooltipWindow() const { return ownedTooltip_.get(); }
  // The delay the pending tooltip waits for, in milliseconds.
  std::int64_t TooltipDelayMs() const { return tooltipDelayMs_; }
  // What the tooltip timer does when it fires (tests run it directly).
  void RunTooltipTimer();

  // Popup geometry in screen pixels: the client area, and moving and
  // sizing a popup (its layout follows at once).
  PixelRect ClientAreaOnScreen() const;
  void SetPopupGeometry(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  // Delivers a press or release (1 left, 2 right, 3 middle) at a screen
  // point as if it had come from the desktop (the click that dismissed a
  // menu).
  void ReplayPointerButton(int button, bool press, Point screen, std::uint32_t modifiers);
  // Unique among the windows the thread ever had.
  std::uint64_t ThreadSerial() const { return serial_; }
  // Makes the thread's loop end its current turn without sleeping, so that
  // a caller looping on its own condition (a modal menu that ended inside
  // a burst of events) sees the change at once.
  static void WakeLoopSoon();

 protected:
  void PresentContextMenu(Point position, std::vector<MenuItem> items, std::function<void(int)> onChosen, int placement,
                          const Rect& anchor, std::function<void()> onDismiss) override;

 private:
  friend class MessageLoop;
  friend class WindowTestDriver;
  friend void TickThreadWindows(double frameSeconds, double motionSeconds);
  struct WindowTimer {
    std::uint32_t id = 0;
    std::int64_t intervalNs = 0;
    std::int64_t dueNs = 0;
  };

  // The one dispatch of the display's records to this window.
  void HandleEvent(const platform::NativeEvent& event);
  // The display's records of the desktop (resources, displays), for every
  // window.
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
  // Hides this window's tooltip (tooltip windows are owned, so none can
  // outlive its owner).
  void TooltipCleanup();
  void RecordNormalBounds();
  [[nodiscard]] bool AttachRenderer();
  void DetachRenderer();

  // ---- Statistics and UI test instrumentation.
  // A test driver's message: handled (WindowTestDriver), then answered
  // through the display in UI test mode when the driver asked for an
  // answer.
  void OnTestMessage(const platform::NativeEvent& event);
  // Counts the first cause of a stale frame in playback mode (UI test mode):
  // `cause` when given, else the element's requester name.
  void CountStaleCause(const char* cause, const Element* element);
  WindowStatistics statistics_;
  std::uint64_t latestInputMs_ = 0;
  // What UI tests changed (WindowTestDriver).
  WindowTestState testState_;

  // ---- Input routing, showing and services.
  // The display's pointer and key records: presses become double clicks,
  // smooth scrolling wheel turns, keys their typed text.
  void OnNativePointer(const platform::NativeEvent& event);
  void OnNativeKey(const platform::NativeKey& key);
  // Before the native window goes: the input state that belongs to it.
  void TearDownInput();
  // Keyboard focus of the native window came or went.
  void InputFocusChanged(bool gained);
  // Places the client area at `rect` (screen pixels), telling the desktop
  // that this is where the normal window's client area goes.
  void RequestClientGeometry(const PixelRect& rect);
  // Records the normal bounds after a move or resize.
  void NoteNormalBounds();
  // Makes `target` (null: nothing) the hovered element at `mapped` and
  // updates the tooltip; false when a handler destroyed the window.
  [[nodiscard]] bool HoverAt(const std::shared_ptr<Element>& target, Point mapped, PointerEvent& event);
  void PressPointer(const std::shared_ptr<Element>& target, PointerEvent& event, std::int32_t button,
                    bool focusOnPress);
  void ReleasePointer(const std::shared_ptr<Element>& target, PointerEvent& event, std::int32_t button);
  void ReleaseNativeCapture();
  void ShowCursorKind(int kind);
  void FocusMoved(Element* focused) override;
  // Adds or removes the maximized state (the window covers the work area
  // itself where no window manager does it).
  void SetMaximizedState(bool on);

  Point pressPoint_;
  bool pressPointValid_ = false;
  std::uint32_t lastDoubleClickTime_ = 0;
  Point lastDoubleClickPoint_;
  // Double clicks made from the display's presses: the previous press.
  std::uint32_t lastPressTime_ = 0;
  std::int32_t lastPressButton_ = 0;
  Point lastPressPoint_;
  std::int32_t chordKey_ = 0;
  bool windowFocused_ = false;
  bool inputMethodOff_ = false;
  bool placingImeWindows_ = false;
  bool composing_ = false;
  int shownCursorKind_ = -1;
  PixelRect normalBounds_;
  bool normalBoundsKnown_ = false;
  bool maximized_ = false;
  WindowPlacement savedPlacement_;
  std::int32_t taskbarState_ = 0;
  float taskbarValue_ = 0.0f;

  // ---- Menus and tooltips.
  std::vector<MenuSpec> menuModel_;
  std::shared_ptr<MenuBar> menuBar_;
  bool altMenuArmed_ = false;
  void ToggleMenuBarKeyboard();
  std::function<void(int)> MenuForwarder();
  std::unique_ptr<TopLevelWindow> ownedTooltip_;
  std::u16string tooltipShownText_;
  std::int32_t tooltipShownPlacement_ = 0;
  bool tooltipVisible_ = false;
  std::u16string tooltipPendingText_;
  std::int32_t tooltipPendingPlacement_ = 0;
  Point tooltipPendingAnchor_;
  bool tooltipTimerPending_ = false;
  std::int64_t tooltipDelayMs_ = 0;
  bool tooltipKeepOnKey_ = false;
  std::uint64_t tooltipActivationStamp_ = 0;

  // Unique per thread, so that a snapshot of the window list can tell a
  // window from a new one at the same address.
  std::uint64_t serial_ = 0;
  // ---- Native.
  std::unique_ptr<platform::NativeWindow> native_;
  bool mapped_ = false;
  bool activateWhenMapped_ = false;
  // Screen coordinates of the client area's top-left corner.
  std::int32_t screenX_ = 0;
  std::int32_t screenY_ = 0;
  NormalBounds lastNormalBounds_;
  // The window a popup belongs to (compared, never followed).
  const TopLevelWindow* owner_ = nullptr;
  // Every entry point checks that it runs on the window's thread.
  ThreadAffinity affinity_;

  // ---- Creation flags.
  bool secondary_ = false;
  bool popup_ = false;
  bool frameless_ = false;
  bool tooltipWindow_ = false;
  bool topmost_ = false;
  bool fullScreen_ = false;

  // ---- Tree.
  bool layoutGuard_ = false;
  bool hoverStale_ = false;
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

// The refresh rate in Hz of the display output named `outputName` (such as
// "DP-1") of the calling thread's display, 0 when there is none or it is
// off.
double QueryDisplayRefreshRate(std::string_view outputName);

}  // namespace qz::ui
