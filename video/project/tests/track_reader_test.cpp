// Reading track objects (and a sequence's track lists) back into the model.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "document_test_json.h"
#include "model_test_support.h"
#include "project/clip_document.h"
#include "project/project.h"
#include "project/track_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;
using test::AddTransition;
using test::CutTransition;
using test::kSecond;
using test::MakeClip;
using test::MakeTrack;
using test::Parse;
using test::Patched;
using test::ThroughText;

void ExpectSameTrack(const Track& read, const Track& start) {
  const Track::Data& a = read.GetData();
  const Track::Data& b = start.GetData();
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.enabled, b.enabled);
  EXPECT_EQ(a.locked, b.locked);
  EXPECT_EQ(a.syncLocked, b.syncLocked);
  EXPECT_EQ(a.muted, b.muted);
  EXPECT_EQ(a.soloed, b.soloed);
  EXPECT_EQ(a.targeted, b.targeted);
  EXPECT_EQ(a.showSceneColors, b.showSceneColors);
  EXPECT_EQ(a.height, b.height);
  ASSERT_EQ(read.ClipCount(), start.ClipCount());
  for (std::size_t i = 0; i < read.ClipCount(); ++i) {
    EXPECT_EQ(read.ClipAt(i), start.ClipAt(i)) << "clip " << i;
    EXPECT_EQ(read.IndexOfClip(start.ClipAt(i).id), static_cast<std::int32_t>(i));
  }
  EXPECT_EQ(read.Transitions(), start.Transitions());
}

Json BaseTrack(std::int32_t kind = kTrackVideo) { return ThroughText(WriteTrackJson(Track::Create(10, kind, u"V1"))); }

Json TrackOfKindWord(const char* word) { return Patched(BaseTrack(), {{"kind", word}}); }

