// What a save promises when things go wrong: links planted at the names it
// writes, a disk that fills at any call, writers that died and left their
// temporary files, folders that cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/file_io.h"
#include "foundation/file_lock.h"
#include "foundation/json.h"
#include "foundation/json_document.h"
#include "foundation/utf.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace qz::platform;
using namespace qz::test;

namespace {

constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

// The injected failure: the `failAt`-th call of the file layer (counted from
// 1; every call when negative) fails with `error`; flushes are counted.
struct FaultPlan {
  std::atomic<int> calls{0};
  std::atomic<int> failAt{0};
  std::atomic<int> error{ENOSPC};
  std::atomic<int> flushes{0};
  std::atomic<int> folderFlushes{0};
  std::atomic<int> failKind{-1};  // only calls of this kind fail (-1: any)
};
FaultPlan g_plan;

int CountingHook(FileCall call) {
  if (call == FileCall::Flush) ++g_plan.flushes;
  if (call == FileCall::FlushFolder) ++g_plan.folderFlushes;
  if (g_plan.failKind >= 0 && static_cast<int>(call) != g_plan.failKind) return 0;
  const int n = ++g_plan.calls;
  return g_plan.failAt < 0 || n == g_plan.failAt ? g_plan.error.load() : 0;
}

// Installs the counting hook for the life of the object and puts back what
// was there.
class ScopedFaults {
 public:
  explicit ScopedFaults(int failAt, int error = ENOSPC, int failKind = -1) {
    g_plan.calls = 0;
    g_plan.failAt = failAt;
    g_plan.error = error;
    g_plan.flushes = 0;
    g_plan.folderFlushes = 0;
    g_plan.failKind = failKind;
    previous_ = SetFileFaultHook(&CountingHook);
  }
  ~ScopedFaults() { SetFileFaultHook(previous_); }
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;
  int calls() const { return g_plan.calls; }

 private:
  FileFaultHook previous_ = nullptr;
};

bool Parses(const fs::path& path) {
  Json value;
  return Json::ReadFile(path, &value, Json::CancelFn(), kAnySize).ok();
}

void SetAge(const fs::path& path, time_t secondsAgo) {
  struct timespec t[2];
  t[0].tv_sec = t[1].tv_sec = ::time(nullptr) - secondsAgo;
  t[0].tv_nsec = t[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW);
}

class FileSafetyTest : public TempFolderTest {
 protected:
  FileSafetyTest() : TempFolderTest("qz-file-safety") {}
  fs::path Doc() const { return dir_ / "doc.json"; }
  static Json Doc(int n) {
    Json value = Json::Object();
    value.Set("generation", n);
    value.Set("padding", std::string(static_cast<std::size_t>(n % 7) * 3000, 'x'));
    return value;
  }
};

// A save flushes its temporary file once, then the folder of the rename.
TEST_F(FileSafetyTest, ASaveFlushesItsFileOnceThenTheFolder) {
  ASSERT_TRUE(WriteFileWithBackup(Doc(), std::string_view("one")));
  ScopedFaults faults(0);
  ASSERT_TRUE(WriteFileWithBackup(Doc(), std::string_view("two")));
  EXPECT_EQ(g_plan.flushes, 1);
  EXPECT_EQ(g_plan.folderFlushes, 1);
}

// The folder flush after the rename is part of the save: when it fails, the
// save says so.
TEST_F(FileSafetyTest, AFailedFolderFlushIsReported) {
  ASSERT_TRUE(WriteFileWithBackup(Doc(), std::string_view("one")));
  ScopedFaults faults(1, EIO, static_cast<int>(FileCall::FlushFolder));
  const qz::Status saved = WriteFileWithBackup(Doc(), std::string_view("two"));
  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.error().osError, EIO);
}

