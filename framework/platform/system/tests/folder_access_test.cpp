#include "platform/system/folder_access.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_support.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

class FolderAccessTest : public qz::test::TempFolderTest {
 protected:
  FolderAccessTest() : TempFolderTest("folder-access") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    root_ = fs::canonical(dir_);
    fs::create_directories(root_ / "media" / "clips");
  }
  fs::path root_;
};

TEST_F(FolderAccessTest, MakesAGrantOnlyForAnExistingLocation) {
  std::optional<FolderGrant> grant = MakeFolderGrant(root_ / "media", 1);
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->path, root_ / "media");
  EXPECT_TRUE(grant->bookmark.empty());
  EXPECT_EQ(grant->kind, 1);
  EXPECT_FALSE(MakeFolderGrant(root_ / "gone", 0));
  EXPECT_FALSE(MakeFolderGrant(fs::path(), 0));
}

TEST_F(FolderAccessTest, GrantPathsComeBackNormalised) {
  const struct {
    const char* spelling;
    const char* expected;
  } cases[] = {
      {"media/", "media"},
      {"media/./clips/../", "media"},
      {"media//clips", "media/clips"},
  };
  for (const auto& c : cases) {
    std::optional<FolderGrant> grant = MakeFolderGrant(root_.string() + "/" + c.spelling, 0);
    ASSERT_TRUE(grant) << c.spelling;
    EXPECT_EQ(grant->path, root_ / c.expected) << c.spelling;
    std::optional<FolderAccessScope> scope =
        FolderAccessScope::Open(FolderGrant{root_.string() + "/" + c.spelling, {}, 0});
    ASSERT_TRUE(scope) << c.spelling;
    EXPECT_EQ(scope->path(), root_ / c.expected) << c.spelling;
  }
}

TEST_F(FolderAccessTest, AScopeThroughALinkNamesTheTarget) {
  fs::create_directory_symlink(root_ / "media" / "clips", root_ / "link");
  std::optional<FolderAccessScope> scope = FolderAccessScope::Open(FolderGrant{root_ / "link", {}, 0});
  ASSERT_TRUE(scope);
  EXPECT_EQ(scope->path(), root_ / "media" / "clips");
  EXPECT_FALSE(scope->bookmarkRefreshed());
  EXPECT_TRUE(scope->refreshedBookmark().empty());
}

TEST_F(FolderAccessTest, ADeletedFolderOpensNoScope) {
  FolderGrant grant{root_ / "media" / "clips", {1, 2}, 1};
  ASSERT_TRUE(FolderAccessScope::Open(grant));
  fs::remove(root_ / "media" / "clips");
  EXPECT_FALSE(FolderAccessScope::Open(grant));
}

TEST_F(FolderAccessTest, CopiesShareOneStateAndANewOpenHasItsOwn) {
  const FolderGrant grant{root_ / "media", {}, 0};
  std::optional<FolderAccessScope> first = FolderAccessScope::Open(grant);
  ASSERT_TRUE(first);
  const FolderAccessScope copy = *first;
  ASSERT_NE(first->state(), nullptr);
  EXPECT_EQ(copy.state(), first->state());
  std::optional<FolderAccessScope> second = FolderAccessScope::Open(grant);
  ASSERT_TRUE(second);
  EXPECT_NE(second->state(), first->state());
}

}  // namespace
}  // namespace qz::platform
