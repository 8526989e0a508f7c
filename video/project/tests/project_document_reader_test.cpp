// The project document reader as a whole: the gate and its sentences, the
// ladder of older versions, the clip timing repair, bins and their freeform
// boards, opening files (with the ".bak" fall-back and recovery copies), and
// a whole project written and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/app_folders.h"
#include "foundation/atomic_file.h"
#include "foundation/json.h"
#include "foundation/utf.h"
#include "project/bin.h"
#include "project/clip_time.h"
#include "project/effect_catalog.h"
#include "project/effect_document.h"
#include "project/mask_document.h"
#include "project/mask_editing.h"
#include "project/project_document.h"
#include "project/project_migration.h"
#include "project/recovery_copies.h"
#include "project/tests/document_test_json.h"
#include "project/tests/model_test_support.h"
#include "project/title_document.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;

namespace pn::project {
namespace {

using qz::platform::Json;
using qz::test::ReadFileBytes;
using qz::test::WriteFileBytes;
using test::CutTransition;
using test::kSecond;
using test::MakeClip;
using test::MakeTrack;

constexpr const char* kRootBin = R"({"id":1,"name":"Project","mediaIds":[],"sequenceIds":[],"childBinIds":[]})";

std::string NewerMessage() {
  return "This project was saved by a newer version of Video Vantrel. Update " +
         qz::WideToUtf8(qz::ui::DefaultAppDescriptor().displayName) + " to open it.";
}

// A document with empty collections and one root bin; `extra` is spliced in
// as further root members (each followed by a comma).
std::string Document(std::string_view version, std::string_view extra = {}) {
  return std::string("{") + std::string(extra) + "\"bins\":[" + kRootBin +
         "],\"media\":[],\"sequences\":[],\"version\":" + std::string(version) + "}";
}

using test::Parse;

// A project the reader must not touch on failure.
Project SentinelProject() {
  Project project = Project::CreateEmpty();
  project.MutableData().name = u"Sentinel";
  return project;
}

// --- the gate --------------------------------------------------------------

TEST(ProjectDocumentReaderGate, RefusesWithTheExactSentence) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const std::string tooOld = "This project was saved by a version of Video Vantrel that is too old to open here.";
  const std::string missing = "The project is missing a required collection.";
  const Case cases[] = {
      {"array root", "[1,2]", "The project root is not an object."},
      {"text root", "\"project\"", "The project root is not an object."},
      {"no version", R"({"bins":[{}],"media":[],"sequences":[]})", "The project does not declare a version."},
      {"version 15.0", Document("15.0"), "The project does not declare a version."},
      {"version as text", Document("\"15\""), "The project does not declare a version."},
      {"version null", Document("null"), "The project does not declare a version."},
      {"version 16", Document("16"), NewerMessage()},
      {"version 9000", Document("9000"), NewerMessage()},
      {"version 0", Document("0"), tooOld},
      {"version -3", Document("-3"), tooOld},
      // An unsigned value beyond the signed range reads as 0.
      {"version 2^64-1", Document("18446744073709551615"), tooOld},
      {"no bins", R"({"media":[],"sequences":[],"version":15})", missing},
      {"no media", std::string(R"({"bins":[)") + kRootBin + R"(],"sequences":[],"version":15})", missing},
      {"media an object", std::string(R"({"bins":[)") + kRootBin + R"(],"media":{},"sequences":[],"version":15})",
       missing},
      {"sequences null", std::string(R"({"bins":[)") + kRootBin + R"(],"media":[],"sequences":null,"version":15})",
       missing},
      {"bins empty", R"({"bins":[],"media":[],"sequences":[],"version":15})", "The project has no root bin."},
      {"definitions null", Document("15", R"("graphicDefinitions":null,)"), "Graphic definitions must be an array."},
      {"definitions an object", Document("15", R"("graphicDefinitions":{},)"), "Graphic definitions must be an array."},
      {"styles a number", Document("15", R"("captionStyles":3,)"), "Caption styles must be an array."},
      {"active sequence negative", Document("15", R"("activeSequenceId":-1,)"),
       "A sequence has a negative id, which is not an id."},
      {"active sequence too large", Document("15", R"("activeSequenceId":281474976710657,)"),
       "A sequence has an id outside the range a project can hold."},
      {"bin without id",
       R"({"bins":[{"mediaIds":[],"sequenceIds":[],"childBinIds":[]}],"media":[],)"
       R"("sequences":[],"version":15})",
       "A bin has an invalid id."},
      // The bin names a sequence the document does not hold.
      {"dangling bin reference",
       R"({"bins":[{"id":1,"mediaIds":[],"sequenceIds":[7],"childBinIds":[]}],"media":[],"sequences":[],)"
       R"("version":15})",
       "The project violates model invariants."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json root = Parse(c.text);
    Project project = SentinelProject();
    const Project before = project;
    std::string error = "stale";
    EXPECT_FALSE(ReadProjectDocument(root, "/films/Cut.vantrel", &project, &error));
    EXPECT_EQ(error, c.error);
    // The caller's project is left exactly as it was.
    EXPECT_EQ(project.Block(), before.Block());
  }
}

TEST(ProjectDocumentReaderGate, ANewerDocumentIsRefusedBeforeAnyCollectionIsLookedAt) {
  // Nothing but the version: a newer editor may have changed everything else.
  Project project = SentinelProject();
  std::string error;
  EXPECT_FALSE(ReadProjectDocument(Parse(R"({"version":16})"), "/a.vantrel", &project, &error));
  EXPECT_EQ(error, NewerMessage());
}

TEST(ProjectDocumentReaderGate, AProjectDestinationIsRequired) {
  std::string error;
  EXPECT_FALSE(ReadProjectDocument(Parse(Document("15")), "/a.vantrel", nullptr, &error));
  EXPECT_EQ(error, "The project root is not an object.");
}

TEST(ProjectDocumentReaderGate, EveryVersionFromOneToFifteenOpens) {
  for (int version = 1; version <= 15; ++version) {
    SCOPED_TRACE(version);
    Project project;
    std::int32_t read = 0;
    bool migrated = true;
    bool removed = true;
    std::string error;
    ASSERT_TRUE(ReadProjectDocument(Parse(Document(std::to_string(version))), "/a.vantrel", &project, &error, nullptr,
                                    nullptr, &read, &migrated, &removed))
        << error;
    EXPECT_EQ(read, version);
    // Nothing to migrate in an empty project.
    EXPECT_FALSE(migrated);
    EXPECT_FALSE(removed);
  }
}

// --- what a minimal document reads as -----------------------------------------

TEST(ProjectDocumentReaderRoot, NamePathStampAndDefaults) {
  struct Case {
    const char* what;
    std::string extra;
    std::u16string name;
  };
  const Case cases[] = {
      {"no name", "", u"Untitled Project"},
      {"name not text", R"("name":5,)", u"Untitled Project"},
      {"named", R"("name":"Épisode 1",)", u"Épisode 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = SentinelProject();
    project.MutableData().modified = true;
    std::string error = "stale";
    ASSERT_TRUE(ReadProjectDocument(Parse(Document("15", c.extra)), "/films/Épisode.vantrel", &project, &error))
        << error;
    EXPECT_EQ(error, "stale");  // success leaves the caller's text alone
    const Project::Data& data = project.GetData();
    EXPECT_EQ(data.name, c.name);
    EXPECT_EQ(data.path, u"/films/Épisode.vantrel");
    EXPECT_FALSE(data.modified);
    EXPECT_FALSE(data.savedDocument.valid);  // only opening a file stamps it
    EXPECT_EQ(data.activeSequenceId, 0u);
    ASSERT_EQ(project.Bins().size(), 1u);
    EXPECT_EQ(project.Bins()[0].name, u"Project");
    EXPECT_TRUE(project.Media().empty());
    EXPECT_TRUE(project.Sequences().empty());
    EXPECT_TRUE(project.GraphicDefinitions().empty());
    EXPECT_TRUE(project.CaptionStyles().empty());
  }
}

TEST(ProjectDocumentReaderRoot, TheEditorStampIsReportedAndJudged) {
  struct Case {
    const char* what;
    std::string extra;
    BuildStamp stamp;
    bool newer;
  };
  const Case cases[] = {
      {"this build",
       R"("editorBuild":"2026-12-06T02:09:05","editorBuildNumber":10110,"editorProduct":"videovantrel",)"
       R"("editorVersion":"1.1.1",)",
       {"2026-12-06T02:09:05", "videovantrel", 10110, "1.1.1"},
       false},
      {"a newer build",
       R"("editorBuildNumber":10111,"editorProduct":"videovantrel",)",
       {"", "videovantrel", 10111, ""},
       true},
      {"another product",
       R"("editorBuildNumber":99999,"editorProduct":"VideoVantrel",)",
       {"", "VideoVantrel", 99999, ""},
       false},
      {"ill-typed members",
       R"("editorBuild":7,"editorBuildNumber":"10111","editorProduct":"videovantrel",)",
       {"", "videovantrel", 0, ""},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project;
    BuildStamp stamp;
    std::string error;
    ASSERT_TRUE(ReadProjectDocument(Parse(Document("15", c.extra)), "/a.vantrel", &project, &error, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, &stamp))
        << error;
    EXPECT_EQ(stamp, c.stamp);
    OpenReport report;
    stamp.CopyToReport(report);
    EXPECT_EQ(report.editorBuild, c.stamp.editorBuild);
    EXPECT_EQ(report.editorProduct, c.stamp.editorProduct);
    EXPECT_EQ(report.editorBuildNumber, c.stamp.editorBuildNumber);
    EXPECT_EQ(report.editorVersion, c.stamp.editorVersion);
    EXPECT_EQ(report.savedByNewerEditor, c.newer);
  }
}

TEST(ProjectDocumentReaderRoot, IdsReadRaiseTheCounter) {
  Project project;
  std::string error;
  ASSERT_TRUE(ReadProjectDocument(
      Parse(R"({"bins":[{"id":5000,"mediaIds":[],"sequenceIds":[],"childBinIds":[]}],"media":[],"sequences":[],)"
            R"("version":15})"),
      "/a.vantrel", &project, &error))
      << error;
  EXPECT_EQ(project.NewId(), 5001u);
}

// An active sequence id that names nothing is no reason to refuse the project;
// it reads as none, which the project check and every later edit accept.
TEST(ProjectDocumentReaderRoot, AnActiveSequenceThatIsGoneReadsAsNone) {
  Project project;
  std::string error;
  ASSERT_TRUE(ReadProjectDocument(Parse(Document("15", R"("activeSequenceId":42,)")), "/a.vantrel", &project, &error))
      << error;
  EXPECT_EQ(project.GetData().activeSequenceId, 0u);
  EXPECT_TRUE(project.CheckInvariants());
}

TEST(ProjectDocumentReaderRoot, MissingOrEmptyOptionalCollectionsRead) {
  // A missing "graphicDefinitions" or "captionStyles" reads as none.
  Project project;
  std::string error;
  EXPECT_TRUE(ReadProjectDocument(Parse(Document("15")), "/a.vantrel", &project, &error)) << error;
  EXPECT_TRUE(ReadProjectDocument(Parse(Document("15", R"("captionStyles":[],"graphicDefinitions":[],)")), "/a.vantrel",
                                  &project, &error))
      << error;
}

// --- the words and small entry points ----------------------------------------

TEST(ProjectDocumentWords, AlignmentWordsAreExact) {
  struct Case {
    const char* word;
    std::optional<std::int32_t> text, vertical;
  };
  const Case cases[] = {
      {"left", 0, std::nullopt},        {"center", 1, std::nullopt},
      {"right", 2, std::nullopt},       {"justify", 3, std::nullopt},
      {"top", std::nullopt, 0},         {"middle", std::nullopt, 1},
      {"bottom", std::nullopt, 2},      {"Center", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::int32_t text = 77;
    std::int32_t vertical = 77;
    EXPECT_EQ(ParseTextAlignment(c.word, &text), c.text.has_value());
    EXPECT_EQ(text, c.text.value_or(77));
    EXPECT_EQ(ParseVerticalAlignment(c.word, &vertical), c.vertical.has_value());
    EXPECT_EQ(vertical, c.vertical.value_or(77));
  }
}

TEST(ProjectDocumentWords, EntryPointsForTheAgentTools) {
  // Only the members of the parameter's kind: none for a number, nor the
  // gradient of a gradient parameter.
  struct ExtrasCase {
    std::int32_t kind;
    const char* expected;
  };
  for (const ExtrasCase& c :
       {ExtrasCase{kParameterNumber, "{}"}, ExtrasCase{kParameterGradient, "{}"},
        ExtrasCase{kParameterText, R"({"text":"Hello"})"},
        ExtrasCase{kParameterReference, R"({"reference":7,"referenceName":"Hello","referenceScope":3})"}}) {
    EffectParameter parameter;
    parameter.kind = c.kind;
    parameter.text = u"Hello";
    parameter.reference = 7;
    parameter.referenceScope = 3;
    EXPECT_EQ(Json::ToString(EffectParameterExtrasJson(parameter)), c.expected) << c.kind;
  }

  Mask mask;
  EXPECT_EQ(Json::ToString(MaskJsonWithPayload(mask)), Json::ToString(WriteMask(mask, true)));
  EXPECT_EQ(Json::ToString(MaskJsonWithoutPayload(mask)), Json::ToString(WriteMask(mask, false)));

  for (std::int32_t kind : {0, 3, 18, 19, -1}) EXPECT_EQ(TitleAnimationKindWord(kind), TitleAnimationKindKey(kind));
}

// --- bins --------------------------------------------------------------------

Bin ReadBinOrFail(std::string_view text, Project& project) {
  Bin bin;
  std::string error;
  const Json value = Parse(text);
  EXPECT_TRUE(ReadBin(&value, &bin, project, &error)) << error << " in " << text;
  return bin;
}

TEST(BinReader, AWrittenBinReadsBackEqual) {
  Bin bin;
  bin.id = 9;
  bin.name = u"Interviews — day 2";
  bin.parentId = 1;
  bin.mediaIds = {2};
  bin.sequenceIds = {8, 7};
  bin.childBinIds = {5};
  bin.iconOrder = {7, 5, 2, 8};
  bin.manualIconOrder = true;
  bin.freeformItems = {{5, 0, 0, FreeformItemSize::Small}, {2, -184, 136, FreeformItemSize::Large}};
  bin.freeformLayouts = {{u"Wide", {{2, 10, 20, FreeformItemSize::Medium}}}, {u"Empty", {}}};
  bin.activeFreeformLayout = u"Wide";

  Project project;
  Bin read = ReadBinOrFail(Json::ToString(WriteBinJson(bin)), project);
  EXPECT_EQ(read, bin);
  // The bin and every id it lists raise the counter.
  EXPECT_EQ(project.NewId(), 10u);
}

TEST(BinReader, Defaults) {
  Project project;
  // No icon order: child bins, then sequences, then media.
  const Bin bin = ReadBinOrFail(R"({"id":3,"mediaIds":[2],"sequenceIds":[7,8],"childBinIds":[5]})", project);
  EXPECT_EQ(bin.iconOrder, (std::vector<std::uint64_t>{5, 7, 8, 2}));
  EXPECT_EQ(bin.name, u"");
  EXPECT_EQ(bin.parentId, 0u);
  EXPECT_FALSE(bin.manualIconOrder);
  EXPECT_TRUE(bin.freeformItems.empty());
  EXPECT_TRUE(bin.freeformLayouts.empty());
  EXPECT_EQ(bin.activeFreeformLayout, u"");
  // An empty icon order stays empty.
  EXPECT_TRUE(ReadBinOrFail(R"({"id":3,"mediaIds":[2],"sequenceIds":[],"childBinIds":[],"iconOrder":[]})", project)
                  .iconOrder.empty());
}

TEST(BinReader, RefusesWithTheExactSentence) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"not an object", "[]", "Expected a bin object."},
      {"id 0", R"({"id":0,"mediaIds":[],"sequenceIds":[],"childBinIds":[]})", "A bin has an invalid id."},
      {"id absent", R"({"mediaIds":[],"sequenceIds":[],"childBinIds":[]})", "A bin has an invalid id."},
      {"id negative", R"({"id":-2,"mediaIds":[],"sequenceIds":[],"childBinIds":[]})",
       "A bin has a negative id, which is not an id."},
      {"id too large", R"({"id":281474976710657,"mediaIds":[],"sequenceIds":[],"childBinIds":[]})",
       "A bin has an id outside the range a project can hold."},
      {"parent negative", R"({"id":2,"parentId":-1,"mediaIds":[],"sequenceIds":[],"childBinIds":[]})",
       "A bin parent has a negative id, which is not an id."},
      {"no media list", R"({"id":2,"sequenceIds":[],"childBinIds":[]})", "Bin references must be arrays."},
      {"child bins an object", R"({"id":2,"mediaIds":[],"sequenceIds":[],"childBinIds":{}})",
       "Bin references must be arrays."},
      {"icon order null", R"({"id":2,"mediaIds":[],"sequenceIds":[],"childBinIds":[],"iconOrder":null})",
       "Bin references must be arrays."},
      {"reference 0", R"({"id":2,"mediaIds":[0],"sequenceIds":[],"childBinIds":[]})",
       "A bin contains an invalid reference."},
      {"reference as text", R"({"id":2,"mediaIds":["4"],"sequenceIds":[],"childBinIds":[]})",
       "A bin contains an invalid reference."},
      {"reference too large", R"({"id":2,"mediaIds":[],"sequenceIds":[281474976710657],"childBinIds":[]})",
       "A bin reference has an id outside the range a project can hold."},
      {"items an object", R"({"id":2,"mediaIds":[],"sequenceIds":[],"childBinIds":[],"freeformItems":{}})",
       "Freeform items must be an array."},
      {"bad item", R"({"id":2,"mediaIds":[],"sequenceIds":[],"childBinIds":[],"freeformItems":[{"x":1}]})",
       "A Freeform item contains invalid metadata."},
      {"layouts text", R"({"id":2,"mediaIds":[],"sequenceIds":[],"childBinIds":[],"freeformLayouts":"Wide"})",
       "Freeform layouts must be an array."},
      {"layout text", R"({"id":2,"mediaIds":[],"sequenceIds":[],"childBinIds":[],"freeformLayouts":["Wide"]})",
       "A Freeform layout is invalid."},
      {"layout without items",
       R"({"id":2,"mediaIds":[],"sequenceIds":[],"childBinIds":[],"freeformLayouts":[{"name":"Wide"}]})",
       "A Freeform layout is invalid."},
      {"layout with a bad item",
       R"({"id":2,"mediaIds":[],"sequenceIds":[],"childBinIds":[],"freeformLayouts":[{"items":[7]}]})",
       "Expected a Freeform item object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project;
    Bin bin;
    bin.id = 99;
    std::string error;
    const Json value = Parse(c.text);
    EXPECT_FALSE(ReadBin(&value, &bin, project, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(bin.id, 99u);                  // untouched
    EXPECT_EQ(project.GetData().nextId, 0);  // nothing of a failed bin is noted
  }
  Project project;
  std::string error;
  EXPECT_FALSE(ReadBin(nullptr, nullptr, project, &error));
  EXPECT_EQ(error, "Expected a bin object.");
}

TEST(FreeformItemReader, AcceptsAndRefuses) {
  struct Case {
    const char* text;
    std::optional<FreeformItem> item;  // none: refused
    const char* error;
  };
  constexpr const char* kMeta = "A Freeform item contains invalid metadata.";
  const Case cases[] = {
      {R"({"itemId":12,"x":-40,"y":96})", FreeformItem{12, -40, 96, FreeformItemSize::Medium}, ""},
      {R"({"itemId":12,"x":2147483647,"y":-2147483648,"size":"large"})",
       FreeformItem{12, 2147483647, -2147483647 - 1, FreeformItemSize::Large}, ""},
      {R"({"itemId":3,"size":"small"})", FreeformItem{3, 0, 0, FreeformItemSize::Small}, ""},
      {R"({"itemId":3,"size":null})", FreeformItem{3, 0, 0, FreeformItemSize::Medium}, ""},
      // A size that is not text reads as the default word.
      {R"({"itemId":3,"size":2})", FreeformItem{3, 0, 0, FreeformItemSize::Medium}, ""},
      // Only 0 is refused; a negative id keeps its bits.
      {R"({"itemId":-5})", FreeformItem{static_cast<std::uint64_t>(-5), 0, 0, FreeformItemSize::Medium}, ""},
      {R"({"itemId":4.6,"x":1.5})", FreeformItem{5, 2, 0, FreeformItemSize::Medium}, ""},
      {R"({"itemId":12,"x":2147483648})", std::nullopt, kMeta},
      {R"({"itemId":12,"y":-2147483649})", std::nullopt, kMeta},
      {R"({"itemId":12,"x":3000000000})", std::nullopt, kMeta},
      {R"({"itemId":0})", std::nullopt, kMeta},
      {R"({"x":1,"y":1})", std::nullopt, kMeta},
      {R"({"itemId":"12"})", std::nullopt, kMeta},
      {R"({"itemId":12,"size":"Large"})", std::nullopt, kMeta},
      {R"({"itemId":12,"size":"huge"})", std::nullopt, kMeta},
      {"12", std::nullopt, "Expected a Freeform item object."},
      {"null", std::nullopt, "Expected a Freeform item object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FreeformItem item{77, 1, 1, FreeformItemSize::Small};
    const FreeformItem before = item;
    std::string error;
    const Json value = Parse(c.text);
    EXPECT_EQ(ReadFreeformItem(&value, &item, &error), c.item.has_value());
    if (c.item) {
      EXPECT_EQ(item, *c.item);
    } else {
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(item, before);
    }
  }
  std::string error;
  const Json value = Parse(R"({"itemId":1})");
  EXPECT_FALSE(ReadFreeformItem(&value, nullptr, &error));
  EXPECT_EQ(error, "Expected a Freeform item object.");
}

// A freeform tile is not an id of the project: a huge one must not use up
// the counter.
TEST(FreeformItemReader, TileIdsAreNotNotedInTheCounter) {
  Project project;
  const Bin bin = ReadBinOrFail(
      R"({"id":3,"mediaIds":[],"sequenceIds":[],"childBinIds":[],"freeformItems":[{"itemId":-5},{"itemId":9000}]})",
      project);
  ASSERT_EQ(bin.freeformItems.size(), 2u);
  EXPECT_EQ(project.NewId(), 4u);
}

// --- clip timing repair --------------------------------------------------------

constexpr std::int64_t kTenth = kSecond / 10;

// A project with one 30 fps sequence whose first video track holds `clips`.
Project ProjectWithClips(std::initializer_list<Clip> clips, qz::Rational rate = {30, 1}) {
  Project project = Project::CreateEmpty();
  Sequence sequence;
  sequence.MutableData().frameRate = rate;
  sequence.MutableTrackList(kTrackVideo).push_back(MakeTrack(100, kTrackVideo, clips));
  project.AddSequence(sequence, 0);
  return project;
}

const Clip& FirstClip(const Project& project, std::size_t position = 0) {
  return project.Sequences()[0].GetData().videoTracks[0].ClipAt(position);
}

TEST(ProjectMigrationRepair, ClipTimingCases) {
  struct Case {
    const char* what;
    Clip clip;
    std::optional<std::int64_t> nextStart;  // a clip after it
    std::int32_t repaired, trimmed;
    qz::Rational rate;
    bool reverse;
    std::int64_t sourceIn, sourceOut, duration, fadeIn, fadeOut;
  };
  std::vector<Case> cases;
  {
    Clip c = MakeClip(1, 0, kSecond);
    c.speed.rate = {-1, 2};
    // At half speed the 1 s span lasts 2 s.
    cases.push_back({"negative numerator", c, std::nullopt, 1, 0, {1, 2}, true, 0, kSecond, 2 * kSecond, 0, 0});
  }
  {
    Clip c = MakeClip(1, 0, kSecond);
    c.speed.rate = {1, -1};
    c.speed.reverse = true;
    cases.push_back({"negative denominator", c, std::nullopt, 1, 0, {1, 1}, false, 0, kSecond, kSecond, 0, 0});
  }
  {
    // The lowest numerator has no positive counterpart: it saturates. So
    // fast a clip gives no duration to compare with.
    Clip c = MakeClip(1, 0, kSecond);
    c.speed.rate = {std::numeric_limits<std::int64_t>::min(), 1};
    cases.push_back({"lowest numerator",
                     c,
                     std::nullopt,
                     1,
                     0,
                     {std::numeric_limits<std::int64_t>::max(), 1},
                     true,
                     0,
                     kSecond,
                     kSecond,
                     0,
                     0});
  }
  {
    Clip c = MakeClip(1, 0, kSecond);
    c.speed.rate = {-1, -1};
    cases.push_back({"both negative", c, std::nullopt, 1, 0, {1, 1}, false, 0, kSecond, kSecond, 0, 0});
  }
  {
    Clip c = MakeClip(1, 0, kSecond);
    c.timelineDuration = kSecond / 2;
    cases.push_back({"too short, nothing after", c, std::nullopt, 1, 0, {1, 1}, false, 0, kSecond, kSecond, 0, 0});
    cases.push_back({"too short, room after", c, kSecond, 1, 0, {1, 1}, false, 0, kSecond, kSecond, 0, 0});
    cases.push_back(
        {"too short, next clip at 0.6 s", c, 6 * kTenth, 1, 1, {1, 1}, false, 0, 6 * kTenth, 6 * kTenth, 0, 0});
    c.speed.reverse = true;
    cases.push_back(
        {"reversed, next clip at 0.6 s", c, 6 * kTenth, 1, 1, {1, 1}, true, 4 * kTenth, kSecond, 6 * kTenth, 0, 0});
    c.speed.reverse = false;
    c.animatedImage.cycleDuration = kSecond;
    c.speed.reverse = true;
    // An animated image keeps its in point even when reversed.
    cases.push_back(
        {"reversed cycle, next clip at 0.6 s", c, 6 * kTenth, 1, 1, {1, 1}, true, 0, 6 * kTenth, 6 * kTenth, 0, 0});
  }
  {
    Clip c = MakeClip(1, 0, 4 * kSecond);
    c.fadeIn = 3 * kSecond;
    c.fadeOut = 3 * kSecond;
    cases.push_back({"overlapping fades",
                     c,
                     std::nullopt,
                     1,
                     0,
                     {1, 1},
                     false,
                     0,
                     4 * kSecond,
                     4 * kSecond,
                     2 * kSecond,
                     2 * kSecond});
  }
  {
    Clip c = MakeClip(1, 0, 4 * kSecond);
    c.fadeIn = kSecond;
    cases.push_back({"consistent", c, 5 * kSecond, 0, 0, {1, 1}, false, 0, 4 * kSecond, 4 * kSecond, kSecond, 0});
  }
  {
    // A zero speed part gives no duration to compare with.
    Clip c = MakeClip(1, 0, kSecond);
    c.speed.rate = {0, 1};
    c.timelineDuration = kSecond / 2;
    cases.push_back({"zero speed", c, std::nullopt, 0, 0, {0, 1}, false, 0, kSecond, kSecond / 2, 0, 0});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project =
        c.nextStart ? ProjectWithClips({c.clip, MakeClip(2, *c.nextStart, kSecond)}) : ProjectWithClips({c.clip});
    std::int32_t trimmed = -1;
    EXPECT_EQ(RepairClipTiming(project, &trimmed), c.repaired);
    EXPECT_EQ(trimmed, c.trimmed);
    const Clip& clip = FirstClip(project);
    EXPECT_EQ(clip.speed.rate.numerator, c.rate.numerator);
    EXPECT_EQ(clip.speed.rate.denominator, c.rate.denominator);
    EXPECT_EQ(clip.speed.reverse, c.reverse);
    EXPECT_EQ(clip.sourceIn, c.sourceIn);
    EXPECT_EQ(clip.sourceOut, c.sourceOut);
    EXPECT_EQ(clip.timelineDuration, c.duration);
    EXPECT_EQ(clip.fadeIn, c.fadeIn);
    EXPECT_EQ(clip.fadeOut, c.fadeOut);
    EXPECT_EQ(clip.timelineStart, 0);
  }
}

TEST(ProjectMigrationRepair, AConsistentProjectIsLeftShared) {
  Project project = ProjectWithClips({MakeClip(1, 0, kSecond), MakeClip(2, kSecond, kSecond)});
  const Project snapshot = project;
  std::int32_t trimmed = -1;
  EXPECT_EQ(RepairClipTiming(project, &trimmed), 0);
  EXPECT_EQ(trimmed, 0);
  EXPECT_EQ(project.Block(), snapshot.Block());
  EXPECT_EQ(RepairClipTiming(project, nullptr), 0);
}

TEST(ProjectMigrationRepair, ARepairDoesNotReachIntoASharedSnapshot) {
  Clip slow = MakeClip(1, 0, kSecond);
  slow.speed.rate = {-1, 1};
  Project project = ProjectWithClips({slow});
  const Project snapshot = project;
  EXPECT_EQ(RepairClipTiming(project, nullptr), 1);
  EXPECT_TRUE(FirstClip(project).speed.reverse);
  EXPECT_FALSE(FirstClip(snapshot).speed.reverse);
  EXPECT_EQ(FirstClip(snapshot).speed.rate.numerator, -1);
}

TEST(ProjectMigrationRepair, TracksAreVisitedInEveryListAndSequence) {
  Clip broken = MakeClip(1, 0, kSecond);
  broken.timelineDuration = kSecond / 2;
  Project project = Project::CreateEmpty();
  for (int s = 0; s < 2; ++s) {
    Sequence sequence;
    sequence.MutableData().frameRate = {25, 1};
    Clip video = broken, audio = broken, transcript = broken;
    video.id = 10 + s * 3;
    audio.id = 11 + s * 3;
    audio.kind = ClipKind::Audio;
    transcript.id = 12 + s * 3;
    transcript.kind = ClipKind::Transcript;
    sequence.MutableTrackList(kTrackVideo).push_back(MakeTrack(20 + s * 3, kTrackVideo, {video}));
    sequence.MutableTrackList(kTrackAudio).push_back(MakeTrack(21 + s * 3, kTrackAudio, {audio}));
    sequence.MutableTrackList(kTrackTranscript).push_back(MakeTrack(22 + s * 3, kTrackTranscript, {transcript}));
    project.AddSequence(sequence, 0);
  }
  EXPECT_EQ(RepairClipTiming(project, nullptr), 6);
  for (const Sequence& sequence : project.Sequences()) {
    for (const Track* track : sequence.AllTracks()) EXPECT_EQ(track->ClipAt(0).timelineDuration, kSecond);
  }
}

// --- the graphic audio migration ------------------------------------------------

GraphicParameterDefinition Parameter(std::string id, std::int32_t type) {
  GraphicParameterDefinition parameter;
  parameter.id = std::move(id);
  parameter.label = u"Label";
  parameter.type = type;
  parameter.defaultValue.type = type;
  return parameter;
}

GraphicParameterValue Value(std::int32_t type) {
  GraphicParameterValue value;
  value.type = type;
  if (type == kGraphicSound) value.sound = "whoosh";
  if (type == kGraphicText) value.text = u"Hello";
  return value;
}

// A definition with a sound parameter and a sound cue, a graphic clip on V1
// that overrides the sound and plays it on a track, and the audio clip it
// hosts on A1 (linked to it), followed by an ordinary audio clip that a
// crossfade joins to the hosted one.
struct GraphicAudioProject {
  test::SmallProject small;
  std::uint64_t definitionId = 0;
  std::uint64_t graphicId = 0, hostedId = 0, plainId = 0;

  explicit GraphicAudioProject(bool withBinding) {
    Project& project = small.project;
    GraphicDefinition definition;
    definition.presetId = "lower-third";
    definition.sourceHash = std::string(64, 'a');
    definition.name = u"Lower third";
    definition.defaultDuration = 4 * kSecond;
    definition.parameters = {Parameter("title", kGraphicText), Parameter("music", kGraphicSound)};
    GraphicSoundCue cue;
    cue.id = "hit";
    cue.name = u"Hit";
    cue.soundId = "whoosh";
    cue.parameterId = "music";
    definition.sounds = {cue};
    if (withBinding) {
      definition.bindings = {{"title", "text1", "text", 1, 0}, {"music", "text1", "sound", 1, 0}};
    }
    definitionId = project.AddGraphicDefinition(definition)->id;

    graphicId = project.NewId();
    hostedId = project.NewId();
    plainId = project.NewId();
    Clip graphic = MakeClip(graphicId, 0, 2 * kSecond, ClipKind::Graphic);
    graphic.graphic.definitionId = definitionId;
    graphic.graphic.overrides = {{"music", Value(kGraphicSound)}, {"title", Value(kGraphicText)}};
    graphic.graphicAudioOnTrack = true;
    graphic.linkGroupId = 77;
    Clip hosted = MakeClip(hostedId, 0, 2 * kSecond, ClipKind::Audio);
    hosted.graphicHostId = graphicId;
    hosted.linkGroupId = 77;
    Clip plain = MakeClip(plainId, 2 * kSecond, 2 * kSecond, ClipKind::Audio);

    Sequence* sequence = project.FindMutableSequence(small.sequenceId);
    sequence->FindMutableTrack(small.videoTrackId)->AppendClip(graphic);
    Track* audio = sequence->FindMutableTrack(small.audioTrackId);
    audio->AppendClip(hosted);
    audio->AppendClip(plain);
    test::AddTransition(*audio, CutTransition(project.NewId(), hostedId, plainId, 2 * kSecond, kSecond / 2,
                                              kAlignCentered, kConstantPowerCrossfade));
    project.MutableData().modified = false;
  }
};

TEST(ProjectMigrationGraphicAudio, RemovesTheOldWayOfGivingGraphicsASound) {
  GraphicAudioProject fixture(true);
  Project& project = fixture.small.project;
  const Project before = project;
  EXPECT_TRUE(RemoveLegacyGraphicAudio(project));

  const GraphicDefinition& definition = *project.FindGraphicDefinition(fixture.definitionId);
  EXPECT_TRUE(definition.sounds.empty());
  ASSERT_EQ(definition.parameters.size(), 1u);
  EXPECT_EQ(definition.parameters[0].id, "title");
  ASSERT_EQ(definition.bindings.size(), 1u);
  EXPECT_EQ(definition.bindings[0].parameterId, "title");

  const Sequence& sequence = *project.FindSequence(fixture.small.sequenceId);
  const Clip& graphic = *sequence.FindClip(fixture.graphicId);
  EXPECT_FALSE(graphic.graphicAudioOnTrack);
  ASSERT_EQ(graphic.graphic.overrides.size(), 1u);
  EXPECT_EQ(graphic.graphic.overrides[0].first, "title");
  // Its link group lost its partner.
  EXPECT_EQ(graphic.linkGroupId, 0u);
  EXPECT_EQ(sequence.FindClip(fixture.hostedId), nullptr);
  const Track& audio = *sequence.FindTrack(fixture.small.audioTrackId);
  ASSERT_EQ(audio.ClipCount(), 1u);
  EXPECT_EQ(audio.ClipAt(0).id, fixture.plainId);
  EXPECT_EQ(audio.FindClip(fixture.plainId), &audio.ClipAt(0));
  EXPECT_TRUE(audio.Transitions().empty());
  EXPECT_TRUE(sequence.SatisfiesInvariants());

  // The snapshot taken before keeps everything.
  EXPECT_EQ(before.FindGraphicDefinition(fixture.definitionId)->sounds.size(), 1u);
  EXPECT_NE(before.FindSequence(fixture.small.sequenceId)->FindClip(fixture.hostedId), nullptr);

  // Nothing left to remove.
  const Project after = project;
  EXPECT_FALSE(RemoveLegacyGraphicAudio(project));
  EXPECT_EQ(project.Block(), after.Block());
}

// --- whole documents -------------------------------------------------------------
// These go through every record reader of the document.

struct ReadOutcome {
  bool ok = false;
  std::string error;
  Project project;
  std::int32_t repaired = -1, trimmed = -1, version = -1;
  bool migrated = false, removed = false;
};

ReadOutcome ReadRoot(const Json& root, const fs::path& path = "/films/Cut.vantrel") {
  ReadOutcome out;
  out.ok = ReadProjectDocument(root, path, &out.project, &out.error, &out.repaired, &out.trimmed, &out.version,
                               &out.migrated, &out.removed);
  return out;
}

void SetVersion(Json& root, std::int64_t version) { root.Set(project_document_keys::kVersion, Json(version)); }

TEST(ProjectDocumentReaderLadder, TitleTracksMigrateDocumentsOfVersionFiveOnly) {
  struct Case {
    std::int64_t version;
    bool migrated;
  };
  for (const Case& c : {Case{5, true}, Case{3, true}, Case{6, false}, Case{9, false}, Case{15, false}}) {
    SCOPED_TRACE(c.version);
    test::SmallProject small;
    Json root = WriteProjectJson(small.project);
    SetVersion(root, c.version);
    for (Json& sequence : Json::Elements(Json::FindMutable(&root, project_document_keys::kSequences))) {
      sequence.Set("titleTracks", Json::Array());
    }
    const ReadOutcome read = ReadRoot(root);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.version, c.version);
    EXPECT_EQ(read.migrated, c.migrated);
    EXPECT_FALSE(read.removed);
    EXPECT_EQ(read.repaired, 0);
    EXPECT_EQ(read.trimmed, 0);
  }
}

TEST(ProjectDocumentReaderLadder, GraphicAudioIsRemovedFromDocumentsOfVersionEightAndOlder) {
  struct Case {
    std::int64_t version;
    bool removed;
  };
  for (const Case& c : {Case{8, true}, Case{2, true}, Case{9, false}, Case{15, false}}) {
    SCOPED_TRACE(c.version);
    GraphicAudioProject fixture(false);
    std::string problem;
    ASSERT_TRUE(fixture.small.project.GraphicDefinitions()[0].Validate(&problem)) << problem;
    ASSERT_TRUE(fixture.small.project.CheckInvariants());
    Json root = WriteProjectJson(fixture.small.project);
    SetVersion(root, c.version);
    const ReadOutcome read = ReadRoot(root);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.removed, c.removed);
    EXPECT_EQ(read.migrated, c.removed);
    const Sequence& sequence = *read.project.FindSequence(fixture.small.sequenceId);
    const Clip& graphic = *sequence.FindClip(fixture.graphicId);
    EXPECT_EQ(sequence.FindClip(fixture.hostedId) == nullptr, c.removed);
    EXPECT_EQ(graphic.graphic.overrides.size(), c.removed ? 1u : 2u);
    EXPECT_EQ(graphic.graphicAudioOnTrack, !c.removed);
    EXPECT_EQ(graphic.linkGroupId, c.removed ? 0u : 77u);
    EXPECT_EQ(read.project.FindGraphicDefinition(fixture.definitionId)->sounds.empty(), c.removed);
  }
}

TEST(ProjectDocumentReaderLadder, ClipsAreRepairedInEveryDocument) {
  test::SmallProject small;
  Clip slow = MakeClip(small.project.NewId(), 0, kSecond);
  slow.timelineDuration = kSecond / 2;
  small.project.FindMutableSequence(small.sequenceId)->FindMutableTrack(small.videoTrackId)->AppendClip(slow);
  const ReadOutcome read = ReadRoot(WriteProjectJson(small.project));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.repaired, 1);
  EXPECT_EQ(read.trimmed, 0);
  EXPECT_FALSE(read.migrated);
  EXPECT_EQ(read.project.FindSequence(small.sequenceId)->FindClip(slow.id)->timelineDuration, kSecond);
  // The read itself leaves the project unmodified; the open path marks it.
  EXPECT_FALSE(read.project.GetData().modified);
}

TEST(ProjectDocumentReaderChecks, AGraphicClipNeedsTheDefinitionItNames) {
  GraphicAudioProject fixture(false);
  Json root = WriteProjectJson(fixture.small.project);
  root.Set(project_document_keys::kGraphicDefinitions, Json::Array());
  const ReadOutcome read = ReadRoot(root);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, "A Graphic clip names a package snapshot this project does not carry.");
}

// The score data a file makes the reader hold grows with the file: empty
// score images and tracked frames are a few bytes of text per megabyte, so a
// document of some ten kilobytes reads while its masks stay within the floor
// of the budget and is refused beyond it (before anything is allocated).
TEST(ProjectDocumentReaderChecks, MaskScoreDataIsBoundedByTheFileSize) {
  constexpr int kSide = 1024;  // a megabyte per score image
  test::SmallProject small;
  MaskContour contour;
  contour.id = small.project.NewId();
  contour.shape = kContourObject;
  contour.scoreWidth = contour.scoreHeight = kSide;
  contour.scores.assign(std::size_t{kSide} * kSide, 0);
  contour.model = "people";
  const std::vector<MaskTrackFrame> frames{MaskTrackFrame{0, 0, 0, 0, contour.scores}};
  contour.tracking = MaskTracking{0, 1000, 0, 0, std::make_shared<const std::vector<MaskTrackFrame>>(frames), 0};
  Mask mask;
  mask.id = small.project.NewId();
  mask.name = u"Empty";
  mask.contours = {contour};
  Clip clip = MakeClip(small.project.NewId(), 0, kSecond);
  clip.masks.push_back(mask);
  small.project.FindMutableSequence(small.sequenceId)->FindMutableTrack(small.videoTrackId)->AppendClip(clip);
  ASSERT_TRUE(small.project.CheckInvariants());
  const std::string text = Json::ToString(WriteProjectJson(small.project));
  // The one tracked frame, repeated at later times.
  const std::size_t list = text.find("\"frames\":[");
  ASSERT_NE(list, std::string::npos);
  const std::size_t first = list + 10;
  const std::size_t end = text.find(']', first);
  const std::string frame = text.substr(first, end - first);
  ASSERT_NE(frame.find("\"time\":0,"), std::string::npos) << frame;
  const auto withFrames = [&](int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
      if (i > 0) list += ",";
      std::string copy = frame;
      copy.replace(copy.find("\"time\":0,"), 9, "\"time\":" + std::to_string(i * 10) + ",");
      list += copy;
    }
    return text.substr(0, first) + list + text.substr(end);
  };
  // 21 MB of scores: within the floor.
  const std::string within = withFrames(20);
  const ReadOutcome read = ReadRoot(Parse(within));
  EXPECT_TRUE(read.ok) << read.error;
  // 81 MB from some ten kilobytes: refused.
  const std::string beyond = withFrames(80);
  EXPECT_LT(beyond.size(), std::size_t{16} << 10);
  const ReadOutcome refused = ReadRoot(Parse(beyond));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, kMaskDataBudgetMessage);
}

