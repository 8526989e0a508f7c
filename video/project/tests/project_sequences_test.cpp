#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/project.h"
#include "project/tests/model_test_support.h"

namespace pn::project {
namespace {

using test::kSecond;
using test::MakeClip;

// A project whose sequences come from CreateSequence at 25 fps, with
// helpers that place clips on a sequence's first track of the clip's kind.
struct Timeline {
  Project project = Project::CreateEmpty();

  std::uint64_t NewSequence(std::u16string name = u"Sequence") {
    return project.CreateSequence(std::move(name), {25, 1}, 1920, 1080, 48000, kSequenceTimeline, 0)->Id();
  }
  std::uint64_t AddMedia(MediaItem item) { return (*project.AddMediaItem(std::move(item), 0))->id; }
  // Whole seconds, so the clip durations match the clip timing.
  std::uint64_t Put(std::uint64_t sequenceId, ClipKind kind, std::uint64_t sourceId, std::int64_t startSeconds,
                    std::int64_t seconds, std::uint64_t graphicHostId = 0) {
    Clip clip = MakeClip(project.NewId(), startSeconds * kSecond, seconds * kSecond, kind, sourceId);
    clip.graphicHostId = graphicHostId;
    const std::int32_t trackKind = kind == ClipKind::Audio ? kTrackAudio : kTrackVideo;
    project.FindMutableSequence(sequenceId)->MutableTrackList(trackKind).front().AppendClip(clip);
    return clip.id;
  }
  const Sequence& Seq(std::uint64_t id) const { return *project.FindSequence(id); }
  const Clip& ClipOf(std::uint64_t sequenceId, std::uint64_t clipId) const { return *Seq(sequenceId).FindClip(clipId); }
};

MediaItem MovieOfLength(std::u16string path, std::int64_t seconds) {
  MediaItem item;
  item.path = std::move(path);
  item.videoStreams = 1;
  item.audioStreams = 1;
  item.duration = seconds * kSecond;
  return item;
}

// --- creation ------------------------------------------------------------------

TEST(ProjectSequencesCreate, FormatValuesAreMadeUsable) {
  struct Case {
    const char* what;
    qz::Rational rate;
    std::int32_t width, height, sampleRate;
    qz::Rational storedRate;
    std::int32_t storedWidth, storedHeight, storedSampleRate;
  };
  const Case cases[] = {
      {"as given", {24000, 1001}, 3840, 2160, 96000, {24000, 1001}, 3840, 2160, 96000},
      {"zero denominator", {30000, 0}, 1920, 1080, 48000, {25, 1}, 1920, 1080, 48000},
      {"zero numerator", {0, 1001}, 1920, 1080, 48000, {25, 1}, 1920, 1080, 48000},
      {"negative rate", {-24, 1}, 1920, 1080, 48000, {25, 1}, 1920, 1080, 48000},
      {"empty frame size", {25, 1}, 0, -5, 48000, {25, 1}, 1, 1, 48000},
      {"no sample rate", {25, 1}, 1920, 1080, 0, {25, 1}, 1920, 1080, 48000},
      {"negative sample rate", {25, 1}, 1920, 1080, -44100, {25, 1}, 1920, 1080, 48000},
      {"sample rate below the floor", {25, 1}, 1920, 1080, 4000, {25, 1}, 1920, 1080, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    const Sequence* sequence =
        project.CreateSequence(u"S", c.rate, c.width, c.height, c.sampleRate, kSequenceTimeline, 0);
    ASSERT_NE(sequence, nullptr);
    const Sequence::Data& data = sequence->GetData();
    EXPECT_EQ(data.frameRate, c.storedRate);
    EXPECT_EQ(data.width, c.storedWidth);
    EXPECT_EQ(data.height, c.storedHeight);
    EXPECT_EQ(data.sampleRate, c.storedSampleRate);
    EXPECT_TRUE(project.CheckInvariants());
  }
}

TEST(ProjectSequencesCreate, IdsTracksActivationAndFiling) {
  Project project = Project::CreateEmpty();
  const std::uint64_t bin = project.AddBin(u"Edits", 0)->id;
  project.MutableData().nextId = 40;
  project.MutableData().modified = false;

  const Sequence* first = project.CreateSequence(u"Main", {25, 1}, 1920, 1080, 48000, kSequenceTranscriptCut, bin);
  ASSERT_NE(first, nullptr);
  const Sequence::Data& data = first->GetData();
  EXPECT_EQ(data.id, 41u);
  EXPECT_EQ(data.name, u"Main");
  EXPECT_EQ(data.kind, kSequenceTranscriptCut);
  ASSERT_EQ(data.videoTracks.size(), 1u);
  ASSERT_EQ(data.audioTracks.size(), 1u);
  EXPECT_TRUE(data.transcriptTracks.empty());
  EXPECT_EQ(data.videoTracks[0].Id(), 42u);
  EXPECT_EQ(data.videoTracks[0].GetData().name, u"V1");
  EXPECT_EQ(data.audioTracks[0].Id(), 43u);
  EXPECT_EQ(data.audioTracks[0].GetData().name, u"A1");
  EXPECT_TRUE(data.videoTracks[0].GetData().targeted);
  EXPECT_TRUE(data.audioTracks[0].GetData().targeted);
  EXPECT_EQ(data.activeVideoTrackId, 42u);
  EXPECT_EQ(data.activeAudioTrackId, 43u);
  // The record's defaults where nothing was passed.
  EXPECT_EQ(data.pixelAspect, (qz::Rational{1, 1}));
  EXPECT_EQ(data.channelCount, 2);
  EXPECT_EQ(project.GetData().activeSequenceId, 41u);
  EXPECT_EQ(project.FindBin(bin)->sequenceIds, std::vector<std::uint64_t>{41});
  EXPECT_TRUE(project.GetData().modified);
  EXPECT_TRUE(project.CheckInvariants());

  // A later sequence leaves the active one; an unknown bin files it in the root.
  const Sequence* second = project.CreateSequence(u"B", {25, 1}, 1920, 1080, 48000, kSequenceTimeline, 999);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Id(), 44u);
  EXPECT_EQ(project.GetData().activeSequenceId, 41u);
  EXPECT_EQ(project.Bins().front().sequenceIds, std::vector<std::uint64_t>{44});
  EXPECT_TRUE(project.CheckInvariants());
}

TEST(ProjectSequencesCreate, RefusalsLeaveTheProjectUntouched) {
  struct Case {
    const char* what;
    std::int64_t counter;
    std::int32_t kind;
    bool made;
  };
  const auto max = static_cast<std::int64_t>(kMaxProjectId);
  const Case cases[] = {
      {"unknown kind", 10, 3, false},
      {"negative kind", 10, -1, false},
      {"two ids left", max - 2, kSequenceTimeline, false},
      {"counter at its end", max, kSequenceTimeline, false},
      {"exactly three ids left", max - 3, kSequenceTimeline, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    project.MutableData().nextId = c.counter;
    project.MutableData().modified = false;
    const Project before = project;
    std::string error;
    const Sequence* sequence = project.CreateSequence(u"S", {25, 1}, 1920, 1080, 48000, c.kind, 0, &error);
    if (c.made) {
      ASSERT_NE(sequence, nullptr);
      EXPECT_EQ(sequence->GetData().audioTracks[0].Id(), kMaxProjectId);
      EXPECT_TRUE(project.CheckInvariants());
    } else {
      EXPECT_EQ(sequence, nullptr);
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(project.Block(), before.Block());
    }
  }
}

// --- settings from a media item ---------------------------------------------------

TEST(ProjectSequencesSettings, FromMedia) {
  MediaItem base = MovieOfLength(u"/m/clip.mov", 10);
  base.name = u"Interview";
  base.frameRate = {30, 1};
  base.width = 3840;
  base.height = 2160;
  base.pixelAspect = {4, 3};
  base.sampleRate = 44100;
  base.channelCount = 2;

  struct Case {
    const char* what;
    void (*change)(MediaItem&);
    void (*expect)(SequenceSettings&);  // turns the base's settings into the expected ones
  };
  const Case cases[] = {
      {"as the item has it", [](MediaItem&) {}, [](SequenceSettings&) {}},
      {"six channels", [](MediaItem& m) { m.channelCount = 6; }, [](SequenceSettings& s) { s.channelCount = 6; }},
      {"twelve channels", [](MediaItem& m) { m.channelCount = 12; }, [](SequenceSettings& s) { s.channelCount = 8; }},
      {"no channels", [](MediaItem& m) { m.channelCount = 0; }, [](SequenceSettings& s) { s.channelCount = 2; }},
      {"negative channels", [](MediaItem& m) { m.channelCount = -4; }, [](SequenceSettings& s) { s.channelCount = 2; }},
      {"heard as mono",
       [](MediaItem& m) {
         m.channelCount = 6;
         m.interpretation.audioChannels = 1;
       },
       [](SequenceSettings& s) { s.channelCount = 1; }},
      {"heard as the left channel", [](MediaItem& m) { m.interpretation.audioChannels = 3; },
       [](SequenceSettings& s) { s.channelCount = 1; }},
      {"heard as the right channel", [](MediaItem& m) { m.interpretation.audioChannels = 4; },
       [](SequenceSettings& s) { s.channelCount = 1; }},
      {"heard as stereo",
       [](MediaItem& m) {
         m.channelCount = 6;
         m.interpretation.audioChannels = 2;
       },
       [](SequenceSettings& s) { s.channelCount = 2; }},
      {"unknown channel interpretation",
       [](MediaItem& m) {
         m.channelCount = 1;
         m.interpretation.audioChannels = 9;
       },
       [](SequenceSettings& s) { s.channelCount = 2; }},
      {"interpreted rate wins",
       [](MediaItem& m) {
         m.interpretation.frameRate = {24000, 1001};
       },
       [](SequenceSettings& s) {
         s.frameRate = {24000, 1001};
       }},
      {"half-set interpreted rate is ignored",
       [](MediaItem& m) {
         m.interpretation.frameRate = {24, 0};
       },
       [](SequenceSettings&) {}},
      {"no rate at all",
       [](MediaItem& m) {
         m.frameRate = {0, 1};
         m.interpretation.frameRate = {0, 1};
       },
       [](SequenceSettings& s) {
         s.frameRate = {25, 1};
       }},
      {"interpreted aspect wins",
       [](MediaItem& m) {
         m.interpretation.pixelAspect = {10, 11};
       },
       [](SequenceSettings& s) {
         s.pixelAspect = {10, 11};
       }},
      {"no aspect at all",
       [](MediaItem& m) {
         m.pixelAspect = {0, 0};
       },
       [](SequenceSettings& s) {
         s.pixelAspect = {1, 1};
       }},
      {"no frame size",
       [](MediaItem& m) {
         m.width = 0;
         m.height = -1;
       },
       [](SequenceSettings& s) {
         s.width = 1920;
         s.height = 1080;
       }},
      {"no sample rate", [](MediaItem& m) { m.sampleRate = 0; }, [](SequenceSettings& s) { s.sampleRate = 48000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MediaItem item = base;
    c.change(item);
    SequenceSettings expected;
    expected.name = u"Interview";
    expected.frameRate = {30, 1};
    expected.width = 3840;
    expected.height = 2160;
    expected.pixelAspect = {4, 3};
    expected.sampleRate = 44100;
    expected.channelCount = 2;
    c.expect(expected);
    EXPECT_EQ(SequenceSettingsFromMedia(item), expected);
  }
}

// --- source durations --------------------------------------------------------------

TEST(ProjectSequencesQueries, SourceDuration) {
  Timeline t;
  MediaItem movie = MovieOfLength(u"/m/movie.mov", 12);
  movie.videoDuration = 11 * kSecond;
  const std::uint64_t movieId = t.AddMedia(movie);
  const std::uint64_t noVideoLength = t.AddMedia(MovieOfLength(u"/m/other.mov", 9));
  MediaItem still = MovieOfLength(u"/m/still.png", 5);
  still.stillImage = true;
  const std::uint64_t stillId = t.AddMedia(still);
  const std::uint64_t inner = t.NewSequence(u"Inner");
  t.Put(inner, ClipKind::Video, movieId, 0, 3);
  t.Put(inner, ClipKind::Video, movieId, 5, 2);

  struct Case {
    const char* what;
    ClipKind kind;
    std::uint64_t sourceId;
    std::int64_t cycle;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"video of a movie: its video length", ClipKind::Video, movieId, 0, 11 * kSecond},
      {"video without a video length: the item's length", ClipKind::Video, noVideoLength, 0, 9 * kSecond},
      {"still image", ClipKind::Video, stillId, 0, 0},
      {"animated-image cycle", ClipKind::Video, movieId, kSecond, 0},
      {"missing media", ClipKind::Video, 9999, 0, 0},
      {"audio", ClipKind::Audio, movieId, 0, 12 * kSecond},
      {"visualisation", ClipKind::Visualization, movieId, 0, 12 * kSecond},
      {"title", ClipKind::Title, 0, 0, 0},
      {"title naming media", ClipKind::Title, movieId, 0, 0},
      {"nested sequence", ClipKind::Nested, inner, 0, 7 * kSecond},
      {"sound of a nested sequence", ClipKind::Audio, inner, 0, 7 * kSecond},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip clip = MakeClip(1, 0, kSecond, c.kind, c.sourceId);
    clip.animatedImage.cycleDuration = c.cycle;
    EXPECT_EQ(t.project.SourceDuration(clip), c.expected);
  }
}

// --- nested clips -----------------------------------------------------------------

TEST(ProjectSequencesQueries, NestedClipStatus) {
  struct Case {
    const char* what;
    ClipKind kind;
    enum Source { Inner, Outer, MediaItemSource, Gone, NoSource } source;
    std::int64_t recorded;   // nestedSourceDuration, seconds
    std::int64_t sourceOut;  // seconds
    NestedClipState expected;
  };
  // The inner sequence lasts 6 s.
  const Case cases[] = {
      {"recorded length matches", ClipKind::Nested, Case::Inner, 6, 6, NestedClipState::UpToDate},
      {"sequence grew since", ClipKind::Nested, Case::Inner, 4, 4, NestedClipState::OutOfDate},
      {"nothing recorded", ClipKind::Nested, Case::Inner, 0, 6, NestedClipState::UpToDate},
      {"nothing recorded, sequence now shorter", ClipKind::Nested, Case::Inner, 0, 8, NestedClipState::OutOfDate},
      {"recorded, sequence now shorter", ClipKind::Nested, Case::Inner, 8, 8, NestedClipState::OutOfDate},
      {"sound of a nested sequence that grew", ClipKind::Audio, Case::Inner, 4, 4, NestedClipState::OutOfDate},
      {"sequence removed", ClipKind::Nested, Case::Gone, 6, 6, NestedClipState::Missing},
      {"audio of a media item", ClipKind::Audio, Case::MediaItemSource, 0, 6, NestedClipState::None},
      {"audio of nothing known", ClipKind::Audio, Case::Gone, 0, 6, NestedClipState::None},
      {"video clip", ClipKind::Video, Case::MediaItemSource, 0, 6, NestedClipState::None},
      {"no source", ClipKind::Nested, Case::NoSource, 0, 6, NestedClipState::None},
      {"its own sequence", ClipKind::Nested, Case::Outer, 0, 6, NestedClipState::None},
  };
  Timeline t;
  const std::uint64_t media = t.AddMedia(MovieOfLength(u"/m/a.mov", 20));
  const std::uint64_t inner = t.NewSequence(u"Inner");
  t.Put(inner, ClipKind::Video, media, 0, 6);
  const std::uint64_t outer = t.NewSequence(u"Outer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t source = 0;
    switch (c.source) {
      case Case::Inner:
        source = inner;
        break;
      case Case::Outer:
        source = outer;
        break;
      case Case::MediaItemSource:
        source = media;
        break;
      case Case::Gone:
        source = 777777;
        break;
      case Case::NoSource:
        source = 0;
        break;
    }
    Clip clip = MakeClip(1, 0, c.sourceOut * kSecond, c.kind, source);
    clip.nestedSourceDuration = c.recorded * kSecond;
    EXPECT_EQ(t.project.NestedClipStatus(t.Seq(outer), clip), c.expected);
  }
}

TEST(ProjectSequencesQueries, SequenceUsagesCountClipsPerUsingSequence) {
  Timeline t;
  const std::uint64_t media = t.AddMedia(MovieOfLength(u"/m/a.mov", 20));
  const std::uint64_t shown = t.NewSequence(u"Shown");
  t.Put(shown, ClipKind::Video, media, 0, 5);
  const std::uint64_t twice = t.NewSequence(u"Twice");
  t.Put(twice, ClipKind::Nested, shown, 0, 2);
  t.Put(twice, ClipKind::Nested, shown, 3, 2);
  t.Put(twice, ClipKind::Audio, shown, 0, 2);
  const std::uint64_t unrelated = t.NewSequence(u"Unrelated");
  t.Put(unrelated, ClipKind::Video, media, 0, 5);
  t.Put(unrelated, ClipKind::Audio, media, 0, 5);
  const std::uint64_t once = t.NewSequence(u"Once");
  t.Put(once, ClipKind::Nested, shown, 1, 1);
  ASSERT_TRUE(t.project.CheckInvariants());

  const std::vector<SequenceUsage> expected = {{twice, u"Twice", 3}, {once, u"Once", 1}};
  EXPECT_EQ(t.project.SequenceUsages(shown), expected);
  // Sequences that nobody shows, media items (their audio clips are no
  // sequence use) and no id give no usage.
  EXPECT_TRUE(t.project.SequenceUsages(twice).empty());
  EXPECT_TRUE(t.project.SequenceUsages(media).empty());
  EXPECT_TRUE(t.project.SequenceUsages(0).empty());
}

// --- sound and pictures ------------------------------------------------------------

TEST(ProjectSequencesQueries, SequenceHasAudio) {
  Timeline t;
  const std::uint64_t media = t.AddMedia(MovieOfLength(u"/m/a.mov", 20));

  const std::uint64_t silent = t.NewSequence(u"Silent");
  t.Put(silent, ClipKind::Video, media, 0, 4);

  const std::uint64_t sounding = t.NewSequence(u"Sounding");
  t.Put(sounding, ClipKind::Audio, media, 0, 4);

  const std::uint64_t graphicSoundOnly = t.NewSequence(u"Graphic sound only");
  const std::uint64_t host = t.Put(graphicSoundOnly, ClipKind::Video, media, 0, 4);
  t.Put(graphicSoundOnly, ClipKind::Audio, media, 0, 4, host);

  const std::uint64_t transitionSound = t.NewSequence(u"Transition sound");
  const std::uint64_t left = t.Put(transitionSound, ClipKind::Video, media, 0, 2);
  const std::uint64_t right = t.Put(transitionSound, ClipKind::Video, media, 2, 2);
  {
    Track& track = t.project.FindMutableSequence(transitionSound)->MutableTrackList(kTrackVideo).front();
    Transition transition = test::CutTransition(t.project.NewId(), left, right, 2 * kSecond, kSecond / 2);
    transition.soundId = "whoosh";
    test::AddTransition(track, transition);
  }

  const std::uint64_t nestsSound = t.NewSequence(u"Nests sound");
  t.Put(nestsSound, ClipKind::Nested, sounding, 0, 4);
  const std::uint64_t nestsSilence = t.NewSequence(u"Nests silence");
  t.Put(nestsSilence, ClipKind::Nested, silent, 0, 4);
  ASSERT_TRUE(t.project.CheckInvariants());

  struct Case {
    const char* what;
    std::uint64_t id;
    bool expected;
  };
  const Case cases[] = {
      {"video only", silent, false},
      {"an audio clip", sounding, true},
      {"only audio that belongs to graphic clips", graphicSoundOnly, false},
      {"a transition sound", transitionSound, true},
      {"a nested sequence with sound", nestsSound, true},
      {"a nested silent sequence", nestsSilence, false},
      {"no such sequence", 424242, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(t.project.SequenceHasAudio(c.id), c.expected);
  }
}

// Sequence k nests sequence k + 1; only the last one has an audio clip.
// Sequence 0 is asked at depth 0, so sequence k is looked at at depth k.
TEST(ProjectSequencesQueries, SequenceHasAudioFollowsNestingToDepthEight) {
  for (int last : {8, 9}) {
    SCOPED_TRACE(last);
    Timeline t;
    const std::uint64_t media = t.AddMedia(MovieOfLength(u"/m/a.mov", 20));
    std::vector<std::uint64_t> chain;
    for (int k = 0; k <= last; ++k) chain.push_back(t.NewSequence());
    for (int k = 0; k < last; ++k) t.Put(chain[k], ClipKind::Nested, chain[k + 1], 0, 1);
    t.Put(chain[last], ClipKind::Audio, media, 0, 1);
    EXPECT_EQ(t.project.SequenceHasAudio(chain[0]), last == 8);
  }
}

// Every level nests the next one many times over and nothing sounds: the
// answer must come without following every path of the fan-out (which
// would be 40^8 visits).
TEST(ProjectSequencesQueries, SequenceHasAudioSearchesASharedNestedSequenceOnce) {
  Timeline t;
  std::vector<std::uint64_t> levels;
  for (int k = 0; k < 9; ++k) levels.push_back(t.NewSequence());
  for (int k = 0; k + 1 < 9; ++k) {
    for (int n = 0; n < 40; ++n) t.Put(levels[k], ClipKind::Nested, levels[k + 1], n, 1);
  }
  EXPECT_FALSE(t.project.SequenceHasAudio(levels[0]));
  const std::uint64_t media = t.AddMedia(MovieOfLength(u"/m/a.mov", 20));
  t.Put(levels[7], ClipKind::Audio, media, 0, 1);
  EXPECT_TRUE(t.project.SequenceHasAudio(levels[0]));
}

TEST(ProjectSequencesQueries, SequenceHasVideoClips) {
  Timeline t;
  const std::uint64_t media = t.AddMedia(MovieOfLength(u"/m/a.mov", 20));
  const std::uint64_t empty = t.NewSequence();
  const std::uint64_t audioOnly = t.NewSequence();
  t.Put(audioOnly, ClipKind::Audio, media, 0, 2);
  const std::uint64_t withVideo = t.NewSequence();
  t.Put(withVideo, ClipKind::Title, 0, 0, 2);

  EXPECT_FALSE(t.project.SequenceHasVideoClips(empty));
  EXPECT_FALSE(t.project.SequenceHasVideoClips(audioOnly));
  EXPECT_TRUE(t.project.SequenceHasVideoClips(withVideo));
  EXPECT_FALSE(t.project.SequenceHasVideoClips(media));
}

}  // namespace
}  // namespace pn::project
