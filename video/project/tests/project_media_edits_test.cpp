#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "project/project.h"
#include "project/tests/model_test_support.h"

namespace pn::project {
namespace {

using test::kSecond;
using test::MakeClip;
using Ids = std::vector<std::uint64_t>;

MediaItem Movie(std::u16string path, std::int64_t seconds = 60) {
  MediaItem item;
  item.path = std::move(path);
  item.videoStreams = 1;
  item.audioStreams = 1;
  item.width = 1920;
  item.height = 1080;
  item.sampleRate = 48000;
  item.channelCount = 2;
  item.duration = seconds * kSecond;
  item.identityHigh = 11;
  item.identityLow = 12;
  return item;
}

// A clip mask with one contour that carries tracking.
Mask TrackedMask(std::uint64_t id) {
  MaskTracking tracking;
  tracking.start = kSecond;
  tracking.end = 3 * kSecond;
  tracking.identityHigh = 11;
  tracking.identityLow = 12;
  MaskTrackFrame frame;
  frame.time = kSecond;
  frame.x = 0.5f;
  tracking.frames = std::make_shared<const std::vector<MaskTrackFrame>>(std::vector<MaskTrackFrame>{frame});
  tracking.framesDigest = 99;
  MaskContour contour;
  contour.id = id + 1;
  contour.shape = kContourObject;
  contour.tracking = tracking;
  Mask mask;
  mask.id = id;
  mask.name = u"Mask";
  mask.contours.push_back(contour);
  return mask;
}

// Two movies and a third item, filed in the root; two sequences whose clips
// of `movie` carry tracked masks, and a tracked clip of `other`.
struct Media {
  Project project = Project::CreateEmpty();
  std::uint64_t movie = 0, other = 0, sound = 0;
  std::uint64_t first = 0, second = 0;
  std::uint64_t trackedClip = 0, plainClip = 0, secondTracked = 0, otherTracked = 0;

  Media() {
    movie = Add(Movie(u"/m/movie.mov"));
    other = Add(Movie(u"/m/other.mov"));
    MediaItem wav;
    wav.path = u"/m/sound.wav";
    wav.audioStreams = 1;
    wav.duration = 30 * kSecond;
    sound = Add(wav);
    first = project.CreateSequence(u"First", {25, 1}, 1920, 1080, 48000, kSequenceTimeline, 0)->Id();
    second = project.CreateSequence(u"Second", {25, 1}, 1920, 1080, 48000, kSequenceTimeline, 0)->Id();
    trackedClip = Put(first, movie, 0, true);
    plainClip = Put(first, movie, 2, false);
    otherTracked = Put(first, other, 4, true);
    secondTracked = Put(second, movie, 0, true);
    project.MutableData().modified = false;
  }