// Every record a project holds, written, read back and written again.
// The media file exists, so the item reads back online.
Project RichProject(const fs::path& folder) {
  test::SmallProject small;
  Project& project = small.project;
  project.MutableData().name = u"Round trip ✓";
  project.MutableData().path = qz::Utf8ToWide((folder / "Round trip.vantrel").native());
  fs::create_directories(folder / "media");
  EXPECT_TRUE(WriteFileBytes(folder / "media" / "interview.mov", "not really a movie"));

  MediaItem item;
  item.path = qz::Utf8ToWide((folder / "media" / "interview.mov").native());
  item.name = u"interview.mov";
  item.fileName = u"interview.mov";
  item.duration = 10 * kSecond;
  item.videoDuration = 10 * kSecond;
  item.frameRate = {25, 1};
  item.width = 1920;
  item.height = 1080;
  item.videoStreams = 1;
  item.audioStreams = 1;
  item.sampleRate = 48000;
  item.channelCount = 2;
  item.labelColor = 3;
  const std::uint64_t mediaId = (*project.AddMediaItem(item, 0))->id;

  const std::uint64_t childBin = project.AddBin(u"Selects", 0)->id;
  EXPECT_TRUE(project.MoveMediaToBin(mediaId, childBin));

  CaptionStyle style;
  style.name = u"Bold";
  project.AddCaptionStyle(style);

  GraphicDefinition definition;
  definition.presetId = "lower-third";
  definition.sourceHash = std::string(64, 'b');
  definition.name = u"Lower third";
  definition.defaultDuration = 4 * kSecond;
  definition.parameters = {Parameter("title", kGraphicText)};
  const std::uint64_t definitionId = project.AddGraphicDefinition(definition)->id;

  Sequence* sequence = project.FindMutableSequence(small.sequenceId);
  Clip video = MakeClip(project.NewId(), 0, 2 * kSecond, ClipKind::Video, mediaId);
  video.name = u"Take 1";
  video.fadeIn = kSecond / 2;
  video.opacity = qz::Curve(80.0);
  video.linkGroupId = project.NewId();
  video.effects.push_back(MakeEffect(1, project.NewId()));
  video.masks.push_back(MakeMask(kContourEllipse, project.NewId(), project.NewId()));
  Clip second = MakeClip(project.NewId(), 2 * kSecond, 2 * kSecond, ClipKind::Video, mediaId);
  second.sourceIn = 4 * kSecond;
  second.sourceOut = 6 * kSecond;
  Clip audio = MakeClip(project.NewId(), 0, 2 * kSecond, ClipKind::Audio, mediaId);
  audio.linkGroupId = video.linkGroupId;
  audio.gainDb = qz::Curve(-3.0);
  Track* v1 = sequence->FindMutableTrack(small.videoTrackId);
  v1->AppendClip(video);
  v1->AppendClip(second);
  test::AddTransition(*v1, CutTransition(project.NewId(), video.id, second.id, 2 * kSecond, kSecond / 2));
  sequence->FindMutableTrack(small.audioTrackId)->AppendClip(audio);

  Track& v2 = sequence->AddVideoTrack(project.NewId(), u"V2");
  Clip title = MakeClip(project.NewId(), 0, kSecond, ClipKind::Title);
  title.title.text = u"Hello, world";
  Clip graphic = MakeClip(project.NewId(), kSecond, 2 * kSecond, ClipKind::Graphic);
  graphic.graphic.definitionId = definitionId;
  graphic.graphic.overrides = {{"title", Value(kGraphicText)}};
  v2.AppendClip(title);
  v2.AppendClip(graphic);

  sequence->DetachMarkers();
  Marker marker;
  marker.id = project.NewId();
  marker.time = kSecond;
  marker.name = u"Beat";
  sequence->MutableData().markers->push_back(marker);
  sequence->MutableData().activeVideoTrackId = small.videoTrackId;

  project.MutableData().activeSequenceId = small.sequenceId;
  EXPECT_TRUE(project.SaveFreeformLayout(project.Bins()[0].id, u"Wide"));
  project.MutableData().modified = false;
  return project;
}

