#pragma once
// The framework's one result type for operations that can fail in expected
// ways (files, documents, outside input): either a value or an Error, which
// carries a code that callers branch on, the sentence a user is shown, and
// the operating system's errno when a system call caused the failure.
//
// Result<T> and Status (Result<void>) are [[nodiscard]]: a failure cannot be
// dropped silently. Callers never inspect the message text to decide what
// happened; they compare codes.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "foundation/check.h"

namespace qz {

enum class ErrorCode : std::uint8_t {
  Ok = 0,
  Canceled,         // the caller asked to stop
  InvalidArgument,  // the request itself is wrong (empty path, missing writer)
  NotFound,         // the file or item does not exist
  Busy,             // another writer or lock holder has it now
  Changed,          // it changed since it was read; nothing was replaced
  TooNew,           // written by a newer version of the program
  TooLarge,         // over a size, count or depth bound
  Malformed,        // not in the expected format, or it failed its checks
  Io,               // a system call failed (osError says which)
};

// The code's name ("Busy"), for logs and test messages.
std::string_view ErrorCodeName(ErrorCode code) noexcept;

struct Error {
  ErrorCode code = ErrorCode::Io;
  // What the user is told (UTF-8), the program's own sentence.
  std::string message;
  // errno of the failed system call; 0 when no system call failed.
  int osError = 0;

  // The message, followed by the system's reason when there is one:
  // "The file could not be written. (No space left on device)".
  std::string Describe() const;
};

// An Error with `osError` taken from errno as it is now.
Error ErrnoError(ErrorCode code, std::string message);

template <typename T>
class [[nodiscard]] Result {
 public:
  static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>);
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}     // NOLINT: implicit by design
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {  // NOLINT
    QZ_ASSERT(std::get<1>(state_).code != ErrorCode::Ok, "an error needs a code other than Ok");
  }

  bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }
  ErrorCode code() const noexcept { return ok() ? ErrorCode::Ok : std::get<1>(state_).code; }

  T& value() & {
    QZ_ASSERT(ok(), "value() of a failed result");
    return std::get<0>(state_);
  }
  const T& value() const& {
    QZ_ASSERT(ok(), "value() of a failed result");
    return std::get<0>(state_);
  }
  T&& value() && {
    QZ_ASSERT(ok(), "value() of a failed result");
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const {
    QZ_ASSERT(!ok(), "error() of a successful result");
    return std::get<1>(state_);
  }
  // The user's sentence; empty on success.
  std::string_view message() const noexcept { return ok() ? std::string_view{} : std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {  // NOLINT: implicit by design
    QZ_ASSERT(error_.code != ErrorCode::Ok, "an error needs a code other than Ok");
  }

  bool ok() const noexcept { return !failed_; }
  explicit operator bool() const noexcept { return ok(); }
  ErrorCode code() const noexcept { return failed_ ? error_.code : ErrorCode::Ok; }
  const Error& error() const {
    QZ_ASSERT(failed_, "error() of a successful status");
    return error_;
  }
  std::string_view message() const noexcept { return failed_ ? std::string_view(error_.message) : std::string_view{}; }

 private:
  Error error_;
  bool failed_ = false;
};

using Status = Result<void>;

// The successful Status.
inline Status Ok() { return Status(); }

}  // namespace qz
