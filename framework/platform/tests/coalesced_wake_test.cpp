#include "platform/coalesced_wake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qz::platform {
namespace {

TEST(CoalescedWakeTest, RequestsBeforeTheOwnerRunsCallOnce) {
  CoalescedWake wake;
  int calls = 0;
  wake.SetCallback([&calls] {
    ++calls;
    return true;
  });
  CoalescedWake copy = wake;  // what another thread holds
  EXPECT_TRUE(copy.Request());
  EXPECT_TRUE(copy.Request());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(wake.TakePending());
  EXPECT_FALSE(wake.TakePending());
  // Taken: the next request signals again.
  EXPECT_TRUE(copy.Request());
  EXPECT_EQ(calls, 2);
}

TEST(CoalescedWakeTest, RequestBeforeTheCallbackIsDeliveredWhenItIsSet) {
  CoalescedWake wake;
  EXPECT_TRUE(wake.Request());
  int calls = 0;
  wake.SetCallback([&calls] {
    ++calls;
    return true;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(wake.TakePending());
}

TEST(CoalescedWakeTest, FailedSignalLetsTheNextRequestTryAgain) {
  CoalescedWake wake;
  bool succeed = false;
  int calls = 0;
  wake.SetCallback([&] {
    ++calls;
    return succeed;
  });
  EXPECT_FALSE(wake.Request());
  EXPECT_FALSE(wake.TakePending());
  succeed = true;
  EXPECT_TRUE(wake.Request());
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(wake.TakePending());

  // The same when SetCallback delivers an early request and fails.
  CoalescedWake early;
  EXPECT_TRUE(early.Request()) << "waits for the callback";
  early.SetCallback([] { return false; });
  EXPECT_FALSE(early.TakePending());
}

TEST(CoalescedWakeTest, ClosedWakeIgnoresRequestsAndDropsTheCallback) {
  CoalescedWake wake;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  int calls = 0;
  wake.SetCallback([token, &calls] {
    ++calls;
    return true;
  });
  token.reset();
  EXPECT_TRUE(wake.Request());
  wake.Close();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(wake.TakePending());
  EXPECT_FALSE(wake.Request());
  wake.SetCallback([&calls] {
    ++calls;
    return true;
  });
  EXPECT_FALSE(wake.Request());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(wake.IsClosed());
}

TEST(CoalescedWakeTest, ManyThreadsRequestingSignalOnceUntilTaken) {
  CoalescedWake wake;
  std::atomic<int> calls{0};
  wake.SetCallback([&calls] {
    calls.fetch_add(1);
    return true;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([copy = wake] {
      for (int i = 0; i < 1000; ++i) EXPECT_TRUE(copy.Request());
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(wake.TakePending());
}

}  // namespace
}  // namespace qz::platform
