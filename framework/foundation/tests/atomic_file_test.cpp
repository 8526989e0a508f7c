#include "foundation/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_io.h"
#include "foundation/file_lock.h"
#include "foundation/paths.h"
#include "foundation/runtime_dir.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace qz::platform;

namespace {

using namespace qz::test;

void SetAge(const fs::path& path, time_t secondsAgo) {
  struct timespec t[2];
  t[0].tv_sec = t[1].tv_sec = ::time(nullptr) - secondsAgo;
  t[0].tv_nsec = t[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW);
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    dir_ = root_ / "work";
    fs::create_directory(dir_);
    runtime_ = root_ / "runtime";
    ASSERT_EQ(::mkdir(runtime_.c_str(), 0700), 0);
    runtimeVar_.emplace("XDG_RUNTIME_DIR", runtime_.c_str());
  }
  void TearDown() override { runtimeVar_.reset(); }
  TempFolder folder_{"qz-atomic"};
  const fs::path root_ = folder_.path();
  fs::path dir_;
  fs::path runtime_;
  std::optional<ScopedEnv> runtimeVar_;
};

TEST_F(AtomicFileTest, TempSiblingNames) {
  const std::string token(ProcessFileToken());
  ASSERT_EQ(token.size(), 8u);
  for (char c : token) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << token;

  struct Case {
    fs::path target;
    std::string prefix;
    std::string suffix;
  };
  const Case cases[] = {
      {"/a/clip.wav", "/a/clip.tmp-" + token, ".wav"},
      {"/a/README", "/a/README.tmp-" + token, ""},
      {"/a/archive.tar.gz", "/a/archive.tar.tmp-" + token, ".gz"},
  };
  for (const Case& c : cases) {
    const std::string one = TempSiblingPath(c.target).string();
    const std::string two = TempSiblingPath(c.target).string();
    EXPECT_NE(one, two) << "every write gets its own temporary file";
    for (const std::string& t : {one, two}) {
      EXPECT_EQ(t.compare(0, c.prefix.size(), c.prefix), 0) << t;
      EXPECT_EQ(t.compare(t.size() - c.suffix.size(), c.suffix.size(), c.suffix), 0) << t;
      EXPECT_TRUE(IsTempSiblingOf(t, c.target)) << t;
    }
  }
  EXPECT_TRUE(TempSiblingPath("").empty());
  EXPECT_EQ(BackupPath("/a/settings.json"), fs::path("/a/settings.json.bak"));
  EXPECT_EQ(AppendToPath("/a/x", ".unreadable"), fs::path("/a/x.unreadable"));
}

TEST_F(AtomicFileTest, IsTempSiblingOf) {
  struct Case {
    fs::path candidate;
    fs::path target;
    bool match;
  };
  const Case cases[] = {
      {"/a/clip.tmp-0123abcd.wav", "/a/clip.wav", true},
      {"/a/clip.tmp-9.wav", "/a/clip.wav", true},
      {"/a/./b/../clip.tmp-9.wav", "/a/clip.wav", true},
      {"/a/clip.tmp-0123ABCD.wav", "/a/clip.wav", false},
      {"/a/clip.tmp-.wav", "/a/clip.wav", false},
      {"/a/clip.tmp-12g4.wav", "/a/clip.wav", false},
      {"/a/clip.tmp-1234.WAV", "/a/clip.wav", false},
      {"/b/clip.tmp-1234.wav", "/a/clip.wav", false},
      {"/a/Clip.tmp-1234.wav", "/a/clip.wav", false},
      {"/a/README.tmp-00ff", "/a/README", true},
      {"/a/README.tmp-00ff.txt", "/a/README", false},
      {"", "/a/clip.wav", false},
      {"/a/clip.tmp-1.wav", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTempSiblingOf(c.candidate, c.target), c.match) << c.candidate << " of " << c.target;
  }
}

