#include "foundation/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

namespace {

qz::Result<int> Half(int value) {
  if (value % 2 != 0) return qz::Error{qz::ErrorCode::InvalidArgument, "The number is odd."};
  return value / 2;
}

TEST(Result, CarriesValueOrError) {
  const qz::Result<int> good = Half(8);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 4);
  EXPECT_EQ(good.code(), qz::ErrorCode::Ok);
  EXPECT_TRUE(good.message().empty());

  const qz::Result<int> bad = Half(7);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.code(), qz::ErrorCode::InvalidArgument);
  EXPECT_EQ(bad.message(), "The number is odd.");
  EXPECT_EQ(bad.error().osError, 0);
}

TEST(Result, StatusAndMoveOnlyValues) {
  qz::Status fine = qz::Ok();
  EXPECT_TRUE(fine.ok());
  qz::Status failed = qz::Error{qz::ErrorCode::Busy, "Busy."};
  EXPECT_EQ(failed.code(), qz::ErrorCode::Busy);

  qz::Result<std::unique_ptr<int>> owned = std::make_unique<int>(3);
  std::unique_ptr<int> taken = std::move(owned).value();
  EXPECT_EQ(*taken, 3);
}

TEST(Result, DescribeAddsTheSystemReason) {
  errno = ENOSPC;
  const qz::Error error = qz::ErrnoError(qz::ErrorCode::Io, "The file could not be written.");
  EXPECT_EQ(error.osError, ENOSPC);
  EXPECT_EQ(error.Describe(), "The file could not be written. (No space left on device)");
  EXPECT_EQ((qz::Error{qz::ErrorCode::Malformed, "Bad."}).Describe(), "Bad.");
  EXPECT_EQ(qz::ErrorCodeName(qz::ErrorCode::TooNew), "TooNew");
}

}  // namespace