TEST(ProjectDocumentReaderRoundTrip, AWrittenProjectReopensEqual) {
  qz::test::TempFolder folder("round-trip");
  ASSERT_FALSE(folder.path().empty());
  const Project original = RichProject(folder.path());
  ASSERT_TRUE(original.CheckInvariants());
  ASSERT_EQ(original.Sequences()[0].GetData().videoTracks.size(), 2u);
  const std::string text = Json::ToString(WriteProjectJson(original));
  const ReadOutcome read = ReadRoot(Parse(text), qz::WideToUtf8(original.GetData().path));
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.repaired, 0);
  EXPECT_FALSE(read.migrated);
  const Project& project = read.project;
  EXPECT_EQ(project.GetData().name, original.GetData().name);
  EXPECT_EQ(project.GetData().activeSequenceId, original.GetData().activeSequenceId);
  EXPECT_EQ(project.Bins(), original.Bins());
  EXPECT_EQ(project.CaptionStyles(), original.CaptionStyles());
  EXPECT_EQ(project.GraphicDefinitions(), original.GraphicDefinitions());
  ASSERT_EQ(project.Media().size(), original.Media().size());
  EXPECT_FALSE(project.Media()[0]->offline);
  // Everything the writer stores comes back: the document written again is
  // the same text.
  EXPECT_EQ(Json::ToString(WriteProjectJson(project)), text);
  // New ids continue after the largest one read.
  EXPECT_GE(project.GetData().nextId, original.GetData().nextId);
}