// A link at ".bak" is replaced by a real file; what it pointed to stays as
// it was. Both the plain save and the JSON writer.
TEST_F(FileSafetyTest, ALinkAtTheBackupIsReplacedNotWrittenThrough) {
  const fs::path victim = dir_ / "victim.txt";
  const fs::path dangling = dir_ / "not-there.txt";
  for (const fs::path& pointee : {victim, dangling}) {
    for (const bool json : {false, true}) {
      for (const std::string& name : SortedEntryNames(dir_)) fs::remove(dir_ / name);
      ASSERT_TRUE(WriteFileBytes(victim, "the user's own file"));
      if (pointee == dangling) fs::remove(victim);
      ASSERT_TRUE(WriteFileBytes(Doc(), R"({"generation":1})"));
      fs::create_symlink(pointee, BackupPath(Doc()));
      if (json) {
        ASSERT_TRUE(Json::WriteFile(Doc(), Doc(2), 0));
      } else {
        ASSERT_TRUE(WriteFileWithBackup(Doc(), Json::ToString(Doc(2), 0)));
      }
      EXPECT_FALSE(fs::is_symlink(BackupPath(Doc()))) << pointee << json;
      EXPECT_EQ(ReadFileBytes(BackupPath(Doc())), R"({"generation":1})") << pointee << json;
      if (pointee == victim) {
        EXPECT_EQ(ReadFileBytes(victim), "the user's own file") << json;
      } else {
        EXPECT_FALSE(fs::exists(dangling)) << "nothing made where the link led";
      }
    }
  }
}

// A ".bak" that does not parse is replaced by the next save, even one that
// writes the content the file already has.
TEST_F(FileSafetyTest, ABrokenBackupIsReplacedByTheNextSave) {
  ASSERT_TRUE(Json::WriteFile(Doc(), Doc(1), 0));
  ASSERT_TRUE(WriteFileBytes(BackupPath(Doc()), "{\"generation\":"));
  ASSERT_TRUE(Json::WriteFile(Doc(), Doc(1), 0));
  EXPECT_TRUE(Parses(BackupPath(Doc())));
  EXPECT_EQ(ReadFileBytes(BackupPath(Doc())), Json::ToString(Doc(1), 0));
}

// Every call of the file layer fails in turn, as on a full disk: each failed
// save says so, leaves a target and a ".bak" that parse, and leaves no
// temporary file.
TEST_F(FileSafetyTest, AFullDiskAtAnyCallLosesNothing) {
  for (const bool firstBackup : {true, false}) {
    for (int failAt = 1;; ++failAt) {
      for (const std::string& name : SortedEntryNames(dir_)) fs::remove(dir_ / name);
      ASSERT_TRUE(Json::WriteFile(Doc(), Doc(1), 0));
      if (!firstBackup) {
        ASSERT_TRUE(Json::WriteFile(Doc(), Doc(2), 0));
      }
      qz::Status saved;
      int calls = 0;
      {
        ScopedFaults faults(failAt);
        saved = Json::WriteFile(Doc(), Doc(3), 0);
        calls = faults.calls();
      }
      const std::string at = "failing call " + std::to_string(failAt);
      EXPECT_TRUE(Parses(Doc())) << at;
      const bool hasBackup = fs::exists(BackupPath(Doc()));
      EXPECT_TRUE(!hasBackup || Parses(BackupPath(Doc()))) << at;
      EXPECT_TRUE(hasBackup || firstBackup) << at;
      for (const std::string& name : SortedEntryNames(dir_)) {
        EXPECT_TRUE(name == "doc.json" || name == "doc.json.bak") << at << ": " << name;
      }
      // A save either did all it promised or says it failed.
      if (saved) {
        EXPECT_EQ(ReadFileBytes(Doc()), Json::ToString(Doc(3), 0)) << at;
      }
      if (calls < failAt) {
        EXPECT_TRUE(saved) << "no call failed, yet: " << saved.message();
        break;
      }
      ASSERT_LT(failAt, 100) << "the save never ends";
    }
  }
}

