#include "foundation/json_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/json.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace qz::platform;

namespace {

using namespace qz::test;

constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

// Each test gets its own empty folder.
class JsonFolderTest : public TempFolderTest {
 protected:
  JsonFolderTest() : TempFolderTest("qz-jsondoc") {}
};

using JsonFileTest = JsonFolderTest;

TEST_F(JsonFileTest, ReadFileFailures) {
  fs::create_directory(dir_ / "folder");
  WriteFileBytes(dir_ / "eleven.json", "[1,2,3,4,5]");
  WriteFileBytes(dir_ / "empty.json", "");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.json").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::uint64_t limit;
    Json::CancelFn cancel;
    qz::ErrorCode code;
    std::string error;  // expected prefix
  };
  int calls = 0;
  const Case cases[] = {
      {"folder", kUnbounded, {}, qz::ErrorCode::InvalidArgument, "cannot open file"},
      {"pipe.json", kUnbounded, {}, qz::ErrorCode::InvalidArgument, "cannot open file"},  // never blocks on a FIFO
      {"missing.json", kUnbounded, {}, qz::ErrorCode::NotFound, "file not found"},
      {"eleven.json", 10, {}, qz::ErrorCode::TooLarge, "file exceeds the read size limit"},
      {"empty.json", kUnbounded, {}, qz::ErrorCode::Malformed, "unexpected end of input at byte 0"},
      {"eleven.json", kUnbounded, [] { return true; }, qz::ErrorCode::Canceled, "canceled"},
      // After the first chunk.
      {"eleven.json", kUnbounded, [&calls] { return ++calls > 1; }, qz::ErrorCode::Canceled, "canceled"},
  };
  for (const Case& c : cases) {
    Json out(7);
    const qz::Status read = Json::ReadFile(dir_ / c.name, &out, c.cancel, c.limit);
    EXPECT_EQ(read.code(), c.code) << c.name << ": " << read.message();
    EXPECT_EQ(read.message().substr(0, c.error.size()), c.error) << c.name;
    EXPECT_EQ(Json::Int64Or(&out, 0), 7) << c.name;
  }
  Json out;
  const qz::Status read = Json::ReadFile(dir_ / "eleven.json", &out, {}, 11);
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(Json::Size(&out), 5u);
}

TEST_F(JsonFileTest, WriteFileKeepsThePreviousVersion) {
  const fs::path path = dir_ / "settings.json";
  Json first = Json::Object();
  first.Set("volume", 3);
  ASSERT_TRUE(Json::WriteFile(path, first, 2));
  EXPECT_EQ(ReadFileBytes(path), Json::ToString(first, 2));

  Json second = Json::Object();
  second.Set("volume", 4);
  ASSERT_TRUE(Json::WriteFile(path, second, 0));
  EXPECT_EQ(ReadFileBytes(path), Json::ToString(second, 0));
  EXPECT_EQ(ReadFileBytes(BackupPath(path)), Json::ToString(first, 2));
  EXPECT_EQ(Json::WriteFile(dir_ / "no" / "such" / "folder.json", second, 0).code(), qz::ErrorCode::NotFound);
}

class JsonDocumentTest : public JsonFolderTest {
 protected:
  fs::path P() const { return dir_ / "doc.json"; }
  fs::path B() const { return dir_ / "doc.json.bak"; }
  JsonDocumentStatus Load(Json* out, const JsonUsabilityFn& usable = JsonUsabilityFn(),
                          const Json::CancelFn& cancel = Json::CancelFn()) {
    return ReadJsonDocument(P(), out, usable, cancel, kUnbounded);
  }
};

