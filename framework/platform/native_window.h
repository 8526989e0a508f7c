#pragma once
// qz::platform::NativeWindow: the desktop's side of one top-level window,
// as the window logic (TopLevelWindow) uses it: showing and hiding, focus,
// geometry, title, the window's state on the desktop (maximized, full
// screen), the cursor, pointer and keyboard grabs, the input method and
// the surface the GPU back end draws into. A display backend
// (NativeDisplay::CreateWindow) makes them; what happens to a window comes
// back as NativeEvent records through the display's event stream.
//
// Thread: the UI thread of the display that made it. Owned by its
// TopLevelWindow; destroying it destroys the native window.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pixel_rect.h"
#include "ui/geometry.h"

namespace qz::platform {

enum class NativeWindowKind : std::uint8_t {
  // A main or secondary window with the desktop's frame.
  Normal,
  // Without the desktop's frame and taskbar entry (a drawn title bar).
  Frameless,
  // Owned popups that never take the keyboard focus, placed by the program
  // and left alone by the window manager.
  PopupMenu,
  Tooltip,
};

class NativeWindow;

// One picture of a window's icon: rows top to bottom, each word 0xAARRGGBB
// with straight (not premultiplied) alpha.
struct WindowIconImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

struct NativeWindowSpec {
  std::u16string title;
  // The size in pixels, and the position in screen pixels when `placed`.
  ui::PixelRect rect;
  bool placed = false;
  NativeWindowKind kind = NativeWindowKind::Normal;
  // Kept above other windows.
  bool topmost = false;
  // The window a popup belongs to (null: none).
  NativeWindow* owner = nullptr;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  // Unique among the display's windows, never 0 (on X11 the window id).
  virtual std::uint64_t Id() const = 0;
  // What the GPU back end draws into: a window surface handle, or 0 for an
  // offscreen target of the window's size.
  virtual unsigned long Surface() const = 0;

  // ---- Showing. The desktop's answers arrive as events (Mapped, FocusIn).
  // Shows the window above its siblings.
  virtual void ShowRaised() = 0;
  // Shows it and asks the desktop not to give it the keyboard focus.
  virtual void ShowWithoutActivation() = 0;
  virtual void Hide() = 0;
  virtual void Raise() = 0;
  // Gives the shown window the keyboard focus; Activate also asks the
  // desktop to bring it to the front.
  virtual void Focus() = 0;
  virtual void Activate() = 0;
  // Asks the desktop to draw the user's attention to the window.
  virtual void DemandAttention() = 0;
  // Queues a close request to the window, as the desktop sends one
  // (CloseRequested).
  virtual void RequestClose() = 0;
  virtual void SetTitle(std::u16string_view title) = 0;
  // The icon the desktop shows for the window (its frame, the task
  // switcher), at several sizes; the desktop picks the one it needs.
  virtual void SetIcon(std::span<const WindowIconImage> images) = 0;

  // ---- Geometry in pixels (the client area; positions in screen pixels).
  virtual void MoveResize(const ui::PixelRect& rect) = 0;
  virtual void Resize(std::int32_t width, std::int32_t height) = 0;
  // Tells the desktop where the client area of the normal (not maximized)
  // window goes, so that a saved placement restored does not creep by the
  // frame's size.
  virtual void SetPlacementHint(const ui::PixelRect& rect) = 0;
  // The client area as the desktop has it now; none when it cannot be
  // read.
  virtual std::optional<ui::PixelRect> ClientRect() const = 0;
  // The frame the desktop draws around the client area, in pixels.
  virtual ui::PixelInsets FrameExtents() const = 0;
  // The pointer in client pixels; none when it is not on the window's
  // screen.
  virtual std::optional<Point> PointerPosition() const = 0;

  // ---- The window's state on the desktop. True when the desktop's window
  // manager carries the state out (and sizes the window); false when the
  // window has to cover the area itself. StateChanged reports the outcome.
  [[nodiscard]] virtual bool SetMaximized(bool on) = 0;
  [[nodiscard]] virtual bool SetFullScreen(bool on) = 0;

  // ---- Pointer.
  // Shows the cursor of `kind` (ui/cursor.h) at `scale` pixels per DIP.
  virtual void SetCursor(int kind, float scale) = 0;
  // A press on a drawn title bar: the desktop moves the window with the
  // pointer (`button` 1 left).
  virtual void BeginMoveDrag(Point screen, int button) = 0;
  // Every pointer or key event goes to this window until the display
  // releases the grab. While the pointer grab lasts the pointer shows
  // `cursorKind` (ui/cursor.h) wherever it is, also outside the program's
  // windows. False when the grab was refused.
  [[nodiscard]] virtual bool GrabPointer(int cursorKind) = 0;
  [[nodiscard]] virtual bool GrabKeyboard() = 0;

  // ---- Input method. The input method serves the window while `active`
  // (a text input client has focus); `windowFocused` says whether the
  // window has the keyboard focus. True when it serves the window now;
  // false when it does not (or there is no input method).
  [[nodiscard]] virtual bool SetInputMethodActive(bool active, bool windowFocused) = 0;
  // Where the candidate window opens: client pixels below the caret.
  virtual void SetInputMethodSpot(Point spot) = 0;
};

}  // namespace qz::platform
