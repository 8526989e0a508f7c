#include "foundation/result.h"

#include <cerrno>
#include <cstring>

namespace qz {

std::string_view ErrorCodeName(ErrorCode code) noexcept {
  switch (code) {
    case ErrorCode::Ok:
      return "Ok";
    case ErrorCode::Canceled:
      return "Canceled";
    case ErrorCode::InvalidArgument:
      return "InvalidArgument";
    case ErrorCode::NotFound:
      return "NotFound";
    case ErrorCode::Busy:
      return "Busy";
    case ErrorCode::Changed:
      return "Changed";
    case ErrorCode::TooNew:
      return "TooNew";
    case ErrorCode::TooLarge:
      return "TooLarge";
    case ErrorCode::Malformed:
      return "Malformed";
    case ErrorCode::Io:
      return "Io";
  }
  return "Unknown";
}

std::string Error::Describe() const {
  if (osError == 0) return message;
  char buffer[256];
  // The GNU strerror_r returns the text, not always in `buffer`.
  const char* reason = strerror_r(osError, buffer, sizeof buffer);
  std::string text = message;
  if (!text.empty()) text += ' ';
  text += '(';
  text += reason;
  text += ')';
  return text;
}

Error ErrnoError(ErrorCode code, std::string message) {
  const int saved = errno;
  return Error{code, std::move(message), saved};
}

}  // namespace qz
