#include "project/project_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "foundation/utf.h"
#include "testing/test_support.h"

namespace pn::project {
namespace {

std::string Utf8(std::u16string_view text) { return qz::WideToUtf8(text); }

TEST(ProjectPathsLexical, RelativePathsFollowTheLexicalRule) {
  struct Case {
    std::u16string_view path, base, expected;
  } cases[] = {
      // POSIX paths of this system.
      {u"/home/u/show/media/a.mov", u"/home/u/show", u"media/a.mov"},
      {u"/home/u/a.mov", u"/home/u/show", u"../a.mov"},
      {u"/home/u/show", u"/home/u/show", u"."},
      {u"/home/u/show/", u"/home/u/show", u"."},
      {u"/home/u/x/a.mov", u"/home/u/show/../y", u"../x/a.mov"},
      {u"/a/b", u"/a/b/../..", u""},  // the base climbs out of what they share
      {u"/a/./b", u"/a", u"./b"},
      {u"relative/a.mov", u"/home/u", u""},  // only the base has a root directory
      {u"/home/u/a.mov", u"home/u", u""},    // one absolute, one not
      // Documents made on Windows: both separators, drive letters.
      {u"C:\\Projects\\footage\\clip.mp4", u"C:\\Projects", u"footage/clip.mp4"},
      {u"C:/Projects\\footage/clip.mp4", u"C:\\Projects", u"footage/clip.mp4"},
      {u"D:\\Media\\clip.mp4", u"C:\\Projects", u""},
      {u"c:\\Projects\\clip.mp4", u"C:\\Projects", u""},  // root names compare exactly
      {u"C:Projects\\clip.mp4", u"C:\\Projects", u""},    // one absolute, one not
      {u"C:\\a\\D:\\b", u"C:\\a", u""},                   // a drive in the middle
      {u"C:\\Projects\\clip.mp4", u"/home/u", u""},
      // The long-path prefix is dropped only when both carry it.
      {u"\\\\?\\C:\\a\\b", u"\\\\?\\C:\\a", u"b"},
      {u"\\\\?\\C:\\a\\b", u"C:\\a", u""},
      {u"\\\\server\\share\\a.mov", u"\\\\server\\share", u"a.mov"},
      // Linux names are case-sensitive: no folding.
      {u"/home/U/a.mov", u"/home/u", u"../U/a.mov"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(LexicallyRelative(c.path, c.base)), Utf8(c.expected)) << Utf8(c.path) << " from " << Utf8(c.base);
  }
}

TEST(ProjectPathsLexical, RelativeMediaPathIsStoredOnlyWithinReach) {
  struct Case {
    std::u16string_view media, project, expected;
  } cases[] = {
      {u"D:\\Media\\clip.mp4", u"C:\\Projects\\film.vantrel", u""},
      {u"C:\\Projects\\footage\\clip.mp4", u"C:\\Projects\\film.vantrel", u"footage/clip.mp4"},
      {u"/1/a.mov", u"/1/2/3/4/5/show.vantrel", u"../../../../a.mov"},
      {u"/a.mov", u"/1/2/3/4/5/show.vantrel", u""},  // five ".." steps
      {u"\\\\?\\C:\\Projects\\footage\\clip.mp4", u"\\\\?\\C:\\Projects\\film.vantrel", u"footage/clip.mp4"},
      {u"\\\\?\\C:\\Projects\\footage\\clip.mp4", u"C:\\Projects\\film.vantrel", u""},
      {u"/home/u/show", u"/home/u/show/show.vantrel", u""},  // the folder itself: "."
      {u"/home/u/show/a.mov", u"show.vantrel", u""},         // no folder
      {u"", u"/home/u/show/show.vantrel", u""},
      {u"/home/u/show/a.mov", u"", u""},
      {u"/home/u/show/a.mov", u"/show.vantrel", u"home/u/show/a.mov"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(RelativeMediaPath(c.media, c.project)), Utf8(c.expected)) << Utf8(c.media);
  }
}

TEST(ProjectPathsLexical, StoredNamesAndPaths) {
  struct NameCase {
    std::u16string_view stored, name;
  } names[] = {
      {u"/a/b/shot.mp4", u"shot.mp4"},
      {u"C:\\Media\\shot.mp4", u"shot.mp4"},
      {u"C:shot.mp4", u"shot.mp4"},
      {u"/a/b/", u""},
      {u"C:\\", u""},
      {u"../..", u""},
      {u"a/.", u""},
      {u"shot.mp4", u"shot.mp4"},
      {u"", u""},
  };
  for (const NameCase& c : names) EXPECT_EQ(Utf8(StoredFileName(c.stored)), Utf8(c.name)) << Utf8(c.stored);

  EXPECT_EQ(StoredAbsolutePath(u"/media/a.mov"), std::filesystem::path("/media/a.mov"));
  for (std::u16string_view notHere : {u"", u"a.mov", u"C:\\Media\\a.mov", u"\\\\server\\a.mov", u"C:/a.mov"})
    EXPECT_TRUE(StoredAbsolutePath(notHere).empty()) << Utf8(notHere);

  const std::filesystem::path folder("/home/u/show");
  EXPECT_EQ(JoinStoredRelativePath(folder, u"footage\\clip.mp4"), folder / "footage/clip.mp4");
  EXPECT_EQ(JoinStoredRelativePath(folder, u"../media/clip.mp4"), folder / "../media/clip.mp4");
  for (std::u16string_view rooted : {u"", u"/etc/a", u"\\a", u"C:\\a", u"C:a"})
    EXPECT_TRUE(JoinStoredRelativePath(folder, rooted).empty()) << Utf8(rooted);
  EXPECT_TRUE(JoinStoredRelativePath("show", u"a.mov").empty());  // never the working folder
}

class ProjectPathsFiles : public qz::test::TempFolderTest {
 protected:
  ProjectPathsFiles() : TempFolderTest("project-paths") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directories(dir_ / "folder");
    std::ofstream(dir_ / "file.mov") << "12345";
  }
};

TEST_F(ProjectPathsFiles, ResolveExistingFileTakesOnlyAbsoluteRegularFiles) {
  std::filesystem::path out = "untouched";
  EXPECT_TRUE(ResolveExistingFile(dir_ / "folder/../file.mov", &out));
  EXPECT_EQ(out, dir_ / "file.mov");

  out = "untouched";
  EXPECT_FALSE(ResolveExistingFile(dir_ / "folder", &out));
  EXPECT_FALSE(ResolveExistingFile(dir_ / "missing.mov", &out));
  EXPECT_FALSE(ResolveExistingFile({}, &out));
  EXPECT_EQ(out, "untouched");
  EXPECT_FALSE(ResolveExistingFile(dir_ / "file.mov", nullptr));

  // A relative path is not looked up in the working folder, even when the
  // working folder holds that file.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  const bool found = ResolveExistingFile("file.mov", &out);
  std::filesystem::current_path(before);
  EXPECT_FALSE(found);
}

TEST_F(ProjectPathsFiles, FileFactsAreSizeDeviceAndInode) {
  MediaFileFacts facts;
  ASSERT_TRUE(ReadMediaFileFacts(dir_ / "file.mov", &facts));
  EXPECT_EQ(facts.size, 5u);
  EXPECT_NE(facts.identityLow, 0u);

  // A rename keeps the identity; a copy has its own.
  std::filesystem::rename(dir_ / "file.mov", dir_ / "folder/renamed.mov");
  MediaFileFacts renamed;
  ASSERT_TRUE(ReadMediaFileFacts(dir_ / "folder/renamed.mov", &renamed));
  EXPECT_EQ(renamed.identityHigh, facts.identityHigh);
  EXPECT_EQ(renamed.identityLow, facts.identityLow);
  std::filesystem::copy_file(dir_ / "folder/renamed.mov", dir_ / "copy.mov");
  MediaFileFacts copy;
  ASSERT_TRUE(ReadMediaFileFacts(dir_ / "copy.mov", &copy));
  EXPECT_NE(copy.identityLow, facts.identityLow);

  EXPECT_FALSE(ReadMediaFileFacts(dir_ / "folder", &facts));
  EXPECT_FALSE(ReadMediaFileFacts(dir_ / "missing", &facts));
}

}  // namespace
}  // namespace pn::project
