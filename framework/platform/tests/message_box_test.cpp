// The message box: what a request resolves to, and the modal window on the
// null display, answered by keys and clicks through the test hook.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/native_display.h"
#include "platform/tests/headless_window.h"
#include "testing/test_support.h"
#include "ui/display_text.h"

namespace qz::platform {
namespace {

using R = MessageBoxResult;
using test::NarrowAscii;

std::vector<std::string> Narrow(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const auto& text : texts) out.push_back(NarrowAscii(text));
  return out;
}

TEST(MessageBoxFaceTest, ResolvesLabelsDefaultAndDismissal) {
  struct Case {
    const char* what;
    MessageBoxRequest request;
    std::vector<std::string> labels;
    std::vector<R> results;
    bool custom;
    std::size_t defaultIndex;
    R dismiss;
  };
  const Case cases[] = {
      {"custom labels, second is the default",
       {u"Draft", u"Discard?", 3, 1, 1, {u"Discard Draft Edits", u"Keep Editing"}},
       {"Discard Draft Edits", "Keep Editing"},
       {R::Ok, R::Cancel},
       true,
       1,
       R::Cancel},
      {"OK with one label", {u"t", u"x", 0, 0, 0, {u"Got It"}}, {"Got It"}, {R::Ok}, true, 0, R::Ok},
      {"too few labels: standard names",
       {u"t", u"x", 2, 3, 0, {u"Save", u"Don't Save"}},
       {"Yes", "No", "Cancel"},
       {R::Yes, R::No, R::Cancel},
       false,
       0,
       R::Cancel},
      {"no labels", {u"t", u"x", 1, 3, 0, {}}, {"Yes", "No"}, {R::Yes, R::No}, false, 0, R::Cancel},
      {"third default of two buttons",
       {u"t", u"x", 3, 0, 2, {}},
       {"OK", "Cancel"},
       {R::Ok, R::Cancel},
       false,
       0,
       R::Cancel},
      {"third default of three",
       {u"t", u"x", 2, 0, 2, {}},
       {"Yes", "No", "Cancel"},
       {R::Yes, R::No, R::Cancel},
       false,
       2,
       R::Cancel},
      {"extra labels are ignored", {u"t", u"x", 0, 0, 0, {u"A", u"B"}}, {"A"}, {R::Ok}, true, 0, R::Ok},
      {"an unknown set is the OK box", {u"t", u"x", 9, 4, 0, {u"A"}}, {"OK"}, {R::Ok}, false, 0, R::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MessageBoxFace face = ResolveMessageBox(c.request);
    EXPECT_EQ(Narrow(face.labels), c.labels);
    EXPECT_EQ(face.results, c.results);
    EXPECT_EQ(face.customLabels, c.custom);
    EXPECT_EQ(face.defaultIndex, c.defaultIndex);
    EXPECT_EQ(face.dismissResult, c.dismiss);
  }
}

TEST(MessageBoxFaceTest, PreparedTextsPassTheDisplayTextHook) {
  const MessageBoxRequest request{u"Title", u"Text", 2, 3, 2, {u"A", u"B", u"C"}};
  const MessageBoxRequest copy = PrepareMessageRequest(request);
  EXPECT_EQ(copy.title, request.title);
  EXPECT_EQ(copy.text, request.text);
  EXPECT_EQ(copy.labels, request.labels);

  ui::SetDisplayTextHook([](std::u16string text) { return u"[" + text + u"]"; });
  const MessageBoxRequest hooked = PrepareMessageRequest(request);
  ui::SetDisplayTextHook(nullptr);
  EXPECT_EQ(NarrowAscii(hooked.title), "[Title]");
  EXPECT_EQ(NarrowAscii(hooked.text), "[Text]");
  EXPECT_EQ(Narrow(hooked.labels), (std::vector<std::string>{"[A]", "[B]", "[C]"}));
  EXPECT_EQ(hooked.buttons, 2);
  EXPECT_EQ(hooked.icon, 3);
  EXPECT_EQ(hooked.defaultButton, 2);
}

// Installs a hook for one test and removes it again.
class ScopedMessageBoxHook {
 public:
  explicit ScopedMessageBoxHook(std::function<void(MessageBoxSession&)> hook) {
    SetMessageBoxTestHook(std::move(hook));
  }
  ~ScopedMessageBoxHook() { SetMessageBoxTestHook(nullptr); }
};

void Key(MessageBoxSession& box, std::int32_t virtualKey, std::uint32_t modifiers = 0) {
  ui::KeyEvent event;
  event.virtualKey = virtualKey;
  event.modifiers = modifiers;
  box.Window().RouteKey(event, true);
  box.Window().RouteKey(event, false);
}

void Click(MessageBoxSession& box, std::size_t button) {
  ui::TickThreadWindows(0.0);  // lays the box out
  const Point at{box.ButtonCentreX(button), box.ButtonCentreY(button)};
  ui::TopLevelWindow::PointerInput input;
  input.position = at;
  input.action = ui::TopLevelWindow::PointerAction::Move;
  box.Window().RoutePointer(input);
  input.action = ui::TopLevelWindow::PointerAction::LeftDown;
  box.Window().RoutePointer(input);
  input.action = ui::TopLevelWindow::PointerAction::LeftUp;
  box.Window().RoutePointer(input);
}

TEST(MessageBoxWindowTest, AnswersByKeysClicksAndTheCloseBox) {
  const MessageBoxRequest discard{u"Draft", u"Discard your edits?", 3, 1, 1, {u"Discard Draft Edits", u"Keep Editing"}};
  struct Case {
    const char* what;
    MessageBoxRequest request;
    std::function<void(MessageBoxSession&)> act;
    R result;
  };
  const Case cases[] = {
      {"Enter takes the default", discard, [](MessageBoxSession& box) { Key(box, 0x0D); }, R::Cancel},
      {"Escape cancels", discard, [](MessageBoxSession& box) { Key(box, 0x1B); }, R::Cancel},
      {"Escape on the OK box is OK",
       {u"t", u"x", 0, 0, 0, {u"Fine"}},
       [](MessageBoxSession& box) { Key(box, 0x1B); },
       R::Ok},
      {"Tab moves to the first button", discard,
       [](MessageBoxSession& box) {
         Key(box, 0x09);
         EXPECT_EQ(box.FocusedButton(), 0u);
         Key(box, 0x20);
       },
       R::Ok},
      {"Shift+Tab and the arrows",
       {u"t", u"x", 2, 3, 0, {}},
       [](MessageBoxSession& box) {
         Key(box, 0x09, 2);
         EXPECT_EQ(box.FocusedButton(), 2u);
         Key(box, 0x25);
         Key(box, 0x0D);
       },
       R::No},
      {"a click on the first button", discard, [](MessageBoxSession& box) { Click(box, 0); }, R::Ok},
      {"a click on No", {u"t", u"x", 1, 3, 0, {}}, [](MessageBoxSession& box) { Click(box, 1); }, R::No},
      {"the close box", discard, [](MessageBoxSession& box) { box.Window().Close(); }, R::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> shown;
    std::size_t focused = 99;
    ScopedMessageBoxHook hook([&](MessageBoxSession& box) {
      shown = Narrow(box.Face().labels);
      focused = box.FocusedButton();
      c.act(box);
    });
    EXPECT_EQ(ShowMessageBox(nullptr, c.request), c.result);
    EXPECT_EQ(shown, Narrow(ResolveMessageBox(c.request).labels));
    EXPECT_EQ(focused, ResolveMessageBox(c.request).defaultIndex);
  }
  EXPECT_TRUE(ui::TopLevelWindow::ThreadWindows().empty());
}

TEST(MessageBoxWindowTest, WithoutADisplayTheTextsGoToStandardError) {
  // A thread of its own, whose display the factory cannot make.
  NativeDisplayFactory previous =
      InstallNativeDisplayFactory([]() -> std::unique_ptr<NativeDisplay> { return nullptr; });
  MessageBoxResult result = R::Ok;
  testing::internal::CaptureStderr();
  std::thread([&] {
    result = ShowMessageBox(nullptr, {u"Start-up error", u"The data folder is not writable.", 0, 2, 0, {}});
  }).join();
  const std::string printed = testing::internal::GetCapturedStderr();
  InstallNativeDisplayFactory(std::move(previous));
  EXPECT_EQ(result, R::None);
  EXPECT_EQ(printed, "Start-up error\nThe data folder is not writable.\n");
}

}  // namespace
}  // namespace qz::platform
