// The X11 clipboard between two processes of ours on the test's X server:
// a peer program owns the clipboard with offers, this process reads them
// (and the other way round).
#include "platform/x11/x11_clipboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "controls/text_box.h"
#include "foundation/utf.h"
#include "platform/message_loop.h"
#include "testing/test_support.h"
// Xlib last: the test plays a clipboard manager with its own connection.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace qz::platform {
namespace {

using test::NarrowAscii;
using Paths = std::vector<std::filesystem::path>;

// The peer program (clipboard_peer.cpp beside it), running until destroyed.
class Peer {
 public:
  explicit Peer(const char* mode) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(QZ_CLIPBOARD_PEER), const_cast<char*>(mode), nullptr};
    if (posix_spawn(&pid_, QZ_CLIPBOARD_PEER, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Peer() { (void)Finish(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool Running() const { return pid_ > 0; }

  // Sends the offers; true when the peer owns the clipboard with them.
  bool Own(const std::vector<std::pair<std::string, std::string>>& offers) {
    std::string message = std::to_string(offers.size()) + "\n";
    for (const auto& [target, bytes] : offers) message += target + "\n" + std::to_string(bytes.size()) + "\n" + bytes;
    for (std::size_t at = 0; at < message.size();) {
      const ssize_t n = ::write(stdin_, message.data() + at, message.size() - at);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return Output(6) == "owned\n";
  }

  // Up to `count` bytes of the peer's output (all of it when 0).
  std::string Output(std::size_t count = 0) {
    std::string out;
    char buffer[4096];
    while (count == 0 || out.size() < count) {
      const std::size_t want = count == 0 ? sizeof buffer : std::min(sizeof buffer, count - out.size());
      const ssize_t n = ::read(stdout_, buffer, want);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  // Ends its input and waits for it to exit; its exit status.
  int Finish() {
    if (stdin_ >= 0) ::close(stdin_);
    if (stdout_ >= 0) ::close(stdout_);
    stdin_ = stdout_ = -1;
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
};

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clipboard_ = OpenX11Clipboard();
    ASSERT_NE(clipboard_, nullptr) << "no X server with XFixes";
  }

  // What this process reads while the peer owns `offers`.
  ClipboardMedia MediaFromPeer(const std::vector<std::pair<std::string, std::string>>& offers) {
    Peer peer("own");
    EXPECT_TRUE(peer.Running());
    EXPECT_TRUE(peer.Own(offers));
    return ReadClipboardMedia(*clipboard_);
  }

  std::shared_ptr<ClipboardService> clipboard_;
};

std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

TEST_F(X11ClipboardTest, ReadsTheMediaAnotherProgramOffers) {
  std::string files33;
  for (int i = 0; i < 33; ++i) files33 += "file:///f" + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> offers;
    Paths files = {};
    std::string mimeType = {}, itemBytes = {}, text = {}, error = {};
  };
  const Case cases[] = {
      {"files beat PNG", {{"image/png", "png"}, {"text/uri-list", "file:///tmp/a%20b.png\r\n"}}, {"/tmp/a b.png"}},
      {"GNOME's file list", {{"x-special/gnome-copied-files", "copy\nfile:///tmp/c"}}, {"/tmp/c"}},
      {"SVG beats PNG", {{"image/png", "png"}, {"image/svg+xml", "<svg/>"}}, {}, "image/svg+xml", "<svg/>"},
      {"an empty video",
       {{"video/mp4", ""}, {"UTF8_STRING", "text"}},
       {},
       "",
       "",
       "",
       "Clipboard media is empty or exceeds the 512 MB paste limit."},
      {"33 files", {{"text/uri-list", files33}}, {}, "", "", "", "Paste up to 32 files at a time."},
      {"text cut at its NUL", {{"UTF8_STRING", std::string("abc\0def", 7)}}, {}, "", "", "abc"},
      {"INCR for large data", {{"image/png", Bytes(3 << 20)}}, {}, "image/png", Bytes(3 << 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ClipboardMedia media = MediaFromPeer(c.offers);
    EXPECT_EQ(NarrowAscii(media.error), c.error);
    EXPECT_EQ(media.files, c.files);
    ASSERT_EQ(media.items.size(), c.mimeType.empty() ? 0u : 1u);
    if (!c.mimeType.empty()) {
      EXPECT_EQ(media.items[0].mimeType, c.mimeType);
      EXPECT_TRUE(std::string(media.items[0].bytes.begin(), media.items[0].bytes.end()) == c.itemBytes);
    }
    EXPECT_EQ(NarrowAscii(media.text), c.text);
  }
}

TEST_F(X11ClipboardTest, ReadsAreBoundedBeforeTheyAllocate) {
  Peer peer("own");
  ASSERT_TRUE(peer.Own({{"image/png", Bytes(1 << 20)}, {"UTF8_STRING", Bytes(1000)}}));
  EXPECT_FALSE(clipboard_->Read("image/png", (1 << 20) - 1));  // INCR: the size hint is too large
  EXPECT_FALSE(clipboard_->Read("UTF8_STRING", 999));          // in one piece
  EXPECT_FALSE(clipboard_->Read("image/jpeg", 1 << 20));       // not offered
  const auto png = clipboard_->Read("image/png", 1 << 20);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->size(), 1u << 20);
  const auto targets = clipboard_->Targets();
  ASSERT_TRUE(targets);
  EXPECT_EQ(*targets, (std::vector<std::string>{"TARGETS", "TIMESTAMP", "image/png", "UTF8_STRING"}));
}

TEST_F(X11ClipboardTest, AnotherProgramReadsWhatWeWrite) {
  const std::uint32_t before = clipboard_->SequenceNumber();
  ASSERT_TRUE(WriteClipboardText(*clipboard_, u"gr\u00fc\u00dfe \U0001F600"));
  EXPECT_EQ(clipboard_->SequenceNumber(), before + 1);
  Peer reader("text");
  EXPECT_EQ(reader.Output(),
            "gr\xC3\xBC\xC3\x9F"
            "e \xF0\x9F\x98\x80");

  ASSERT_TRUE(WriteClipboardFiles(*clipboard_, Paths{"/tmp/crash 1.log"}, u"/tmp/crash 1.log"));
  EXPECT_EQ(ReadClipboardMedia(*clipboard_).files, Paths{"/tmp/crash 1.log"});
}

// A text box on a thread with a message loop copies to and pastes from
// another program through the desktop's clipboard.
TEST_F(X11ClipboardTest, ATextBoxCopiesToAndPastesFromAnotherProgram) {
  const std::shared_ptr<ClipboardService> before = CurrentClipboardService();
  InstallClipboardService(clipboard_);
  {
    ui::MessageLoop loop;
    auto box = ui::TextBox::Create();
    box->SetText(u"gr\u00fc\u00dfe");
    box->SelectAll();
    ASSERT_TRUE(box->Copy());
    Peer reader("text");
    EXPECT_EQ(reader.Output(),
              "gr\xC3\xBC\xC3\x9F"
              "e");

    Peer owner("own");
    ASSERT_TRUE(owner.Own({{"UTF8_STRING", "pasted\ntext"}}));
    box->SelectAll();
    ASSERT_TRUE(box->Paste());
    // One line: the line feed is dropped.
    EXPECT_EQ(box->Text(), u"pastedtext");
  }
  InstallClipboardService(before);
}

TEST_F(X11ClipboardTest, AnotherOwnerRaisesTheSequenceNumber) {
  const std::uint32_t before = clipboard_->SequenceNumber();
  std::uint32_t owned = 0;
  {
    Peer peer("own");
    ASSERT_TRUE(peer.Own({{"UTF8_STRING", "x"}}));
    // The number is taken after a round trip: the new owner is counted.
    owned = clipboard_->SequenceNumber();
    EXPECT_GT(owned, before);
    EXPECT_EQ(clipboard_->SequenceNumber(), owned);
  }
  // The server notices the owner's exit soon after the process ends.
  for (int i = 0; i < 200 && clipboard_->SequenceNumber() == owned; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(clipboard_->SequenceNumber(), owned);
  // The owner is gone: the clipboard is empty, not busy.
  const ClipboardMedia media = ReadClipboardMedia(*clipboard_);
  EXPECT_EQ(NarrowAscii(media.error), "");
  EXPECT_TRUE(media.text.empty());
}

// Reads through the X11 clipboard, but another owner takes the clipboard
// just before the first payload is read.
class ChangingClipboard final : public ClipboardService {
 public:
  ChangingClipboard(ClipboardService& reader, ClipboardService& other) : reader_(reader), other_(other) {}
  std::uint32_t SequenceNumber() override { return reader_.SequenceNumber(); }
  std::optional<std::vector<std::string>> Targets() override { return reader_.Targets(); }
  std::optional<std::vector<std::uint8_t>> Read(std::string_view target, std::size_t limit) override {
    if (!changed_) changed_ = other_.Write({{"image/png", {1, 2, 3}}});
    return reader_.Read(target, limit);
  }
  bool Write(std::vector<ClipboardOffer> offers) override { return reader_.Write(std::move(offers)); }
  bool changed_ = false;

 private:
  ClipboardService& reader_;
  ClipboardService& other_;
};

TEST_F(X11ClipboardTest, AnotherCopyDuringTheReadDropsEverything) {
  Peer peer("own");
  ASSERT_TRUE(peer.Own({{"image/png", "png"}, {"UTF8_STRING", "text"}}));
  const std::shared_ptr<ClipboardService> other = OpenX11Clipboard();
  ASSERT_NE(other, nullptr);
  ChangingClipboard changing(*clipboard_, *other);
  const ClipboardMedia media = ReadClipboardMedia(changing);
  EXPECT_TRUE(changing.changed_);
  EXPECT_EQ(NarrowAscii(media.error), "The clipboard changed during Paste. Try again.");
  EXPECT_TRUE(media.items.empty());
  EXPECT_TRUE(media.text.empty());
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersTimesOut) {
  Display* silent = XOpenDisplay(nullptr);
  ASSERT_NE(silent, nullptr);
  const Window window = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(silent, XInternAtom(silent, "CLIPBOARD", False), window, CurrentTime);
  XSync(silent, False);
  EXPECT_EQ(NarrowAscii(ReadClipboardMedia(*clipboard_).error), "The clipboard is busy. Try Paste again.");
  EXPECT_FALSE(clipboard_->Read("UTF8_STRING", 100));
  XCloseDisplay(silent);
}

// A clipboard manager on its own connection: when asked to SAVE_TARGETS it
// reads the clipboard's text (through a clipboard of ours) and answers.
class TestClipboardManager {
 public:
  TestClipboardManager() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    manager_ = XInternAtom(display_, "CLIPBOARD_MANAGER", False);
    saveTargets_ = XInternAtom(display_, "SAVE_TARGETS", False);
    XSetSelectionOwner(display_, manager_, window_, CurrentTime);
    XSync(display_, False);
    reader_ = OpenX11Clipboard();
    thread_ = std::thread([this] { Run(); });
  }
  ~TestClipboardManager() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (display_) XCloseDisplay(display_);
  }

  bool Owns() const { return display_ && XGetSelectionOwner(display_, manager_) == window_ && reader_; }
  std::string Saved() {
    std::lock_guard lock(mutex_);
    return saved_;
  }

 private:
  void Run() {
    while (!stop_) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != SelectionRequest || event.xselectionrequest.target != saveTargets_) continue;
        const XSelectionRequestEvent request = event.xselectionrequest;
        {
          std::lock_guard lock(mutex_);
          saved_ = WideToUtf8(ReadClipboardText(*reader_).value_or(u"nothing"));
        }
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.property = request.property;
        reply.time = request.time;
        XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom manager_ = 0, saveTargets_ = 0;
  std::shared_ptr<ClipboardService> reader_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string saved_;
};

TEST_F(X11ClipboardTest, AnExitingOwnerHandsTheClipboardToTheManager) {
  TestClipboardManager manager;
  ASSERT_TRUE(manager.Owns());
  Peer peer("own");
  ASSERT_TRUE(peer.Own({{"UTF8_STRING", "crash logs"}}));
  EXPECT_EQ(peer.Finish(), 0);
  EXPECT_EQ(manager.Saved(), "crash logs");
}

}  // namespace
}  // namespace qz::platform
