// Reading sequence objects back into the model: settings, track lists and
// the older title tracks, captions, reading rules, active tracks, markers,
// transcript groups and the selection.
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
#include "project/sequence_document.h"
#include "project/track_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;
using test::AddTransition;
using test::CutTransition;
using test::kSecond;
using test::MakeClip;
using test::Patch;
using test::Patched;
using test::ThroughText;

constexpr std::uint64_t kSequenceId = 50;
constexpr std::uint64_t kVideoTrackId = 51;
constexpr std::uint64_t kAudioTrackId = 52;

Sequence BaseSequence() {
  Sequence sequence;
  Sequence::Data& data = sequence.MutableData();
  data.id = kSequenceId;
  data.name = u"Main";
  data.frameRate = {30, 1};
  sequence.AddVideoTrack(kVideoTrackId, u"V1");
  sequence.AddAudioTrack(kAudioTrackId, u"A1");
  return sequence;
}

Json BaseValue() { return ThroughText(WriteSequenceJson(BaseSequence())); }

struct SequenceRead {
  bool ok = false;
  Sequence sequence;
  std::string error;
  bool legacyTitles = false;
};

SequenceRead ReadSequenceFrom(const Json& value, Project& project) {
  SequenceRead read;
  read.ok = ReadSequence(&value, &read.sequence, project, &read.error, &read.legacyTitles);
  return read;
}

SequenceRead ReadPatchedSequence(const std::vector<Patch>& patches) {
  Project project = Project::CreateEmpty();
  return ReadSequenceFrom(Patched(BaseValue(), patches), project);
}

Json TrackValue(std::uint64_t id, const char* kind, const char* name, std::vector<Clip> clips = {}) {
  Json track = Json::Object();
  track.Set("id", id);
  track.Set("kind", kind);
  track.Set("name", name);
  Json list = Json::Array();
  for (const Clip& clip : clips) list.PushBack(WriteClipJson(clip));
  track.Set("clips", list);
  return track;
}

void ExpectSameSequence(const Sequence& read, const Sequence& start) {
  const Sequence::Data& a = read.GetData();
  const Sequence::Data& b = start.GetData();
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.frameRate, b.frameRate);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.pixelAspect, b.pixelAspect);
  EXPECT_EQ(a.sampleRate, b.sampleRate);
  EXPECT_EQ(a.channelCount, b.channelCount);
  EXPECT_EQ(a.blendSpace, b.blendSpace);
  EXPECT_EQ(a.previewDivisor, b.previewDivisor);
  EXPECT_EQ(a.pausedDivisor, b.pausedDivisor);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.activeVideoTrackId, b.activeVideoTrackId);
  EXPECT_EQ(a.activeTranscriptTrackId, b.activeTranscriptTrackId);
  EXPECT_EQ(a.activeAudioTrackId, b.activeAudioTrackId);
  EXPECT_EQ(a.transcriptLocale, b.transcriptLocale);
  EXPECT_EQ(a.captions, b.captions);
  EXPECT_EQ(a.readingRules, b.readingRules);
  EXPECT_EQ(*a.markers, *b.markers);
  EXPECT_EQ(*a.transcriptGroups, *b.transcriptGroups);
  EXPECT_EQ(a.playhead, b.playhead);
  EXPECT_EQ(a.inPoint, b.inPoint);
  EXPECT_EQ(a.outPoint, b.outPoint);
  EXPECT_EQ(a.workAreaIn, b.workAreaIn);
  EXPECT_EQ(a.workAreaOut, b.workAreaOut);
  EXPECT_EQ(a.selection, b.selection);
  const std::vector<const Track*> readTracks = read.AllTracks();
  const std::vector<const Track*> startTracks = start.AllTracks();
  ASSERT_EQ(readTracks.size(), startTracks.size());
  for (std::size_t t = 0; t < readTracks.size(); ++t) {
    const Track& x = *readTracks[t];
    const Track& y = *startTracks[t];
    EXPECT_EQ(x.Id(), y.Id());
    EXPECT_EQ(x.Kind(), y.Kind());
    EXPECT_EQ(x.GetData().name, y.GetData().name);
    EXPECT_EQ(x.GetData().locked, y.GetData().locked);
    EXPECT_EQ(x.GetData().targeted, y.GetData().targeted);
    ASSERT_EQ(x.ClipCount(), y.ClipCount());
    for (std::size_t i = 0; i < x.ClipCount(); ++i) EXPECT_EQ(x.ClipAt(i), y.ClipAt(i));
    EXPECT_EQ(x.Transitions(), y.Transitions());
  }
}