TEST_F(JsonDocumentTest, MissingAndLoaded) {
  Json out(7);
  JsonDocumentStatus s = Load(&out);
  EXPECT_EQ(s.outcome, JsonDocumentOutcome::Missing);
  EXPECT_TRUE(s.mainFile.ok());
  EXPECT_TRUE(SortedEntryNames(dir_).empty()) << "a missing document creates nothing";

  WriteFileBytes(P(), R"({"v":1})");
  WriteFileBytes(B(), "not json");
  s = Load(&out);
  EXPECT_EQ(s.outcome, JsonDocumentOutcome::Loaded);
  EXPECT_TRUE(s.mainFile.ok() && s.backupFile.ok());
  EXPECT_EQ(Json::Int64Or(Json::Member(&out, "v"), 0), 1);
  EXPECT_EQ(ReadFileBytes(B()), "not json") << "the backup is not consulted";

  EXPECT_EQ(ReadJsonDocument(P(), nullptr, JsonUsabilityFn(), {}, kUnbounded).outcome, JsonDocumentOutcome::Missing);
}

TEST_F(JsonDocumentTest, DamagedMainWithoutBackup) {
  WriteFileBytes(P(), "{broken");
  Json out(7);
  JsonDocumentStatus s = Load(&out);
  EXPECT_EQ(s.outcome, JsonDocumentOutcome::Unreadable);
  EXPECT_EQ(s.mainFile.code(), qz::ErrorCode::Malformed);
  EXPECT_NE(s.mainFile.message().find(" at byte "), std::string::npos) << s.mainFile.message();
  EXPECT_EQ(Json::Int64Or(&out, 0), 7);
  EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.unreadable"), "{broken");

  // Same damage again: nothing new is kept.
  EXPECT_EQ(Load(&out).outcome, JsonDocumentOutcome::Unreadable);
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.unreadable"}));

  // Other damage later: the first copy stays, the new bytes get a name of their own.
  WriteFileBytes(P(), "[oops");
  EXPECT_EQ(Load(&out).outcome, JsonDocumentOutcome::Unreadable);
  EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.unreadable"), "{broken");
  EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.unreadable-2"), "[oops");
  WriteFileBytes(P(), "{broken");
  EXPECT_EQ(Load(&out).outcome, JsonDocumentOutcome::Unreadable);
  WriteFileBytes(P(), "[oops");
  EXPECT_EQ(Load(&out).outcome, JsonDocumentOutcome::Unreadable);
  EXPECT_EQ(SortedEntryNames(dir_),
            (std::vector<std::string>{"doc.json", "doc.json.unreadable", "doc.json.unreadable-2"}));
}

TEST_F(JsonDocumentTest, FallsBackToTheBackupAndRestoresIt) {
  struct Case {
    const char* what;
    std::string main;
    JsonUsabilityFn usable;
    std::string error;  // empty: the reader's own message
  };
  const Case cases[] = {
      {"damaged main", "{broken", JsonUsabilityFn(), ""},
      {"refused main", R"({"v":99})",
       [](const Json& v) {
         return Json::Int64Or(Json::Member(&v, "v"), 0) < 10 ? JsonUsability::Usable : JsonUsability::Unusable;
       },
       "not usable by this version"},
  };
  for (const Case& c : cases) {
    for (const std::string& name : SortedEntryNames(dir_)) fs::remove(dir_ / name);
    WriteFileBytes(P(), c.main);
    WriteFileBytes(B(), R"({"v":1})");
    Json out;
    const JsonDocumentStatus s = Load(&out, c.usable);
    EXPECT_EQ(s.outcome, JsonDocumentOutcome::RestoredFromBackup) << c.what;
    EXPECT_EQ(s.mainFile.code(), qz::ErrorCode::Malformed) << c.what;
    if (c.error.empty()) {
      EXPECT_FALSE(s.mainFile.message().empty()) << c.what;
    } else {
      EXPECT_EQ(s.mainFile.message(), c.error) << c.what;
    }
    EXPECT_TRUE(s.backupFile.ok()) << c.what;
    EXPECT_EQ(Json::Int64Or(Json::Member(&out, "v"), 0), 1) << c.what;
    EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.unreadable"), c.main) << c.what;
    EXPECT_EQ(ReadFileBytes(P()), R"({"v":1})") << c.what;
    EXPECT_EQ(ReadFileBytes(B()), R"({"v":1})") << c.what;
    EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.bak", "doc.json.unreadable"}))
        << c.what;
  }
}

TEST_F(JsonDocumentTest, ANewerVersionsDocumentIsNeverReplacedByTheOlderBackup) {
  const std::string newer = R"({"format":3})";
  const std::string older = R"({"format":1})";
  WriteFileBytes(P(), newer);
  WriteFileBytes(B(), older);
  auto byFormat = [](const Json& v) {
    const std::int64_t format = Json::Int64Or(Json::Member(&v, "format"), 0);
    if (format > 2) return JsonUsability::TooNew;
    return format >= 1 ? JsonUsability::Usable : JsonUsability::Unusable;
  };
  Json out(7);
  JsonDocumentStatus s = ReadJsonDocument(P(), &out, JsonUsabilityFn(byFormat), {}, kUnbounded);
  EXPECT_EQ(s.outcome, JsonDocumentOutcome::TooNew);
  EXPECT_EQ(s.mainFile.code(), qz::ErrorCode::TooNew);
  EXPECT_EQ(s.mainFile.message(), kJsonDocumentTooNew);
  EXPECT_EQ(Json::Int64Or(&out, 0), 7) << "no older content handed out in its place";
  EXPECT_EQ(ReadFileBytes(P()), newer);
  EXPECT_EQ(ReadFileBytes(B()), older);
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.bak"}));

  // A damaged main file with a newer version's backup: the backup is not
  // put in its place either, and is reported.
  WriteFileBytes(P(), "{broken");
  WriteFileBytes(B(), newer);
  s = ReadJsonDocument(P(), &out, JsonUsabilityFn(byFormat), {}, kUnbounded);
  EXPECT_EQ(s.outcome, JsonDocumentOutcome::TooNew);
  EXPECT_EQ(s.backupFile.code(), qz::ErrorCode::TooNew);
  EXPECT_EQ(s.backupFile.message(), kJsonDocumentTooNew);
  EXPECT_EQ(s.mainFile.code(), qz::ErrorCode::Malformed);
  EXPECT_EQ(ReadFileBytes(P()), "{broken");
  EXPECT_EQ(ReadFileBytes(B()), newer);
  EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.unreadable"), "{broken");
  EXPECT_FALSE(fs::exists(dir_ / "doc.json.bak.unreadable"));
}

TEST_F(JsonDocumentTest, BothUnusable) {
  WriteFileBytes(P(), "{broken");
  WriteFileBytes(B(), "[also broken");
  Json out(7);
  const JsonDocumentStatus s = Load(&out);
  EXPECT_EQ(s.outcome, JsonDocumentOutcome::Unreadable);
  EXPECT_EQ(s.mainFile.code(), qz::ErrorCode::Malformed);
  EXPECT_FALSE(s.mainFile.message().empty());
  EXPECT_EQ(s.backupFile.code(), qz::ErrorCode::Malformed);
  EXPECT_FALSE(s.backupFile.message().empty());
  EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.unreadable"), "{broken");
  EXPECT_EQ(ReadFileBytes(dir_ / "doc.json.bak.unreadable"), "[also broken");
  EXPECT_EQ(ReadFileBytes(P()), "{broken");
}

TEST_F(JsonDocumentTest, CancelTouchesNothing) {
  WriteFileBytes(P(), "{broken");
  WriteFileBytes(B(), R"({"v":1})");
  struct Case {
    const char* what;
    Json::CancelFn cancel;
  };
  int calls = 0;
  const Case cases[] = {
      {"at once", [] { return true; }},
      // Canceled while the main file was read: no fallback to the backup.
      {"during the main read", [&calls] { return ++calls > 1; }},
  };
  for (const Case& c : cases) {
    Json out(7);
    const JsonDocumentStatus s = Load(&out, JsonUsabilityFn(), c.cancel);
    EXPECT_EQ(s.outcome, JsonDocumentOutcome::Canceled) << c.what;
    // Stopped before the main file was read, or while it was.
    EXPECT_TRUE(s.mainFile.ok() || s.mainFile.code() == qz::ErrorCode::Canceled) << c.what;
    EXPECT_EQ(Json::Int64Or(&out, 0), 7) << c.what;
    EXPECT_EQ(ReadFileBytes(P()), "{broken") << c.what;
    EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"doc.json", "doc.json.bak"})) << c.what;
  }
}

}  // namespace
