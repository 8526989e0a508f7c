// The UI test messages on the X11 wire under the virtual X server: a driver
// on a second X connection sends QZ_TEST client messages to a window and
// reads the answers; outside UI test mode nothing is answered; and real key
// input from another program. Each message's handling is tested headless
// (framework/platform/tests). Each test fails when no X server can be
// reached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/app_folders.h"
#include "foundation/color.h"
#include "foundation/json.h"
#include "foundation/utf.h"
#include "platform/message_loop.h"
#include "platform/test_messages.h"
#include "platform/top_level_window.h"
#include "platform/window_statistics.h"
#include "platform/window_test_driver.h"
#include "platform/x11/tests/x11_test_support.h"
#include "platform/x11/x11_test_messages.h"
#include "ui/element.h"
// Xlib last.
#include <X11/Xlib.h>

extern char** environ;

namespace qz::ui {
namespace {

using platform::TestMessage;
using platform::TestPointerKind;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = testing::TempDir() + "qz_test_messages_XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Standard output goes to a file while it lives.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::filesystem::path& path) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      close(fd);
    }
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A PNG file decoded to B, G, R, A rows.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

std::optional<Image> ReadPng(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_BGRA;
  Image image;
  image.width = png.width;
  image.height = png.height;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

// Paints its left half red and its right half blue, and records the input
// it receives.
class Probe : public Element {
 public:
  Probe() { focusable = true; }
  void Paint(Renderer& renderer) override {
    const float half = std::floor(bounds.width / 2.0f);
    renderer.FillRect(Rect{bounds.x, bounds.y, half, bounds.height}, Color{1.0f, 0.0f, 0.0f, 1.0f});
    renderer.FillRect(Rect{bounds.x + half, bounds.y, bounds.width - half, bounds.height},
                      Color{0.0f, 0.0f, 1.0f, 1.0f});
  }
  bool OnPointerDown(const PointerEvent& event) override {
    downs.push_back(event);
    return true;
  }
  bool OnPointerUp(const PointerEvent& event) override {
    ups.push_back(event);
    return true;
  }
  bool OnPointerMove(const PointerEvent& event) override {
    moves.push_back(event);
    return true;
  }
  bool OnPointerHover(const PointerEvent& event) override {
    moves.push_back(event);
    return true;
  }
  bool OnPointerWheel(const PointerEvent& event) override {
    wheels.push_back(event);
    return true;
  }
  bool OnKeyDown(const KeyEvent& event) override {
    keyDowns.push_back(event);
    return true;
  }
  bool OnKeyUp(const KeyEvent& event) override {
    keyUps.push_back(event);
    return true;
  }
  bool OnChar(const KeyEvent& event) override {
    chars.push_back(event);
    return true;
  }
  bool OnDragEnter(const DragEvent&) override { return true; }
  int OnDragOver(const DragEvent& event) override {
    dragPaths = event.payload ? event.payload->paths : std::vector<std::u16string>{};
    return 1;
  }
  bool OnDrop(const DragEvent& event) override {
    droppedPaths = event.payload ? event.payload->paths : std::vector<std::u16string>{};
    return true;
  }

  std::vector<PointerEvent> downs, ups, moves, wheels;
  std::vector<KeyEvent> keyDowns, keyUps, chars;
  std::vector<std::u16string> dragPaths, droppedPaths;

  std::size_t InputSeen() const {
    return downs.size() + ups.size() + moves.size() + wheels.size() + keyDowns.size() + keyUps.size() + chars.size();
  }
};

// The test driver: its own X connection and an unmapped window that
// receives the answers.
class WindowTestMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (!display_) FAIL() << "no X server";
    replyWindow_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    requestAtom_ = XInternAtom(display_, platform::kTestMessageAtomName, False);
    resultAtom_ = XInternAtom(display_, platform::kTestResultAtomName, False);
    XSync(display_, False);
    SetUiTestMode(true);
    SetTestArtifactsFolder(artifacts_.path());
  }
  void TearDown() override {
    SetUiTestMode(false);
    SetTestArtifactsFolder({});
    if (display_) {
      XDestroyWindow(display_, replyWindow_);
      XCloseDisplay(display_);
    }
  }

  long Send(unsigned long window, TestMessage message, std::int32_t first, std::int32_t second) {
    const long token = ++nextToken_;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = requestAtom_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(message);
    event.xclient.data.l[1] = first;
    event.xclient.data.l[2] = second;
    event.xclient.data.l[3] = static_cast<long>(replyWindow_);
    event.xclient.data.l[4] = token;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    return token;
  }