// --- opening files -------------------------------------------------------------

class ProjectOpenTest : public test::ProjectFileTest {
 protected:
  fs::path Main() const { return dir_ / "Film.vantrel"; }
  fs::path Bak() const { return dir_ / "Film.vantrel.bak"; }
};

TEST_F(ProjectOpenTest, OpenProjectFileStampsTheBytesItRead) {
  const std::string text = Document("15", R"("name":"Film",)");
  ASSERT_TRUE(WriteFileBytes(Main(), text));
  Project project;
  const qz::Result<OpenReport> opened = OpenProjectFile(Main(), &project);
  ASSERT_TRUE(opened) << opened.message();
  EXPECT_EQ(opened->documentVersion, 15);
  EXPECT_EQ(opened->path, Main());
  EXPECT_FALSE(opened->openedFromBackup);
  EXPECT_EQ(project.GetData().name, u"Film");
  EXPECT_EQ(project.GetData().path, qz::Utf8ToWide(Main().native()));
  EXPECT_TRUE(DiskStamp::SameFile(project.GetData().savedDocument, MakeDiskStamp(Main(), text)));
  EXPECT_FALSE(project.GetData().modified);
}

TEST_F(ProjectOpenTest, OpenProjectFileFailures) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // none: no file
    qz::ErrorCode code;
    std::string error;  // empty: the parser's own message
  };
  const Case cases[] = {
      {"missing", std::nullopt, qz::ErrorCode::NotFound, "The project file could not be read."},
      {"empty", std::string(), qz::ErrorCode::Malformed, ""},
      {"cut off", Document("15").substr(0, 20), qz::ErrorCode::Malformed, ""},
      {"newer", Document("16"), qz::ErrorCode::TooNew, NewerMessage()},
      {"a folder", std::nullopt, qz::ErrorCode::InvalidArgument, "The project file could not be read."},
      {"no version", R"({"bins":[],"media":[],"sequences":[]})", qz::ErrorCode::Malformed,
       "The project does not declare a version."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Main());
    if (c.bytes) {
      ASSERT_TRUE(WriteFileBytes(Main(), *c.bytes));
    }
    if (std::string(c.what) == "a folder") fs::create_directory(Main());
    Project project = SentinelProject();
    const Project before = project;
    const qz::Result<OpenReport> opened = OpenProjectFile(Main(), &project);
    EXPECT_EQ(opened.code(), c.code);
    if (c.error.empty()) {
      EXPECT_NE(opened.message(), "");
    } else {
      EXPECT_EQ(opened.message(), c.error);
    }
    EXPECT_EQ(project.Block(), before.Block());
  }
}

