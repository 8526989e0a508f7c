// Project::Save: the model side of a save (name, path, stamp, modified flag,
// the document written) over the file side's safeguards: the lock against
// another process, the changed-on-disk check, the newer-version refusal and
// the ".bak" rotation.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "foundation/atomic_file.h"
#include "foundation/json.h"
#include "foundation/utf.h"
#include "project/effect_catalog.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/project_save_lock.h"
#include "project/recovery_copies.h"
#include "project/tests/graphic_definition_test_support.h"
#include "project/tests/model_test_support.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pn::project {
namespace {

using qz::platform::Json;
using qz::test::ReadFileBytes;
using qz::test::WriteFileBytes;

constexpr const char* kChangedOnDisk =
    "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both versions.";
constexpr const char* kNewerOnDisk =
    "The project file on disk was saved by a newer version of Video Vantrel. Use Save As... to save this project "
    "without replacing it.";

class ProjectSaveTest : public test::ProjectFileTest {
 protected:
  ProjectSaveTest() : project_(Project::CreateEmpty()) { project_.MutableData().modified = true; }

  // Saves the project: the code and sentence of a failure, the warning of a
  // success.
  bool Save(const fs::path& path) {
    const qz::Result<SaveReport> saved = project_.Save(path);
    code_ = saved.code();
    error_ = std::string(saved.message());
    warning_ = saved ? saved->warning : std::string();
    return saved.ok();
  }
  // What the writer makes of the project as it is now.
  std::string DocumentText() const { return Json::ToString(WriteProjectJson(project_)); }
  void Rename(std::u16string name) { project_.MutableData().name = std::move(name); }

  Project project_;
  qz::ErrorCode code_ = qz::ErrorCode::Ok;
  std::string error_;
  std::string warning_;
};

TEST_F(ProjectSaveTest, ASaveNamesTheProjectAfterTheFileAndStampsWhatItWrote) {
  const fs::path trip = dir_ / "Trip.vantrel";
  const Project before = project_;
  ASSERT_TRUE(Save(trip)) << error_;
  EXPECT_EQ(error_, "");
  EXPECT_EQ(warning_, "");
  const Project::Data& data = project_.GetData();
  EXPECT_EQ(data.name, u"Trip");
  EXPECT_EQ(data.path, qz::Utf8ToWide(trip.native()));
  EXPECT_FALSE(data.modified);
  // The file is the writer's compact text of the renamed project, nothing
  // more (no indentation, no line break at the end).
  const std::string text = ReadFileBytes(trip);
  EXPECT_EQ(text, DocumentText());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.find("\"name\":\"Trip\""), std::string::npos);
  EXPECT_TRUE(DiskStamp::SameFile(data.savedDocument, ReadDiskStamp(trip)));
  // Snapshots taken before the save keep what they had.
  EXPECT_EQ(before.GetData().name, u"Untitled Project");
  EXPECT_TRUE(before.GetData().path.empty());
  EXPECT_TRUE(before.GetData().modified);
}

TEST_F(ProjectSaveTest, RefusalsLeaveTheProjectAndTheFolderAsTheyWere) {
  struct Case {
    const char* what;
    fs::path path;
    bool breakInvariants;
    qz::ErrorCode code;
    const char* error;
  };
  const Case cases[] = {
      {"empty path", fs::path(), false, qz::ErrorCode::InvalidArgument, "A project path is required."},
      {"broken model", dir_ / "Broken.vantrel", true, qz::ErrorCode::Malformed,
       "The project violates model invariants."},
  };
  for (const Case& c : cases) {
    project_ = Project::CreateEmpty();
    project_.MutableData().modified = true;
    if (c.breakInvariants) project_.MutableData().activeSequenceId = 4242;  // no such sequence
    const Project before = project_;
    EXPECT_FALSE(Save(c.path)) << c.what;
    EXPECT_EQ(code_, c.code) << c.what;
    EXPECT_EQ(error_, c.error) << c.what;
    EXPECT_EQ(warning_, "") << c.what;
    EXPECT_EQ(project_.Block(), before.Block()) << c.what;  // not even detached
    EXPECT_TRUE(qz::test::SortedEntryNames(dir_).empty()) << c.what;
  }
}