  // Moves the answers that arrived into `answers_`.
  void CollectAnswers() {
    XSync(display_, False);
    XEvent event;
    while (XCheckTypedWindowEvent(display_, replyWindow_, ClientMessage, &event)) {
      if (event.xclient.message_type != resultAtom_) continue;
      answers_[event.xclient.data.l[2]] = static_cast<std::int32_t>(event.xclient.data.l[1]);
    }
  }

  // Sends a request and turns the window's loop until its answer arrives.
  std::optional<std::int32_t> Request(MessageLoop& loop, TopLevelWindow& window, TestMessage message,
                                      std::int32_t first = 0, std::int32_t second = 0) {
    const long token = Send(XWindowOf(window), message, first, second);
    for (int i = 0; i < 500; ++i) {
      CollectAnswers();
      if (const auto found = answers_.find(token); found != answers_.end()) return found->second;
      loop.Turn(10);
    }
    return std::nullopt;
  }

  static bool PumpUntil(MessageLoop& loop, const std::function<bool()>& done, int turns = 500) {
    for (int i = 0; i < turns; ++i) {
      if (done()) return true;
      loop.Turn(10);
    }
    return done();
  }

  // A popup off the screen: tests beside this one can neither cover it nor
  // take its focus. Shown, painted once and settled.
  std::unique_ptr<TopLevelWindow> MakeWindow(MessageLoop& loop, std::shared_ptr<Probe>* probeOut, float x = -3000.0f,
                                             float y = -3000.0f) {
    auto window = std::make_unique<TopLevelWindow>();
    WindowOptions options;
    options.popup = true;
    options.x = x;
    options.y = y;
    if (!window->Create(u"qz test messages", 64, 48, options)) {
      ADD_FAILURE() << "Create failed";
      return nullptr;
    }
    auto probe = std::make_shared<Probe>();
    window->SetContent(probe);
    *probeOut = probe;
    window->ShowAndActivate();
    EXPECT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && window->PresentedFrameCount() > 0; }));
    EXPECT_TRUE(PumpUntil(loop, [&] { return !window->RepaintPending(); }));
    return window;
  }

  // 0xRRGGBB expected at (x, y) of the probe's picture.
  static std::uint32_t Expected(std::uint32_t x, std::uint32_t width) { return x < width / 2 ? 0xFF0000u : 0x0000FFu; }

  Display* display_ = nullptr;
  ::Window replyWindow_ = 0;
  Atom requestAtom_ = 0;
  Atom resultAtom_ = 0;
  long nextToken_ = 0;
  std::map<long, std::int32_t> answers_;
  TempFolder artifacts_;
};

TEST_F(WindowTestMessagesTest, SnapshotIsAPngOfTheTreeDrawn) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<Probe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  ASSERT_EQ(Request(loop, *window, TestMessage::Snapshot, -1), 1);
  const std::filesystem::path file = artifacts_.path() / "snap_-1.png";
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::optional<Image> image = ReadPng(file);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, static_cast<std::uint32_t>(window->ClientWidth()));
  ASSERT_EQ(image->height, static_cast<std::uint32_t>(window->ClientHeight()));
  // The reference is computed here: red left half, blue right half, opaque.
  int worst = 0;
  for (std::uint32_t y = 0; y < image->height; ++y) {
    for (std::uint32_t x = 0; x < image->width; ++x) {
      const std::uint8_t* p = image->pixels.data() + (std::size_t{y} * image->width + x) * 4;
      const std::uint32_t rgb = Expected(x, image->width);
      const int diffs[] = {std::abs(p[0] - static_cast<int>(rgb & 0xFF)),
                           std::abs(p[1] - static_cast<int>((rgb >> 8) & 0xFF)),
                           std::abs(p[2] - static_cast<int>(rgb >> 16)), std::abs(p[3] - 255)};
      for (const int d : diffs) worst = std::max(worst, d);
    }
  }
  EXPECT_LE(worst, 2);
}