TEST_F(AtomicFileTest, SweepTakesOnlyOldTemporaryFilesOfTheTarget) {
  const fs::path target = dir_ / "clip.wav";
  WriteFileBytes(target, "target");
  const char* oldOnes[] = {"clip.tmp-0123abcd.wav", "clip.tmp-9.wav"};
  for (const char* name : oldOnes) {
    WriteFileBytes(dir_ / name, "left over");
    SetAge(dir_ / name, 3600);
  }
  // Another writer's file that is still being written: it holds the file's
  // lock, and the file must stay.
  WriteFileBytes(dir_ / "clip.tmp-feed01.wav", "in flight");
  const qz::Result<FileLock> writing = FileLock::Adopt(
      UniqueFd(::open((dir_ / "clip.tmp-feed01.wav").c_str(), O_RDONLY | O_CLOEXEC)), std::chrono::milliseconds(0));
  ASSERT_TRUE(writing);
  // A writer that died released its lock: its file goes however young.
  WriteFileBytes(dir_ / "clip.tmp-dead01.wav", "left by a killed writer");
  const char* keptOld[] = {"clip.tmp-0123ABCD.wav", "clip.tmp-.wav", "other.tmp-1234.wav"};
  for (const char* name : keptOld) {
    WriteFileBytes(dir_ / name, "x");
    SetAge(dir_ / name, 3600);
  }
  fs::create_directory(dir_ / "clip.tmp-00aa.wav");
  SetAge(dir_ / "clip.tmp-00aa.wav", 3600);
  fs::create_symlink(target, dir_ / "clip.tmp-00bb.wav");
  SetAge(dir_ / "clip.tmp-00bb.wav", 3600);

  EXPECT_EQ(RemoveStaleTempSiblings(target), 3);
  EXPECT_FALSE(fs::exists(dir_ / "clip.tmp-dead01.wav"));
  for (const char* name : oldOnes) EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  EXPECT_TRUE(fs::exists(dir_ / "clip.tmp-feed01.wav"));
  for (const char* name : keptOld) EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir_ / "clip.tmp-00aa.wav"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "clip.tmp-00bb.wav"));
  EXPECT_EQ(ReadFileBytes(target), "target");
  EXPECT_EQ(RemoveStaleTempSiblings(""), 0);
  EXPECT_EQ(RemoveStaleTempSiblings("clip.wav"), 0);  // no parent folder
}

TEST_F(AtomicFileTest, SavesWithBackup) {
  const fs::path target = dir_ / "settings.json";
  const fs::path backup = BackupPath(target);

  ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("one")));
  EXPECT_EQ(ReadFileBytes(target), "one");
  EXPECT_FALSE(fs::exists(backup)) << "a new target has no previous version";

  ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("two")));
  EXPECT_EQ(ReadFileBytes(target), "two");
  EXPECT_EQ(ReadFileBytes(backup), "one");

  // Identical content: neither the target nor the backup is touched.
  SetAge(target, 5000);
  const auto stamp = fs::last_write_time(target);
  ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("two")));
  EXPECT_EQ(fs::last_write_time(target), stamp);
  EXPECT_EQ(ReadFileBytes(backup), "one");

  ASSERT_TRUE(WriteFileWithBackup(target, std::string_view("")));
  EXPECT_EQ(ReadFileBytes(target), "");
  EXPECT_EQ(ReadFileBytes(backup), "two");

  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"settings.json", "settings.json.bak"}));
}

TEST_F(AtomicFileTest, SaveKeepsModeAndWritesThroughLinks) {
  const fs::path real = dir_ / "real.json";
  const fs::path link = dir_ / "link.json";
  WriteFileBytes(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink("real.json", link);

  ASSERT_TRUE(WriteFileWithBackup(link, std::string_view("new")));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), "new");
  EXPECT_EQ(ReadFileBytes(BackupPath(link)), "old");  // beside the name the caller uses
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A dangling link is filled in, not replaced by a file.
  const fs::path dangling = dir_ / "dangling.json";
  fs::create_symlink("made.json", dangling);
  ASSERT_TRUE(WriteFileWithBackup(dangling, std::string_view("made")));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadFileBytes(dir_ / "made.json"), "made");
}