TEST(SequenceReaderRefusals, EachSentenceAndTheSequenceUntouched) {
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    const char* error;
  };
  const Case cases[] = {
      {"id 0", {{"id", "0"}}, "A sequence has an invalid id."},
      {"no id", {{"id", nullptr}}, "A sequence has an invalid id."},
      {"negative id", {{"id", "-1"}}, "A sequence has a negative id, which is not an id."},
      {"id above 2^48", {{"id", "281474976710657"}}, "A sequence has an id outside the range a project can hold."},
      {"unknown kind", {{"kind", "\"story\""}}, "A sequence has an unsupported kind."},
      {"capitalised kind", {{"kind", "\"Timeline\""}}, "A sequence has an unsupported kind."},
      {"frame rate 0", {{"frameRate", R"({"num": 0, "den": 1})"}}, "A sequence has invalid rate data."},
      {"no frame rate", {{"frameRate", nullptr}}, "A sequence has invalid rate data."},
      {"frame rate with denominator 0",
       {{"frameRate", R"({"num": 30, "den": 0})"}},
       "A sequence has invalid rate data."},
      {"negative frame rate", {{"frameRate", R"({"num": -30, "den": 1})"}}, "A sequence has invalid rate data."},
      {"no pixel aspect", {{"pixelAspect", nullptr}}, "A sequence has invalid rate data."},
      {"negative pixel aspect", {{"pixelAspect", R"({"num": 1, "den": -1})"}}, "A sequence has invalid rate data."},
      {"no video tracks", {{"videoTracks", nullptr}}, "Sequence tracks must be arrays."},
      {"audio tracks as an object", {{"audioTracks", "{}"}}, "Sequence tracks must be arrays."},
      {"title tracks as an object", {{"titleTracks", "{}"}}, "Sequence tracks must be arrays."},
      {"transcript tracks as a number", {{"transcriptTracks", "5"}}, "Sequence tracks must be arrays."},
      {"a track's own sentence",
       {{"videoTracks", R"([{"id": 60, "kind": "audio", "clips": []}])"}},
       "A track has an invalid id or kind."},
      {"captions as an array", {{"captions", "[]"}}, "Sequence captions must be an object."},
      {"reading rules as a number", {{"readingRules", "1"}}, "Sequence reading rules must be an object."},
      {"active tracks as an array", {{"activeTracks", "[]"}}, "Sequence active tracks must be an object."},
      {"markers as an object", {{"markers", "{}"}}, "Sequence markers must be an array."},
      {"transcript groups as an object", {{"transcriptGroups", "{}"}}, "Sequence transcript groups must be an array."},
      {"transcript group as a number", {{"transcriptGroups", "[5]"}}, "A transcript group must be an object."},
      {"selection as an object", {{"selection", "{}"}}, "Sequence selection must be an array."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    const Json value = Patched(BaseValue(), c.patches);
    Sequence sequence = BaseSequence();
    const Sequence before = sequence;
    std::string error;
    EXPECT_FALSE(ReadSequence(&value, &sequence, project, &error, nullptr));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(sequence.Block(), before.Block()) << "untouched";
  }
  Project project = Project::CreateEmpty();
  std::string error;
  Sequence sequence;
  const Json array = Json::Array();
  EXPECT_FALSE(ReadSequence(&array, &sequence, project, &error, nullptr));
  EXPECT_EQ(error, "Expected a sequence object.");
  EXPECT_FALSE(ReadSequence(nullptr, &sequence, project, &error, nullptr));
  EXPECT_EQ(error, "Expected a sequence object.");
  const Json base = BaseValue();
  EXPECT_FALSE(ReadSequence(&base, nullptr, project, &error, nullptr));
  EXPECT_EQ(error, "Expected a sequence object.");
}

