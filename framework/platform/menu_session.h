#pragma once
// qz::ui::TrackedMenuSession: shows a menu (a context menu, or a menu of the
// menu bar) and runs it modally until the user chooses an entry or dismisses
// it. Every open level (the root menu and each open submenu) is a
// qz::ui::PopupMenu in a popup window of its own (on X11 an
// override-redirect window), placed in screen pixels. While the session
// runs, a nested message loop turns on the UI thread: the pointer and
// keyboard input of every window of the thread (the root popup grabs the
// pointer and keyboard where the display can, so clicks outside the program
// arrive too) goes to the session, and everything else is dispatched as
// usual, so the program keeps painting.
//
// The session's input entry points take decoded input (screen pixels,
// Windows virtual-key codes, modifier bits 1 Ctrl, 2 Shift, 4 Alt); the
// display's records reach them through RouteMenuSessionEvent, and tests
// call them directly through the session hook.
//
// UI thread only; the session lives on the caller's stack.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/native_event.h"
#include "ui/geometry.h"
#include "ui/menu_item.h"

namespace qz::ui {

class MenuBar;
class PopupMenu;
class TopLevelWindow;

// Runs a context menu of `items` for `owner` at `point` (window DIPs), or
// against `anchor` when it has a width or height. `openedWithButtonDown`:
// the press that opened it is still held, so its release is ignored.
// Returns after every menu window is gone, having called `onChosen` with
// the chosen id (never with 0). An empty list opens nothing.
void RunContextMenu(TopLevelWindow& owner, Point point, std::vector<MenuItem> items, std::function<void(int)> onChosen,
                    bool openedWithButtonDown, const Rect& anchor);
// Runs menu `index` of `menuBar` (shown in `owner`); returns the chosen id,
// 0 for none.
int RunMenuBar(TopLevelWindow& owner, MenuBar& menuBar, int index, bool openedWithButtonDown);

class TrackedMenuSession {
 public:
  struct Level {
    std::unique_ptr<TopLevelWindow> window;
    std::shared_ptr<PopupMenu> menu;
    int parentLevel = -1;
    int parentItem = -1;
    std::uint64_t serial = 0;
  };

  TrackedMenuSession(TopLevelWindow& owner, MenuBar* menuBar, const Rect& anchor, std::vector<MenuItem> items,
                     int barIndex, bool pointerDown, bool ignoreNextUp);
  ~TrackedMenuSession();
  TrackedMenuSession(const TrackedMenuSession&) = delete;
  TrackedMenuSession& operator=(const TrackedMenuSession&) = delete;

  // Opens the root level and turns the loop until the session ends;
  // returns the chosen id (0 none).
  int Run();

  // ---- Decoded input. Points are screen pixels.
  void PointerMove(Point screen);
  // Buttons: 1 left, 2 right, 3 middle.
  void PointerDown(int button, Point screen, bool doubleClick = false);
  void PointerUp(int button, Point screen);
  // Notches, positive away from the user.
  void Wheel(Point screen, float notches);
  void KeyDown(std::int32_t virtualKey, std::uint32_t modifiers, bool repeat = false);
  void Character(char16_t character, std::uint32_t modifiers);
  // Ends the session without a choice (the owner went away, the program
  // was deactivated).
  void Cancel();

  // ---- State.
  bool Running() const { return running_; }
  int Result() const { return result_; }
  std::size_t LevelCount() const { return levels_.size(); }
  TopLevelWindow* LevelWindow(std::size_t index) const;
  PopupMenu* LevelMenu(std::size_t index) const;
  TopLevelWindow& Owner() const { return *owner_; }
  // Whether the dismissing press will be delivered again after the menus
  // are gone.
  bool ReplaysDismissClick() const { return replayDismissClick_; }
  // Hover delay before a submenu opens or closes (0: at once).
  std::uint32_t showDelayMs = 400;