// A file beyond the size bound is refused before a byte of it is read (the
// sparse file here costs no disk).
TEST_F(ProjectOpenTest, AFileAboveTheSizeBoundIsRefusedUnread) {
  ASSERT_TRUE(WriteFileBytes(Main(), ""));
  fs::resize_file(Main(), kMaxProjectFileBytes + 1);
  Project project = SentinelProject();
  const Project before = project;
  const qz::Result<OpenReport> opened = OpenProjectFile(Main(), &project);
  EXPECT_EQ(opened.code(), qz::ErrorCode::TooLarge);
  EXPECT_EQ(opened.message(), "The project file could not be read.");
  EXPECT_EQ(project.Block(), before.Block());
  EXPECT_FALSE(ReadDiskStamp(Main()).valid);
}

// A file a newer editor wrote is refused with the newer-version sentence; its
// older backup never takes its place (a later save would overwrite the newer
// work), and neither file changes.
TEST_F(ProjectOpenTest, ANewerFileIsNeverReplacedByItsBackup) {
  for (const char* version : {"16", "2147483648"}) {
    SCOPED_TRACE(version);
    const std::string newer = Document(version, R"("name":"Newer","futureMember":{"x":1},)");
    const std::string backup = Document("15", R"("name":"Backup",)");
    ASSERT_TRUE(WriteFileBytes(Main(), newer));
    ASSERT_TRUE(WriteFileBytes(Bak(), backup));
    Project project = SentinelProject();
    const Project before = project;
    const qz::Result<OpenReport> loaded = LoadProjectWithBackup(Main(), &project);
    EXPECT_EQ(loaded.code(), qz::ErrorCode::TooNew);
    EXPECT_EQ(loaded.message(), NewerMessage());
    EXPECT_EQ(project.Block(), before.Block());
    EXPECT_EQ(ReadFileBytes(Main()), newer);
    EXPECT_EQ(ReadFileBytes(Bak()), backup);
  }
}