// The same for a document read back from its ".bak": a restore that fails at
// any call leaves the main file as it was and no temporary.
TEST_F(FileSafetyTest, AFullDiskDuringARestoreLosesNothing) {
  for (int failAt = 1;; ++failAt) {
    for (const std::string& name : SortedEntryNames(dir_)) fs::remove(dir_ / name);
    ASSERT_TRUE(WriteFileBytes(Doc(), "{broken"));
    ASSERT_TRUE(WriteFileBytes(BackupPath(Doc()), R"({"generation":1})"));
    JsonDocumentStatus status;
    Json out;
    int calls = 0;
    {
      ScopedFaults faults(failAt);
      status = ReadJsonDocument(Doc(), &out, JsonUsabilityFn(), Json::CancelFn(), kAnySize);
      calls = faults.calls();
    }
    const std::string at = "failing call " + std::to_string(failAt);
    EXPECT_EQ(Json::Int64Or(Json::Member(&out, "generation"), 0), 1) << at;
    const std::string main = ReadFileBytes(Doc());
    EXPECT_TRUE(main == "{broken" || main == R"({"generation":1})") << at;
    // Restored means restored; a restore that failed may still have renamed
    // the file in before its folder flush failed.
    if (status.outcome == JsonDocumentOutcome::RestoredFromBackup) {
      EXPECT_NE(main, "{broken") << at;
    }
    if (main == "{broken") {
      EXPECT_EQ(status.outcome, JsonDocumentOutcome::BackupUsedInMemory) << at;
    }
    for (const std::string& name : SortedEntryNames(dir_)) {
      EXPECT_TRUE(name == "doc.json" || name == "doc.json.bak" || name == "doc.json.unreadable") << at << ": " << name;
    }
    if (calls < failAt) break;
    ASSERT_LT(failAt, 100);
  }
}

// A folder where nothing can be written (a read-only mount): the load hands
// out the backup's value and says the main file was not restored and no
// copy of it was kept.
TEST_F(FileSafetyTest, ALoadSaysWhenNothingCouldBeRestored) {
  ASSERT_TRUE(WriteFileBytes(Doc(), "{broken"));
  ASSERT_TRUE(WriteFileBytes(BackupPath(Doc()), R"({"generation":1})"));
  ScopedFaults readOnly(-1, EROFS, static_cast<int>(FileCall::Create));
  Json out;
  const JsonDocumentStatus status = ReadJsonDocument(Doc(), &out, JsonUsabilityFn(), Json::CancelFn(), kAnySize);
  EXPECT_EQ(status.outcome, JsonDocumentOutcome::BackupUsedInMemory);
  EXPECT_EQ(status.restore.error().osError, EROFS);
  EXPECT_FALSE(status.unreadableCopyKept);
  EXPECT_EQ(Json::Int64Or(Json::Member(&out, "generation"), 0), 1);
  EXPECT_EQ(ReadFileBytes(Doc()), "{broken");
}