  std::uint64_t Add(MediaItem item) { return (*project.AddMediaItem(std::move(item), 0))->id; }
  std::uint64_t Put(std::uint64_t sequenceId, std::uint64_t source, std::int64_t startSeconds, bool tracked) {
    Clip clip = MakeClip(project.NewId(), startSeconds * kSecond, 2 * kSecond, ClipKind::Video, source);
    if (tracked) clip.masks.push_back(TrackedMask(project.NewId()));
    project.FindMutableSequence(sequenceId)->MutableTrackList(kTrackVideo).front().AppendClip(clip);
    project.NewId();  // the contour's id
    return clip.id;
  }
  const MediaItem& Item(std::uint64_t id) const { return *project.FindMedia(id); }
  const std::shared_ptr<Clip>& ClipBlock(const Project& p, std::uint64_t sequenceId, std::uint64_t clipId) const {
    const Track& track = p.FindSequence(sequenceId)->GetData().videoTracks.front();
    return track.Clips()[track.IndexOfClip(clipId)];
  }
};

// Refused edits: false, nothing copied, nothing marked.
void ExpectRefused(Project& project, const std::function<bool(Project&)>& edit) {
  const Project before = project;
  EXPECT_FALSE(edit(project));
  EXPECT_EQ(project.Block(), before.Block());
  EXPECT_FALSE(project.GetData().modified);
}

// --- relinking -------------------------------------------------------------------

TEST(ProjectMediaEditsRelink, RefusedReplacements) {
  struct Case {
    const char* what;
    std::uint64_t id;  // 0: the movie
    std::function<void(MediaItem&)> change;
  };
  const Case cases[] = {
      {"unknown item", 9999, [](MediaItem&) {}},
      {"offline replacement", 0, [](MediaItem& r) { r.offline = true; }},
      {"no path", 0, [](MediaItem& r) { r.path.clear(); }},
      {"another item's file", 0, [](MediaItem& r) { r.path = u"/m/other.mov"; }},
      {"another item's file, spelled unnormalised", 0, [](MediaItem& r) { r.path = u"/m/./x/../other.mov"; }},
      {"not-a-number tempo", 0, [](MediaItem& r) { r.beats.bpm = std::numeric_limits<double>::quiet_NaN(); }},
      {"infinite tracking sample", 0,
       [](MediaItem& r) {
         TrackedTarget target;
         target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(
             std::vector<TrackedTargetSample>{{std::numeric_limits<float>::infinity(), 0}});
         r.trackedTargets.push_back(target);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Media m;
    MediaItem replacement = Movie(u"/new/movie.mov");
    c.change(replacement);
    ExpectRefused(m.project, [&](Project& p) { return p.RelinkMedia(c.id ? c.id : m.movie, replacement); });
  }
}

TEST(ProjectMediaEditsRelink, TheItemKeepsItsUserChoicesAndTakesTheNewFile) {
  Media m;
  {
    MediaItem& item = *m.project.FindMutableMedia(m.movie);
    item.name = u"Hero shot";
    item.labelColor = 4;
    item.posterFrame = 5 * kSecond;
    item.interpretation.frameRate = {24000, 1001};
    item.colorOverride.matrix = 3;
    item.optimizedPath = u"/cache/movie.proxy.mov";
    item.optimizedState = OptimizedMediaState::Ready;
    item.optimizedWidth = 960;
    item.optimizedHeight = 540;
    item.optimizedCodec = u"prores";
    item.optimizedError = u"none";
    m.project.MutableData().modified = false;
  }
  const Project before = m.project;
  const std::shared_ptr<MediaItem> oldBlock = before.Media()[0];

  MediaItem replacement = Movie(u"/restored/take 2.mov", 90);
  replacement.name = u"take 2";
  replacement.codec = u"h264";
  replacement.optimizedPath = u"/elsewhere.mov";
  replacement.optimizedState = OptimizedMediaState::Queued;
  ASSERT_TRUE(m.project.RelinkMedia(m.movie, replacement));
  EXPECT_TRUE(m.project.GetData().modified);
  EXPECT_TRUE(m.project.CheckInvariants());

  const MediaItem& item = m.Item(m.movie);
  EXPECT_EQ(item.id, m.movie);
  EXPECT_EQ(item.name, u"Hero shot");
  EXPECT_EQ(item.labelColor, 4);
  EXPECT_EQ(item.posterFrame, 5 * kSecond);
  EXPECT_EQ(item.interpretation.frameRate, (qz::Rational{24000, 1001}));
  EXPECT_EQ(item.colorOverride.matrix, 3);
  EXPECT_EQ(item.path, u"/restored/take 2.mov");
  EXPECT_EQ(item.fileName, u"take 2.mov");
  EXPECT_EQ(item.codec, u"h264");
  EXPECT_EQ(item.duration, 90 * kSecond);
  EXPECT_TRUE(item.optimizedPath.empty());
  EXPECT_EQ(item.optimizedState, OptimizedMediaState::NotRequested);
  EXPECT_EQ(item.optimizedWidth, 0);
  EXPECT_EQ(item.optimizedHeight, 0);
  EXPECT_TRUE(item.optimizedCodec.empty());
  EXPECT_TRUE(item.optimizedError.empty());

  // Same place in the list; found by the new path only.
  EXPECT_EQ(m.project.Media()[0]->id, m.movie);
  EXPECT_EQ(m.project.FindMediaIndexByPath(u"/restored/take 2.mov"), 0u);
  EXPECT_EQ(m.project.FindMediaByPath(u"/m/movie.mov"), nullptr);

  // The snapshot keeps the old item, untouched.
  EXPECT_EQ(before.Media()[0], oldBlock);
  EXPECT_EQ(oldBlock->path, u"/m/movie.mov");
  EXPECT_EQ(oldBlock->optimizedState, OptimizedMediaState::Ready);
  EXPECT_EQ(before.FindMediaByPath(u"/m/movie.mov"), oldBlock.get());
}

TEST(ProjectMediaEditsRelink, TheItemsOwnPathIsAccepted) {
  Media m;
  MediaItem replacement = Movie(u"/m/movie.mov");
  replacement.fileName = u"given.mov";
  ASSERT_TRUE(m.project.RelinkMedia(m.movie, replacement));
  EXPECT_EQ(m.Item(m.movie).fileName, u"given.mov");
  EXPECT_TRUE(m.project.CheckInvariants());
}

TEST(ProjectMediaEditsRelink, MaskTrackingIsClearedOnlyForAnotherFileIdentity) {
  Media m;
  const Project before = m.project;

  // The same identity (the file came back): tracking stays, nothing below
  // the media list is copied.
  ASSERT_TRUE(m.project.RelinkMedia(m.movie, Movie(u"/moved/movie.mov")));
  EXPECT_EQ(m.project.Sequences()[0].Block(), before.Sequences()[0].Block());
  EXPECT_EQ(m.project.Sequences()[1].Block(), before.Sequences()[1].Block());

  // Another identity: every tracked contour of every clip of the item is
  // reset, in both sequences; the clip of the other item and the clip
  // without masks stay shared.
  MediaItem different = Movie(u"/moved/recut.mov");
  different.identityLow = 13;
  const Project middle = m.project;
  ASSERT_TRUE(m.project.RelinkMedia(m.movie, different));
  EXPECT_TRUE(m.project.CheckInvariants());
  for (const auto& [sequence, clip] : {std::pair{m.first, m.trackedClip}, std::pair{m.second, m.secondTracked}}) {
    const Clip& cleared = *m.ClipBlock(m.project, sequence, clip);
    ASSERT_TRUE(cleared.masks[0].contours[0].tracking.has_value());
    const MaskTracking& tracking = *cleared.masks[0].contours[0].tracking;
    EXPECT_EQ(tracking.start, 0);
    EXPECT_EQ(tracking.end, 0);
    EXPECT_EQ(tracking.identityHigh, 0);
    EXPECT_EQ(tracking.identityLow, 0);
    EXPECT_EQ(tracking.framesDigest, 0u);
    EXPECT_TRUE(!tracking.frames || tracking.frames->empty());
    // The earlier snapshot still sees the tracked frames.
    EXPECT_EQ(m.ClipBlock(middle, sequence, clip)->masks[0].contours[0].tracking->frames->size(), 1u);
  }
  EXPECT_EQ(m.ClipBlock(m.project, m.first, m.otherTracked), m.ClipBlock(middle, m.first, m.otherTracked));
  EXPECT_EQ(m.ClipBlock(m.project, m.first, m.plainClip), m.ClipBlock(middle, m.first, m.plainClip));
}

// A poster frame that the new file cannot show would leave an item the
// project check refuses, so the relink would fail as a whole.
TEST(ProjectMediaEditsRelink, ThePosterFrameIsFittedToTheNewFile) {
  struct Case {
    const char* what;
    std::int64_t seconds;
    std::int32_t videoStreams;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"longer file", 90, 1, 40 * kSecond},
      {"shorter file", 10, 1, 10 * kSecond - 1},
      {"no picture", 90, 0, kNoPosterFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Media m;
    ASSERT_TRUE(m.project.SetMediaPosterFrame(m.movie, 40 * kSecond));
    MediaItem replacement = Movie(u"/new/movie.mov", c.seconds);
    replacement.videoStreams = c.videoStreams;
    ASSERT_TRUE(m.project.RelinkMedia(m.movie, replacement));
    EXPECT_EQ(m.Item(m.movie).posterFrame, c.expected);
    EXPECT_TRUE(m.project.CheckInvariants());
  }
}

// --- names, geometry, identity -------------------------------------------------------

TEST(ProjectMediaEdits, RenameMedia) {
  Media m;
  ExpectRefused(m.project, [&](Project& p) { return p.RenameMedia(m.movie, u""); });
  ExpectRefused(m.project, [&](Project& p) { return p.RenameMedia(m.movie, u"movie.mov"); });
  ExpectRefused(m.project, [&](Project& p) { return p.RenameMedia(424242, u"New"); });

  const Project before = m.project;
  ASSERT_TRUE(m.project.RenameMedia(m.movie, u"Movie.mov"));  // case counts
  EXPECT_EQ(m.Item(m.movie).name, u"Movie.mov");
  EXPECT_EQ(before.FindMedia(m.movie)->name, u"movie.mov");
  EXPECT_EQ(m.project.Media()[1], before.Media()[1]);  // other items stay shared
  EXPECT_TRUE(m.project.GetData().modified);
  EXPECT_TRUE(m.project.CheckInvariants());
}

TEST(ProjectMediaEdits, SetMediaGeometryNormalisesItsValues) {
  struct Case {
    const char* what;
    qz::Rational aspect;
    std::uint8_t fieldOrder, alpha;
    std::int32_t rotation;
    qz::Rational storedAspect;
    std::uint8_t storedFieldOrder, storedAlpha;
    std::int32_t storedRotation;
  };
  const Case cases[] = {
      {"as given", {10, 11}, kFieldOrderUpperFirst, kAlphaPremultiplied, 90, {10, 11}, 2, 2, 90},
      {"no aspect", {0, 0}, 1, 1, 0, {1, 1}, 1, 1, 0},
      {"negative aspect", {-4, 3}, 1, 1, 0, {1, 1}, 1, 1, 0},
      {"negative denominator", {4, -3}, 1, 1, 0, {1, 1}, 1, 1, 0},
      {"\"source\" values", {1, 1}, kFieldOrderSource, kAlphaSource, 0, {1, 1}, 1, 1, 0},
      {"quarter turn back", {1, 1}, 1, 1, -90, {1, 1}, 1, 1, 270},
      {"more than a turn", {1, 1}, 1, 1, 450, {1, 1}, 1, 1, 90},
      {"two turns back", {1, 1}, 1, 1, -720, {1, 1}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Media m;
    qz::Rational aspect = c.aspect;
    ASSERT_TRUE(m.project.SetMediaGeometry(m.movie, aspect, c.fieldOrder, c.alpha, c.rotation, 640, 480));
    EXPECT_EQ(aspect, c.storedAspect);  // the caller's value is normalised too
    const MediaItem& item = m.Item(m.movie);
    EXPECT_EQ(item.pixelAspect, c.storedAspect);
    EXPECT_EQ(item.fieldOrder, c.storedFieldOrder);
    EXPECT_EQ(item.alphaMode, c.storedAlpha);
    EXPECT_EQ(item.rotationDegrees, c.storedRotation);
    EXPECT_TRUE(item.geometryKnown);
    EXPECT_EQ(item.width, 1920);  // a known size stays
    EXPECT_EQ(item.height, 1080);
    EXPECT_TRUE(m.project.CheckInvariants());
  }
}

TEST(ProjectMediaEdits, SetMediaGeometryChangesOnlyWhatIsNew) {
  Media m;
  qz::Rational aspect{4, 3};
  EXPECT_FALSE(m.project.SetMediaGeometry(9999, aspect, 1, 1, 0, 0, 0));
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaGeometry(m.movie, aspect, 4, 1, 0, 0, 0); });
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaGeometry(m.movie, aspect, 1, 9, 0, 0, 0); });