TEST_F(ProjectOpenTest, ADamagedFileOpensFromItsBackupUnderItsOwnPath) {
  const std::string damaged = "{\"bins\":[";
  ASSERT_TRUE(WriteFileBytes(Main(), damaged));
  ASSERT_TRUE(WriteFileBytes(Bak(), Document("15", R"("editorBuildNumber":10200,"editorProduct":"videovantrel",)"
                                                   R"("name":"Backup",)")));
  Project project;
  const qz::Result<OpenReport> loaded = LoadProjectWithBackup(Main(), &project);
  ASSERT_TRUE(loaded) << loaded.message();
  const OpenReport& report = *loaded;
  EXPECT_EQ(project.GetData().name, u"Backup");
  EXPECT_EQ(project.GetData().path, qz::Utf8ToWide(Main().native()));
  EXPECT_TRUE(project.GetData().modified);
  EXPECT_TRUE(DiskStamp::SameFile(project.GetData().savedDocument, MakeDiskStamp(Main(), damaged)));
  EXPECT_TRUE(report.openedFromBackup);
  EXPECT_EQ(report.path, Bak());
  EXPECT_NE(report.primaryError, "");
  EXPECT_EQ(report.documentVersion, 15);
  EXPECT_EQ(report.editorBuildNumber, 10200);
  EXPECT_TRUE(report.savedByNewerEditor);
}