TEST(SequenceReaderValues, SettingsDefaultsAndClamps) {
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    std::function<void(const Sequence::Data&)> check;
  };
  const Case cases[] = {
      {"older kind easy",
       {{"kind", "\"easy\""}},
       [](const Sequence::Data& d) { EXPECT_EQ(d.kind, kSequenceTimeline); }},
      {"no kind", {{"kind", nullptr}}, [](const Sequence::Data& d) { EXPECT_EQ(d.kind, kSequenceTimeline); }},
      {"empty kind", {{"kind", "\"\""}}, [](const Sequence::Data& d) { EXPECT_EQ(d.kind, kSequenceTimeline); }},
      {"image sequence",
       {{"kind", "\"image_sequence\""}},
       [](const Sequence::Data& d) { EXPECT_EQ(d.kind, kSequenceImageSequence); }},
      {"transcript cut",
       {{"kind", "\"transcript_cut\""}},
       [](const Sequence::Data& d) { EXPECT_EQ(d.kind, kSequenceTranscriptCut); }},
      {"no name", {{"name", nullptr}}, [](const Sequence::Data& d) { EXPECT_EQ(d.name, u"Sequence"); }},
      {"format members missing",
       {{"width", nullptr}, {"height", nullptr}, {"sampleRate", nullptr}, {"channelCount", nullptr}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.width, 1920);
         EXPECT_EQ(d.height, 1080);
         EXPECT_EQ(d.sampleRate, 48000);
         EXPECT_EQ(d.channelCount, 2);
       }},
      {"format clamps",
       {{"width", "-5"}, {"height", "0"}, {"sampleRate", "100"}, {"channelCount", "0"}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.width, 1);
         EXPECT_EQ(d.height, 1);
         EXPECT_EQ(d.sampleRate, 8000);
         EXPECT_EQ(d.channelCount, 1);
       }},
      {"upper clamps",
       {{"channelCount", "12"}, {"width", "5000000000"}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.channelCount, 8);
         EXPECT_EQ(d.width, std::numeric_limits<std::int32_t>::max());
       }},
      {"divisors",
       {{"previewDivisor", "3"}, {"pausedDivisor", "16"}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.previewDivisor, 0);
         EXPECT_EQ(d.pausedDivisor, 16);
       }},
      {"gamma blend space",
       {{"blendSpace", "\"gamma\""}},
       [](const Sequence::Data& d) { EXPECT_EQ(d.blendSpace, kBlendSpaceGamma); }},
      {"other blend space names",
       {{"blendSpace", "\"Gamma\""}},
       [](const Sequence::Data& d) { EXPECT_EQ(d.blendSpace, kBlendSpaceLinear); }},
      {"rates reduced",
       {{"frameRate", R"({"num": 60000, "den": 2002})"}, {"pixelAspect", R"({"num": 2, "den": 2})"}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.frameRate, (qz::Rational{30000, 1001}));
         EXPECT_EQ(d.pixelAspect, (qz::Rational{1, 1}));
       }},
      {"playhead one tick into frame 1",
       {{"playhead", "8467200001"}},
       [](const Sequence::Data& d) { EXPECT_EQ(d.playhead, 8467200000); }},
      {"negative playhead", {{"playhead", "-5"}}, [](const Sequence::Data& d) { EXPECT_EQ(d.playhead, 0); }},
      {"playhead at a rate whose frames are not whole ticks",
       {{"frameRate", R"({"num": 11, "den": 1})"}, {"playhead", "46184727373"}},
       // Frame 2 starts at 2 × 254016000000 / 11 = 46184727272.7, rounded.
       [](const Sequence::Data& d) { EXPECT_EQ(d.playhead, 46184727273); }},
      {"no in and out points",
       {{"inPoint", nullptr}, {"outPoint", nullptr}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.inPoint, kUnsetTime);
         EXPECT_EQ(d.outPoint, kUnsetTime);
       }},
      {"work area out before in",
       {{"workAreaIn", "100"}, {"workAreaOut", "50"}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.workAreaIn, 100);
         EXPECT_EQ(d.workAreaOut, 100);
       }},
      {"negative work area start",
       {{"workAreaIn", "-5"}, {"workAreaOut", "-9"}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.workAreaIn, 0);
         EXPECT_EQ(d.workAreaOut, 0);
       }},
      {"no transcript tracks",
       {{"transcriptTracks", nullptr}},
       [](const Sequence::Data& d) { EXPECT_TRUE(d.transcriptTracks.empty()); }},
      {"transcript locale",
       {{"transcriptLocale", "\"de-DE\""}},
       [](const Sequence::Data& d) { EXPECT_EQ(d.transcriptLocale, u"de-DE"); }},
      {"transcript locale not text",
       {{"transcriptLocale", "5"}},
       [](const Sequence::Data& d) { EXPECT_TRUE(d.transcriptLocale.empty()); }},
      {"reading rules as an empty object",
       {{"readingRules", "{}"}},
       [](const Sequence::Data& d) { EXPECT_EQ(d.readingRules, ReadingRules{}); }},
      {"no reading rules",
       {{"readingRules", nullptr}},
       [](const Sequence::Data& d) { EXPECT_FALSE(d.readingRules.has_value()); }},
      {"reading rule clamps",
       {{"readingRules",
         R"({"charsPerLine": 0, "maxLines": -2, "minDuration": 0, "maxDuration": -7, "minGap": -5,
             "charsPerSecond": 0})"}},
       [](const Sequence::Data& d) {
         ASSERT_TRUE(d.readingRules.has_value());
         EXPECT_EQ(d.readingRules->charsPerLine, 1);
         EXPECT_EQ(d.readingRules->maxLines, 1);
         EXPECT_EQ(d.readingRules->minDuration, 1);
         EXPECT_EQ(d.readingRules->maxDuration, 1);
         EXPECT_EQ(d.readingRules->minGap, 0);
         EXPECT_EQ(d.readingRules->charsPerSecond, 20);
       }},
      {"max duration below min duration",
       {{"readingRules", R"({"minDuration": 500000000000, "maxDuration": 100, "charsPerSecond": -3})"}},
       [](const Sequence::Data& d) {
         EXPECT_EQ(d.readingRules->maxDuration, 500000000000);
         EXPECT_EQ(d.readingRules->charsPerSecond, 20);
       }},
      {"selection without repeats, zeros or strangers",
       {{"selection", "[5, 5, 0, 99, -1, \"5\"]"}},
       [](const Sequence::Data& d) { EXPECT_TRUE(d.selection.empty()) << "no clip 5 in the base"; }},
      {"transcript groups kept and dropped",
       {{"transcriptGroups",
         R"([{"id": 90, "name": "Intro", "start": 0, "end": 10, "color": 4294967295, "collapsed": true},
             {"id": 91, "start": 10, "end": 10}, {"id": 92, "start": -1, "end": 5}])"}},
       [](const Sequence::Data& d) {
         ASSERT_EQ(d.transcriptGroups->size(), 1u);
         const TranscriptGroup& g = d.transcriptGroups->front();
         EXPECT_EQ(g.id, 90u);
         EXPECT_EQ(g.name, u"Intro");
         EXPECT_EQ(g.color, -1) << "colours are 32-bit values";
         EXPECT_TRUE(g.collapsed);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SequenceRead read = ReadPatchedSequence(c.patches);
    ASSERT_TRUE(read.ok) << read.error;
    c.check(read.sequence.GetData());
    EXPECT_FALSE(read.legacyTitles);
  }
}

