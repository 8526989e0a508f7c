#pragma once
// The framework's blocking question box: a title, a text, a set of buttons
// (with the caller's own labels when it gives one per button, else the
// standard names), an icon and a default button; the answer is the chosen
// button. It is a small modal window of the framework's own, so custom
// labels always show. Without a display the texts go to standard error and
// the answer is None.
//
// UI thread: ShowMessageBox runs a nested message loop until answered.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qz::ui {
class TopLevelWindow;
}  // namespace qz::ui

namespace qz::platform {

// Button sets: 0 OK, 1 Yes and No, 2 Yes, No and Cancel, 3 OK and Cancel.
// Icons: 0 information, 1 warning, 2 error, 3 question (another value: none).
// Default button: 0 first, 1 second, 2 third.
struct MessageBoxRequest {
  std::u16string title;
  std::u16string text;
  std::int32_t buttons = 0;
  std::int32_t icon = 0;
  std::int32_t defaultButton = 0;
  std::vector<std::u16string> labels;  // one per button, in button order; may be empty
};

enum class MessageBoxResult : std::int32_t { None = 0, Ok = 1, Yes = 2, No = 3, Cancel = 4 };

// The request with its title, text and labels passed through the
// display-text hook (ui/display_text.h); the numbers unchanged.
[[nodiscard]] MessageBoxRequest PrepareMessageRequest(const MessageBoxRequest& request);

// The buttons of a set, in order, by what each answers; an unknown set has
// none.
[[nodiscard]] std::vector<MessageBoxResult> MessageBoxButtonResults(std::int32_t buttons);

// What the box shows and how it answers, resolved from a prepared request.
struct MessageBoxFace {
  std::u16string title;
  std::u16string text;
  std::int32_t icon = 0;
  std::vector<std::u16string> labels;  // the caller's when there is one per button, else "OK", "Yes", ...
  std::vector<MessageBoxResult> results;
  bool customLabels = false;
  std::size_t defaultIndex = 0;  // the default button when it is one of the buttons, else the first
  // Escape and the close box: Cancel, or OK for the OK-only box.
  MessageBoxResult dismissResult = MessageBoxResult::Cancel;
};
[[nodiscard]] MessageBoxFace ResolveMessageBox(const MessageBoxRequest& request);

// Shows the box (owned by `owner`, which may be null) and waits for the
// answer; None without a display.
MessageBoxResult ShowMessageBox(ui::TopLevelWindow* owner, MessageBoxRequest request);

// What a box shows and answers while it runs, for the tests that drive it.
class MessageBoxSession {
 public:
  virtual ~MessageBoxSession() = default;
  virtual const MessageBoxFace& Face() const = 0;
  virtual ui::TopLevelWindow& Window() = 0;
  // The button that has the keyboard focus.
  virtual std::size_t FocusedButton() const = 0;
  // The centre of a button in window DIPs.
  virtual float ButtonCentreX(std::size_t index) const = 0;
  virtual float ButtonCentreY(std::size_t index) const = 0;
};
// Called on the UI thread each time a box is shown, before its loop runs
// (empty: none). The hook answers by input to the window (keys, clicks).
void SetMessageBoxTestHook(std::function<void(MessageBoxSession&)> hook);

}  // namespace qz::platform