TEST_F(ProjectOpenTest, AGoodFileOpensAsItIs) {
  const std::string text = Document("12", R"("name":"Main",)");
  ASSERT_TRUE(WriteFileBytes(Main(), text));
  Project project;
  qz::Result<OpenReport> loaded = LoadProjectWithBackup(Main(), &project);
  ASSERT_TRUE(loaded) << loaded.message();
  const OpenReport report = *loaded;
  EXPECT_EQ(project.GetData().name, u"Main");
  EXPECT_FALSE(project.GetData().modified);
  EXPECT_TRUE(DiskStamp::SameFile(project.GetData().savedDocument, MakeDiskStamp(Main(), text)));
  EXPECT_FALSE(report.openedFromBackup);
  EXPECT_EQ(report.path, Main());
  EXPECT_EQ(report.documentVersion, 12);
  EXPECT_FALSE(report.migrated);

  loaded = LoadProjectWithBackup(Main(), static_cast<Project*>(nullptr));
  EXPECT_EQ(loaded.code(), qz::ErrorCode::InvalidArgument);
  EXPECT_EQ(loaded.message(), "A project path and destination are required.");
}

// A project the read had to repair holds content its file lacks: it opens
// marked modified, and the report says why.
TEST_F(ProjectOpenTest, ARepairedProjectOpensModified) {
  test::SmallProject small;
  Clip slow = MakeClip(small.project.NewId(), 0, kSecond);
  slow.timelineDuration = kSecond / 2;
  small.project.FindMutableSequence(small.sequenceId)->FindMutableTrack(small.videoTrackId)->AppendClip(slow);
  const std::string text = Json::ToString(WriteProjectJson(small.project));
  ASSERT_TRUE(WriteFileBytes(Main(), text));
  Project project;
  const qz::Result<OpenReport> loaded = LoadProjectWithBackup(Main(), &project);
  ASSERT_TRUE(loaded) << loaded.message();
  const OpenReport& report = *loaded;
  EXPECT_TRUE(project.GetData().modified);
  EXPECT_EQ(report.repairedClipCount, 1);
  EXPECT_EQ(report.trimmedClipCount, 0);
  EXPECT_FALSE(report.openedFromBackup);
  // The stamp still describes the file as it is, so a save over it passes.
  EXPECT_TRUE(DiskStamp::SameFile(project.GetData().savedDocument, MakeDiskStamp(Main(), text)));
}