TEST_F(AtomicFileTest, FailedSavesLeaveTheTarget) {
  const fs::path target = dir_ / "doc.json";
  WriteFileBytes(target, "old");
  // The backup cannot be written: the save must not go ahead without it.
  fs::create_directories(BackupPath(target) / "blocker");
  const qz::Status blocked = WriteFileWithBackup(target, std::string_view("new"));
  EXPECT_EQ(blocked.code(), qz::ErrorCode::Io);
  EXPECT_EQ(blocked.message(), "The previous version of the file could not be kept.");
  EXPECT_EQ(ReadFileBytes(target), "old");

  EXPECT_EQ(WriteFileWithBackup(dir_ / "missing" / "doc.json", std::string_view("x")).code(), qz::ErrorCode::NotFound);
  EXPECT_EQ(WriteFileWithBackup("", std::string_view("x")).code(), qz::ErrorCode::InvalidArgument);
  EXPECT_EQ(WriteFileWithBackup(target, FileContentWriter()).code(), qz::ErrorCode::InvalidArgument);
  fs::create_directory(dir_ / "folder.json");
  EXPECT_EQ(WriteFileWithBackup(dir_ / "folder.json", std::string_view("x")).code(), qz::ErrorCode::Io);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.json"));

  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.bak", "folder.json"}));
}

TEST_F(AtomicFileTest, ConcurrentSavesOfOneTargetDoNotCollide) {
  const fs::path target = dir_ / "state.json";
  constexpr int kThreads = 4;
  constexpr int kWrites = 100;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::string> why(kThreads);  // the first failure of each thread
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        const std::string bytes = "thread " + std::to_string(t) + " write " + std::to_string(i);
        const qz::Status saved = WriteFileWithBackup(target, std::string_view(bytes));
        if (!saved.ok() && failures[t]++ == 0) why[t] = saved.error().Describe();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t << ": " << why[t];
  EXPECT_EQ(ReadFileBytes(target).compare(0, 7, "thread "), 0);
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"state.json", "state.json.bak"}));
}

TEST_F(AtomicFileTest, PublishCreatesAndReplaces) {
  const fs::path target = dir_ / "export.mp4";
  fs::path seenTemp;
  auto writer = [&](const std::string& bytes) {
    return [&, bytes](const fs::path& temp) {
      seenTemp = temp;
      return WriteFileBytes(temp, bytes);
    };
  };
  EXPECT_TRUE(AtomicPublishFile(target, writer("first")));
  EXPECT_EQ(ReadFileBytes(target), "first");
  EXPECT_TRUE(IsTempSiblingOf(seenTemp, target));
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  EXPECT_TRUE(AtomicPublish(target, writer("second")));
  EXPECT_EQ(ReadFileBytes(target), "second");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(SortedEntryNames(dir_), std::vector<std::string>{"export.mp4"});
}

TEST_F(AtomicFileTest, PublishFailuresLeaveTheTarget) {
  const fs::path target = dir_ / "out.txt";
  WriteFileBytes(target, "kept");
  fs::create_directory(dir_ / "folder.txt");
  struct Case {
    const char* what;
    fs::path target;
    PublishWriter writer;
    qz::ErrorCode code;
    std::string_view message;
  };
  constexpr std::string_view kNotWritten = "The new content could not be written.";
  const Case cases[] = {
      {"no target", "", [](const fs::path&) { return true; }, qz::ErrorCode::InvalidArgument,
       "A file path is required."},
      {"no writer", target, PublishWriter(), qz::ErrorCode::InvalidArgument, "A file path is required."},
      {"folder at target", dir_ / "folder.txt", [](const fs::path& t) { return WriteFileBytes(t, "x"); },
       qz::ErrorCode::Io, "The file's state could not be read."},
      {"writer refuses", target, [](const fs::path& t) { return WriteFileBytes(t, "x") && false; }, qz::ErrorCode::Io,
       kNotWritten},
      {"writer throws", target,
       [](const fs::path& t) -> bool {
         WriteFileBytes(t, "x");
         throw std::runtime_error("disk on fire");
       },
       qz::ErrorCode::Io, kNotWritten},
      {"writer made no file", target, [](const fs::path&) { return true; }, qz::ErrorCode::Io,
       "The file could not be replaced."},
  };
  for (const Case& c : cases) {
    const qz::Status status = AtomicPublishFile(c.target, c.writer);
    EXPECT_EQ(status.code(), c.code) << c.what;
    EXPECT_EQ(status.message(), c.message) << c.what;
    EXPECT_FALSE(AtomicPublish(c.target, c.writer)) << c.what;
    EXPECT_EQ(ReadFileBytes(target), "kept") << c.what;
    EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"folder.txt", "out.txt"})) << c.what;
  }
}

