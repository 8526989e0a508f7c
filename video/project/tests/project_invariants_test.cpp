#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <vector>

#include "project/project.h"
#include "project/tests/graphic_definition_test_support.h"
#include "project/tests/model_test_support.h"

namespace pn::project {
namespace {

using test::kSecond;
using test::MakeClip;

// Root bin 1 with media item `a` and bin `footage`; `footage` holds media
// item `b`; sequence `seq` (video track `v`, audio track `t`) in the root.
struct Base {
  Project project = Project::CreateEmpty();
  std::uint64_t a = 0, footage = 0, b = 0, seq = 0, v = 0, t = 0;

  Base() {
    MediaItem item;
    item.path = u"/m/a.mov";
    item.videoStreams = 1;
    item.duration = 10 * kSecond;
    a = (*project.AddMediaItem(item, 0))->id;
    footage = project.AddBin(u"Footage", 0)->id;
    item.path = u"/m/b.wav";
    b = (*project.AddMediaItem(item, footage))->id;
    Sequence sequence;
    v = project.NewId();
    t = project.NewId();
    sequence.AddVideoTrack(v, u"V1");
    sequence.AddAudioTrack(t, u"A1");
    seq = project.AddSequence(sequence, 0)->Id();
  }

  Bin& MutableBin(std::uint64_t id) { return *project.FindMutableBin(id); }
  Sequence& MutableSeq(std::uint64_t id) { return *project.FindMutableSequence(id); }
  // A clip on the sequence's first track of the clip's kind.
  void Put(std::uint64_t sequenceId, const Clip& clip) {
    Sequence& sequence = MutableSeq(sequenceId);
    const std::int32_t kind = clip.kind == ClipKind::Audio ? kTrackAudio : kTrackVideo;
    sequence.MutableTrackList(kind).front().AppendClip(clip);
  }
  std::uint64_t AddSequence() {
    Sequence sequence;
    sequence.AddVideoTrack(project.NewId(), u"V1");
    sequence.AddAudioTrack(project.NewId(), u"A1");
    return project.AddSequence(sequence, 0)->Id();
  }
};

struct Broken {
  const char* what;
  std::function<void(Base&)> change;
  bool passes;
};

void RunTable(const std::vector<Broken>& cases) {
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    Base base;
    ASSERT_TRUE(base.project.CheckInvariants());
    c.change(base);
    EXPECT_EQ(base.project.CheckInvariants(), c.passes);
  }
}

TEST(ModelProjectInvariants, IdsAndMedia) {
  RunTable({
      {"the base project", [](Base&) {}, true},
      {"no bins",
       [](Base& p) {
         p.project.DetachBins();
         p.project.MutableData().bins->clear();
       },
       false},
      {"a media item and a bin sharing an id",
       [](Base& p) {
         MediaItem& item = p.project.MutableMediaAt(0);
         p.MutableBin(1).mediaIds = {p.footage};
         item.id = p.footage;
         p.project.RebuildMediaIndexes();
       },
       false},
      {"a media id above the counter", [](Base& p) { p.project.MutableData().nextId = static_cast<std::int64_t>(p.a); },
       false},
      {"a counter above the range a project can hold",
       [](Base& p) { p.project.MutableData().nextId = static_cast<std::int64_t>(kMaxProjectId + 1); }, false},
      {"a counter at the top of the range",
       [](Base& p) { p.project.MutableData().nextId = static_cast<std::int64_t>(kMaxProjectId); }, true},
      {"a caption style id above the counter",
       [](Base& p) {
         CaptionStyle style;
         style.id = kMaxProjectId + 1;
         p.project.AppendCaptionStyle(style);
       },
       false},
      {"a stale media id index",
       [](Base& p) {
         p.project.DetachMediaIndexes();
         p.project.MutableData().mediaIndex->clear();
       },
       false},
      {"a poster frame without a video stream",
       [](Base& p) {
         MediaItem& item = p.project.MutableMediaAt(0);
         item.posterFrame = 0;
         item.videoStreams = 0;
       },
       false},
      {"a poster frame at the duration", [](Base& p) { p.project.MutableMediaAt(0).posterFrame = 10 * kSecond; },
       false},
      {"a poster frame one tick before the duration",
       [](Base& p) { p.project.MutableMediaAt(0).posterFrame = 10 * kSecond - 1; }, true},
      {"an active sequence that names a media item", [](Base& p) { p.project.MutableData().activeSequenceId = p.a; },
       false},
      {"a sequence that breaks its own invariants", [](Base& p) { p.MutableSeq(p.seq).MutableData().inPoint = -5; },
       false},
  });
}

TEST(ModelProjectInvariants, BinTree) {
  RunTable({
      {"a media item filed in two bins", [](Base& p) { p.MutableBin(p.footage).mediaIds.push_back(p.a); }, false},
      {"a media item filed nowhere",
       [](Base& p) {
         Bin& root = p.MutableBin(1);
         root.mediaIds.clear();
         root.ResetIconOrder();
         root.freeformItems.clear();
       },
       false},
      {"a sequence listed twice in one bin", [](Base& p) { p.MutableBin(1).sequenceIds.push_back(p.seq); }, false},
      {"a root bin with a parent", [](Base& p) { p.MutableBin(1).parentId = p.footage; }, false},
      {"the root listed as a child", [](Base& p) { p.MutableBin(p.footage).childBinIds.push_back(1); }, false},
      {"two bins that are each other's parent",
       [](Base& p) {
         const std::uint64_t inner = p.project.AddBin(u"Inner", p.footage)->id;
         p.MutableBin(p.footage).parentId = inner;
         Bin& root = p.MutableBin(1);
         root.childBinIds.clear();
         root.ResetIconOrder();
         root.freeformItems.clear();
         p.MutableBin(inner).childBinIds.push_back(p.footage);
       },
       false},
      {"children with an empty automatic icon order", [](Base& p) { p.MutableBin(1).iconOrder.clear(); }, true},
      {"children with an empty manual icon order",
       [](Base& p) {
         Bin& root = p.MutableBin(1);
         root.iconOrder.clear();
         root.manualIconOrder = true;
       },
       false},
      {"an icon order that names a stranger", [](Base& p) { p.MutableBin(1).iconOrder.back() = p.b; }, false},
  });
}

TEST(ModelProjectInvariants, FreeformBoards) {
  const auto tile = [](std::int32_t x, FreeformItemSize size) {
    return [x, size](Base& p) {
      Bin& root = p.MutableBin(1);
      root.freeformItems.clear();
      root.freeformItems.push_back({p.a, x, 0, size});
      root.freeformItems.push_back({p.footage, 0, 0, FreeformItemSize::Small});
      root.freeformItems.push_back({p.seq, 0, 0, FreeformItemSize::Large});
    };
  };
  RunTable({
      {"a tile at the edge of the board", tile(100000, FreeformItemSize::Medium), true},
      {"a tile past the edge", tile(100001, FreeformItemSize::Medium), false},
      {"a tile of size 3", tile(0, static_cast<FreeformItemSize>(3)), false},
      {"a board that omits a child", [](Base& p) { p.MutableBin(1).freeformItems.pop_back(); }, false},
      {"an empty board", [](Base& p) { p.MutableBin(1).freeformItems.clear(); }, true},
      {"two saved layouts with one name",
       [](Base& p) {
         Bin& root = p.MutableBin(1);
         root.freeformLayouts = {{u"Edit", {}}, {u"Edit", {}}};
       },
       false},
      {"a saved layout without a name",
       [](Base& p) {
         p.MutableBin(1).freeformLayouts = {{u"", {}}};
       },
       false},
      {"a saved layout covering some children",
       [](Base& p) {
         p.MutableBin(1).freeformLayouts = {{u"Edit", {{p.a, 10, 10, FreeformItemSize::Large}}}};
         p.MutableBin(1).activeFreeformLayout = u"Edit";
       },
       true},
      {"an active layout that names none", [](Base& p) { p.MutableBin(1).activeFreeformLayout = u"Gone"; }, false},
  });
}

TEST(ModelProjectInvariants, GraphicDefinitionsAndClipReferences) {
  const auto definition = [](Base& p, std::string presetId) {
    GraphicDefinition d = test::ValidGraphicDefinition();
    d.id = p.project.NewId();
    d.presetId = std::move(presetId);
    p.project.AppendGraphicDefinition(d);
    return d.id;
  };
  RunTable({
      {"two equal graphic definitions",
       [&](Base& p) {
         definition(p, "title");
         definition(p, "title");
       },
       false},
      {"two different graphic definitions",
       [&](Base& p) {
         definition(p, "title");
         definition(p, "lower");
       },
       true},
      {"a graphic clip of a missing definition",
       [](Base& p) {
         Clip clip = MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Graphic);
         clip.graphic.definitionId = 999;
         p.Put(p.seq, clip);
       },
       false},
      {"a graphic clip of its definition",
       [&](Base& p) {
         const std::uint64_t id = definition(p, "title");
         Clip clip = MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Graphic);
         clip.graphic.definitionId = id;
         p.Put(p.seq, clip);
       },
       true},
      {"a video clip of a missing media item",
       [](Base& p) { p.Put(p.seq, MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Video, 999)); }, false},
      {"a video clip of a media item",
       [](Base& p) { p.Put(p.seq, MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Video, p.a)); }, true},
      {"a nested clip of its own sequence",
       [](Base& p) { p.Put(p.seq, MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Nested, p.seq)); }, false},
      {"an audio clip of another sequence",
       [](Base& p) {
         const std::uint64_t other = p.AddSequence();
         p.Put(p.seq, MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Audio, other));
       },
       true},
      {"an audio clip of nothing",
       [](Base& p) { p.Put(p.seq, MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Audio, 999)); }, false},
  });
}