// The temporaries a killed writer leaves, of every kind, go with the next
// load or save; those of a writer still running (it holds their lock) stay.
TEST_F(FileSafetyTest, LoadsAndSavesSweepWhatDeadWritersLeft) {
  // Temporaries of the document, of its backup, of an older restore, and of
  // the copies kept of a damaged document or a damaged backup.
  const char* leftovers[] = {"doc.tmp-0a1b2c3d4.json",
                             "doc.json.tmp-0a1b2c3d5.bak",
                             "doc.json.recovery-0a1b2c3d6.tmp",
                             "doc.json.tmp-0a1b2c3d9.unreadable",
                             "doc.json.tmp-0a1b2c3da.unreadable-2",
                             "doc.json.bak.tmp-0a1b2c3db.unreadable"};
  for (const bool save : {false, true}) {
    for (const std::string& name : SortedEntryNames(dir_)) fs::remove(dir_ / name);
    ASSERT_TRUE(Json::WriteFile(Doc(), Doc(1), 0));
    for (const char* name : leftovers) ASSERT_TRUE(WriteFileBytes(dir_ / name, "half"));
    ASSERT_TRUE(WriteFileBytes(dir_ / "doc.tmp-0a1b2c3d7.json", "in flight"));
    const qz::Result<FileLock> running =
        FileLock::Adopt(UniqueFd(::open((dir_ / "doc.tmp-0a1b2c3d7.json").c_str(), O_RDONLY | O_CLOEXEC)),
                        std::chrono::milliseconds(0));
    ASSERT_TRUE(running);
    // Not ours to take: another file's temporary, and a name no copy of ours
    // has.
    ASSERT_TRUE(WriteFileBytes(dir_ / "other.tmp-0a1b2c3d8.json", "not ours to take"));
    ASSERT_TRUE(WriteFileBytes(dir_ / "doc.json.tmp-0a1b2c3dc.notes", "not ours to take"));
    if (save) {
      ASSERT_TRUE(Json::WriteFile(Doc(), Doc(2), 0));
    } else {
      Json out;
      EXPECT_EQ(ReadJsonDocument(Doc(), &out, JsonUsabilityFn(), Json::CancelFn(), kAnySize).outcome,
                JsonDocumentOutcome::Loaded);
    }
    std::vector<std::string> want = {"doc.json", "doc.json.tmp-0a1b2c3dc.notes", "doc.tmp-0a1b2c3d7.json",
                                     "other.tmp-0a1b2c3d8.json"};
    if (save) want.insert(want.begin() + 1, "doc.json.bak");
    EXPECT_EQ(SortedEntryNames(dir_), want) << (save ? "save" : "load");
  }
}

// An old temporary of a network folder is taken by age alone; a young one
// whose lock is free is taken only where locks reach every writer.
TEST_F(FileSafetyTest, AbandonedTemporariesByLockAndAge) {
  const fs::path young = dir_ / "doc.tmp-1.json";
  const fs::path old = dir_ / "doc.tmp-2.json";
  ASSERT_TRUE(WriteFileBytes(young, "x"));
  ASSERT_TRUE(WriteFileBytes(old, "x"));
  SetAge(old, 3600);
  EXPECT_FALSE(RemoveIfAbandoned(young, true));
  EXPECT_TRUE(RemoveIfAbandoned(old, true));
  EXPECT_TRUE(RemoveIfAbandoned(young, false));
  EXPECT_FALSE(RemoveIfAbandoned(young, false)) << "gone already";
}

// A copy of a damaged file never goes through a link planted at its name,
// and a name taken by other bytes is never overwritten.
TEST_F(FileSafetyTest, UnreadableCopiesClaimOnlyFreeNames) {
  const fs::path victim = dir_ / "victim.txt";
  ASSERT_TRUE(WriteFileBytes(Doc(), "{broken"));
  fs::create_symlink(victim, dir_ / "doc.json.unreadable");
  ASSERT_TRUE(WriteFileBytes(dir_ / "doc.json.unreadable-2", "other damage"));
  EXPECT_TRUE(KeepUnreadableCopy(Doc()));
  EXPECT_FALSE(fs::exists(victim));
  EXPECT_TRUE(fs::is_symlink(dir_ / "doc.json.unreadable"));
  EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.unreadable-2"), "other damage");
  EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.unreadable-3"), "{broken");
  EXPECT_TRUE(KeepUnreadableCopy(Doc())) << "already kept";
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.unreadable",
                                                              "doc.json.unreadable-2", "doc.json.unreadable-3"}));
}

// Two threads claiming copies of different bytes at once each get a name of
// their own.
TEST_F(FileSafetyTest, ConcurrentUnreadableCopiesKeepEveryVersion) {
  constexpr int kWriters = 8;
  for (int i = 0; i < kWriters; ++i) ASSERT_TRUE(WriteFileBytes(dir_ / ("src" + std::to_string(i)), std::to_string(i)));
  std::vector<std::thread> threads;
  std::atomic<int> kept{0};
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      const qz::Result<fs::path> at = CopyFileToFreeName(
          dir_ / ("src" + std::to_string(i)), [&](int n) { return dir_ / ("copy-" + std::to_string(n)); }, kWriters);
      if (at) ++kept;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(kept, kWriters);
  std::vector<std::string> contents;
  for (int n = 0; n < kWriters; ++n) contents.push_back(ReadFileBytes(dir_ / ("copy-" + std::to_string(n))));
  std::sort(contents.begin(), contents.end());
  for (int i = 0; i < kWriters; ++i) EXPECT_EQ(contents[static_cast<std::size_t>(i)], std::to_string(i));
}