TEST(TrackReaderRefusals, EachSentenceAndTheTrackUntouched) {
  struct Case {
    const char* what;
    TrackKind list;
    Json value;
    const char* error;
  };
  const Case cases[] = {
      {"not an object", kTrackVideo, Json::Array(), "Expected a track object."},
      {"null", kTrackVideo, Json(), "Expected a track object."},
      {"video kind in the audio list", kTrackAudio, BaseTrack(), "A track has an invalid id or kind."},
      {"no kind", kTrackVideo, Patched(BaseTrack(), {{"kind", nullptr}}), "A track has an invalid id or kind."},
      {"unknown kind", kTrackVideo, TrackOfKindWord("\"Video\""), "A track has an invalid id or kind."},
      {"title kind in the video list", kTrackVideo, TrackOfKindWord("\"title\""), "A track has an invalid id or kind."},
      {"video kind in the title list", kTitleTrackList, BaseTrack(), "A track has an invalid id or kind."},
      {"transcript kind in the audio list", kTrackAudio, TrackOfKindWord("\"transcript\""),
       "A track has an invalid id or kind."},
      {"id 0", kTrackVideo, Patched(BaseTrack(), {{"id", "0"}}), "A track has an invalid id or kind."},
      {"no id", kTrackVideo, Patched(BaseTrack(), {{"id", nullptr}}), "A track has an invalid id or kind."},
      {"negative id", kTrackVideo, Patched(BaseTrack(), {{"id", "-3"}}),
       "A track has a negative id, which is not an id."},
      {"id above 2^48", kTrackVideo, Patched(BaseTrack(), {{"id", "281474976710657"}}),
       "A track has an id outside the range a project can hold."},
      {"no clips", kTrackVideo, Patched(BaseTrack(), {{"clips", nullptr}}), "Track clips must be an array."},
      {"clips as an object", kTrackVideo, Patched(BaseTrack(), {{"clips", "{}"}}), "Track clips must be an array."},
      {"transitions as an object", kTrackVideo, Patched(BaseTrack(), {{"transitions", "{}"}}),
       "Track transitions must be an array."},
      {"a clip's own sentence", kTrackVideo, Patched(BaseTrack(), {{"clips", R"([{"id": 0}])"}}),
       "A clip has an invalid id or kind."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    Track track = Track::Create(99, kTrackAudio, u"keep");
    const Track before = track;
    std::string error;
    EXPECT_FALSE(ReadTrack(&c.value, c.list, &track, project, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(track.Block(), before.Block()) << "untouched";
  }
}

TEST(TrackReaderValues, KindsFlagsAndHeight) {
  struct Case {
    const char* what;
    TrackKind list;
    Json value;
    std::function<void(const Track&)> check;
  };
  const Case cases[] = {
      {"title list gives a video track", kTitleTrackList, TrackOfKindWord("\"title\""),
       [](const Track& t) { EXPECT_EQ(t.Kind(), kTrackVideo); }},
      {"transcript list", kTrackTranscript, TrackOfKindWord("\"transcript\""),
       [](const Track& t) { EXPECT_EQ(t.Kind(), kTrackTranscript); }},
      {"audio list", kTrackAudio, TrackOfKindWord("\"audio\""),
       [](const Track& t) { EXPECT_EQ(t.Kind(), kTrackAudio); }},
      {"flags as integers", kTrackVideo,
       Patched(BaseTrack(), {{"enabled", "0"}, {"locked", "1"}, {"muted", "2"}, {"soloed", "true"}}),
       [](const Track& t) {
         EXPECT_FALSE(t.GetData().enabled);
         EXPECT_TRUE(t.GetData().locked);
         EXPECT_TRUE(t.GetData().muted);
         EXPECT_TRUE(t.GetData().soloed);
       }},
      {"missing flags", kTrackVideo,
       Patched(BaseTrack(), {{"enabled", nullptr},
                             {"locked", nullptr},
                             {"syncLocked", nullptr},
                             {"muted", nullptr},
                             {"soloed", nullptr},
                             {"targeted", nullptr},
                             {"name", nullptr},
                             {"height", nullptr}}),
       [](const Track& t) {
         const Track::Data& d = t.GetData();
         EXPECT_TRUE(d.enabled);
         EXPECT_FALSE(d.locked);
         EXPECT_TRUE(d.syncLocked);
         EXPECT_FALSE(d.muted);
         EXPECT_FALSE(d.soloed);
         EXPECT_FALSE(d.targeted) << "an omitted target flag reads off";
         EXPECT_TRUE(d.name.empty());
         EXPECT_EQ(d.height, 0.0f);
       }},
      {"height", kTrackVideo, Patched(BaseTrack(), {{"height", "48.5"}}),
       [](const Track& t) { EXPECT_EQ(t.GetData().height, 48.5f); }},
      {"height as text", kTrackVideo, Patched(BaseTrack(), {{"height", "\"tall\""}}),
       [](const Track& t) { EXPECT_EQ(t.GetData().height, 0.0f); }},
      {"height beyond a float", kTrackVideo, Patched(BaseTrack(), {{"height", "1e300"}}),
       [](const Track& t) { EXPECT_EQ(t.GetData().height, 0.0f); }},
      {"no transitions", kTrackVideo, Patched(BaseTrack(), {{"transitions", nullptr}}),
       [](const Track& t) { EXPECT_TRUE(t.Transitions().empty()); }},
      {"null transitions", kTrackVideo, Patched(BaseTrack(), {{"transitions", "null"}}),
       [](const Track& t) { EXPECT_TRUE(t.Transitions().empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    Track track;
    std::string error;
    ASSERT_TRUE(ReadTrack(&c.value, c.list, &track, project, &error)) << error;
    c.check(track);
  }
}

// Values built in memory can hold what JSON text cannot; the default stays.
TEST(TrackReaderValues, NonFiniteHeightKeepsTheDefault) {
  for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    Json value = BaseTrack();
    value.Set("height", Json(bad));
    Project project = Project::CreateEmpty();
    Track track;
    std::string error;
    ASSERT_TRUE(ReadTrack(&value, kTrackVideo, &track, project, &error)) << error;
    EXPECT_EQ(track.GetData().height, 0.0f);
  }
}

TEST(TrackReaderValues, ReadsAsVideoAndWritesBackAsVideo) {
  Project project = Project::CreateEmpty();
  const Json title = TrackOfKindWord("\"title\"");
  Track track;
  std::string error;
  ASSERT_TRUE(ReadTrack(&title, kTitleTrackList, &track, project, &error)) << error;
  const Json written = ThroughText(WriteTrackJson(track));
  EXPECT_EQ(Json::StringView(Json::Member(&written, "kind")), "video");
}

TEST(TrackReaderValues, SceneColoursReadOnAudioButNotWritten) {
  Project project = Project::CreateEmpty();
  const Json value = Patched(BaseTrack(), {{"kind", "\"audio\""}, {"showSceneColors", "true"}});
  Track track;
  std::string error;
  ASSERT_TRUE(ReadTrack(&value, kTrackAudio, &track, project, &error)) << error;
  EXPECT_TRUE(track.GetData().showSceneColors);
  const Json written = WriteTrackJson(track);
  EXPECT_FALSE(Json::Contains(&written, "showSceneColors"));
}

TEST(TrackReaderValues, ClipsSortedByStartKeepingDocumentOrderOfTies) {
  Json clips = Json::Array();
  clips.PushBack(WriteClipJson(MakeClip(30, 20 * kSecond, kSecond)));
  clips.PushBack(WriteClipJson(MakeClip(31, 10 * kSecond, kSecond)));  // A
  clips.PushBack(WriteClipJson(MakeClip(32, 10 * kSecond, kSecond)));  // B
  Json value = BaseTrack();
  value.Set("clips", clips);
  value = ThroughText(value);
  Project project = Project::CreateEmpty();
  Track track;
  std::string error;
  ASSERT_TRUE(ReadTrack(&value, kTrackVideo, &track, project, &error)) << error;
  ASSERT_EQ(track.ClipCount(), 3u);
  EXPECT_EQ(track.ClipAt(0).id, 31u);
  EXPECT_EQ(track.ClipAt(1).id, 32u);
  EXPECT_EQ(track.ClipAt(2).id, 30u);
  for (std::uint64_t id : {30u, 31u, 32u}) {
    ASSERT_NE(track.FindClip(id), nullptr);
    EXPECT_EQ(track.FindClip(id)->id, id);
  }
  EXPECT_EQ(track.IndexOfClip(30), 2);
}

TEST(TrackReaderValues, NotesTheTrackAndClipIds) {
  Project project = Project::CreateEmpty();
  Json value = Patched(BaseTrack(), {{"id", "4000"}});
  Json clips = Json::Array();
  clips.PushBack(WriteClipJson(MakeClip(300, 0, kSecond)));
  value.Set("clips", clips);
  Track track;
  std::string error;
  ASSERT_TRUE(ReadTrack(&value, kTrackVideo, &track, project, &error)) << error;
  EXPECT_EQ(project.GetData().nextId, 4000);
}

TEST(TrackReaderRoundTrip, NonDefaultTrackWithClips) {
  for (std::int32_t kind : {kTrackVideo, kTrackAudio, kTrackTranscript}) {
    SCOPED_TRACE(kind);
    Track start =
        MakeTrack(21, kind,
                  {MakeClip(22, 0, kSecond, kind == kTrackAudio ? ClipKind::Audio : ClipKind::Video),
                   MakeClip(23, 2 * kSecond, kSecond, kind == kTrackAudio ? ClipKind::Audio : ClipKind::Video)});
    Track::Data& data = start.MutableData();
    data.name = u"Dialogue \u00e9";
    data.enabled = false;
    data.locked = true;
    data.syncLocked = false;
    data.muted = true;
    data.soloed = true;
    data.targeted = true;
    data.showSceneColors = kind == kTrackVideo;
    data.height = 72.25f;
    const Json value = ThroughText(WriteTrackJson(start));
    Project project = Project::CreateEmpty();
    Track read;
    std::string error;
    ASSERT_TRUE(ReadTrack(&value, static_cast<TrackKind>(kind), &read, project, &error)) << error;
    ExpectSameTrack(read, start);
  }
}

// Transitions are read by their own reader: this passes once it is in.
TEST(TrackReaderRoundTrip, WithTransitions) {
  Track start = MakeTrack(21, kTrackVideo, {MakeClip(22, 0, 2 * kSecond), MakeClip(23, 2 * kSecond, 2 * kSecond)});
  start.MutableData().targeted = true;
  AddTransition(start, CutTransition(24, 22, 23, 2 * kSecond, kSecond / 2));
  const Json value = ThroughText(WriteTrackJson(start));
  Project project = Project::CreateEmpty();
  Track read;
  std::string error;
  ASSERT_TRUE(ReadTrack(&value, kTrackVideo, &read, project, &error)) << error;
  ExpectSameTrack(read, start);
}

TEST(TrackReaderList, ArraysOnlyAndAppending) {
  Project project = Project::CreateEmpty();
  std::vector<Track> tracks = {Track::Create(1, kTrackVideo, u"kept")};
  std::string error;
  const Json missing = Json::Object();
  EXPECT_FALSE(ReadTrackList(&missing, "videoTracks", kTrackVideo, &tracks, project, &error));
  EXPECT_EQ(error, "Sequence tracks must be arrays.");
  const Json notArray = Parse(R"({"videoTracks": {}})");
  EXPECT_FALSE(ReadTrackList(&notArray, "videoTracks", kTrackVideo, &tracks, project, &error));
  EXPECT_EQ(error, "Sequence tracks must be arrays.");
  ASSERT_EQ(tracks.size(), 1u);

  Json sequence = Json::Object();
  Json list = Json::Array();
  list.PushBack(BaseTrack());
  list.PushBack(Patched(BaseTrack(), {{"id", "11"}}));
  sequence.Set("videoTracks", list);
  ASSERT_TRUE(ReadTrackList(&sequence, "videoTracks", kTrackVideo, &tracks, project, &error)) << error;
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].Id(), 1u);
  EXPECT_EQ(tracks[1].Id(), 10u);
  EXPECT_EQ(tracks[2].Id(), 11u);
}

}  // namespace
}  // namespace pn::project