TEST_F(WindowTestMessagesTest, EveryMessageIsIgnoredOutsideUiTestMode) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<Probe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  WindowTestDriver driver(*window);
  window->SetFocusedElement(probe.get());
  std::ofstream(artifacts_.path() / "drag_paths.txt") << "/tmp/a\n";
  int commands = 0;
  window->testCommandCallback = [&commands](std::int64_t, std::int64_t) { ++commands; };
  SetUiTestMode(false);
  const std::uint64_t refused = RefusedInjectionCount();
  const float scale = window->DpiScale();
  const std::int32_t width = window->ClientWidth();
  const std::uint64_t inputs = window->InputCounter();

  const std::filesystem::path dump = artifacts_.path() / "stdout.bin";
  {
    StdoutToFile redirect(dump);
    const unsigned long native = XWindowOf(*window);
    const std::int32_t point = platform::PackClientPoint(10, 10);
    Send(native, TestMessage::Key, 0x41, 0);
    Send(native, TestMessage::Character, 'a', 0);
    Send(native, TestMessage::Snapshot, 1, 0);
    Send(native, TestMessage::PixelsToStdout, 0, 0);
    Send(native, TestMessage::TestScale, 200, 0);
    Send(native, TestMessage::Statistics, 3, 0);
    Send(native, TestMessage::TestCommand, 1, 2);
    Send(native, TestMessage::Pointer, static_cast<std::int32_t>(TestPointerKind::LeftDown), point);
    Send(native, TestMessage::FileDrop, 0, point);
    Send(native, TestMessage::DeviceLoss, 0, 0);
    Send(native, TestMessage::Wheel, platform::PackWheel(1.0f, 0), point);
    // Events reach the window in order: once it has seen this resize, it
    // has handled every message before it.
    XResizeWindow(display_, native, static_cast<unsigned>(width + 3), static_cast<unsigned>(window->ClientHeight()));
    XFlush(display_);
    EXPECT_TRUE(PumpUntil(loop, [&] { return window->ClientWidth() == width + 3; }));
  }
  CollectAnswers();
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(RefusedInjectionCount(), refused + 2);
  EXPECT_EQ(probe->InputSeen(), 0u);
  EXPECT_TRUE(window->Statistics().TestMetrics().empty());
  EXPECT_EQ(ReadFile(dump), "");
  for (const auto& entry : std::filesystem::directory_iterator(artifacts_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "drag_paths.txt" || name == "stdout.bin") << name;
  }
  EXPECT_EQ(window->DpiScale(), scale);
  EXPECT_EQ(driver.ScaleOverride(), 0.0f);
  EXPECT_EQ(commands, 0);
  EXPECT_FALSE(window->dragSession.IsActive());
  EXPECT_TRUE(driver.FilePaths().empty());
  EXPECT_EQ(window->renderer.DeviceError(), 0u);
  EXPECT_EQ(window->renderer.GpuRecoveries(), 0u);
  EXPECT_EQ(window->InputCounter(), inputs);

  // The in-process senders refuse as well, and count nothing.
  EXPECT_FALSE(driver.InjectKey(0x41, 0, true, false));
  EXPECT_FALSE(driver.InjectChar(u'a', 0));
  EXPECT_FALSE(driver.InjectPointer(TestPointerKind::LeftDown, Point{1.0f, 1.0f}));
  EXPECT_FALSE(driver.InjectWheel(Point{1.0f, 1.0f}, 1.0f, 0));
  EXPECT_EQ(RefusedInjectionCount(), refused + 2);
  EXPECT_EQ(probe->InputSeen(), 0u);
  // Handled directly, keys and characters answer -1 and the rest 0.
  EXPECT_EQ(driver.HandleMessage({TestMessage::Key, 0x41, 0}), -1);
  EXPECT_EQ(driver.HandleMessage({TestMessage::Statistics, 0, 0}), 0);
  EXPECT_EQ(RefusedInjectionCount(), refused + 3);
}

// Real X input from another program: xdotool sends the key events to the
// window itself, so neither the shared pointer nor the keyboard focus of
// the virtual server is moved (tests beside this one use them).
TEST_F(WindowTestMessagesTest, RealKeyInputThroughXdotool) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<Probe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  window->SetFocusedElement(probe.get());
  const std::uint64_t inputs = window->InputCounter();
  const std::string id = std::to_string(XWindowOf(*window));
  const char* argv[] = {"xdotool", "key", "--window", id.c_str(), "b", nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    FAIL() << "xdotool is missing";
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 127) << "xdotool did not run";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(PumpUntil(loop, [&] { return !probe->keyUps.empty(); }));
  ASSERT_FALSE(probe->keyDowns.empty());
  EXPECT_EQ(probe->keyDowns[0].virtualKey, 'B');
  ASSERT_FALSE(probe->chars.empty());
  EXPECT_EQ(probe->chars[0].character, u'b');
  EXPECT_GT(window->InputCounter(), inputs);
  EXPECT_GT(window->LatestInputMs(), 0u);
}

}  // namespace
}  // namespace qz::ui