// A target whose name is as long as the system allows still saves: its
// temporary names are shortened, and still recognised as its own.
TEST_F(FileSafetyTest, LongNamesSave) {
  for (const std::string& ext : {std::string(".json"), std::string()}) {
    const std::string name = std::string(251 - ext.size(), 'n') + ext;
    const fs::path target = dir_ / name;
    const fs::path temp = TempSiblingPath(target);
    EXPECT_LE(temp.filename().native().size(), 255u);
    EXPECT_TRUE(IsTempSiblingOf(temp, target)) << temp;
    EXPECT_TRUE(IsTempFileName(temp)) << temp;
    EXPECT_FALSE(IsTempSiblingOf(temp, dir_ / (std::string(100, 'n') + ext)));
    ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("one")));
    ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("two")));
    EXPECT_EQ(ReadFileBytes(target), "two");
  }
  // Multi-byte characters are cut whole.
  std::string accented;
  for (int i = 0; i < 83; ++i) accented += "\xC3\xA9";
  const fs::path target = dir_ / (accented + ".json");
  const std::string temp = TempSiblingPath(target).filename().native();
  EXPECT_LE(temp.size(), 255u);
  EXPECT_EQ(qz::Utf8ToWide(temp).find(u'\xFFFD'), std::u16string::npos) << temp;
}

// Two writers replace one file again and again: every save succeeds and the
// file and its backup always hold one writer's whole content.
TEST_F(FileSafetyTest, ConcurrentSavesOfOneFile) {
  ASSERT_TRUE(Json::WriteFile(Doc(), Doc(0), 0));
  std::atomic<int> failures{0};
  auto writer = [&](int first) {
    for (int n = first; n < first + 200; ++n) {
      if (!Json::WriteFile(Doc(), Doc(n), 0)) ++failures;
    }
  };
  std::thread a(writer, 1000), b(writer, 2000);
  a.join();
  b.join();
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(Parses(Doc()));
  EXPECT_TRUE(Parses(BackupPath(Doc())));
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.bak"}));
}

// A link at the target that is pointed elsewhere while a save makes its
// content: the save is refused rather than written where the link leads now.
TEST_F(FileSafetyTest, ALinkRetargetedDuringASaveIsNotWrittenThrough) {
  const fs::path a = dir_ / "a.json";
  const fs::path b = dir_ / "b.json";
  ASSERT_TRUE(WriteFileBytes(a, "a"));
  ASSERT_TRUE(WriteFileBytes(b, "b"));
  const fs::path link = dir_ / "link.json";
  fs::create_symlink(a.filename(), link);
  const qz::Status saved = WriteFileWithBackup(link, [&](int fd) {
    fs::remove(link);
    fs::create_symlink(b.filename(), link);
    return WriteAll(fd, "new");
  });
  EXPECT_EQ(saved.code(), qz::ErrorCode::Changed);
  EXPECT_EQ(ReadFileBytes(a), "a");
  EXPECT_EQ(ReadFileBytes(b), "b");
  // The caller's own check runs last and can refuse too.
  const qz::Status refused = WriteFileWithBackup(
      link, [](int fd) { return WriteAll(fd, "newer"); },
      [&](const fs::path& resolved) -> qz::Status {
        EXPECT_EQ(resolved, b);
        return qz::Error{qz::ErrorCode::Changed, "no"};
      });
  EXPECT_EQ(refused.code(), qz::ErrorCode::Changed);
  EXPECT_EQ(ReadFileBytes(b), "b");
  EXPECT_FALSE(fs::exists(BackupPath(link)));
}

}  // namespace
