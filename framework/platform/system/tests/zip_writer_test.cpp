#include "platform/system/zip_writer.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <numeric>
#include <string>

#include "platform/system/byte_order.h"
#include "platform/system/crc32.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The CRC as the zip format defines it, one bit at a time.
std::uint32_t BitwiseCrc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(Crc32Test, MatchesTheBitwiseDefinitionAtEveryLengthAndSplit) {
  Bytes data(1000);
  std::uint32_t seed = 12345;
  for (std::uint8_t& b : data) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  EXPECT_EQ(Crc32(BytesOf("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32({}), 0u);
  for (std::size_t length : {1u, 7u, 8u, 9u, 63u, 1000u}) {
    const std::span<const std::uint8_t> part(data.data(), length);
    EXPECT_EQ(Crc32(part), BitwiseCrc32(part)) << length;
    const std::size_t half = length / 2;
    EXPECT_EQ(Crc32Update(Crc32(part.first(half)), part.subspan(half)), BitwiseCrc32(part)) << length;
  }
}

TEST(ZipDosTimeTest, PacksLocalTimeIntoTheMsDosFields) {
  struct Case {
    int year, month, day, hour, minute, second;
    std::uint16_t time, date;
  };
  const Case cases[] = {
      {2026, 12, 18, 5, 30, 59, 5 * 2048 + 30 * 32 + 29, 46 * 512 + 12 * 32 + 18},
      {1981, 1, 1, 0, 0, 0, 0, 1 * 512 + 32 + 1},
      {1980, 6, 15, 23, 59, 58, 23 * 2048 + 59 * 32 + 29, 6 * 32 + 15},
      {1970, 1, 2, 12, 0, 1, 12 * 2048, 32 + 2},  // before 1981: the year part is 0
  };
  for (const Case& c : cases) {
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    local.tm_hour = c.hour;
    local.tm_min = c.minute;
    local.tm_sec = c.second;
    const DosDateTime stamp = ToDosDateTime(local);
    EXPECT_EQ(stamp.time, c.time) << c.year;
    EXPECT_EQ(stamp.date, c.date) << c.year;
  }
}

// One entry as read back from the archive through its central directory.
struct ReadEntry {
  std::string name;
  std::uint16_t localFlags = 0, centralFlags = 0;
  std::uint32_t crc = 0, size = 0;
  Bytes data;
};

// Reads the archive the way an unzip program does: end record, central
// directory, then each local header; fails the test on any inconsistency.
std::vector<ReadEntry> ReadArchive(std::span<const std::uint8_t> zip, DosDateTime stamp) {
  std::vector<ReadEntry> entries;
  EXPECT_GE(zip.size(), 22u);
  if (zip.size() < 22) return entries;
  const std::size_t end = zip.size() - 22;
  EXPECT_EQ(LoadLe32(zip, end), 0x06054B50u);
  const std::uint16_t count = LoadLe16(zip, end + 10);
  EXPECT_EQ(LoadLe16(zip, end + 8), count);
  std::size_t at = LoadLe32(zip, end + 16);
  EXPECT_EQ(at + LoadLe32(zip, end + 12), end);
  for (std::uint16_t i = 0; i < count; ++i) {
    ReadEntry e;
    EXPECT_EQ(LoadLe32(zip, at), 0x02014B50u);
    e.centralFlags = LoadLe16(zip, at + 8);
    EXPECT_EQ(LoadLe16(zip, at + 10), 0);  // stored
    EXPECT_EQ(LoadLe16(zip, at + 12), stamp.time);
    EXPECT_EQ(LoadLe16(zip, at + 14), stamp.date);
    e.crc = LoadLe32(zip, at + 16);
    e.size = LoadLe32(zip, at + 24);
    EXPECT_EQ(LoadLe32(zip, at + 20), e.size);
    const std::uint16_t nameLength = LoadLe16(zip, at + 28);
    const std::size_t local = LoadLe32(zip, at + 42);
    e.name.assign(zip.begin() + at + 46, zip.begin() + at + 46 + nameLength);
    at += 46 + nameLength;
    EXPECT_EQ(LoadLe32(zip, local), 0x04034B50u);
    e.localFlags = LoadLe16(zip, local + 6);
    EXPECT_EQ(LoadLe32(zip, local + 14), e.crc);
    EXPECT_EQ(LoadLe16(zip, local + 26), nameLength);
    const std::size_t dataAt = local + 30 + nameLength;
    e.data.assign(zip.begin() + dataAt, zip.begin() + dataAt + e.size);
    entries.push_back(std::move(e));
  }
  return entries;
}

TEST(ZipArchiveTest, EmptyListIsTheEndRecordAlone) {
  const auto zip = BuildZipArchive({}, DosDateTime{});
  ASSERT_TRUE(zip);
  const Bytes expected = {0x50, 0x4B, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(*zip, expected);
}

TEST(ZipArchiveTest, EntriesReadBackWithTheirCrcSizesAndUtf8Names) {
  const DosDateTime stamp{0x1234, 0x5678};
  std::vector<ZipEntry> entries = {
      {"crash.log", BytesOf("report text\n")},
      {"empty.txt", {}},
      {"Br\xC3\xBC"
       "cke/\xE6\x97\xA5\xE6\x9C\xAC.dmp",
       BytesOf("registers")},
  };
  Bytes big(200000);
  std::iota(big.begin(), big.end(), std::uint8_t{0});
  entries.push_back({"big.bin", big});
  const auto zip = BuildZipArchive(entries, stamp);
  ASSERT_TRUE(zip);
  const std::vector<ReadEntry> read = ReadArchive(*zip, stamp);
  ASSERT_EQ(read.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(read[i].name, entries[i].name);
    EXPECT_EQ(read[i].data, entries[i].data);
    EXPECT_EQ(read[i].crc, BitwiseCrc32(entries[i].data));
    EXPECT_EQ(read[i].localFlags, 0x0800);
    EXPECT_EQ(read[i].centralFlags, 0x0800);
  }
  EXPECT_EQ(read[1].crc, 0u);
  EXPECT_EQ(read[1].size, 0u);
}

TEST(ZipArchiveTest, RefusesWhatTheClassicFormatCannotHold) {
  EXPECT_FALSE(BuildZipArchive(std::vector<ZipEntry>(65536), DosDateTime{}));
  EXPECT_TRUE(BuildZipArchive(std::vector<ZipEntry>(65535), DosDateTime{}));
  EXPECT_FALSE(BuildZipArchive(std::vector<ZipEntry>{{std::string(65536, 'n'), {}}}, DosDateTime{}));
  EXPECT_TRUE(BuildZipArchive(std::vector<ZipEntry>{{std::string(65535, 'n'), {}}}, DosDateTime{}));
}

class ZipWriterTest : public test::TempFolderTest {
 protected:
  ZipWriterTest() : TempFolderTest("zip") {}
};

// `unzip -t` checks every entry's CRC and the directory.
bool UnzipTestPasses(const std::filesystem::path& zip) {
  const std::string command = "unzip -tq '" + zip.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ZipWriterTest, PublishesAnArchiveUnzipAccepts) {
  const auto target = dir_ / "Crash Logs.zip";
  const std::vector<ZipEntry> entries = {
      {"a.log", BytesOf("one")}, {"\xC3\xA9t\xC3\xA9.txt", BytesOf("two")}, {"z", {}}};
  ASSERT_TRUE(WriteZip(target, entries));
  EXPECT_TRUE(UnzipTestPasses(target));
  const std::string bytes = test::ReadFileBytes(target);
  std::tm local{};
  const std::time_t now = std::time(nullptr);
  ASSERT_NE(::localtime_r(&now, &local), nullptr);
  // The stamp is the call's local date (the test does not run across midnight).
  const auto read = ReadArchive(BytesOf(bytes), DosDateTime{LoadLe16(BytesOf(bytes), 10), ToDosDateTime(local).date});
  EXPECT_EQ(read.size(), 3u);
}

TEST_F(ZipWriterTest, EmptyListWritesTwentyTwoBytes) {
  const auto target = dir_ / "empty.zip";
  ASSERT_TRUE(WriteZip(target, {}));
  EXPECT_EQ(test::ReadFileBytes(target), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST_F(ZipWriterTest, FailuresLeaveTheTargetUnchanged) {
  const auto target = dir_ / "logs.zip";
  ASSERT_TRUE(test::WriteFileBytes(target, "old"));
  const std::vector<ZipEntry> longName = {{std::string(65536, 'x'), BytesOf("data")}};
  EXPECT_FALSE(WriteZip(target, longName));
  EXPECT_EQ(test::ReadFileBytes(target), "old");

  // A cancel during the CRC of a large entry: the third 64 KiB block.
  const std::vector<ZipEntry> large = {{"large.bin", Bytes(1 << 20, 7)}};
  int asked = 0;
  EXPECT_FALSE(WriteZip(target, large, [&] { return ++asked > 3; }));
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(test::ReadFileBytes(target), "old");

  // A cancel while the archive is written to disk.
  int pieces = 0;
  const std::vector<ZipEntry> huge = {{"huge.bin", Bytes(3 << 20, 1)}};
  const int askedBeforeWriting = 1 + (3 << 20) / 65536 + 1;
  EXPECT_FALSE(WriteZip(target, huge, [&] { return ++pieces > askedBeforeWriting + 1; }));
  EXPECT_GT(pieces, askedBeforeWriting);
  EXPECT_EQ(test::ReadFileBytes(target), "old");
  EXPECT_EQ(test::SortedEntryNames(dir_), std::vector<std::string>{"logs.zip"});
}

TEST_F(ZipWriterTest, AFolderInTheWayIsAFailure) {
  const auto target = dir_ / "taken";
  std::filesystem::create_directory(target);
  EXPECT_FALSE(WriteZip(target, std::vector<ZipEntry>{{"a", BytesOf("b")}}));
  EXPECT_TRUE(std::filesystem::is_directory(target));
}

}  // namespace
}  // namespace qz::platform