// Values built in memory can hold what JSON text cannot; the default stays.
TEST(SequenceReaderValues, NonFiniteReadingSpeedKeepsTheDefault) {
  for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    Json rules = Json::Object();
    rules.Set("charsPerSecond", Json(bad));
    Json value = BaseValue();
    value.Set("readingRules", rules);
    Project project = Project::CreateEmpty();
    const SequenceRead read = ReadSequenceFrom(value, project);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.sequence.GetData().readingRules->charsPerSecond, 20);
  }
}

TEST(SequenceReaderValues, WrittenFormOfReadValues) {
  const SequenceRead easy =
      ReadPatchedSequence({{"kind", "\"easy\""}, {"previewDivisor", "3"}, {"pausedDivisor", "16"}});
  ASSERT_TRUE(easy.ok) << easy.error;
  const Json written = WriteSequenceJson(easy.sequence);
  EXPECT_EQ(Json::StringView(Json::Member(&written, "kind")), "timeline");
  EXPECT_FALSE(Json::Contains(&written, "previewDivisor"));
  EXPECT_EQ(Json::Int64Or(Json::Member(&written, "pausedDivisor"), 0), 16);

  const SequenceRead rules = ReadPatchedSequence({{"readingRules", "{}"}});
  ASSERT_TRUE(rules.ok) << rules.error;
  const Json rulesWritten = WriteSequenceJson(rules.sequence);
  ASSERT_TRUE(Json::Contains(&rulesWritten, "readingRules"));
  EXPECT_EQ(Json::Size(Json::Member(&rulesWritten, "readingRules")), 0u);
}