TEST_F(AtomicFileTest, PublishRefusesATargetChangedMeanwhile) {
  const fs::path target = dir_ / "report.txt";
  struct Case {
    const char* what;
    bool existsBefore;
    std::function<void()> change;
    const char* survivor;  // nullptr: the target must be absent
  };
  const Case cases[] = {
      {"rewritten, other size", true, [&] { WriteFileBytes(target, "someone else's longer text"); },
       "someone else's longer text"},
      {"replaced by rename", true,
       [&] {
         WriteFileBytes(dir_ / "x", "orig");  // same size as "orig"
         fs::rename(dir_ / "x", target);
       },
       "orig"},
      {"created", false, [&] { WriteFileBytes(target, "theirs"); }, "theirs"},
      {"deleted", true, [&] { fs::remove(target); }, nullptr},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove(target, ec);
    if (c.existsBefore) {
      WriteFileBytes(target, "orig");
      SetAge(target, 100);
    }
    const qz::Status status = AtomicPublishFile(target, [&](const fs::path& temp) {
      c.change();
      return WriteFileBytes(temp, "mine");
    });
    EXPECT_EQ(status.code(), qz::ErrorCode::Changed) << c.what;
    if (c.survivor) {
      EXPECT_EQ(ReadFileBytes(target), c.survivor) << c.what;
    } else {
      EXPECT_FALSE(fs::exists(target)) << c.what;
    }
    std::vector<std::string> expected;
    if (c.survivor) expected.push_back("report.txt");
    EXPECT_EQ(SortedEntryNames(dir_), expected) << c.what;
  }
}

TEST_F(AtomicFileTest, PublishOfOnePathIsExclusiveWithinTheProcess) {
  fs::create_directory(dir_ / "sub");
  const fs::path target = dir_ / "clip.wav";
  const fs::path spellings[] = {dir_ / "." / "clip.wav", dir_ / "sub" / ".." / "clip.wav"};
  for (const fs::path& other : spellings) {
    qz::Status inner;
    const qz::Status outer = AtomicPublishFile(target, [&](const fs::path& temp) {
      std::thread([&] {
        inner = AtomicPublishFile(other, [](const fs::path& t) { return WriteFileBytes(t, "b"); });
      }).join();
      return WriteFileBytes(temp, "a");
    });
    EXPECT_EQ(inner.code(), qz::ErrorCode::Busy) << other;
    EXPECT_TRUE(outer) << other << ": " << outer.message();
    EXPECT_EQ(ReadFileBytes(target), "a");
  }
  EXPECT_EQ(PublishPathKey(dir_ / "sub" / ".." / "clip.wav"), PublishPathKey(target));
  EXPECT_NE(PublishPathKey(dir_ / "Clip.wav"), PublishPathKey(target)) << "paths are case-sensitive";
  // The registration ends with the call: a later publish is free again.
  EXPECT_TRUE(AtomicPublish(target, [](const fs::path& t) { return WriteFileBytes(t, "c"); }));
}

// The key names the file the system would open: ".." after a linked folder
// climbs from where the link points, as the rename will.
TEST_F(AtomicFileTest, PublishKeyResolvesDotDotAfterALinkWhereTheSystemDoes) {
  fs::create_directories(dir_ / "real" / "sub");
  fs::create_directory_symlink(dir_ / "real" / "sub", dir_ / "link");
  EXPECT_EQ(PublishPathKey(dir_ / "link" / ".." / "x.txt"), PublishPathKey(dir_ / "real" / "x.txt"));
  EXPECT_NE(PublishPathKey(dir_ / "link" / ".." / "x.txt"), PublishPathKey(dir_ / "x.txt"));
}

TEST_F(AtomicFileTest, PublishAndSaveOfOneTargetKeepTheirOwnTemporaryFiles) {
  const fs::path target = dir_ / "doc.json";
  WriteFileBytes(target, "old");
  bool tempIntact = false;
  const qz::Status status = AtomicPublishFile(target, [&](const fs::path& temp) {
    if (!WriteFileBytes(temp, "published")) return false;
    const bool saved = WriteFileWithBackup(target, std::string_view("saved")).ok();
    tempIntact = saved && ReadFileBytes(temp) == "published";
    return true;
  });
  EXPECT_TRUE(tempIntact);
  EXPECT_EQ(status.code(), qz::ErrorCode::Changed);
  EXPECT_EQ(ReadFileBytes(target), "saved");
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.bak"}));
}