TEST_F(ProjectSaveTest, TheBackupHoldsTheFirstSaveThenThePreviousOne) {
  const fs::path film = dir_ / "Film.vantrel";
  const fs::path bak = dir_ / "Film.vantrel.bak";
  ASSERT_TRUE(Save(film)) << error_;
  const std::string first = ReadFileBytes(film);
  EXPECT_EQ(ReadFileBytes(bak), first);

  project_.AddBin(u"Footage", 0);
  ASSERT_TRUE(Save(film)) << error_;
  const std::string second = ReadFileBytes(film);
  EXPECT_NE(second, first);
  EXPECT_EQ(second, DocumentText());
  EXPECT_EQ(ReadFileBytes(bak), first);

  project_.AddBin(u"Music", 0);
  ASSERT_TRUE(Save(film)) << error_;
  EXPECT_EQ(ReadFileBytes(bak), second);
  EXPECT_EQ(qz::test::SortedEntryNames(dir_), (std::vector<std::string>{"Film.vantrel", "Film.vantrel.bak"}));
}

TEST_F(ProjectSaveTest, SavingTheSameContentAgainDoesNotRewriteTheFile) {
  const fs::path film = dir_ / "Film.vantrel";
  ASSERT_TRUE(Save(film)) << error_;
  // An old time on both files shows whether either is written again.
  const auto old = fs::file_time_type::clock::now() - 24h;
  fs::last_write_time(film, old);
  fs::last_write_time(dir_ / "Film.vantrel.bak", old);
  project_.MutableData().modified = true;
  ASSERT_TRUE(Save(film)) << error_;
  EXPECT_FALSE(project_.GetData().modified);
  EXPECT_EQ(fs::last_write_time(film), old);
  EXPECT_EQ(fs::last_write_time(dir_ / "Film.vantrel.bak"), old);
}

TEST_F(ProjectSaveTest, AFileChangedOnDiskIsKeptAndSaveAsStampsTheNewFile) {
  const fs::path film = dir_ / "Film.vantrel";
  ASSERT_TRUE(Save(film)) << error_;
  ASSERT_TRUE(WriteFileBytes(film, "{\"another\":\"program\"}"));
  project_.AddBin(u"Footage", 0);
  const Project before = project_;
  EXPECT_FALSE(Save(film));
  EXPECT_EQ(code_, qz::ErrorCode::Changed);
  EXPECT_EQ(error_, kChangedOnDisk);
  EXPECT_EQ(ReadFileBytes(film), "{\"another\":\"program\"}");
  EXPECT_EQ(project_.Block(), before.Block());
  EXPECT_TRUE(project_.GetData().modified);

  const fs::path copy = dir_ / "Film copy.vantrel";
  ASSERT_TRUE(Save(copy)) << error_;
  EXPECT_EQ(project_.GetData().name, u"Film copy");
  EXPECT_EQ(project_.GetData().savedDocument.keyPath, CanonicalProjectPath(copy));
  EXPECT_EQ(ReadFileBytes(film), "{\"another\":\"program\"}");
  // Later saves go to the new file and are checked against it.
  project_.AddBin(u"Music", 0);
  EXPECT_TRUE(Save(copy)) << error_;
}

TEST_F(ProjectSaveTest, ADeletedFileIsSimplyWrittenAgain) {
  const fs::path film = dir_ / "Film.vantrel";
  ASSERT_TRUE(Save(film)) << error_;
  fs::remove(film);
  project_.AddBin(u"Footage", 0);
  ASSERT_TRUE(Save(film)) << error_;
  EXPECT_EQ(ReadFileBytes(film), DocumentText());
}

TEST_F(ProjectSaveTest, ABackupThatCannotBeMadeOnlyWarns) {
  const fs::path film = dir_ / "Film.vantrel";
  fs::create_directory(dir_ / "Film.vantrel.bak");
  ASSERT_TRUE(Save(film)) << error_;
  EXPECT_EQ(error_, "");
  EXPECT_EQ(warning_, "Saved, but no recovery backup could be written.");
  EXPECT_FALSE(project_.GetData().modified);
  EXPECT_EQ(project_.GetData().name, u"Film");
}

