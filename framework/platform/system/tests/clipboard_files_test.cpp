#include "platform/system/clipboard_files.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

using Paths = std::vector<std::filesystem::path>;

TEST(ClipboardFilesTest, FileUrisDecodeToLocalPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///home/user/a.txt", "/home/user/a.txt"},
      {"file://localhost/tmp/x", "/tmp/x"},
      {"FILE:///tmp/upper-scheme", "/tmp/upper-scheme"},
      {"file:///tmp/a%20b%2Fc%C3%A9", "/tmp/a b/c\xC3\xA9"},
      {"file:///tmp/q?query#fragment", "/tmp/q"},
      {"file://otherhost/tmp/x", ""},     // not this machine
      {"https://example.org/a.png", ""},  // not a file
      {"file:relative", ""},
      {"file:///tmp/nul%00cut", ""},  // a NUL would cut the path
      {"file:///tmp/bad%2", ""},
      {"file:///tmp/bad%zz", ""},
      {"", ""},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(PathFromFileUri(uri).native(), path) << uri;
}

TEST(ClipboardFilesTest, PathsRoundTripThroughTheirUris) {
  const Paths paths = {"/tmp/plain.txt", "/tmp/with space/100%/#hash?", "/tmp/\xC3\xA9t\xC3\xA9\n\r.png"};
  for (const auto& path : paths) {
    const std::string uri = FileUriFromPath(path);
    EXPECT_EQ(uri.find_first_of(" \n\r%#?", 7), uri.find('%', 7)) << uri;  // only escapes
    EXPECT_EQ(PathFromFileUri(uri), path) << uri;
  }
  EXPECT_EQ(FileUriFromPath("/a b"), "file:///a%20b");
  EXPECT_EQ(ParseUriList(UriListText(paths), 32).paths, paths);
  EXPECT_EQ(ParseGnomeCopiedFiles(GnomeCopiedFilesText(paths), 32).paths, paths);
}

TEST(ClipboardFilesTest, UriListsKeepLocalFilesInOrder) {
  const ClipboardFileList list =
      ParseUriList("# from a browser\r\nfile:///b\r\nhttp://x/y\r\n\r\nfile:///a\nfile://elsewhere/c\r\n", 32);
  EXPECT_EQ(list.paths, (Paths{"/b", "/a"}));
  EXPECT_FALSE(list.tooMany);
  EXPECT_TRUE(ParseUriList("", 32).paths.empty());
}

TEST(ClipboardFilesTest, ListsPastTheLimitSayTooMany) {
  std::string text;
  for (int i = 0; i < 33; ++i) text += "file:///f" + std::to_string(i) + "\r\n";
  const ClipboardFileList list = ParseUriList(text, 32);
  EXPECT_TRUE(list.tooMany);
  EXPECT_EQ(list.paths.size(), 32u);
  text.insert(0, "copy\n");
  EXPECT_TRUE(ParseGnomeCopiedFiles(text, 32).tooMany);
  // Skipped URIs do not count.
  EXPECT_FALSE(ParseUriList(text + "http://a/b\r\n", 33).tooMany);
}

TEST(ClipboardFilesTest, GnomeCopiedFilesNeedAnAction) {
  EXPECT_EQ(ParseGnomeCopiedFiles("copy\nfile:///a\nfile:///b", 32).paths, (Paths{"/a", "/b"}));
  const ClipboardFileList cut = ParseGnomeCopiedFiles("cut\nfile:///a\n", 32);
  EXPECT_TRUE(cut.cut);
  EXPECT_EQ(cut.paths, (Paths{"/a"}));
  EXPECT_TRUE(ParseGnomeCopiedFiles("file:///a\nfile:///b", 32).paths.empty());
  EXPECT_TRUE(ParseGnomeCopiedFiles("move\nfile:///a", 32).paths.empty());
  EXPECT_EQ(GnomeCopiedFilesText(Paths{"/x y"}), "copy\nfile:///x%20y");
}

}  // namespace
}  // namespace qz::platform
