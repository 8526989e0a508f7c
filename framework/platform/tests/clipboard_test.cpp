#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include "platform/message_loop.h"
#include "platform/system/byte_order.h"
#include "testing/clipboard_fakes.h"
#include "testing/fake_text_clipboard.h"
#include "testing/test_support.h"
#include "ui/clipboard.h"

namespace qz::platform {
namespace {

using test::FakeClipboardService;
using test::NarrowAscii;
using Paths = std::vector<std::filesystem::path>;

std::string ItemText(const ClipboardMediaItem& item) { return std::string(item.bytes.begin(), item.bytes.end()); }

// A BMP file of a 1 by 1, 24-bit bitmap as another program would offer it.
std::string BmpFile() {
  std::vector<std::uint8_t> file = {'B', 'M'};
  AppendLe32(file, 58);
  AppendLe32(file, 0);
  AppendLe32(file, 54);
  AppendLe32(file, 40);
  AppendLe32(file, 1);
  AppendLe32(file, 1);
  AppendLe16(file, 1);
  AppendLe16(file, 24);
  file.resize(58, 0);
  return std::string(file.begin(), file.end());
}

TEST(ClipboardMediaTest, TakesTheFirstKindOfContentInPriorityOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> offers;
    Paths files = {};
    std::string itemName = {}, mimeType = {}, itemBytes = {};
    std::string text = {};
  };
  const Case cases[] = {
      {"files beat PNG",
       {{"image/png", "png"}, {"text/uri-list", "file:///tmp/a.png\r\nfile:///tmp/b%20c.mov\r\n"}},
       {"/tmp/a.png", "/tmp/b c.mov"}},
      {"GNOME's file list",
       {{"x-special/gnome-copied-files", "copy\nfile:///home/u/x.mp4"}, {"UTF8_STRING", "x.mp4"}},
       {"/home/u/x.mp4"}},
      {"a list of web links is no file list",
       {{"text/uri-list", "https://example.org/a.png\r\n"}, {"image/png", "png"}},
       {},
       "Clipboard.png",
       "image/png",
       "png"},
      {"SVG beats PNG, whatever the owner's order",
       {{"image/png", "png"}, {"image/svg+xml", "<svg/>"}},
       {},
       "Clipboard.svg",
       "image/svg+xml",
       "<svg/>"},
      {"the old SVG name", {{"image/svg", "<svg/>"}}, {}, "Clipboard.svg", "image/svg+xml", "<svg/>"},
      {"Lottie is JSON", {{"application/x-lottie+json", "{}"}}, {}, "Clipboard.json", "application/json", "{}"},
      {"video", {{"video/quicktime", "mov"}}, {}, "Clipboard.mov", "video/quicktime", "mov"},
      {"JPEG beats text", {{"UTF8_STRING", "t"}, {"image/jpeg", "jpg"}}, {}, "Clipboard.jpg", "image/jpeg", "jpg"},
      {"bitmap", {{"image/bmp", BmpFile()}}, {}, "Clipboard.bmp", "image/bmp", BmpFile()},
      {"text cut at its NUL", {{"UTF8_STRING", std::string("abc\0def", 7)}}, {}, "", "", "", "abc"},
      {"plain UTF-8 text", {{"text/plain;charset=utf-8", "plain"}}, {}, "", "", "", "plain"},
      {"nothing known", {{"application/x-unknown", "?"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClipboardService clipboard;
    for (const auto& [target, bytes] : c.offers) clipboard.Offer(target, bytes);
    const ClipboardMedia media = ReadClipboardMedia(clipboard);
    EXPECT_EQ(NarrowAscii(media.error), "");
    EXPECT_EQ(media.sequence, 1u);
    EXPECT_EQ(media.files, c.files);
    ASSERT_EQ(media.items.size(), c.itemName.empty() ? 0u : 1u);
    if (!c.itemName.empty()) {
      EXPECT_EQ(NarrowAscii(media.items[0].name), c.itemName);
      EXPECT_EQ(media.items[0].mimeType, c.mimeType);
      EXPECT_EQ(ItemText(media.items[0]), c.itemBytes);
    }
    EXPECT_EQ(NarrowAscii(media.text), c.text);
  }
}

TEST(ClipboardMediaTest, FailuresAreReportedWithNothingPasted) {
  std::string files33;
  for (int i = 0; i < 33; ++i) files33 += "file:///f" + std::to_string(i) + "\r\n";
  std::string shortBmp = BmpFile();
  shortBmp.pop_back();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> offers;
    std::string error;
  };
  const Case cases[] = {
      {"33 files", {{"text/uri-list", files33}}, "Paste up to 32 files at a time."},
      {"an empty video, even with text",
       {{"video/mp4", ""}, {"UTF8_STRING", "text"}},
       "Clipboard media is empty or exceeds the 512 MB paste limit."},
      {"a bitmap one byte short", {{"image/bmp", shortBmp}}, "The clipboard image is invalid or too large to paste."},
      {"a bitmap without its file header",
       {{"image/bmp", BmpFile().substr(14)}},
       "The clipboard image is invalid or too large to paste."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClipboardService clipboard;
    for (const auto& [target, bytes] : c.offers) clipboard.Offer(target, bytes);
    const ClipboardMedia media = ReadClipboardMedia(clipboard);
    EXPECT_EQ(NarrowAscii(media.error), c.error);
    EXPECT_TRUE(media.files.empty());
    EXPECT_TRUE(media.items.empty());
    EXPECT_TRUE(media.text.empty());
  }
}

TEST(ClipboardMediaTest, AnUnreachableClipboardIsBusy) {
  FakeClipboardService clipboard;
  clipboard.unreachable = true;
  EXPECT_EQ(NarrowAscii(ReadClipboardMedia(clipboard).error), "The clipboard is busy. Try Paste again.");
  EXPECT_FALSE(ReadClipboardText(clipboard));
  EXPECT_FALSE(WriteClipboardText(clipboard, u"x"));
}

TEST(ClipboardMediaTest, AChangeDuringTheReadDropsEverything) {
  FakeClipboardService clipboard;
  clipboard.Offer("image/png", "png");
  clipboard.onRead = [&](std::string_view) { ++clipboard.sequence; };
  const ClipboardMedia media = ReadClipboardMedia(clipboard);
  EXPECT_EQ(media.sequence, 1u);
  EXPECT_TRUE(media.items.empty());
  EXPECT_EQ(NarrowAscii(media.error), "The clipboard changed during Paste. Try again.");
}

TEST(ClipboardMediaTest, PayloadsAreReadWithTheirLimits) {
  FakeClipboardService clipboard;
  clipboard.Offer("text/uri-list", "file:///a\r\n");
  EXPECT_EQ(ReadClipboardMedia(clipboard).files, Paths{"/a"});
  clipboard.offers.clear();
  clipboard.Offer("image/png", "png");
  (void)ReadClipboardMedia(clipboard);  // only the limit matters here
  clipboard.offers.clear();
  clipboard.Offer("UTF8_STRING", "t");
  (void)ReadClipboardMedia(clipboard);
  EXPECT_EQ(clipboard.reads, (std::vector<std::string>{"text/uri-list", "image/png", "UTF8_STRING"}));
}

TEST(ClipboardTextTest, TextIsPresentOnlyWhenOffered) {
  FakeClipboardService clipboard;
  EXPECT_FALSE(ReadClipboardText(clipboard));
  clipboard.Offer("UTF8_STRING", "");
  ASSERT_TRUE(ReadClipboardText(clipboard));
  EXPECT_TRUE(ReadClipboardText(clipboard)->empty());
  clipboard.offers.clear();
  clipboard.Offer("UTF8_STRING",
                  "gr\xC3\xBC\xC3\x9F"
                  "e");
  EXPECT_EQ(*ReadClipboardText(clipboard), u"grüße");
}

TEST(ClipboardWriteTest, FilesGoOutAsUriListsWithTheirText) {
  FakeClipboardService clipboard;
  EXPECT_FALSE(WriteClipboardFiles(clipboard, Paths{}, u"text"));
  EXPECT_EQ(clipboard.sequence, 1u);  // untouched
  const Paths paths = {"/tmp/crash 1.log", "/tmp/crash 1.dmp"};
  ASSERT_TRUE(WriteClipboardFiles(clipboard, paths, u"/tmp/crash 1.log"));
  EXPECT_EQ(clipboard.OfferText("text/uri-list"), "file:///tmp/crash%201.log\r\nfile:///tmp/crash%201.dmp\r\n");
  EXPECT_EQ(clipboard.OfferText("x-special/gnome-copied-files"),
            "copy\nfile:///tmp/crash%201.log\nfile:///tmp/crash%201.dmp");
  EXPECT_EQ(clipboard.OfferText("UTF8_STRING"), "/tmp/crash 1.log");
  // What we wrote reads back as the same files.
  EXPECT_EQ(ReadClipboardMedia(clipboard).files, paths);

  ASSERT_TRUE(WriteClipboardText(clipboard, u"\u00e9t\u00e9"));
  EXPECT_EQ(clipboard.OfferText("UTF8_STRING"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(clipboard.OfferText("text/uri-list"), "");
}

TEST(ClipboardServiceTest, WithoutAServiceTheClipboardIsUnreachable) {
  const std::shared_ptr<ClipboardService> before = CurrentClipboardService();
  InstallClipboardService(nullptr);
  EXPECT_EQ(NarrowAscii(ReadClipboardMedia().error), "The clipboard is busy. Try Paste again.");
  EXPECT_FALSE(ReadClipboardText());
  EXPECT_FALSE(WriteClipboardText(u"x"));
  auto fake = std::make_shared<FakeClipboardService>();
  InstallClipboardService(fake);
  EXPECT_TRUE(WriteClipboardText(u"x"));
  EXPECT_EQ(ClipboardSequenceNumber(), 2u);
  EXPECT_EQ(*ReadClipboardText(), u"x");
  InstallClipboardService(before);
}

// The text controls copy and paste through their thread's clipboard; a
// message loop answers it from the process's service unless a stand-in is
// already there, and takes its answer away when it ends.
TEST(ClipboardServiceTest, AMessageLoopGivesTheTextControlsTheServicesClipboard) {
  const std::shared_ptr<ClipboardService> before = CurrentClipboardService();
  auto fake = std::make_shared<FakeClipboardService>();
  InstallClipboardService(fake);
  ASSERT_EQ(ui::CurrentTextClipboard(), nullptr);
  {
    ui::MessageLoop loop;
    ASSERT_TRUE(ui::WriteClipboardText(u"caf\u00e9"));
    EXPECT_EQ(fake->OfferText("UTF8_STRING"), "caf\xC3\xA9");
    fake->offers.clear();
    fake->Offer("UTF8_STRING", "pasted");
    EXPECT_EQ(ui::ReadClipboardText(), u"pasted");
    fake->unreachable = true;
    EXPECT_FALSE(ui::WriteClipboardText(u"x"));
    fake->unreachable = false;
  }
  EXPECT_EQ(ui::CurrentTextClipboard(), nullptr);
  {
    ui::test::FakeClipboard standIn;
    ui::MessageLoop loop;
    EXPECT_EQ(ui::CurrentTextClipboard(), &standIn);
  }
  EXPECT_EQ(ui::CurrentTextClipboard(), nullptr);
  InstallClipboardService(before);
}

}  // namespace
}  // namespace qz::platform