TEST_F(ProjectSaveTest, AFileOfANewerEditorIsNeverOverwritten) {
  struct Case {
    const char* what;
    std::string onDisk;
    bool refused;
  };
  // The sorted compact form every editor writes ends in the version; other
  // layouts are parsed whole.
  const Case cases[] = {
      {"compact, newer", test::ProjectText("Film", 16), true},
      {"compact, far newer", test::ProjectText("Film", 900), true},
      {"beyond 64 bits", "{\"bins\":[],\"version\":123456789012345678901234567890}", true},
      {"spaced out, newer", "{ \"bins\": [],\n  \"version\" : 16 }\n", true},
      {"version first, newer", "{\"version\":16,\"bins\":[],\"name\":\"Film\"}", true},
      {"indented, newer", "{\n  \"version\": 20,\n  \"name\": \"Film\"\n}\n", true},
      {"compact, same version", test::ProjectText("Film", 15), false},
      {"compact, older", test::ProjectText("Film", 3), false},
      {"nested version only", "{\"bins\":[],\"x\":{\"version\":16}}", false},
      {"string version", "{\"bins\":[],\"version\":\"16\"}", false},
      {"not JSON", "\"version\":16} cut off", false},
      {"empty file", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DeclaresNewerProjectVersion(c.onDisk), c.refused);
    const fs::path film = dir_ / "Film.vantrel";
    fs::remove(film);
    fs::remove(dir_ / "Film.vantrel.bak");
    ASSERT_TRUE(WriteFileBytes(film, c.onDisk));
    project_ = Project::CreateEmpty();
    project_.MutableData().modified = true;
    // Saved over as the project's own file (a stamp that vouches for it, as
    // a recovery copy of the file would give) and as a Save As target.
    for (const bool stamped : {true, false}) {
      project_.MutableData().savedDocument = stamped ? ReadDiskStamp(film) : DiskStamp{};
      const bool saved = Save(film);
      EXPECT_EQ(saved, !c.refused) << "stamped " << stamped;
      if (c.refused) {
        EXPECT_EQ(code_, qz::ErrorCode::TooNew);
        EXPECT_EQ(error_, kNewerOnDisk);
        EXPECT_EQ(ReadFileBytes(film), c.onDisk);
        EXPECT_FALSE(fs::exists(dir_ / "Film.vantrel.bak"));
        EXPECT_TRUE(project_.GetData().modified);
      } else {
        EXPECT_EQ(ReadFileBytes(film), DocumentText());
        ASSERT_TRUE(WriteFileBytes(film, c.onDisk));
      }
    }
  }
}

// A project with something in every collection of the document: media (with
// a relative path), long sequences, effects, a used and an unused graphic
// definition, a caption style, bins, text that needs escaping.
Project RichProjectWithClips(const fs::path& folder, int clipsPerTrack) {
  using test::kSecond;
  Project project = Project::CreateEmpty();
  project.MutableData().name = u"R\u00e9sum\u00e9 \"cut\" \u6771\u4eac";
  const std::uint64_t footage = project.AddBin(u"Footage \"A\"", 0)->id;
  project.AddBin(u"Music", footage);
  std::vector<std::uint64_t> media;
  for (int m = 0; m < 3; ++m) {
    MediaItem item;
    item.path = qz::Utf8ToWide((folder / "media" / ("shot " + std::to_string(m) + ".mp4")).native());
    item.name = u"Shot\t" + qz::Utf8ToWide(std::to_string(m));
    item.videoStreams = 1;
    item.audioStreams = 1;
    item.duration = 600 * kSecond;
    media.push_back((*project.AddMediaItem(item, m == 0 ? 0 : footage))->id);
  }
  project.AddCaptionStyle(CaptionStyle());
  GraphicDefinition used = test::ValidGraphicDefinition();
  used.id = 0;
  used.presetId = "used";
  const std::uint64_t usedId = project.AddGraphicDefinition(used)->id;
  GraphicDefinition unused = test::ValidGraphicDefinition();
  unused.id = 0;
  unused.presetId = "unused";
  project.AddGraphicDefinition(unused);
  for (int s = 0; s < 2; ++s) {
    Sequence sequence;
    sequence.MutableData().name = u"Sequence " + qz::Utf8ToWide(std::to_string(s + 1));
    const std::uint64_t video = project.NewId();
    const std::uint64_t audio = project.NewId();
    sequence.AddVideoTrack(video, u"V1");
    sequence.AddAudioTrack(audio, u"A1");
    for (int i = 0; i < clipsPerTrack; ++i) {
      Clip clip = test::MakeClip(project.NewId(), i * kSecond, kSecond, ClipKind::Video, media[i % media.size()]);
      clip.name = u"Clip \u00e9 " + qz::Utf8ToWide(std::to_string(i));
      clip.effects.push_back(MakeEffect(static_cast<EffectType>(1 + i % 5), project.NewId()));
      clip.opacity.AddKey(0, 0.25, qz::Interpolation::Linear);
      sequence.FindMutableTrack(video)->AppendClip(clip);
    }
    if (s == 1) {
      Clip graphic = test::MakeClip(project.NewId(), clipsPerTrack * kSecond, kSecond, ClipKind::Graphic);
      graphic.graphic.definitionId = usedId;
      sequence.FindMutableTrack(video)->AppendClip(graphic);
    }
    project.MutableData().activeSequenceId = project.AddSequence(sequence, footage)->Id();
  }
  return project;
}

