// The backup of a save is the previous file itself (a second name made just
// before the rename) where that is safe, and a copy otherwise. Either way the
// backup holds the previous complete content and nothing else changes with
// it afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/atomic_file.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace qz::platform;
using namespace qz::test;

namespace {

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

bool SameFile(const fs::path& a, const fs::path& b) {
  const struct stat x = StatOf(a), y = StatOf(b);
  return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

class AtomicBackupLinkTest : public ::testing::Test {
 protected:
  TempFolder folder_{"qz-atomic-link"};
  const fs::path dir_ = folder_.path();
};

// A plain target: the backup is the previous file, with its mode, and stays
// apart from the new one.
TEST_F(AtomicBackupLinkTest, BackupIsThePreviousFile) {
  const fs::path target = dir_ / "doc.json";
  const fs::path backup = BackupPath(target);
  ASSERT_TRUE(WriteFileBytes(target, "one"));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const ino_t previous = StatOf(target).st_ino;

  ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("two")));
  EXPECT_EQ(ReadFileBytes(target), "two");
  EXPECT_EQ(ReadFileBytes(backup), "one");
  EXPECT_EQ(StatOf(backup).st_ino, previous);
  EXPECT_EQ(StatOf(backup).st_mode & 07777, 0640u);
  EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
  EXPECT_EQ(StatOf(target).st_nlink, 1u);
  EXPECT_EQ(StatOf(backup).st_nlink, 1u);

  ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("three")));
  EXPECT_EQ(ReadFileBytes(backup), "two");
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.bak"}));
}

// Where a second name is not safe or not possible, the backup is a copy.
TEST_F(AtomicBackupLinkTest, FallsBackToACopy) {
  // The target has another name: a linked backup would change with it.
  {
    const fs::path target = dir_ / "shared.json";
    const fs::path other = dir_ / "other-name.json";
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
    ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("new")));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(ReadFileBytes(BackupPath(target)), "old");
    EXPECT_FALSE(SameFile(BackupPath(target), other));
    ASSERT_TRUE(WriteFileBytes(other, "changed through the other name"));
    EXPECT_EQ(ReadFileBytes(BackupPath(target)), "old");
  }
  // The backup is already the target's file (a save that linked, then failed
  // to move): the save goes ahead and the backup keeps that content.
  {
    const fs::path target = dir_ / "stuck.json";
    ASSERT_TRUE(WriteFileBytes(target, "current"));
    ASSERT_EQ(::link(target.c_str(), BackupPath(target).c_str()), 0);
    ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("next")));
    EXPECT_EQ(ReadFileBytes(target), "next");
    EXPECT_EQ(ReadFileBytes(BackupPath(target)), "current");
    EXPECT_FALSE(SameFile(target, BackupPath(target)));
  }
  // A backup name that is a symbolic link is replaced by the previous file;
  // the file it pointed to is left alone.
  {
    const fs::path target = dir_ / "linked-backup.json";
    const fs::path kept = dir_ / "kept-elsewhere.json";
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    ASSERT_TRUE(WriteFileBytes(kept, "older"));
    fs::create_symlink(kept.filename(), BackupPath(target));
    ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("new")));
    EXPECT_FALSE(fs::is_symlink(BackupPath(target)));
    EXPECT_EQ(ReadFileBytes(BackupPath(target)), "old");
    EXPECT_EQ(ReadFileBytes(kept), "older");
  }
}

// A target linked into another file system: no hard link can join the two
// folders, so the backup beside the link is a copy.
TEST_F(AtomicBackupLinkTest, FallsBackToACopyAcrossFileSystems) {
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  if (!fs::is_directory(shm, ec) || StatOf(shm).st_dev == StatOf(dir_).st_dev || ::access(shm.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no writable folder on another file system";
  }
  char pattern[] = "/dev/shm/qz-atomic-link-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path elsewhere = pattern;
  const fs::path real = elsewhere / "real.json";
  const fs::path link = dir_ / "link.json";
  ASSERT_TRUE(WriteFileBytes(real, "old"));
  fs::create_symlink(real, link);

  const bool saved = WriteFileWithBackup(link, std::string_view("new")).ok();
  const std::string target = ReadFileBytes(real), backup = ReadFileBytes(BackupPath(link));
  const bool stillLink = fs::is_symlink(link);
  fs::remove_all(elsewhere, ec);
  ASSERT_TRUE(saved);
  EXPECT_EQ(target, "new");
  EXPECT_EQ(backup, "old");
  EXPECT_TRUE(stillLink);
}

}  // namespace
