#include "foundation/check.h"

#include <cstdio>
#include <cstdlib>

namespace qz {

namespace {
thread_local bool t_uiThread = false;
}  // namespace

void CheckFailed(const char* file, int line, const char* condition, const char* why) noexcept {
  std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, condition, why);
  std::fflush(stderr);
  std::abort();
}

void MarkUiThread() noexcept { t_uiThread = true; }

bool IsUiThread() noexcept { return t_uiThread; }

}  // namespace qz
