#pragma once
// qz::platform::X11Window: a native window on the thread's X connection. It
// carries out what the window logic asks (mapping, focus, geometry, EWMH
// states, cursors, grabs, the input method's context) and turns the X
// events of its window into NativeEvent records (Convert).
//
// Internal to qz_platform_x11: includes Xlib; .cpp files include it last.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/native_window.h"
// Xlib last.
#include "platform/x11/x11_input.h"

namespace qz::platform {

class X11Display;
// The composition in one window's input context, shared with the context's
// callbacks (their client data).
struct PreeditSession;

class X11Window final : public NativeWindow {
 public:
  X11Window(X11Display& display, ::Window window, const NativeWindowSpec& spec);
  // Destroys the input context and the X window (unless the desktop
  // destroyed it already).
  ~X11Window() override;
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  // ---- NativeWindow.
  std::uint64_t Id() const override { return window_; }
  unsigned long Surface() const override { return window_; }
  void ShowRaised() override;
  void ShowWithoutActivation() override;
  void Hide() override;
  void Raise() override;
  void Focus() override;
  void Activate() override;
  void DemandAttention() override;
  void RequestClose() override;
  void SetTitle(std::u16string_view title) override;
  void SetIcon(std::span<const WindowIconImage> images) override;
  void MoveResize(const ui::PixelRect& rect) override;
  void Resize(std::int32_t width, std::int32_t height) override;
  void SetPlacementHint(const ui::PixelRect& rect) override;
  std::optional<ui::PixelRect> ClientRect() const override;
  ui::PixelInsets FrameExtents() const override;
  std::optional<Point> PointerPosition() const override;
  [[nodiscard]] bool SetMaximized(bool on) override;
  [[nodiscard]] bool SetFullScreen(bool on) override;
  void SetCursor(int kind, float scale) override;
  void BeginMoveDrag(Point screen, int button) override;
  [[nodiscard]] bool GrabPointer(int cursorKind) override;
  [[nodiscard]] bool GrabKeyboard() override;
  [[nodiscard]] bool SetInputMethodActive(bool active, bool windowFocused) override;
  void SetInputMethodSpot(Point spot) override;

  // ---- The X edge. One X event of this window as a record (None or Other
  // when it is nothing the program needs). XInput2 events come with their
  // data read.
  void Convert(XEvent& event, NativeEvent& out);
  ::Window XWindow() const { return window_; }
  X11Display& Owner() const { return display_; }
  bool IsPopup() const { return spec_.kind == NativeWindowKind::PopupMenu || spec_.kind == NativeWindowKind::Tooltip; }

 private:
  void ConvertPointer(XEvent& event, NativeEvent& out);
  void ConvertXInput(XEvent& event, NativeEvent& out);
  void ConvertKey(XEvent& event, NativeEvent& out);
  void ConvertClientMessage(const XClientMessageEvent& message, NativeEvent& out);
  // Adds or removes EWMH window states (x11_window_states.cpp).
  void ChangeStates(bool add, Atom first, Atom second);
  bool ReadMaximized() const;
  // The text of a key press through the input context (UTF-8) or, without
  // one, as Latin-1.
  std::u16string KeyText(XKeyEvent& key);
  void DestroyInputContext();

  X11Display& display_;
  ::Window window_;
  NativeWindowSpec spec_;
  bool mapped_ = false;
  // The desktop destroyed the window: nothing is left to destroy.
  bool destroyed_ = false;
  Cursor shownCursor_ = 0;
  // X key codes held down (auto-repeat detection).
  std::array<std::uint64_t, 4> keysDown_{};
  // The input context (null: none yet) of the input method generation it
  // belongs to, its composition, and whether it is off (no text client).
  XIC inputContext_ = nullptr;
  std::uint64_t inputContextGeneration_ = 0;
  std::shared_ptr<PreeditSession> preedit_;
  bool inputMethodOff_ = true;
};

}  // namespace qz::platform