TEST(SequenceReaderTitleTracks, NonEmptyOnesJoinTheVideoTracksRenamed) {
  Json titles = Json::Array();
  titles.PushBack(TrackValue(60, "title", "T1"));  // empty: dropped
  titles.PushBack(TrackValue(61, "title", "T2", {MakeClip(62, 0, kSecond, ClipKind::Video)}));
  titles.PushBack(TrackValue(63, "title", "Titles", {MakeClip(64, 0, kSecond)}));
  titles.PushBack(TrackValue(65, "title", "T2a", {MakeClip(66, 0, kSecond)}));
  titles.PushBack(TrackValue(67, "title", "T", {MakeClip(68, 0, kSecond)}));
  Json value = BaseValue();
  value.Set("titleTracks", titles);
  Project project = Project::CreateEmpty();
  const SequenceRead read = ReadSequenceFrom(ThroughText(value), project);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_TRUE(read.legacyTitles);
  const Sequence::TrackList& video = read.sequence.GetData().videoTracks;
  ASSERT_EQ(video.size(), 5u);
  EXPECT_EQ(video[1].Id(), 61u);
  EXPECT_EQ(video[1].GetData().name, u"V2") << "T + digits: V + the video track count + 1";
  EXPECT_EQ(video[1].Kind(), kTrackVideo);
  EXPECT_EQ(video[2].GetData().name, u"Titles");
  EXPECT_EQ(video[3].GetData().name, u"T2a");
  EXPECT_EQ(video[4].GetData().name, u"T");
  EXPECT_EQ(project.GetData().nextId, 68) << "the dropped track's id is still noted";

  // The older list is never written.
  const Json written = WriteSequenceJson(read.sequence);
  EXPECT_FALSE(Json::Contains(&written, "titleTracks"));
  EXPECT_EQ(Json::Size(Json::Member(&written, "videoTracks")), 5u);
}

TEST(SequenceReaderTitleTracks, AnEmptyListStillSetsTheFlag) {
  const SequenceRead empty = ReadPatchedSequence({{"titleTracks", "[]"}});
  ASSERT_TRUE(empty.ok) << empty.error;
  EXPECT_TRUE(empty.legacyTitles);
  EXPECT_EQ(empty.sequence.GetData().videoTracks.size(), 1u);
  const SequenceRead null = ReadPatchedSequence({{"titleTracks", "null"}});
  ASSERT_TRUE(null.ok) << null.error;
  EXPECT_FALSE(null.legacyTitles);
  const SequenceRead videoKind =
      ReadPatchedSequence({{"titleTracks", R"([{"id": 60, "kind": "video", "clips": []}])"}});
  EXPECT_FALSE(videoKind.ok);
  EXPECT_EQ(videoKind.error, "A track has an invalid id or kind.");
}

