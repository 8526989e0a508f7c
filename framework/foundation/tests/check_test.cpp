#include "foundation/check.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Check, UiThreadIsMarkedPerThread) {
  bool otherWasUi = true;
  std::thread([&] { otherWasUi = qz::IsUiThread(); }).join();
  EXPECT_FALSE(otherWasUi);
  std::thread([&] {
    qz::MarkUiThread();
    otherWasUi = qz::IsUiThread();
  }).join();
  EXPECT_TRUE(otherWasUi);
}

TEST(Check, ThreadAffinityFollowsItsOwner) {
  qz::ThreadAffinity affinity;
  EXPECT_TRUE(affinity.IsCurrent());
  bool current = true;
  std::thread([&] { current = affinity.IsCurrent(); }).join();
  EXPECT_FALSE(current);
  std::thread([&] {
    affinity.Rebind();
    current = affinity.IsCurrent();
  }).join();
  EXPECT_TRUE(current);
  EXPECT_FALSE(affinity.IsCurrent());
}

#if QZ_CHECKS
TEST(CheckDeathTest, FailedAssertionNamesItsReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int answer = 41;
  EXPECT_DEATH(QZ_ASSERT(answer == 42, "the answer is fixed"), "check failed: answer == 42 \\(the answer is fixed\\)");
  EXPECT_DEATH(QZ_UNREACHABLE(), "check failed: unreachable");
  EXPECT_DEATH(QZ_ASSERT_UI_THREAD(), "called off the UI thread");
}
#endif

}  // namespace
