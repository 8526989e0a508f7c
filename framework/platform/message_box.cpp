#include "platform/message_box.h"

#include <cstdio>
#include <utility>

#include "foundation/utf.h"
#include "platform/message_box_view.h"
#include "platform/message_loop.h"
#include "platform/native_display.h"
#include "platform/top_level_window.h"
#include "ui/display_text.h"

namespace qz::platform {
namespace {

std::function<void(MessageBoxSession&)>& TestHook() {
  static std::function<void(MessageBoxSession&)> hook;
  return hook;
}

const char16_t* StandardLabel(MessageBoxResult result) {
  switch (result) {
    case MessageBoxResult::Ok:
      return u"OK";
    case MessageBoxResult::Yes:
      return u"Yes";
    case MessageBoxResult::No:
      return u"No";
    case MessageBoxResult::Cancel:
      return u"Cancel";
    case MessageBoxResult::None:
      break;
  }
  return u"";
}

// Without a display: the texts where someone may read them.
MessageBoxResult ShowOnStandardError(const MessageBoxFace& face) {
  std::string out = WideToUtf8(face.title);
  if (!out.empty() && !face.text.empty()) out += "\n";
  out += WideToUtf8(face.text) + "\n";
  std::fputs(out.c_str(), stderr);
  std::fflush(stderr);
  return MessageBoxResult::None;
}

class Session final : public MessageBoxSession {
 public:
  Session(const MessageBoxFace& face, ui::TopLevelWindow& window, MessageBoxView& view)
      : face_(face), window_(window), view_(view) {}
  const MessageBoxFace& Face() const override { return face_; }
  ui::TopLevelWindow& Window() override { return window_; }
  std::size_t FocusedButton() const override { return view_.FocusedButton(); }
  float ButtonCentreX(std::size_t index) const override {
    const Rect r = view_.ButtonRect(index);
    return r.x + r.width / 2.0f;
  }
  float ButtonCentreY(std::size_t index) const override {
    const Rect r = view_.ButtonRect(index);
    return r.y + r.height / 2.0f;
  }

 private:
  const MessageBoxFace& face_;
  ui::TopLevelWindow& window_;
  MessageBoxView& view_;
};

// Turns the thread's loop until the box is answered; a quit request ends
// the box (None) and is made again for the program's own loop.
void RunModal(const bool& answered, MessageBoxResult& result) {
  bool requeueQuit = false;
  int quitCode = 0;
  {
    ui::MessageLoop loop;
    while (loop.Valid() && !answered) {
      if (loop.Turn()) {
        requeueQuit = true;
        quitCode = loop.QuitCode();
        result = MessageBoxResult::None;
        break;
      }
    }
  }
  if (requeueQuit) ui::TopLevelWindow::QuitMessageLoop(quitCode);
}

}  // namespace

MessageBoxRequest PrepareMessageRequest(const MessageBoxRequest& request) {
  MessageBoxRequest prepared = request;
  prepared.title = ui::ApplyDisplayTextHook(request.title);
  prepared.text = ui::ApplyDisplayTextHook(request.text);
  for (std::u16string& label : prepared.labels) label = ui::ApplyDisplayTextHook(std::move(label));
  return prepared;
}

std::vector<MessageBoxResult> MessageBoxButtonResults(std::int32_t buttons) {
  using R = MessageBoxResult;
  switch (buttons) {
    case 0:
      return {R::Ok};
    case 1:
      return {R::Yes, R::No};
    case 2:
      return {R::Yes, R::No, R::Cancel};
    case 3:
      return {R::Ok, R::Cancel};
    default:
      return {};
  }
}

MessageBoxFace ResolveMessageBox(const MessageBoxRequest& request) {
  MessageBoxFace face;
  face.title = request.title;
  face.text = request.text;
  face.icon = request.icon;
  face.results = MessageBoxButtonResults(request.buttons);
  // An unknown set is the plain OK box.
  if (face.results.empty()) face.results = {MessageBoxResult::Ok};
  face.customLabels = !request.labels.empty() && request.labels.size() >= face.results.size() &&
                      !MessageBoxButtonResults(request.buttons).empty();
  for (std::size_t i = 0; i < face.results.size(); ++i) {
    face.labels.push_back(face.customLabels ? request.labels[i] : StandardLabel(face.results[i]));
  }
  const std::int32_t wanted = request.defaultButton;
  face.defaultIndex = (wanted == 1 || wanted == 2) && static_cast<std::size_t>(wanted) < face.results.size()
                          ? static_cast<std::size_t>(wanted)
                          : 0;
  face.dismissResult = request.buttons == 0 ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
  return face;
}

MessageBoxResult ShowMessageBox(ui::TopLevelWindow* owner, MessageBoxRequest request) {
  const MessageBoxFace face = ResolveMessageBox(PrepareMessageRequest(request));
  if (!ThreadNativeDisplay()) return ShowOnStandardError(face);

  bool answered = false;
  MessageBoxResult result = MessageBoxResult::None;
  const auto answer = [&](MessageBoxResult chosen) {
    if (answered) return;
    answered = true;
    result = chosen;
    // An answer inside a loop turn (the close box) ends the turn's wait.
    ui::MessageLoop::SkipNextWait();
  };
  auto view = std::make_shared<MessageBoxView>(face, answer);
  ui::TopLevelWindow window;
  ui::WindowOptions options;
  options.secondary = true;
  options.owner = owner && ui::TopLevelWindow::IsLive(owner) ? owner : nullptr;
  const Size size = view->PreferredSize();
  if (!window.Create(face.title, static_cast<int>(size.width), static_cast<int>(size.height), options)) {
    return ShowOnStandardError(face);
  }
  window.SetContent(view);
  window.keyHook = [view](const ui::KeyEvent& event, bool down) { return down && view->OnKey(event); };
  window.closeCallback = [&] {
    answer(face.dismissResult);
    return true;
  };
  window.ShowAndActivate();
  if (const auto& hook = TestHook()) {
    Session session(face, window, *view);
    hook(session);
  }
  RunModal(answered, result);
  window.DestroyNativeWindow();
  return result;
}

void SetMessageBoxTestHook(std::function<void(MessageBoxSession&)> hook) { TestHook() = std::move(hook); }

}  // namespace qz::platform
