// The message box on the X server: a real window of its own, answered by
// real key events that another program (xdotool) sends to it.
#include "platform/message_box.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "platform/x11/tests/x11_test_support.h"

extern char** environ;

namespace qz::ui {
namespace {

using platform::MessageBoxRequest;
using platform::MessageBoxResult;
using platform::MessageBoxSession;

// Sends `key` to the box's window with xdotool; false when it did not run.
bool SendKey(MessageBoxSession& box, const char* key) {
  const std::string id = std::to_string(XWindowOf(box.Window()));
  const char* argv[] = {"xdotool", "key", "--window", id.c_str(), key, nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(X11MessageBoxTest, ShowsTheLabelsAndAnswersRealKeys) {
  const MessageBoxRequest discard{
      u"Unsaved Draft", u"Discard the edits of this draft?", 3, 1, 1, {u"Discard Draft Edits", u"Keep Editing"}};
  const std::pair<const char*, MessageBoxResult> cases[] = {
      {"Escape", MessageBoxResult::Cancel}, {"Return", MessageBoxResult::Cancel}, {"Tab space", MessageBoxResult::Ok}};
  for (const auto& [keys, expected] : cases) {
    SCOPED_TRACE(keys);
    bool sent = true;
    std::size_t focused = 99;
    bool shown = false;
    platform::SetMessageBoxTestHook([&](MessageBoxSession& box) {
      focused = box.FocusedButton();
      shown = box.Window().HasNativeWindow() && box.Face().customLabels;
      std::string all = keys;
      for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find(' ', at), all.size());
        sent = sent && SendKey(box, all.substr(at, end - at).c_str());
        at = end + 1;
      }
    });
    const MessageBoxResult result = platform::ShowMessageBox(nullptr, discard);
    platform::SetMessageBoxTestHook(nullptr);
    ASSERT_TRUE(sent) << "xdotool did not run";
    EXPECT_TRUE(shown);
    EXPECT_EQ(focused, 1u);
    EXPECT_EQ(result, expected);
  }
}

}  // namespace
}  // namespace qz::ui
