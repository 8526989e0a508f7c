#include "foundation/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>
#include <utility>

#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace qz::platform;

namespace {

using namespace qz::test;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

class FileIoTest : public TempFolderTest {
 protected:
  FileIoTest() : TempFolderTest("qz-file-io") {}
};

// True when `fd` names an open descriptor of this process.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST_F(FileIoTest, UniqueFdClosesOnceAndHandsOver) {
  WriteFileBytes(dir_ / "f", "x");
  int raw = -1;
  {
    UniqueFd fd(::open((dir_ / "f").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    raw = fd.get();
    UniqueFd moved = std::move(fd);
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(moved.get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw)) << "closed when its owner went";

  UniqueFd kept(::open((dir_ / "f").c_str(), O_RDONLY | O_CLOEXEC));
  raw = kept.release();
  EXPECT_FALSE(kept.valid());
  EXPECT_TRUE(IsOpen(raw)) << "release gives the descriptor up without closing it";
  UniqueFd again(raw);
  EXPECT_TRUE(again.Close());
  EXPECT_FALSE(IsOpen(raw));
  EXPECT_TRUE(again.Close()) << "nothing held: nothing to report";
}

TEST_F(FileIoTest, ReadWholeFileBoundsAndCodes) {
  const std::string big(100000, 'b');
  WriteFileBytes(dir_ / "big", big);
  WriteFileBytes(dir_ / "empty", "");
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::uint64_t limit;
    qz::ErrorCode code;
    const char* message;
  };
  const Case cases[] = {
      {"big", big.size() - 1, qz::ErrorCode::TooLarge, "file exceeds the read size limit"},
      {"missing", kNoLimit, qz::ErrorCode::NotFound, "file not found"},
      {"missing/below", kNoLimit, qz::ErrorCode::NotFound, "file not found"},
      {"folder", kNoLimit, qz::ErrorCode::InvalidArgument, "cannot open file"},
      {"pipe", kNoLimit, qz::ErrorCode::InvalidArgument, "cannot open file"},  // never blocks on a FIFO
  };
  for (const Case& c : cases) {
    const qz::Result<std::string> read = ReadWholeFile(dir_ / c.name, c.limit);
    EXPECT_EQ(read.code(), c.code) << c.name;
    EXPECT_EQ(read.message(), c.message) << c.name;
  }
  struct Good {
    const char* name;
    std::uint64_t limit;
    std::string content;
  };
  const Good goods[] = {{"big", big.size(), big}, {"big", kNoLimit, big}, {"empty", 0, ""}};
  for (const Good& g : goods) {
    const qz::Result<std::string> read = ReadWholeFile(dir_ / g.name, g.limit);
    ASSERT_TRUE(read) << g.name << ": " << read.message();
    EXPECT_EQ(*read, g.content) << g.name;
  }
}

TEST_F(FileIoTest, ReadWholeFileOfAFileWithoutAKnownSize) {
  // The system reports size 0 for its own files: the content is read anyway,
  // and the bound still holds.
  const qz::Result<std::string> status = ReadWholeFile("/proc/self/status", kNoLimit);
  ASSERT_TRUE(status) << status.message();
  EXPECT_NE(status->find("Pid:"), std::string::npos);
  EXPECT_EQ(ReadWholeFile("/proc/self/status", 4).code(), qz::ErrorCode::TooLarge);
}

TEST_F(FileIoTest, ReadWholeFileAsksTheCancellationPerChunk) {
  WriteFileBytes(dir_ / "big", std::string(20000, 'c'));
  int calls = 0;
  const qz::Result<std::string> stopped = ReadWholeFile(dir_ / "big", kNoLimit, [&calls] { return ++calls > 2; });
  EXPECT_EQ(stopped.code(), qz::ErrorCode::Canceled);
  EXPECT_EQ(stopped.message(), "canceled");
  EXPECT_EQ(calls, 3) << "before the open and after each of the first two chunks";
  calls = 0;
  const qz::Result<std::string> whole = ReadWholeFile(dir_ / "big", kNoLimit, [&calls] {
    ++calls;
    return false;
  });
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 20000u);
  EXPECT_EQ(calls, 4) << "before the open and after each of three chunks of 8192 bytes";
}

TEST_F(FileIoTest, ReadsAndWritesThroughADescriptor) {
  const fs::path path = dir_ / "rw";
  {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    ASSERT_TRUE(WriteAll(fd.get(), "0123456789"));
    ASSERT_TRUE(fd.Close());
  }
  qz::Result<OpenedFile> opened = OpenFileForReading(path);
  ASSERT_TRUE(opened) << opened.message();
  EXPECT_EQ(opened->size, 10u);
  char buffer[4];
  const qz::Result<std::size_t> tail = ReadFullyAt(opened->fd.get(), 8, buffer);
  ASSERT_TRUE(tail);
  EXPECT_EQ(std::string(buffer, *tail), "89") << "short at the end of the file";
  qz::Result<std::size_t> head = ReadFully(opened->fd.get(), buffer);
  ASSERT_TRUE(head);
  EXPECT_EQ(std::string(buffer, *head), "0123") << "pread leaves the position alone";

  UniqueFd readOnly(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const qz::Status refused = WriteAll(readOnly.get(), "x");
  EXPECT_EQ(refused.code(), qz::ErrorCode::Io);
  EXPECT_EQ(refused.error().osError, EBADF);
  UniqueFd writeOnly(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  EXPECT_EQ(ReadFully(writeOnly.get(), buffer).code(), qz::ErrorCode::Io);
}

}  // namespace
