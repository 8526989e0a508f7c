#include "project/project_document.h"
#include "project/document_values.h"

#include <gtest/gtest.h>

#include <string>

#include "project/clip_document.h"
#include "project/sequence_document.h"
#include "project/tests/document_test_json.h"
#include "project/tests/model_test_support.h"
#include "project/track_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;
using test::kSecond;
using test::MakeClip;

using test::Text;

TEST(ModelProjectDocument, NewProjectGolden) {
  const Project project = Project::CreateEmpty();
  const std::string expected =
      std::string(
          "{\"activeSequenceId\":0,\"bins\":[{\"activeFreeformLayout\":\"\",\"childBinIds\":[],"
          "\"freeformItems\":[],\"freeformLayouts\":[],\"iconOrder\":[],\"id\":1,\"manualIconOrder\":false,"
          "\"mediaIds\":[],\"name\":\"Project\",\"parentId\":0,\"sequenceIds\":[]}],\"editorBuild\":\"") +
      EditorBuildTime() +
      "\",\"editorBuildNumber\":10110,\"editorProduct\":\"videovantrel\",\"editorVersion\":\"1.1.1\","
      "\"graphicDefinitions\":[],\"media\":[],\"name\":\"Untitled Project\",\"sequences\":[],\"version\":15}";
  EXPECT_EQ(EditorBuildTime().size(), 19u);
  EXPECT_EQ(Text(WriteProjectJson(project)), expected);
}

TEST(ModelProjectDocument, RootKeysWithCaptionStylesAndUsedDefinitionsOnly) {
  Project project = Project::CreateEmpty();
  project.AddCaptionStyle(CaptionStyle());
  GraphicDefinition used;
  used.presetId = "used";
  const std::uint64_t usedId = project.AddGraphicDefinition(used)->id;
  GraphicDefinition unused;
  unused.presetId = "unused";
  project.AddGraphicDefinition(unused);
  Sequence sequence;
  const std::uint64_t audioTrack = project.NewId();
  sequence.AddAudioTrack(audioTrack, u"A1");
  // A graphic clip on an audio track still keeps its definition.
  Clip graphic = MakeClip(project.NewId(), 0, kSecond, ClipKind::Graphic);
  graphic.graphic.definitionId = usedId;
  sequence.FindMutableTrack(audioTrack)->AppendClip(graphic);
  project.AddSequence(sequence, 0);

  const Json root = WriteProjectJson(project);
  std::vector<std::string> keys;
  for (const auto& member : Json::Members(&root)) keys.emplace_back(member.Key());
  EXPECT_EQ(keys, (std::vector<std::string>{"activeSequenceId", "bins", "captionStyles", "editorBuild",
                                            "editorBuildNumber", "editorProduct", "editorVersion", "graphicDefinitions",
                                            "media", "name", "sequences", "version"}));
  const Json* definitions = Json::Member(&root, project_document_keys::kGraphicDefinitions);
  ASSERT_EQ(Json::Size(definitions), 1u);
  EXPECT_EQ(Json::UInt64Or(Json::Member(Json::At(definitions, 0), "id"), 0), usedId);
}

TEST(ModelProjectDocument, TrackGoldens) {
  Track audio = Track::Create(7, kTrackAudio, u"A1");
  audio.MutableData().showSceneColors = true;  // never written for audio
  EXPECT_EQ(Text(WriteTrackJson(audio)),
            "{\"clips\":[],\"enabled\":true,\"height\":0,\"id\":7,\"kind\":\"audio\",\"locked\":false,"
            "\"muted\":false,\"name\":\"A1\",\"soloed\":false,\"syncLocked\":true,\"targeted\":true,"
            "\"transitions\":[]}");

  Track video = Track::Create(8, kTrackVideo, u"V1");
  Track::Data& data = video.MutableData();
  data.showSceneColors = true;
  data.height = 0.7529412f;
  data.locked = true;
  data.targeted = false;
  EXPECT_EQ(Text(WriteTrackJson(video)),
            "{\"clips\":[],\"enabled\":true,\"height\":0.7529412,\"id\":8,\"kind\":\"video\",\"locked\":true,"
            "\"muted\":false,\"name\":\"V1\",\"showSceneColors\":true,\"soloed\":false,\"syncLocked\":true,"
            "\"targeted\":false,\"transitions\":[]}");

  Track transcript = Track::Create(9, kTrackTranscript, u"T1");
  Clip clip = MakeClip(20, 0, kSecond, ClipKind::Transcript);
  transcript.AppendClip(clip);
  const Json written = WriteTrackJson(transcript);
  EXPECT_EQ(Json::StringView(Json::Member(&written, "kind")), "transcript");
  ASSERT_EQ(Json::Size(Json::Member(&written, "clips")), 1u);
  EXPECT_EQ(*Json::At(Json::Member(&written, "clips"), 0), WriteClipJson(clip));
}

