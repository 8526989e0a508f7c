// Runs the sample window program for a few frames.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "platform/x11/x11_backend.h"
// Xlib last: its macros clash with other headers.
#include <X11/Xlib.h>

extern char** environ;

namespace {

TEST(SampleWindowSmokeTest, PresentsFramesAndExits) {
#ifndef QZ_SAMPLE_WINDOW_PATH
  FAIL() << "the sample window is not built";
#else
  Display* display = qz::platform::OpenX11Display();
  if (!display) FAIL() << "no X server";
  XCloseDisplay(display);
  std::string path = QZ_SAMPLE_WINDOW_PATH;
  std::string flag = "--exit-after-frames";
  std::string count = "3";
  char* argv[] = {path.data(), flag.data(), count.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