// Sequences s[0] .. s[n-1], each showing the next through a nested clip.
std::vector<std::uint64_t> NestedChain(Base& p, int n) {
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < n; ++i) ids.push_back(p.AddSequence());
  for (int i = 0; i + 1 < n; ++i) p.Put(ids[i], MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Nested, ids[i + 1]));
  return ids;
}

TEST(ModelProjectInvariants, NestingDepthAndCycles) {
  {
    Base p;
    const auto chain = NestedChain(p, 9);  // depths 8 .. 0
    EXPECT_TRUE(p.project.CheckInvariants());
    NestingDepthState state;
    state.project = p.project;
    std::int64_t depth = -1;
    ASSERT_TRUE(ComputeNestingDepth(state, *p.project.FindSequence(chain[0]), depth));
    EXPECT_EQ(depth, 8);
    // One more below the deepest is one too many.
    const std::uint64_t tenth = p.AddSequence();
    EXPECT_FALSE(p.project.CanNestSequence(chain[8], tenth));
    p.Put(chain[8], MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Nested, tenth));
    EXPECT_FALSE(p.project.CheckInvariants());
  }
  {
    Base p;
    const auto chain = NestedChain(p, 3);  // a shows b shows c
    EXPECT_FALSE(p.project.CanNestSequence(chain[0], chain[0]));
    EXPECT_FALSE(p.project.CanNestSequence(chain[2], chain[0]));  // c would show a
    EXPECT_FALSE(p.project.CanNestSequence(chain[1], 0));
    EXPECT_TRUE(p.project.CanNestSequence(chain[0], chain[2]));
    EXPECT_FALSE(p.project.CheckSequenceNesting(chain[0], std::nullopt));
    p.Put(chain[2], MakeClip(p.project.NewId(), 0, kSecond, ClipKind::Nested, chain[0]));
    EXPECT_FALSE(p.project.CheckInvariants());
  }
}