TEST(SequenceReaderCaptions, StylesAndSourcesThatNameNothingAreDropped) {
  Project project = Project::CreateEmpty();
  CaptionStyle style;
  style.id = 80;
  style.name = u"Bold";
  project.AppendCaptionStyle(style);
  Json value = BaseValue();
  Json transcripts = Json::Array();
  transcripts.PushBack(TrackValue(70, "transcript", "Transcript"));
  value.Set("transcriptTracks", transcripts);
  struct Case {
    const char* what;
    const char* captions;
    SequenceCaptions expected;
  };
  const Case cases[] = {
      {"known style and transcript source", R"({"enabled": true, "sourceTrack": 70, "style": 80})", {true, 70, 80}},
      {"unknown style", R"({"enabled": true, "style": 81})", {true, 0, 0}},
      {"source on a video track", R"({"sourceTrack": 51, "style": 80})", {false, 0, 80}},
      {"empty object", "{}", {false, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json patched = Patched(value, {{"captions", c.captions}});
    const SequenceRead read = ReadSequenceFrom(patched, project);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.sequence.GetData().captions, c.expected);
    const Json written = WriteSequenceJson(read.sequence);
    EXPECT_EQ(Json::Contains(&written, "captions"), c.expected != SequenceCaptions{});
    EXPECT_EQ(Json::Contains(Json::Member(&written, "captions"), "style"), c.expected.style != 0);
  }
}

TEST(SequenceReaderActiveTracks, LockedOrMissingTracksAreReplaced) {
  // Video tracks 51 (locked), 53 (not targeted), 54 (targeted); audio 52.
  Json value = BaseValue();
  Json video = Json::Array();
  Json locked = TrackValue(51, "video", "V1");
  locked.Set("locked", true);
  locked.Set("targeted", true);
  video.PushBack(locked);
  video.PushBack(TrackValue(53, "video", "V2"));
  Json targeted = TrackValue(54, "video", "V3");
  targeted.Set("targeted", true);
  video.PushBack(targeted);
  value.Set("videoTracks", video);
  struct Case {
    const char* what;
    const char* active;  // null: member absent
    std::uint64_t video, audio;
  };
  const Case cases[] = {
      {"a locked track", R"({"video": 51, "audio": 52})", 54, 52},
      {"an unlocked untargeted track stays", R"({"video": 53, "audio": 52})", 53, 52},
      {"a track of another list", R"({"video": 52, "audio": 51})", 54, 52},
      {"no member", nullptr, 54, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    const SequenceRead patched = ReadSequenceFrom(Patched(value, {{"activeTracks", c.active}}), project);
    ASSERT_TRUE(patched.ok) << patched.error;
    EXPECT_EQ(patched.sequence.GetData().activeVideoTrackId, c.video);
    EXPECT_EQ(patched.sequence.GetData().activeAudioTrackId, c.audio);
    EXPECT_EQ(patched.sequence.GetData().activeTranscriptTrackId, 0u);
  }
  // Nothing targeted: the first unlocked track; all locked: none.
  Json untargeted = Json::Array();
  untargeted.PushBack(locked);
  untargeted.PushBack(TrackValue(53, "video", "V2"));
  Project project = Project::CreateEmpty();
  SequenceRead read =
      ReadSequenceFrom(Patched(value, {{"activeTracks", R"({"video": 51})"}}).Set("videoTracks", untargeted), project);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.sequence.GetData().activeVideoTrackId, 53u);
  Json allLocked = Json::Array();
  allLocked.PushBack(locked);
  Project other = Project::CreateEmpty();
  read = ReadSequenceFrom(Patched(value, {{"activeTracks", R"({"video": 51})"}}).Set("videoTracks", allLocked), other);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.sequence.GetData().activeVideoTrackId, 0u);
}

