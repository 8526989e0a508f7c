#pragma once
// Checks of GL code in a fresh process of the test binary. A fork of a
// process that already made a GL context inherits the driver's threads in a
// broken state, so death tests of GL code re-run the binary instead
// (ScopedThreadsafeDeathTests). And a check may run where the OpenGL driver
// (Mesa, as in every test run) grants less than the machine has: a lower core
// version, some extensions taken away (ExpectUnderGlDriverLimits). Mesa reads
// those settings once per process, so a test cannot change them in its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qz::test {

// Death tests in this scope start a new process of the test binary rather
// than fork this one; the previous style is put back at the end.
class ScopedThreadsafeDeathTests {
 public:
  ScopedThreadsafeDeathTests() : previous_(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  ~ScopedThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, previous_); }
  ScopedThreadsafeDeathTests(const ScopedThreadsafeDeathTests&) = delete;
  ScopedThreadsafeDeathTests& operator=(const ScopedThreadsafeDeathTests&) = delete;

 private:
  std::string previous_;
};

struct GlDriverLimits {
  const char* version;            // the highest core version, e.g. "4.3"
  const char* removedExtensions;  // e.g. "-GL_ARB_direct_state_access -GL_KHR_robustness"
};

// Runs `check` in a child process, surfaceless, under `limits`; it returns
// what went wrong (empty when nothing did) and the calling test fails with
// that text. The caller is a plain test that made no GL context before (the
// child runs the test from its start).
template <typename Check>
void ExpectUnderGlDriverLimits(const GlDriverLimits& limits, Check check) {
  ScopedThreadsafeDeathTests style;
  EXPECT_EXIT(
      {
        ::setenv("MESA_GL_VERSION_OVERRIDE", limits.version, 1);
        ::setenv("MESA_EXTENSION_OVERRIDE", limits.removedExtensions, 1);
        ::unsetenv("DISPLAY");
        const std::string problems = check();
        std::fputs(problems.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(problems.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "")
      << "OpenGL " << limits.version << " " << limits.removedExtensions;
}

// Collects the failed expectations of a check run in a child process.
class ChildProblems {
 public:
  void Expect(bool holds, const char* what) {
    if (!holds) text_ += std::string(what) + " does not hold\n";
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace qz::test
