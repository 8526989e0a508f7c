// Writing recovery copies: the safe file name (capped so long project names
// never exceed a file name's 255 bytes), the numbered path, the copy's
// content, and listing and pruning what Project::WriteRecoveryCopy wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/json.h"
#include "foundation/utf.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/recovery_copies.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;

namespace pn::project {
namespace {

using qz::platform::Json;
using qz::test::ReadFileBytes;
using qz::test::SortedEntryNames;
using qz::test::WriteFileBytes;

std::u16string Repeat(std::u16string_view unit, int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

TEST(RecoveryCopyNames, SafeProjectFileNameKeepsLettersDigitsSpacesDashesAndUnderscores) {
  struct Case {
    std::u16string name;
    std::u16string safe;
  };
  const Case cases[] = {
      {u"Trip: Day 1/2", u"Trip_ Day 1_2"},
      {u"Ünïcödé Café-Épreuve_3", u"Ünïcödé Café-Épreuve_3"},
      {u"東京 2024", u"東京 2024"},
      {u"a\tb\nc.d\\e*f?g\"h<i>j|k", u"a_b_c_d_e_f_g_h_i_j_k"},
      {u"..", u"__"},
      {u"Trailing   ", u"Trailing"},
      {u"   ", u"Untitled Project"},
      {u"", u"Untitled Project"},
      {u"Tab\t", u"Tab_"},
      // A surrogate pair is two units that are no letters by themselves.
      {u"Party \U0001F389", u"Party __"},
      {u"no\u00A0break", u"no_break"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SafeProjectFileName(c.name), c.safe) << qz::WideToUtf8(c.name);
  }
}

TEST(RecoveryCopyNames, LongNamesAreCutAtACharacterBoundary) {
  struct Case {
    const char* what;
    std::u16string name;
    std::size_t bytes;  // of the safe name's UTF-8
  };
  const Case cases[] = {
      {"one-byte letters", Repeat(u"a", 300), 100},
      {"two-byte letters", Repeat(u"é", 300), 100},
      {"three-byte letters", Repeat(u"東", 300), 99},  // a 34th would make 102
      {"mixed widths", u"a" + Repeat(u"東", 300), 100},
      {"pairs become underscores", Repeat(u"\U0001F389", 300), 100},
      {"a space at the cut is trimmed", Repeat(u"a", 99) + u" tail", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string safe = SafeProjectFileName(c.name);
    const std::string utf8 = qz::WideToUtf8(safe);
    EXPECT_EQ(utf8.size(), c.bytes);
    // Whole characters only: the bytes decode back to the same text.
    EXPECT_EQ(qz::Utf8ToWide(utf8), safe);
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
  }
}

class RecoveryCopyWriteTest : public test::ProjectFileTest {
 protected:
  RecoveryCopyWriteTest() : project_(Project::CreateEmpty()) {}
  fs::path Folder() const { return dir_ / "Autosave"; }
  // Writes a copy of `project`: `info_` gets what was written (and changes
  // only then), `code_` and `error_` why not.
  bool WriteCopy(const Project& project, const fs::path& folder, std::uint64_t revision) {
    const qz::Result<RecoveryCopyInfo> written = project.WriteRecoveryCopy(folder, revision);
    code_ = written.code();
    error_ = std::string(written.message());
    if (written) info_ = *written;
    return written.ok();
  }

  Project project_;
  RecoveryCopyInfo info_;
  qz::ErrorCode code_ = qz::ErrorCode::Ok;
  std::string error_;
};

// The copies a scan listed; a failed scan fails the test and lists none.
using test::Listed;

TEST_F(RecoveryCopyWriteTest, PathTakesTheFirstFreeNumberThenOverflow) {
  const fs::path folder = Folder();
  fs::create_directory(folder);
  EXPECT_EQ(RecoveryCopyPath(folder, u"Trip: Day 1/2", 1700000000000, 42),
            folder / "Trip_ Day 1_2-1700000000000-r42.vantrel");
  EXPECT_EQ(RecoveryCopyPath(folder, u"   ", 5, 0), folder / "Untitled Project-5-r0.vantrel");
  EXPECT_EQ(RecoveryCopyPath(folder, u"X", -7, 18446744073709551615u), folder / "X--7-r18446744073709551615.vantrel");

  ASSERT_TRUE(WriteFileBytes(folder / "X-1700000000000-r42.vantrel", "taken"));
  EXPECT_EQ(RecoveryCopyPath(folder, u"X", 1700000000000, 42), folder / "X-1700000000000-r42-1.vantrel");
  // A dangling link and a folder take their names too.
  fs::create_symlink(dir_ / "nowhere", folder / "X-1700000000000-r42-1.vantrel");
  fs::create_directory(folder / "X-1700000000000-r42-2.vantrel");
  EXPECT_EQ(RecoveryCopyPath(folder, u"X", 1700000000000, 42), folder / "X-1700000000000-r42-3.vantrel");
  for (int n = 3; n <= 999; ++n) {
    ASSERT_TRUE(WriteFileBytes(folder / ("X-1700000000000-r42-" + std::to_string(n) + ".vantrel"), ""));
  }
  EXPECT_EQ(RecoveryCopyPath(folder, u"X", 1700000000000, 42), folder / "X-1700000000000-r42-overflow.vantrel");
}

TEST_F(RecoveryCopyWriteTest, ACopyIsTheDocumentWithRecoveryMetadataAndLeavesTheProjectAlone) {
  project_.MutableData().name = u"Trip: Day 1/2";
  project_.MutableData().path = u"/videos/Trip.vantrel";
  project_.MutableData().modified = true;
  project_.AddBin(u"Footage", 0);
  const Project before = project_;
  // Missing parents are made.
  const fs::path folder = dir_ / "data" / "Autosave";
  ASSERT_TRUE(WriteCopy(project_, folder, 42)) << error_;
  EXPECT_EQ(project_.Block(), before.Block());

  EXPECT_EQ(info_.path.parent_path(), folder);
  const std::string name = info_.path.filename().native();
  const std::string prefix = "Trip_ Day 1_2-" + std::to_string(info_.savedAtUtcMilliseconds) + "-r42";
  EXPECT_EQ(name, prefix + ".vantrel");
  EXPECT_GT(info_.savedAtUtcMilliseconds, 1700000000000);
  EXPECT_EQ(info_.sourcePath, fs::path("/videos/Trip.vantrel"));
  EXPECT_EQ(info_.projectName, u"Trip: Day 1/2");
  EXPECT_EQ(info_.documentRevision, 42u);

  Json expected = WriteProjectJson(project_);
  expected.Set(recovery_keys::kRecovery,
               MakeRecoveryMetadata("/videos/Trip.vantrel", info_.savedAtUtcMilliseconds, 42));
  // The same document, its name and metadata first (so that a listing of
  // copies reads only the beginning of each).
  const std::string text = ReadFileBytes(info_.path);
  Json read;
  ASSERT_TRUE(Json::Parse(text, &read));
  EXPECT_EQ(Json::ToString(read), Json::ToString(expected));
  const std::string leading =
      "{\"name\":\"Trip: Day 1/2\",\"recovery\":" + Json::ToString(*Json::Member(&expected, recovery_keys::kRecovery)) +
      ",";
  EXPECT_EQ(text.substr(0, leading.size()), leading);
  EXPECT_EQ(SortedEntryNames(folder), (std::vector<std::string>{name}));

  // A never-saved project's copy names no source.
  Project fresh = Project::CreateEmpty();
  ASSERT_TRUE(WriteCopy(fresh, folder, 0)) << error_;
  EXPECT_TRUE(info_.sourcePath.empty());
  Json written;
  ASSERT_TRUE(Json::Parse(ReadFileBytes(info_.path), &written));
  EXPECT_EQ(Json::StringOr(Json::Member(Json::Member(&written, "recovery"), "sourcePath"), "x"), "");
  EXPECT_EQ(info_.path.filename().native().rfind("Untitled Project-", 0), 0u) << info_.path;
}

TEST_F(RecoveryCopyWriteTest, RefusalsWriteNothing) {
  ASSERT_TRUE(WriteFileBytes(dir_ / "a-file", "x"));
  struct Case {
    const char* what;
    fs::path folder;
    bool breakInvariants;
    qz::ErrorCode code;
    const char* error;
  };
  constexpr const char* kNotCreated = "The recovery directory could not be created.";
  const Case cases[] = {
      {"no folder", fs::path(), false, qz::ErrorCode::InvalidArgument, "A recovery directory is required."},
      {"a file in the folder's place", dir_ / "a-file", false, qz::ErrorCode::Io, kNotCreated},
      {"below a file", dir_ / "a-file" / "Autosave", false, qz::ErrorCode::Io, kNotCreated},
      {"broken model", Folder(), true, qz::ErrorCode::Malformed, "The project violates model invariants."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    if (c.breakInvariants) project.MutableData().activeSequenceId = 4242;
    info_.documentRevision = 7;
    EXPECT_FALSE(WriteCopy(project, c.folder, 1));
    EXPECT_EQ(code_, c.code);
    EXPECT_EQ(error_, c.error);
    EXPECT_EQ(info_.documentRevision, 7u);
  }
  EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"a-file"}));
}

TEST_F(RecoveryCopyWriteTest, LongProjectNamesStillGetACopy) {
  struct Case {
    const char* what;
    std::u16string name;
  };
  const Case cases[] = {
      {"ASCII", Repeat(u"Long name ", 60)},
      {"accented", Repeat(u"Répétition ", 60)},
      {"CJK", Repeat(u"長い名前", 100)},
      {"emoji", Repeat(u"\U0001F3AC", 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    project_.MutableData().name = c.name;
    ASSERT_TRUE(WriteCopy(project_, Folder(), 123456789)) << error_;
    EXPECT_TRUE(fs::is_regular_file(info_.path));
    EXPECT_LE(info_.path.filename().native().size(), 160u);
    EXPECT_EQ(info_.projectName, c.name);
    // The full name is kept inside the copy.
    Json written;
    ASSERT_TRUE(Json::Parse(ReadFileBytes(info_.path), &written));
    EXPECT_EQ(Json::WideStringOr(Json::Member(&written, "name"), u""), c.name);
  }
}

TEST_F(RecoveryCopyWriteTest, WrittenCopiesAreListedNewestFirstAndPrunedToTheKeepCount) {
  project_.MutableData().name = u"Film";
  std::vector<fs::path> written;
  for (std::uint64_t revision = 1; revision <= 4; ++revision) {
    ASSERT_TRUE(WriteCopy(project_, Folder(), revision)) << error_;
    written.push_back(info_.path);
  }
  // Four distinct files even when written within one millisecond.
  EXPECT_EQ(SortedEntryNames(Folder()).size(), 4u);

  const std::vector<RecoveryCopyInfo> listed = Listed(ScanRecoveryCopies(Folder(), 20));
  ASSERT_EQ(listed.size(), 4u);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].documentRevision, 4u - i);
    EXPECT_EQ(listed[i].path, written[3 - i]);
    EXPECT_EQ(listed[i].projectName, u"Film");
  }
  const std::vector<RecoveryCopyInfo> kept = Listed(ScanRecoveryCopies(Folder(), 2));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].path, written[3]);
  EXPECT_EQ(kept[1].path, written[2]);
  EXPECT_FALSE(fs::exists(written[0]));
  EXPECT_FALSE(fs::exists(written[1]));
  EXPECT_EQ(SortedEntryNames(Folder()).size(), 2u);
}