  // Equal to the defaults but not yet recorded: recorded now.
  qz::Rational square{1, 1};
  ASSERT_TRUE(m.project.SetMediaGeometry(m.movie, square, 1, 1, 0, 0, 0));
  m.project.MutableData().modified = false;
  // The same geometry again, with the aspect spelled otherwise: no change.
  qz::Rational squareAgain{2, 2};
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaGeometry(m.movie, squareAgain, 0, 0, 360, 0, 0); });

  // An item of unknown size takes the given one, but only with both parts.
  MediaItem unsized = Movie(u"/m/unsized.mov");
  unsized.width = 0;
  unsized.height = 0;
  const std::uint64_t id = m.Add(unsized);
  qz::Rational a{1, 1};
  ASSERT_TRUE(m.project.SetMediaGeometry(id, a, 1, 1, 0, 1280, 0));
  EXPECT_EQ(m.Item(id).width, 0);
  ASSERT_TRUE(m.project.SetMediaGeometry(id, a, 1, 1, 0, 1280, 720));
  EXPECT_EQ(m.Item(id).width, 1280);
  EXPECT_EQ(m.Item(id).height, 720);
  // An item without a picture never takes a size.
  qz::Rational b{1, 1};
  MediaItem wav = m.Item(m.sound);
  ASSERT_TRUE(m.project.SetMediaGeometry(m.sound, b, 1, 1, 0, 1280, 720));
  EXPECT_EQ(m.Item(m.sound).width, wav.width);
  EXPECT_TRUE(m.project.CheckInvariants());
}