TEST_F(ProjectOpenTest, ARecoveryCopyReadsIntoAModifiedProjectOfItsSource) {
  const fs::path source = dir_ / "Source.vantrel";
  ASSERT_TRUE(WriteFileBytes(source, Document("15", R"("name":"On disk",)")));
  Json root = Parse(Document("15", R"("name":"Recovered",)"));
  root.Set(recovery_keys::kRecovery, MakeRecoveryMetadata(source, 1700000000000, 4));
  const fs::path copy = dir_ / "Copy.vantrel";
  ASSERT_TRUE(WriteFileBytes(copy, Json::ToString(root)));

  Project project;
  const qz::Result<RecoveryCopyRead> read = ReadRecoveryCopy(copy, ProjectDocumentReaderInto(&project));
  ASSERT_TRUE(read) << read.message();
  const RecoveryCopyInfo& info = read->info;
  const OpenReport& report = read->report;
  EXPECT_EQ(project.GetData().name, u"Recovered");
  EXPECT_EQ(project.GetData().path, qz::Utf8ToWide(source.native()));
  EXPECT_TRUE(project.GetData().modified);
  EXPECT_TRUE(DiskStamp::SameFile(project.GetData().savedDocument, ReadDiskStamp(source)));
  EXPECT_EQ(info.projectName, u"Recovered");
  EXPECT_EQ(report.path, copy);
}

}  // namespace
}  // namespace pn::project