TEST_F(RecoveryCopyWriteTest, RevisionsBeyondTheSignedRangeReadBack) {
  ASSERT_TRUE(WriteCopy(project_, Folder(), 18446744073709551615u)) << error_;
  const std::vector<RecoveryCopyInfo> listed = Listed(ScanRecoveryCopies(Folder(), 20));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].documentRevision, 18446744073709551615u);
}

// Needs the project document reader and the bin reader.
TEST_F(RecoveryCopyWriteTest, ACopyReadsBackAsTheSameProject) {
  project_.MutableData().name = u"Film";
  project_.MutableData().path = qz::Utf8ToWide((dir_ / "Film.vantrel").native());
  project_.AddBin(u"Footage", 0);
  ASSERT_TRUE(WriteCopy(project_, Folder(), 9)) << error_;
  Project read;
  const qz::Result<RecoveryCopyRead> copy = ReadRecoveryCopy(info_.path, ProjectDocumentReaderInto(&read));
  ASSERT_TRUE(copy) << copy.message();
  const RecoveryCopyInfo& readInfo = copy->info;
  EXPECT_EQ(read.GetData().name, u"Film");
  EXPECT_EQ(read.GetData().path, project_.GetData().path);
  EXPECT_TRUE(read.GetData().modified);
  EXPECT_EQ(Json::ToString(WriteProjectJson(read)), Json::ToString(WriteProjectJson(project_)));
  EXPECT_EQ(readInfo.documentRevision, 9u);
  EXPECT_EQ(readInfo.path, info_.path);
}

}  // namespace
}  // namespace pn::project
