#include "platform/system/folder_grant_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "foundation/atomic_file.h"
#include "foundation/base64.h"
#include "foundation/paths.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using qz::test::ReadFileBytes;
using qz::test::WriteFileBytes;

constexpr std::string_view kHeader = "QZFOLDERGRANTS\t1\n";

TEST(SplitTabsTest, FieldsLieBetweenTabs) {
  const struct {
    std::string_view text;
    std::vector<std::string_view> fields;
  } cases[] = {
      {"", {""}},         {"one", {"one"}}, {"a\tb", {"a", "b"}}, {"a\t\tb", {"a", "", "b"}},
      {"a\t", {"a", ""}}, {"\t", {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTabs(c.text), c.fields) << c.text;
}

TEST(ParseGrantFileTest, TheFirstLineDecides) {
  const struct {
    std::string_view bytes;
    ErrorCode code;
  } cases[] = {
      {"QZFOLDERGRANTS\t1\n", ErrorCode::Ok},
      {"QZFOLDERGRANTS\t1\r\n", ErrorCode::Ok},
      {"QZFOLDERGRANTS\t1", ErrorCode::Ok},
      {"QZFOLDERGRANTS\t2\n", ErrorCode::TooNew},
      {"QZFOLDERGRANTS\t10\n", ErrorCode::TooNew},
      {"QZFOLDERGRANTS\t99999999999999999999999\n", ErrorCode::TooNew},
      {"", ErrorCode::Malformed},
      {"\n", ErrorCode::Malformed},
      {"QZFOLDERGRANTS\t0\n", ErrorCode::Malformed},
      {"QZFOLDERGRANTS\t1x\n", ErrorCode::Malformed},
      {"QZFOLDERGRANTS\t\n", ErrorCode::Malformed},
      {"QZFOLDERGRANTS\t1\t\n", ErrorCode::Malformed},
      {"qzfoldergrants\t1\n", ErrorCode::Malformed},
      {"PNFOLDERGRANTS\t2\n", ErrorCode::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseGrantFile(c.bytes, "QZFOLDERGRANTS").code(), c.code) << c.bytes;
}

TEST(ParseGrantFileTest, BadLinesAreSkippedAndTheOthersLoad) {
  // "L2E=" is "/a", "L2I=" is "/b", "AQI=" the bytes 1 2.
  const std::string bytes = std::string(kHeader) +
                            "W\tL2E=\tAQI=\n"
                            "R\tL2E=\tAQI=\textra\n"  // four fields
                            "X\tL2E=\t\n"             // no such letter
                            "w\tL2E=\t\n"             // letters are upper case
                            "R\tL2E\t\n"              // not a multiple of 4
                            "R\t\t\n"                 // empty path
                            "R\tL2EAYg==\t\n"         // "/a", NUL, "b"
                            "R\tL2E=\n"               // two fields
                            "\n"
                            "R\tL2I=\t\r\n";
  Result<std::vector<FolderGrant>> grants = ParseGrantFile(bytes, "QZFOLDERGRANTS");
  ASSERT_TRUE(grants);
  ASSERT_EQ(grants->size(), 2u);
  EXPECT_EQ((*grants)[0].path, fs::path("/a"));
  EXPECT_EQ((*grants)[0].bookmark, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ((*grants)[0].kind, 1);
  EXPECT_EQ((*grants)[1].path, fs::path("/b"));
  EXPECT_TRUE((*grants)[1].bookmark.empty());
  EXPECT_EQ((*grants)[1].kind, 0);
}

TEST(ParseGrantFileTest, OnlyWriteAccessIsWrittenAsW) {
  const std::vector<FolderGrant> grants = {
      {"/w", {}, 1}, {"/r", {0xFF}, 0}, {"/two", {}, 2}, {"/minus", {}, -1}, {"/caf\xC3\xA9", {}, 1}};
  const std::string text = FormatGrantFile(grants, "PNFOLDERGRANTS");
  EXPECT_EQ(text,
            "PNFOLDERGRANTS\t1\n"
            "W\tL3c=\t\n"
            "R\tL3I=\t/w==\n"
            "R\tL3R3bw==\t\n"
            "R\tL21pbnVz\t\n"
            "W\tL2NhZsOp\t\n");
  Result<std::vector<FolderGrant>> back = ParseGrantFile(text, "PNFOLDERGRANTS");
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), grants.size());
  const std::int32_t kinds[] = {1, 0, 0, 0, 1};
  for (std::size_t i = 0; i < grants.size(); ++i) {
    EXPECT_EQ((*back)[i].path, grants[i].path);
    EXPECT_EQ((*back)[i].bookmark, grants[i].bookmark);
    EXPECT_EQ((*back)[i].kind, kinds[i]);
  }
}

class FolderGrantStoreTest : public qz::test::TempFolderTest {
 protected:
  FolderGrantStoreTest() : TempFolderTest("folder-grants") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    root_ = fs::canonical(dir_);
    file_ = root_ / "data" / "folder-access.dat";
    fs::create_directories(root_ / "media");
  }
  std::string GrantLine(const fs::path& path, char letter = 'W') const {
    return std::string(1, letter) + "\t" + Base64Encode(std::string_view(path.native())) + "\t\n";
  }

  fs::path root_;
  fs::path file_;
};

TEST_F(FolderGrantStoreTest, NoFileReloadsEmptyAndCreatesNothing) {
  FolderGrantStore store;
  ASSERT_TRUE(store.Reload(file_));
  EXPECT_TRUE(store.grants().empty());
  EXPECT_TRUE(store.scopes().empty());
  EXPECT_TRUE(store.failedPaths().empty());
  EXPECT_FALSE(store.restoredFromBackup());
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_FALSE(fs::exists(root_ / "data"));
}

TEST_F(FolderGrantStoreTest, AGrantSurvivesARestart) {
  {
    FolderGrantStore store;
    ASSERT_TRUE(store.Reload(file_));
    ASSERT_TRUE(store.Grant(FolderGrant{root_ / "media", {7}, 1}));
    EXPECT_EQ(store.scopes().size(), 1u);
  }
  EXPECT_EQ(ReadFileBytes(file_), std::string(kHeader).append(
                                      "W\t" + Base64Encode(std::string_view((root_ / "media").native())) + "\tBw==\n"));
  FolderGrantStore store;
  ASSERT_TRUE(store.Reload(file_));
  ASSERT_EQ(store.grants().size(), 1u);
  EXPECT_EQ(store.grants()[0].path, root_ / "media");
  EXPECT_EQ(store.grants()[0].bookmark, std::vector<std::uint8_t>{7});
  ASSERT_EQ(store.scopes().size(), 1u);
  EXPECT_EQ(store.scopes()[0].path(), root_ / "media");
}

// Something that cannot be read where the grant file belongs: neither its
// backup nor an empty list may take its place.
TEST_F(FolderGrantStoreTest, AnUnreadableFileIsAnErrorAndIsNotSavedOver) {
  const std::string backup = std::string(kHeader) + GrantLine(root_ / "media");
  const struct {
    const char* name;
    bool (*make)(const fs::path&);
  } cases[] = {
      {"a folder", [](const fs::path& p) { return fs::create_directory(p); }},
      {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      // Sparse: no bytes on disk, but more than the store reads.
      {"a file too large",
       [](const fs::path& p) {
         if (!WriteFileBytes(p, kHeader)) return false;
         std::error_code ec;
         fs::resize_file(p, kGrantFileSizeLimit + 1, ec);
         return !ec;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "data");
    fs::create_directories(file_.parent_path());
    ASSERT_TRUE(c.make(file_));
    ASSERT_TRUE(WriteFileBytes(BackupPath(file_), backup));
    const fs::file_type type = fs::symlink_status(file_).type();
    const FileIdentity identity = QueryFileIdentity(file_);
    FolderGrantStore store;
    EXPECT_FALSE(store.Reload(file_));
    EXPECT_TRUE(store.grants().empty());
    EXPECT_FALSE(store.restoredFromBackup());
    EXPECT_FALSE(store.Grant(FolderGrant{root_ / "media", {}, 1}));
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.grants().empty());
    EXPECT_EQ(fs::symlink_status(file_).type(), type);
    EXPECT_TRUE(!identity.valid || SameUnchangedFile(QueryFileIdentity(file_), identity));
    EXPECT_EQ(ReadFileBytes(BackupPath(file_)), backup);
  }
}

TEST_F(FolderGrantStoreTest, ANewerFileIsRefusedAndKeptOverItsBackup) {
  const std::string newer = "QZFOLDERGRANTS\t2\nsomething new\n";
  const std::string older = std::string(kHeader) + GrantLine(root_ / "media");
  fs::create_directories(file_.parent_path());
  ASSERT_TRUE(WriteFileBytes(file_, newer));
  ASSERT_TRUE(WriteFileBytes(BackupPath(file_), older));
  FolderGrantStore store;
  Status loaded = store.Reload(file_);
  EXPECT_EQ(loaded.code(), ErrorCode::TooNew);
  EXPECT_TRUE(store.grants().empty());
  EXPECT_FALSE(store.restoredFromBackup());
  EXPECT_EQ(store.Grant(FolderGrant{root_ / "media", {}, 1}).code(), ErrorCode::TooNew);
  EXPECT_EQ(store.Save().code(), ErrorCode::TooNew);
  EXPECT_EQ(ReadFileBytes(file_), newer);
  EXPECT_EQ(ReadFileBytes(BackupPath(file_)), older);
}

TEST_F(FolderGrantStoreTest, ADamagedFileIsRestoredFromItsBackup) {
  const std::string damaged = "QZFOLDERGR";
  const std::string backup = std::string(kHeader) + GrantLine(root_ / "media");
  fs::create_directories(file_.parent_path());
  ASSERT_TRUE(WriteFileBytes(file_, damaged));
  ASSERT_TRUE(WriteFileBytes(BackupPath(file_), backup));
  FolderGrantStore store;
  ASSERT_TRUE(store.Load(file_));
  EXPECT_TRUE(store.restoredFromBackup());
  ASSERT_EQ(store.grants().size(), 1u);
  EXPECT_EQ(ReadFileBytes(file_), backup);
  EXPECT_EQ(ReadFileBytes(BackupPath(file_)), damaged);
}

TEST_F(FolderGrantStoreTest, ADamagedFileWithoutBackupIsKeptAsideBeforeTheNextSave) {
  const std::string damaged = "not a grant file\n";
  fs::create_directories(file_.parent_path());
  ASSERT_TRUE(WriteFileBytes(file_, damaged));
  FolderGrantStore store;
  EXPECT_EQ(store.Load(file_).code(), ErrorCode::Malformed);
  EXPECT_EQ(ReadFileBytes(UnreadableCopyPath(file_, 0)), damaged);
  ASSERT_TRUE(store.Grant(FolderGrant{root_ / "media", {}, 1}));
  EXPECT_EQ(ReadFileBytes(file_), std::string(kHeader) + GrantLine(root_ / "media"));
}

TEST_F(FolderGrantStoreTest, SavingTheSameBytesTouchesNeitherFile) {
  const std::string bytes = std::string(kHeader) + GrantLine(root_ / "media");
  const std::string backup = std::string(kHeader);
  fs::create_directories(file_.parent_path());
  ASSERT_TRUE(WriteFileBytes(file_, bytes));
  ASSERT_TRUE(WriteFileBytes(BackupPath(file_), backup));
  struct stat before {};
  ASSERT_EQ(::stat(file_.c_str(), &before), 0);
  FolderGrantStore store;
  ASSERT_TRUE(store.Load(file_));
  ASSERT_TRUE(store.Save());
  struct stat after {};
  ASSERT_EQ(::stat(file_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileBytes(file_), bytes);
  EXPECT_EQ(ReadFileBytes(BackupPath(file_)), backup);
}

TEST_F(FolderGrantStoreTest, StoreReplacesTheSameFolderByteExactly) {
  FolderGrantStore store;
  ASSERT_TRUE(store.Load(file_));
  ASSERT_TRUE(store.Store(FolderGrant{"/gone/Media", {1}, 0}));
  ASSERT_TRUE(store.Store(FolderGrant{"/gone/Media", {2}, 1}));
  ASSERT_EQ(store.grants().size(), 1u);
  EXPECT_EQ(store.grants()[0].bookmark, std::vector<std::uint8_t>{2});
  EXPECT_EQ(store.grants()[0].kind, 1);
  // Another spelling of a missing folder is another folder.
  ASSERT_TRUE(store.Store(FolderGrant{"/gone/media", {3}, 0}));
  ASSERT_EQ(store.grants().size(), 2u);
  // A link to a saved folder is that folder.
  fs::create_directory_symlink(root_ / "media", root_ / "link");
  ASSERT_TRUE(store.Store(FolderGrant{root_ / "media", {4}, 0}));
  ASSERT_TRUE(store.Store(FolderGrant{root_ / "link", {5}, 0}));
  ASSERT_EQ(store.grants().size(), 3u);
  EXPECT_EQ(store.grants()[2].path, root_ / "link");
}

TEST_F(FolderGrantStoreTest, AFailedStoreLeavesTheGrantsAsTheyWere) {
  ASSERT_TRUE(WriteFileBytes(root_ / "plain", "a file, not a folder"));
  FolderGrantStore store;
  ASSERT_TRUE(store.Load(root_ / "plain" / "folder-access.dat"));
  EXPECT_FALSE(store.Store(FolderGrant{root_ / "media", {}, 1}));
  EXPECT_TRUE(store.grants().empty());
}

TEST_F(FolderGrantStoreTest, AGoneFolderFailsUntilItIsGrantedAgain) {
  fs::create_directories(root_ / "later");
  fs::create_directories(file_.parent_path());
  ASSERT_TRUE(WriteFileBytes(file_, std::string(kHeader) + GrantLine(root_ / "media") + GrantLine(root_ / "later")));
  fs::remove(root_ / "later");
  FolderGrantStore store;
  ASSERT_TRUE(store.Reload(file_));
  EXPECT_EQ(store.grants().size(), 2u);
  ASSERT_EQ(store.scopes().size(), 1u);
  EXPECT_EQ(store.failedPaths(), std::vector<fs::path>{root_ / "later"});
  EXPECT_EQ(store.Grant(FolderGrant{root_ / "later", {}, 1}).code(), ErrorCode::NotFound);
  fs::create_directories(root_ / "later");
  ASSERT_TRUE(store.Grant(FolderGrant{root_ / "later", {}, 1}));
  EXPECT_TRUE(store.failedPaths().empty());
  EXPECT_EQ(store.scopes().size(), 2u);
  EXPECT_EQ(store.grants().size(), 2u);
  // Granting a folder again keeps one scope for it.
  ASSERT_TRUE(store.Grant(FolderGrant{root_ / "later/", {}, 1}));
  EXPECT_EQ(store.scopes().size(), 2u);
}

TEST(FolderComparisonTest, PathsCompareByteExactly) {
  qz::test::TempFolder folder("folder-compare");
  ASSERT_FALSE(folder.path().empty());
  const fs::path root = fs::canonical(folder.path());
  fs::create_directories(root / "a");
  fs::create_directories(root / "b");
  fs::create_directory_symlink(root / "a", root / "link");
  const struct {
    fs::path a, b;
    bool same, equivalent;
  } cases[] = {
      {root / "a", root / "a", true, true},       {root / "a", root / "link", true, true},
      {root / "a", root / "b", false, false},     {root / "a", root / "A", false, false},
      {"/gone/x", "/gone/x", true, true},         {"/gone/x", "/gone/X", false, false},
      {"/gone/x", "/gone/./y/../x", false, true}, {"/gone/x", "/gone/x/", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderGrantStore::SameFolder(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(FolderGrantStore::PathsEquivalent(c.a, c.b), c.equivalent) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace qz::platform