TEST(ProjectMediaEdits, SetMediaIdentity) {
  Media m;
  const MediaItem& start = m.Item(m.movie);
  const std::uint64_t high = start.identityHigh, low = start.identityLow, size = start.fileSize;
  const std::int64_t duration = start.duration;
  ExpectRefused(m.project,
                [&](Project& p) { return p.SetMediaIdentity(m.movie, high, low, size, 0, 0, duration, 48000, 2); });
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaIdentity(9999, 1, 2, 3, 4, 5, 6, 7, 8); });
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaIdentity(m.movie, 1, 2, 3, 4, 5, -6, 7, 8); });

  // An offline item comes back when only the stamps changed; rates not
  // above 0 keep the item's.
  ASSERT_TRUE(m.project.SetMediaAvailability(m.movie, true, 1));
  ASSERT_TRUE(m.project.SetMediaIdentity(m.movie, high, low, size, 777, 778, duration, 0, -1));
  const MediaItem& item = m.Item(m.movie);
  EXPECT_FALSE(item.offline);
  EXPECT_EQ(item.missingReason, 0);
  EXPECT_EQ(item.sourceWriteStamp, 777);
  EXPECT_EQ(item.sourceChangeStamp, 778);
  EXPECT_EQ(item.sampleRate, 48000);
  EXPECT_EQ(item.channelCount, 2);

  ASSERT_TRUE(m.project.SetMediaIdentity(m.movie, 21, 22, 23, 24, 25, 26 * kSecond, 44100, 6));
  EXPECT_EQ(m.Item(m.movie).identityHigh, 21u);
  EXPECT_EQ(m.Item(m.movie).fileSize, 23u);
  EXPECT_EQ(m.Item(m.movie).duration, 26 * kSecond);
  EXPECT_EQ(m.Item(m.movie).sampleRate, 44100);
  EXPECT_EQ(m.Item(m.movie).channelCount, 6);
  EXPECT_TRUE(m.project.CheckInvariants());
}