TEST_F(AtomicFileTest, PublishLockIsSharedWithOtherProcesses) {
  const fs::path target = dir_ / "shared.bin";
  WriteFileBytes(target, "before");
  const fs::path lockFile = PublishLockFilePath(PublishPathKey(target));
  ASSERT_FALSE(lockFile.empty());
  EXPECT_EQ(lockFile.parent_path(), runtime_);
  EXPECT_EQ(lockFile.filename().string().rfind("Brindlekit.AtomicPublish.", 0), 0u);

  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls between fork and exit.
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char c;
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  EXPECT_EQ(AtomicPublishFile(target, [](const fs::path& t) { return WriteFileBytes(t, "mine"); }).code(),
            qz::ErrorCode::Busy);
  EXPECT_EQ(ReadFileBytes(target), "before");
  EXPECT_EQ(SortedEntryNames(dir_), std::vector<std::string>{"shared.bin"});

  // The holder ends (here without unlocking): its lock goes with it.
  ::close(release[1]);
  int statusCode = 0;
  ::waitpid(child, &statusCode, 0);
  ::close(ready[0]);
  EXPECT_TRUE(AtomicPublishFile(target, [](const fs::path& t) { return WriteFileBytes(t, "mine"); }));
  EXPECT_EQ(ReadFileBytes(target), "mine");
}

TEST_F(AtomicFileTest, RuntimeFolderOthersMayWriteIsNotUsed) {
  // Lock files there could be planted or removed by others.
  ASSERT_EQ(::chmod(runtime_.c_str(), 0777), 0);
  EXPECT_NE(UserRuntimeFolder(), runtime_);
  ASSERT_EQ(::chmod(runtime_.c_str(), 0700), 0);
  EXPECT_EQ(UserRuntimeFolder(), runtime_);
}

// A runtime folder others may read or enter is not private either: only the
// user's own folder at mode 0700 is taken.
TEST_F(AtomicFileTest, RuntimeFolderMustBePrivate) {
  for (const mode_t mode : {0755, 0750, 0711, 0705}) {
    ASSERT_EQ(::chmod(runtime_.c_str(), mode), 0);
    EXPECT_NE(UserRuntimeFolder(), runtime_) << std::oct << mode;
  }
  ASSERT_EQ(::chmod(runtime_.c_str(), 0700), 0);
  EXPECT_EQ(UserRuntimeFolder(), runtime_);
}

TEST_F(AtomicFileTest, PrivateFolderChecks) {
  struct Case {
    const char* what;
    std::function<fs::path()> make;
    bool ok;
  };
  const Case cases[] = {
      {"created fresh", [&] { return dir_ / "fresh" / "deeper"; }, true},
      {"existing 0700",
       [&] {
         ::mkdir((dir_ / "mine").c_str(), 0700);
         return dir_ / "mine";
       },
       true},
      {"readable by others",
       [&] {
         ::mkdir((dir_ / "open").c_str(), 0700);
         ::chmod((dir_ / "open").c_str(), 0755);
         return dir_ / "open";
       },
       false},
      {"a link to a private folder",
       [&] {
         ::mkdir((dir_ / "behind").c_str(), 0700);
         fs::create_symlink(dir_ / "behind", dir_ / "link");
         return dir_ / "link";
       },
       false},
      {"a file",
       [&] {
         WriteFileBytes(dir_ / "file", "x");
         return dir_ / "file";
       },
       false},
  };
  for (const Case& c : cases) {
    const fs::path p = c.make();
    EXPECT_EQ(EnsurePrivateFolder(p), c.ok) << c.what;
  }
  struct stat st {};
  ASSERT_EQ(::lstat((dir_ / "fresh" / "deeper").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(::lstat((dir_ / "open").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "a folder failing the check is left alone";

  if (::geteuid() == 0) {
    ::mkdir((dir_ / "theirs").c_str(), 0700);
    ASSERT_EQ(::chown((dir_ / "theirs").c_str(), 12345, 12345), 0);
    EXPECT_FALSE(EnsurePrivateFolder(dir_ / "theirs")) << "owned by another user";
  }
}

TEST_F(AtomicFileTest, CommitRestoreAndCopy) {
  const fs::path target = dir_ / "t.txt";
  const fs::path temp = TempSiblingPath(target);

  // Commit to a missing target: moved in, no backup.
  WriteFileBytes(temp, "v1");
  ASSERT_TRUE(CommitTempFile(temp, target, BackupPath(target)));
  EXPECT_EQ(ReadFileBytes(target), "v1");
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_FALSE(fs::exists(BackupPath(target)));

  // Same content: temp removed, backup untouched (still absent).
  const fs::path temp2 = TempSiblingPath(target);
  WriteFileBytes(temp2, "v1");
  ASSERT_TRUE(CommitTempFile(temp2, target, dir_ / "elsewhere" / "t.bak"));
  EXPECT_FALSE(fs::exists(temp2));
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));

  // A temp that is gone fails and changes nothing.
  EXPECT_FALSE(CommitTempFile(dir_ / "gone.tmp-1.txt", target, BackupPath(target)));
  EXPECT_EQ(ReadFileBytes(target), "v1");

  // Restore from a copy; the source stays.
  const fs::path source = dir_ / "t.txt.bak";
  WriteFileBytes(source, "from backup");
  ASSERT_TRUE(RestoreFileFromCopy(source, target));
  EXPECT_EQ(ReadFileBytes(target), "from backup");
  EXPECT_EQ(ReadFileBytes(source), "from backup");
  EXPECT_FALSE(RestoreFileFromCopy(dir_ / "no-such-file", target));
  EXPECT_EQ(ReadFileBytes(target), "from backup");
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"t.txt", "t.txt.bak"}));

  ASSERT_TRUE(CopyFileCreatingFolders(source, dir_ / "a" / "b" / "copy.txt"));
  EXPECT_EQ(ReadFileBytes(dir_ / "a" / "b" / "copy.txt"), "from backup");
  EXPECT_FALSE(CopyFileCreatingFolders(dir_ / "a", dir_ / "c.txt"));  // a folder is not copied
}

