// The element tree and its window belong to the thread that made them: a
// change from another thread stops the process at the call.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "testing/element_fakes.h"
#include "testing/test_window.h"
#include "ui/element.h"

namespace qz::ui {
namespace {

using test::ProbeElement;
using test::TestWindow;

TEST(CoreThreadRules, TheMakingThreadChangesTheTreeAndTheWindow) {
  auto root = ProbeElement::Make({}, u"root");
  auto child = ProbeElement::Make({}, u"child");
  child->focusable = true;
  TestWindow window;
  window.SetContent(root);
  root->AddChild(child);
  EXPECT_TRUE(child->Focus());
  EXPECT_TRUE(child->ReleaseFocus());
  root->RemoveChild(child);
  window.SetContent(nullptr);
}

#if QZ_CHECKS
TEST(CoreThreadRulesDeathTest, ChangesFromAnotherThreadStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto root = ProbeElement::Make({}, u"root");
  auto child = ProbeElement::Make({}, u"child");
  child->focusable = true;
  TestWindow window;
  window.SetContent(root);
  const auto elsewhere = [](auto change) { std::thread(change).join(); };
  EXPECT_DEATH(elsewhere([&] { root->AddChild(child); }), "off the thread that owns this object");
  EXPECT_DEATH(elsewhere([&] { root->RemoveAllChildren(); }), "off the thread that owns this object");
  EXPECT_DEATH(elsewhere([&] { window.SetFocusedElement(nullptr); }), "off the thread that owns this object");
  EXPECT_DEATH(elsewhere([&] { window.SetContent(nullptr); }), "off the thread that owns this object");
  window.SetContent(nullptr);
}
#endif

}  // namespace
}  // namespace qz::ui