TEST(ModelProjectDocument, NewSequenceGolden) {
  Sequence sequence;
  sequence.MutableData().id = 5;
  sequence.MutableData().name = u"Sequence 1";
  EXPECT_EQ(Text(WriteSequenceJson(sequence)),
            "{\"activeTracks\":{\"audio\":0,\"video\":0},\"audioTracks\":[],\"blendSpace\":\"linear\","
            "\"channelCount\":2,\"frameRate\":{\"den\":1,\"num\":25},\"height\":1080,\"id\":5,"
            "\"inPoint\":-9223372036854775808,\"kind\":\"timeline\",\"markers\":[],\"name\":\"Sequence 1\","
            "\"outPoint\":-9223372036854775808,\"pixelAspect\":{\"den\":1,\"num\":1},\"playhead\":0,"
            "\"sampleRate\":48000,\"selection\":[],\"videoTracks\":[],\"width\":1920,\"workAreaIn\":0,"
            "\"workAreaOut\":0}");
}

TEST(ModelProjectDocument, SequenceOptionalMembersGolden) {
  Sequence sequence;
  Sequence::Data& data = sequence.MutableData();
  data.id = 5;
  data.name = u"Cut";
  data.kind = kSequenceTranscriptCut;
  data.blendSpace = kBlendSpaceGamma;
  data.previewDivisor = 4;
  data.pausedDivisor = 2;
  data.activeTranscriptTrackId = 9;
  data.transcriptLocale = u"en-GB";
  data.captions = SequenceCaptions{true, 9, 0};
  data.readingRules = ReadingRules();  // every member at its default
  data.inPoint = kSecond;
  data.outPoint = 2 * kSecond;
  data.selection = {20};
  sequence.AddTranscriptTrack(9, u"T1");
  sequence.DetachMarkers();
  data.markers->push_back(
      Marker{.id = 30, .time = 0, .duration = 0, .name = u"M", .comment = u"", .color = 1, .kind = kMarkerNote});
  sequence.DetachTranscriptGroups();
  data.transcriptGroups->push_back(
      TranscriptGroup{.id = 31, .name = u"Intro", .color = 0, .collapsed = true, .start = 0, .end = kSecond});
  EXPECT_EQ(Text(WriteSequenceJson(sequence)),
            "{\"activeTracks\":{\"audio\":0,\"transcript\":9,\"video\":0},\"audioTracks\":[],"
            "\"blendSpace\":\"gamma\",\"captions\":{\"enabled\":true,\"sourceTrack\":9},\"channelCount\":2,"
            "\"frameRate\":{\"den\":1,\"num\":25},\"height\":1080,\"id\":5,\"inPoint\":254016000000,"
            "\"kind\":\"transcript_cut\",\"markers\":[{\"color\":1,\"comment\":\"\",\"duration\":0,\"id\":30,"
            "\"name\":\"M\",\"time\":0}],\"name\":\"Cut\",\"outPoint\":508032000000,\"pausedDivisor\":2,"
            "\"pixelAspect\":{\"den\":1,\"num\":1},\"playhead\":0,\"previewDivisor\":4,\"readingRules\":{},"
            "\"sampleRate\":48000,\"selection\":[20],\"transcriptGroups\":[{\"collapsed\":true,"
            "\"end\":254016000000,\"id\":31,\"name\":\"Intro\",\"start\":0}],\"transcriptLocale\":\"en-GB\","
            "\"transcriptTracks\":[{\"clips\":[],\"enabled\":true,\"height\":0,\"id\":9,\"kind\":\"transcript\","
            "\"locked\":false,\"muted\":false,\"name\":\"T1\",\"soloed\":false,\"syncLocked\":true,"
            "\"targeted\":true,\"transitions\":[]}],\"videoTracks\":[],\"width\":1920,\"workAreaIn\":0,"
            "\"workAreaOut\":0}");
}