TEST(ModelProjectInvariants, AVeryLongNestingChainFailsWithoutDeepRecursion) {
  // Built straight into the sequence list: the check needs no bins.
  constexpr std::uint64_t kFirst = 1000;
  constexpr int kLength = 20000;
  Project project = Project::CreateEmpty();
  project.RaiseIdCounter(kFirst + 3 * kLength);
  project.DetachSequences();
  auto& sequences = *project.MutableData().sequences;
  for (int i = 0; i < kLength; ++i) {
    Sequence sequence;
    const std::uint64_t id = kFirst + i;
    sequence.MutableData().id = id;
    Track& track = sequence.AddVideoTrack(kFirst + kLength + i, u"V1");
    if (i + 1 < kLength) track.AppendClip(MakeClip(kFirst + 2 * kLength + i, 0, kSecond, ClipKind::Nested, id + 1));
    sequences.push_back(std::move(sequence));
  }
  // On a thread with a small stack: a check that followed the chain all the
  // way down would overflow it.
  struct Job {
    const Project* project;
    bool result = true;
  } job{&project};
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* argument) -> void* {
                  auto* j = static_cast<Job*>(argument);
                  j->result = j->project->CheckSequenceNesting(std::nullopt, std::nullopt);
                  return nullptr;
                },
                &job),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_FALSE(job.result);
}

}  // namespace
}  // namespace pn::project