// The file came back shorter than the chosen poster frame: the frame moves
// to the new last tick instead of leaving an item the project check refuses.
TEST(ProjectMediaEdits, SetMediaIdentityFitsThePosterFrame) {
  Media m;
  ASSERT_TRUE(m.project.SetMediaPosterFrame(m.movie, 50 * kSecond));
  ASSERT_TRUE(m.project.SetMediaIdentity(m.movie, 1, 2, 3, 4, 5, 20 * kSecond, 0, 0));
  EXPECT_EQ(m.Item(m.movie).posterFrame, 20 * kSecond - 1);
  EXPECT_TRUE(m.project.CheckInvariants());
  ASSERT_TRUE(m.project.SetMediaIdentity(m.movie, 1, 2, 3, 4, 5, 0, 0, 0));
  EXPECT_EQ(m.Item(m.movie).posterFrame, kNoPosterFrame);
  EXPECT_TRUE(m.project.CheckInvariants());
}

// --- label colour, availability, poster frame ----------------------------------------

TEST(ProjectMediaEdits, SetMediaLabelColorRefusals) {
  struct Case {
    const char* what;
    bool useIds;
    Ids extra;
    std::uint32_t color;
  };
  const Case cases[] = {
      {"no ids", false, {}, 3},
      {"colour out of range", true, {}, 10},
      {"an id twice", true, {0}, 3},  // 0 here stands for the movie again
      {"an unknown id", true, {4242}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Media m;
    Ids ids;
    if (c.useIds) ids = {m.movie, m.other};
    for (std::uint64_t id : c.extra) ids.push_back(id == 0 ? m.movie : id);
    ExpectRefused(m.project, [&](Project& p) { return p.SetMediaLabelColor(ids, c.color); });
  }
}

TEST(ProjectMediaEdits, SetMediaLabelColorChangesOnlyDifferentItems) {
  Media m;
  ASSERT_TRUE(m.project.SetMediaLabelColor({m.movie}, 5));
  m.project.MutableData().modified = false;
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaLabelColor({m.movie}, 5); });

  const Project before = m.project;
  ASSERT_TRUE(m.project.SetMediaLabelColor({m.movie, m.other}, 5));
  EXPECT_EQ(m.Item(m.other).labelColor, 5);
  EXPECT_EQ(m.project.Media()[0], before.Media()[0]);  // already that colour: not copied
  EXPECT_NE(m.project.Media()[1], before.Media()[1]);
  EXPECT_EQ(before.FindMedia(m.other)->labelColor, 0);
  ASSERT_TRUE(m.project.SetMediaLabelColor({m.other}, 0));
  EXPECT_EQ(m.Item(m.other).labelColor, 0);
  EXPECT_TRUE(m.project.CheckInvariants());
}