TEST_F(AtomicFileTest, SameContent) {
  const std::string big(20000, 'q');
  std::string bigOff = big;
  bigOff.back() = 'r';
  WriteFileBytes(dir_ / "big1", big);
  WriteFileBytes(dir_ / "big2", big);
  WriteFileBytes(dir_ / "big3", bigOff);
  WriteFileBytes(dir_ / "short", "q");
  WriteFileBytes(dir_ / "empty1", "");
  WriteFileBytes(dir_ / "empty2", "");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"big1", "big2", true},     {"big1", "big3", false},    {"big1", "short", false},
      {"empty1", "empty2", true}, {"big1", "missing", false}, {"missing", "missing", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FilesHaveSameContent(dir_ / c.a, dir_ / c.b), c.same) << c.a << " " << c.b;
}

TEST_F(AtomicFileTest, Probes) {
  WriteFileBytes(dir_ / "file.txt", "x");
  fs::create_directory(dir_ / "folder");

  EXPECT_TRUE(CanWriteInFolder(dir_ / "folder"));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder")) << "the probe is removed";
  EXPECT_FALSE(CanWriteInFolder(dir_ / "file.txt"));
  EXPECT_FALSE(CanWriteInFolder(dir_ / "missing"));
  EXPECT_FALSE(CanWriteInFolder(""));

  EXPECT_TRUE(CanReplaceFile(dir_ / "file.txt"));
  EXPECT_TRUE(CanReplaceFile(dir_ / "missing.txt"));
  EXPECT_FALSE(CanReplaceFile(dir_ / "folder"));
  EXPECT_FALSE(CanReplaceFile(""));

  EXPECT_TRUE(FlushFileToDisk(dir_ / "file.txt"));
  EXPECT_EQ(FlushFileToDisk(dir_ / "missing.txt").code(), qz::ErrorCode::NotFound);
  EXPECT_EQ(FlushFileToDisk(dir_ / "folder").code(), qz::ErrorCode::InvalidArgument);

  const qz::Status moved = MoveFileIntoPlace(dir_ / "file.txt", dir_ / "folder");
  EXPECT_EQ(moved.code(), qz::ErrorCode::Io);
  EXPECT_EQ(moved.error().osError, EISDIR);
  EXPECT_TRUE(fs::exists(dir_ / "file.txt"));

  EXPECT_TRUE(RemoveFileIfPresent(dir_ / "missing.txt"));
  EXPECT_EQ(RemoveFileIfPresent(dir_ / "folder").code(), qz::ErrorCode::Io);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(RemoveFileIfPresent(dir_ / "file.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "file.txt"));
  EXPECT_EQ(SortedEntryNames(dir_), std::vector<std::string>{"folder"});
}

}  // namespace