TEST(SequenceReaderIds, SelectionGroupsAndCounter) {
  Json value = BaseValue();
  Json video = Json::Array();
  video.PushBack(TrackValue(kVideoTrackId, "video", "V1", {MakeClip(5, 0, kSecond)}));
  value.Set("videoTracks", video);
  const Json patched = Patched(
      value, {{"selection", "[5, 5, 0, 99]"}, {"transcriptGroups", R"([{"start": 0, "end": 5}, {"id": 300, "start": 1,
                                            "end": 9}, {"start": 2, "end": 3}])"}});
  Project project = Project::CreateEmpty();
  const SequenceRead read = ReadSequenceFrom(patched, project);
  ASSERT_TRUE(read.ok) << read.error;
  const Sequence::Data& data = read.sequence.GetData();
  EXPECT_EQ(data.selection, std::vector<std::uint64_t>{5});
  ASSERT_EQ(data.transcriptGroups->size(), 3u);
  EXPECT_EQ((*data.transcriptGroups)[0].id, 301u) << "new ids after every id the list brings";
  EXPECT_EQ((*data.transcriptGroups)[1].id, 300u);
  EXPECT_EQ((*data.transcriptGroups)[2].id, 302u);
  EXPECT_EQ(project.GetData().nextId, 302);

  Project small = Project::CreateEmpty();
  ASSERT_TRUE(ReadSequenceFrom(BaseValue(), small).ok);
  EXPECT_EQ(small.GetData().nextId, static_cast<std::int64_t>(kAudioTrackId)) << "sequence and track ids noted";
}

TEST(SequenceReaderNestedAudio, MarkedWhenTheSoundLiesOnAnAudioTrack) {
  struct Case {
    const char* what;
    std::uint64_t audioLink;
    std::int64_t audioStart;
    bool marked;
    bool innerReadFirst = true;
  };
  const Case cases[] = {
      {"linked, apart in time", 70, 10 * kSecond, true},
      {"not linked, overlapping", 0, kSecond, true},
      {"neither", 0, 10 * kSecond, false},
      // The nest command puts the inner sequence after the outer one, so
      // documents often bring the outer sequence first.
      {"inner sequence not read yet", 0, kSecond, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    if (c.innerReadFirst) {
      Sequence inner;
      inner.MutableData().id = 200;
      project.AddSequence(inner, 0);
    }
    Clip nested = MakeClip(5, 0, 2 * kSecond, ClipKind::Nested, 200);
    nested.linkGroupId = 70;
    Clip sound = MakeClip(6, c.audioStart, 2 * kSecond, ClipKind::Audio, 200);
    sound.linkGroupId = c.audioLink;
    Json value = BaseValue();
    Json video = Json::Array();
    video.PushBack(TrackValue(kVideoTrackId, "video", "V1", {nested}));
    Json audio = Json::Array();
    audio.PushBack(TrackValue(kAudioTrackId, "audio", "A1", {sound}));
    value.Set("videoTracks", video);
    value.Set("audioTracks", audio);
    const SequenceRead read = ReadSequenceFrom(value, project);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.sequence.FindClip(5)->nestedAudioOnTrack, c.marked);
  }
}

