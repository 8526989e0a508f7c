#include "foundation/file_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <utility>

#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace qz::platform;

namespace {

using namespace qz::test;

class FileLockTest : public TempFolderTest {
 protected:
  FileLockTest() : TempFolderTest("qz-file-lock") {}
  fs::path Lock() const { return dir_ / "one.lock"; }
  // A lock that waits, taken on a worker as the program would: waiting on a
  // UI thread is refused, and another test of this process may have made the
  // test thread one (the language tests do).
  qz::Result<FileLock> AcquireWaiting(std::chrono::milliseconds wait) const {
    return std::async(std::launch::async, [this, wait] { return FileLock::Acquire(Lock(), wait); }).get();
  }
};

TEST_F(FileLockTest, OneHolderAtATimeAndTheFileStays) {
  std::optional<FileLock> first;
  {
    qz::Result<FileLock> taken = FileLock::Acquire(Lock(), 0ms);
    ASSERT_TRUE(taken) << taken.message();
    first.emplace(std::move(*taken));
  }
  EXPECT_TRUE(first->owned());
  // Locks belong to the open file: a second one in this process waits too.
  const qz::Result<FileLock> second = AcquireWaiting(20ms);
  EXPECT_EQ(second.code(), qz::ErrorCode::Busy);
  EXPECT_EQ(second.error().osError, 0) << "held by another holder, no system failure";
  EXPECT_TRUE(FileLock::Acquire(dir_ / "other.lock", 0ms)) << "another file has a lock of its own";

  FileLock moved = std::move(*first);
  first.reset();
  EXPECT_TRUE(moved.owned()) << "a moved lock stays held";
  EXPECT_EQ(FileLock::Acquire(Lock(), 0ms).code(), qz::ErrorCode::Busy);
  moved = FileLock();
  EXPECT_TRUE(FileLock::Acquire(Lock(), 0ms)) << "released when its holder goes";
  EXPECT_TRUE(fs::exists(Lock()));
}

TEST_F(FileLockTest, FilesThatCannotBeOpened) {
  EXPECT_EQ(FileLock::Acquire("", 0ms).code(), qz::ErrorCode::InvalidArgument);
  EXPECT_EQ(FileLock::Acquire(dir_ / "missing" / "x.lock", 0ms).code(), qz::ErrorCode::NotFound);
  // A planted link is not followed.
  fs::create_symlink(dir_ / "elsewhere", Lock());
  const qz::Result<FileLock> linked = FileLock::Acquire(Lock(), 0ms);
  EXPECT_EQ(linked.code(), qz::ErrorCode::Io);
  EXPECT_EQ(linked.error().osError, ELOOP);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

TEST_F(FileLockTest, AWaitingLockerGetsItWhenAnotherProcessEnds) {
  int ready[2];
  int go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    auto* held = new qz::Result<FileLock>(FileLock::Acquire(Lock(), 0ms));  // never released
    const char c = held->ok() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    char byte;
    (void)!::read(go[0], &byte, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(go[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(AcquireWaiting(30ms).code(), qz::ErrorCode::Busy);
  ::close(go[1]);  // the child exits holding the lock: the system releases it
  const qz::Result<FileLock> next = AcquireWaiting(60s);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(next) << next.message();
}

}  // namespace