TEST(ModelProjectDocument, ReadingRulesWriteOnlyWhatDiffers) {
  ReadingRules rules;
  rules.maxLines = 1;
  rules.charsPerSecond = 17.5;
  EXPECT_EQ(Text(WriteReadingRules(rules)), "{\"charsPerSecond\":17.5,\"maxLines\":1}");
}

TEST(ModelProjectDocument, FormatBuildTime) {
  struct Case {
    const char* date;
    const char* time;
    const char* expected;
  };
  const Case cases[] = {
      {"Dec  6 2026", "02:09:05", "2026-12-06T02:09:05"},
      {"Jan 31 1970", "23:59:60", "1970-01-31T23:59:60"},
      {"Foo  6 2026", "02:09:05", ""},
      {"Dec 32 2026", "02:09:05", ""},
      {"Dec  6 1969", "02:09:05", ""},
      {"Dec  6 10000", "02:09:05", ""},
      {"Dec  6 2026", "24:00:00", ""},
      {"Dec  6 2026", "02:09", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    EXPECT_EQ(FormatBuildTime(c.date, c.time), c.expected);
  }
}

TEST(ModelProjectDocument, ReadBuildStampTakesOnlyWellTypedKeys) {
  Json root;
  ASSERT_TRUE(Json::Parse(R"({"editorBuild":"2026-12-06T02:09:05","editorProduct":"videovantrel",
      "editorBuildNumber":10110,"editorVersion":"1.1.1"})",
                          &root));
  EXPECT_EQ(ReadBuildStamp(root), (BuildStamp{"2026-12-06T02:09:05", "videovantrel", 10110, "1.1.1"}));
  ASSERT_TRUE(Json::Parse(R"({"editorBuild":7,"editorProduct":null,"editorBuildNumber":"10110",
      "editorVersion":["1"]})",
                          &root));
  EXPECT_EQ(ReadBuildStamp(root), BuildStamp());
  EXPECT_EQ(ReadBuildStamp(WriteProjectJson(Project::CreateEmpty())), CurrentBuildStamp());
}

TEST(ModelProjectDocument, ReportDocumentErrorStoresTheMessage) {
  std::string error;
  EXPECT_FALSE(ReportDocumentError(&error, "A bin has an invalid id."));
  EXPECT_EQ(error, "A bin has an invalid id.");
  EXPECT_FALSE(ReportDocumentError(nullptr, "ignored"));
}

TEST(ModelProjectDocument, MarkNestedAudioOnTrack) {
  struct Case {
    const char* what;
    std::uint64_t audioLink;
    std::int64_t audioStart;
    bool marked;
  };
  const Case cases[] = {
      {"linked, apart in time", 70, 10 * kSecond, true},
      {"not linked, overlapping", 0, kSecond, true},
      {"not linked, apart in time", 0, 10 * kSecond, false},
      {"another link group, apart in time", 71, 10 * kSecond, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    Sequence inner;
    const std::uint64_t innerId = project.AddSequence(inner, 0)->Id();
    Sequence outer;
    outer.AddVideoTrack(project.NewId(), u"V1");
    outer.AddAudioTrack(project.NewId(), u"A1");
    Clip nested = MakeClip(project.NewId(), 0, 2 * kSecond, ClipKind::Nested, innerId);
    nested.linkGroupId = 70;
    Clip sound = MakeClip(project.NewId(), c.audioStart, 2 * kSecond, ClipKind::Audio, innerId);
    sound.linkGroupId = c.audioLink;
    outer.MutableTrackList(kTrackVideo)[0].AppendClip(nested);
    outer.MutableTrackList(kTrackAudio)[0].AppendClip(sound);
    MarkNestedAudioOnTrack(outer, project);
    EXPECT_EQ(outer.FindClip(nested.id)->nestedAudioOnTrack, c.marked);
  }
}

TEST(ModelProjectDocument, MarkNestedAudioOnTrackCopiesNothingWithoutSequenceAudio) {
  Project project = Project::CreateEmpty();
  Sequence sequence;
  sequence.AddVideoTrack(project.NewId(), u"V1");
  sequence.MutableTrackList(kTrackVideo)[0].AppendClip(MakeClip(project.NewId(), 0, kSecond));
  const Sequence snapshot = sequence;
  MarkNestedAudioOnTrack(sequence, project);
  EXPECT_EQ(sequence.Block(), snapshot.Block());
}

}  // namespace
}  // namespace pn::project