TEST_F(ProjectSaveTest, TheFileIsTheWritersDocumentByteForByte) {
  // Small records, and a sequence far longer than one piece of text.
  for (const int clips : {3, 3000}) {
    SCOPED_TRACE(clips);
    project_ = RichProjectWithClips(dir_, clips);
    ASSERT_TRUE(project_.CheckInvariants());
    const fs::path film = dir_ / ("Rich " + std::to_string(clips) + ".vantrel");
    ASSERT_TRUE(Save(film)) << error_;
    const std::string text = ReadFileBytes(film);
    EXPECT_EQ(text, DocumentText());
    EXPECT_NE(text.find("\"graphicDefinitions\":[{"), std::string::npos);
    EXPECT_EQ(text.find("\"unused\""), std::string::npos);
    EXPECT_TRUE(DiskStamp::SameFile(project_.GetData().savedDocument, MakeDiskStamp(film, text)));

    // A recovery copy is the same document with "recovery" among its
    // members; it and "name" lead, the others follow in the document's
    // order: byte for byte the document's text with the two moved to the
    // front.
    const qz::Result<RecoveryCopyInfo> copied = project_.WriteRecoveryCopy(dir_ / "Autosave", 5);
    ASSERT_TRUE(copied) << copied.message();
    const RecoveryCopyInfo& info = *copied;
    const Json document = WriteProjectJson(project_);
    const Json recovery = MakeRecoveryMetadata(film, info.savedAtUtcMilliseconds, 5);
    const std::string name = "\"name\":" + Json::ToString(*Json::Member(&document, project_document_keys::kName));
    std::string rest = Json::ToString(document);
    const std::size_t at = rest.find("," + name + ",");
    ASSERT_NE(at, std::string::npos);
    rest.erase(at, name.size() + 1);
    EXPECT_EQ(ReadFileBytes(info.path),
              "{" + name + ",\"recovery\":" + Json::ToString(recovery) + "," + rest.substr(1));
  }
}

// A child process that holds the project file's save lock until it is told
// to go, then exits without releasing it (as a crashed editor would). The
// destructor tells it to go and reaps it, so a failed check cannot leave it
// running.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& project) {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(go) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      auto* held = new ProjectSaveLock(project, 0ms);  // deliberately never released
      char c = held->acquired() ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(go[0], &c, 1);  // a byte, or end of file when the parent closes
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c = 0;
    holding_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return holding_; }
  // Lets the child exit and waits for it.
  void Release() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool holding_ = false;
};

TEST_F(ProjectSaveTest, AnotherProcessSavingTheFileMakesTheSaveWaitAndGiveUp) {
  const fs::path film = dir_ / "Film.vantrel";
  ASSERT_TRUE(Save(film)) << error_;
  const std::string saved = ReadFileBytes(film);
  project_.AddBin(u"Footage", 0);
  const Project before = project_;
  {
    LockHolder other(dir_ / "." / "Film.vantrel");
    ASSERT_TRUE(other.holding());
    // The save waits its full five seconds for the lock, then gives up.
    EXPECT_FALSE(Save(film));
    EXPECT_EQ(code_, qz::ErrorCode::Busy);
    EXPECT_EQ(error_, "Another Video Vantrel instance is saving this project. Try again.");
    EXPECT_EQ(ReadFileBytes(film), saved);
    EXPECT_EQ(project_.Block(), before.Block());
  }
  // The holder ended without releasing: the lock is free again.
  ASSERT_TRUE(Save(film)) << error_;
  EXPECT_EQ(ReadFileBytes(film), DocumentText());
  EXPECT_EQ(ReadFileBytes(dir_ / "Film.vantrel.bak"), saved);
}

}  // namespace
}  // namespace pn::project