TEST(ProjectMediaEdits, SetMediaAvailability) {
  Media m;
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaAvailability(9999, true, 1); });
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaAvailability(m.movie, false, 7); });

  ASSERT_TRUE(m.project.SetMediaAvailability(m.movie, true, 1));
  EXPECT_TRUE(m.Item(m.movie).offline);
  EXPECT_EQ(m.Item(m.movie).missingReason, 1);
  m.project.MutableData().modified = false;
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaAvailability(m.movie, true, 1); });

  ASSERT_TRUE(m.project.SetMediaAvailability(m.movie, false, 1));
  EXPECT_FALSE(m.Item(m.movie).offline);
  EXPECT_EQ(m.Item(m.movie).missingReason, 0);
  EXPECT_TRUE(m.project.CheckInvariants());
}

TEST(ProjectMediaEdits, SetMediaPosterFrame) {
  struct Case {
    const char* what;
    std::int64_t first;  // kNoPosterFrame: leave unset
    std::int64_t time;
    bool changed;
    std::int64_t stored;
  };
  const std::int64_t length = 60 * kSecond;
  const Case cases[] = {
      {"inside", kNoPosterFrame, 7 * kSecond, true, 7 * kSecond},
      {"beyond the end", kNoPosterFrame, 90 * kSecond, true, length - 1},
      {"negative", kNoPosterFrame, -kSecond, true, 0},
      {"clearing a set frame", 3 * kSecond, kNoPosterFrame, true, kNoPosterFrame},
      {"clearing an unset frame", kNoPosterFrame, kNoPosterFrame, false, kNoPosterFrame},
      {"the same frame", 3 * kSecond, 3 * kSecond, false, 3 * kSecond},
      {"beyond the end of a frame already last", length - 1, length + 5, false, length - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Media m;
    if (c.first != kNoPosterFrame) {
      ASSERT_TRUE(m.project.SetMediaPosterFrame(m.movie, c.first));
    }
    m.project.MutableData().modified = false;
    EXPECT_EQ(m.project.SetMediaPosterFrame(m.movie, c.time), c.changed);
    EXPECT_EQ(m.project.GetData().modified, c.changed);
    EXPECT_EQ(m.Item(m.movie).posterFrame, c.stored);
    EXPECT_TRUE(m.project.CheckInvariants());
  }

  Media m;
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaPosterFrame(m.sound, kSecond); });  // no picture
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaPosterFrame(9999, kSecond); });
  MediaItem endless = Movie(u"/m/endless.mov");
  endless.duration = 0;
  const std::uint64_t id = m.Add(endless);
  m.project.MutableData().modified = false;
  ExpectRefused(m.project, [&](Project& p) { return p.SetMediaPosterFrame(id, kSecond); });
}

}  // namespace
}  // namespace pn::project