  // The record router's share of the work: true when the record was the
  // session's input (consumed). After the session ended, only the release
  // of the press that dismissed it is taken (it is replayed after that
  // press).
  bool TakeEvent(TopLevelWindow& target, const platform::NativeEvent& event);
  // The dismissing press came with its release (replayed too).
  void NoteDismissRelease(int button);

 private:
  struct Hit {
    int level = -1;
    int item = -1;
    int arrow = 0;
    Point local;  // window DIPs of the level's window
  };

  // Ends the loop (waking it).
  void Stop();
  [[nodiscard]] bool Open();
  void BindLevel(int index);
  [[nodiscard]] bool CreateLevelWindow(const std::shared_ptr<PopupMenu>& menu, Size size, Point screen,
                                       TopLevelWindow* owner, std::unique_ptr<TopLevelWindow>* out);
  void OpenSubmenu(int level, int item, bool selectFirst);
  void OpenOrCollapse(int level, int item);
  bool SwitchMenuBarMenu(int index, bool selectFirst);
  void CloseLevelsFrom(int n);
  void CancelPendingSubmenu();
  void PlaceRoot(const Rect& anchorDips, Size size);
  void PositionSubmenu(int index, Size size);
  void ResizeLevel(int index, Size size);
  void PlaceLevel(int index, const Rect& anchorPixels, const Rect& workArea, int mode);
  static Size MeasureMenu(PopupMenu& menu);
  void ApplyPointerDown(int index);
  Hit HitTest(Point screen) const;
  int TitleUnder(Point screen) const;
  void SyncParentSelection(int level);
  void ClearPressedStates();
  void OnHoverItem(int level, int item);
  void CheckSubmenuDelay();
  // The work after every input: deferred submenu requests and closes, and
  // the checks that end the session.
  void AfterInput();
  void ReplayDismissClick();

  TopLevelWindow* owner_;
  std::uint64_t ownerSerial_ = 0;
  MenuBar* menuBar_;
  Rect anchor_;
  std::vector<MenuItem> items_;
  std::vector<Level> levels_;
  // Closed levels, hidden and kept until the loop's next turn.
  std::vector<Level> retired_;
  int barIndex_;
  int pressedBarIndex_ = -1;
  int result_ = 0;
  int pendingCloseFrom_ = -1;
  bool running_ = true;
  bool pointerDown_;
  bool ignoreNextUp_;
  bool havePointer_ = false;
  std::uint64_t nextSerial_ = 1;
  int pendingLevel_ = -1;
  int pendingItem_ = -1;
  std::uint64_t pendingSerial_ = 0;
  std::int64_t pendingDueMs_ = 0;
  bool pendingArmed_ = false;
  int requestLevel_ = -1;
  int requestItem_ = -1;
  bool requestSelectFirst_ = false;
  bool requestPending_ = false;
  // The press that dismissed the menu, replayed to the window under it.
  Point dismissPoint_;
  int dismissButton_ = 0;
  bool replayDismissClick_ = false;
  bool dismissReleased_ = false;
  Point lastPointer_;
  std::uint32_t modifiers_ = 0;
  bool grabbedPointer_ = false;
  bool grabbedKeyboard_ = false;
  // Keys held down during the session (key codes), to tell repeats.
  std::vector<std::uint32_t> keysDown_;
  bool keyHandled_ = false;
  TrackedMenuSession* previous_ = nullptr;
};

// The session running on the calling thread (the innermost), or null.
TrackedMenuSession* ActiveMenuSession();

// Offers a record of `target` (a window of the calling thread) to the
// running session; true when the session took it. Called first thing by
// the window's event dispatch.
bool RouteMenuSessionEvent(TopLevelWindow& target, const platform::NativeEvent& event);

// ---- Test hooks (UI thread).
// Called with the session once it opened and again after every turn of its
// loop while it runs; while one is set the loop does not wait for events.
void SetMenuSessionHook(std::function<void(TrackedMenuSession&)> hook);
// Sessions grab the pointer and keyboard where the display can (default);
// tests that share one desktop with other tests turn that off.
void SetMenuInputGrabs(bool enabled);

}  // namespace qz::ui