// A sequence unlike the default in every member this reader reads (markers
// and transitions aside), through the writer, the text form and the reader.
TEST(SequenceReaderRoundTrip, NonDefaultSequenceComesBackEqual) {
  Project project = Project::CreateEmpty();
  CaptionStyle style;
  style.id = 80;
  project.AppendCaptionStyle(style);

  Sequence start;
  Sequence::Data& data = start.MutableData();
  data.id = 100;
  data.name = u"Cut \u00e0 deux";
  data.frameRate = {30000, 1001};
  data.width = 1080;
  data.height = 1920;
  data.pixelAspect = {4, 3};
  data.sampleRate = 44100;
  data.channelCount = 6;
  data.blendSpace = kBlendSpaceGamma;
  data.previewDivisor = 2;
  data.pausedDivisor = 4;
  data.kind = kSequenceImageSequence;
  Track& v1 = start.AddVideoTrack(101, u"V1");
  v1.MutableData().targeted = true;
  v1.AppendClip(MakeClip(110, 0, kSecond));
  Track& v2 = start.AddVideoTrack(102, u"V2");
  v2.MutableData().locked = true;
  start.AddAudioTrack(103, u"A1").AppendClip(MakeClip(111, 0, kSecond, ClipKind::Audio));
  start.AddTranscriptTrack(104, u"Transcript").MutableData().targeted = true;
  data.activeVideoTrackId = 101;
  data.activeAudioTrackId = 103;
  data.activeTranscriptTrackId = 104;
  data.transcriptLocale = u"fr-FR";
  data.captions = {true, 104, 80};
  ReadingRules rules;
  rules.charsPerLine = 30;
  rules.maxLines = 3;
  rules.minDuration = kSecond / 2;
  rules.maxDuration = 5 * kSecond;
  rules.minGap = 0;
  rules.charsPerSecond = 17.5;
  data.readingRules = rules;
  data.transcriptGroups = std::make_shared<Sequence::TranscriptGroupList>(Sequence::TranscriptGroupList{
      {120, u"Part one", -5, true, 0, kSecond}, {121, u"Part two", 0, false, kSecond, 3 * kSecond}});
  data.playhead = 149 * 1001 * (qz::kTicksPerSecond / 30000);  // the start of frame 149
  data.inPoint = kSecond;
  data.outPoint = 4 * kSecond;
  data.workAreaIn = kSecond / 2;
  data.workAreaOut = 3 * kSecond;
  data.selection = {111, 110};

  const SequenceRead read = ReadSequenceFrom(ThroughText(WriteSequenceJson(start)), project);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_FALSE(read.legacyTitles);
  ExpectSameSequence(read.sequence, start);
}

// Markers and transitions have their own readers: this passes once they are
// in.
TEST(SequenceReaderRoundTrip, WithMarkersAndTransitions) {
  Project project = Project::CreateEmpty();
  Sequence start = BaseSequence();
  Track& video = start.MutableTrackList(kTrackVideo)[0];
  video.MutableData().targeted = true;
  video.AppendClip(MakeClip(60, 0, 2 * kSecond));
  video.AppendClip(MakeClip(61, 2 * kSecond, 2 * kSecond));
  AddTransition(video, CutTransition(62, 60, 61, 2 * kSecond, kSecond / 2));
  start.MutableData().activeVideoTrackId = kVideoTrackId;
  start.MutableData().activeAudioTrackId = kAudioTrackId;
  Marker marker;
  marker.id = 63;
  marker.time = kSecond;
  marker.duration = kSecond / 2;
  marker.name = u"Beat";
  marker.comment = u"cut here";
  marker.color = 3;
  start.MutableData().markers = std::make_shared<Sequence::MarkerList>(Sequence::MarkerList{marker});

  const SequenceRead read = ReadSequenceFrom(ThroughText(WriteSequenceJson(start)), project);
  ASSERT_TRUE(read.ok) << read.error;
  ExpectSameSequence(read.sequence, start);
}

// Markers without an id get new ones in list order, after every id the list
// brings is noted (needs the marker reader).
TEST(SequenceReaderIds, MarkersWithoutIdsGetConsecutiveNewIds) {
  const SequenceRead read = ReadPatchedSequence({{"markers", R"([{"time": 0}, {"id": 400, "time": 5}, {"time": 9}])"}});
  ASSERT_TRUE(read.ok) << read.error;
  const Sequence::MarkerList& markers = *read.sequence.GetData().markers;
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0].id, 401u);
  EXPECT_EQ(markers[1].id, 400u);
  EXPECT_EQ(markers[2].id, 402u);
}

}  // namespace
}  // namespace pn::project
