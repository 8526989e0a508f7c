#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "project/project.h"
#include "project/tests/model_test_support.h"

namespace pn::project {
namespace {

using test::kSecond;
using test::MakeClip;
using Ids = std::vector<std::uint64_t>;

MediaItem MinuteMovie(std::u16string path) {
  MediaItem item;
  item.path = std::move(path);
  item.videoStreams = 1;
  item.audioStreams = 1;
  item.duration = 60 * kSecond;
  return item;
}

// root ── keep.mov, gone.mov, Main, Other, Footage
//          Footage ── footage.mov, A, B
//                     A ── a.mov          B ── b.mov, Roughs
//
// Main: V1 keep [0,2) keep [2,4) with a transition at 2 whose sound is
// gone.mov, gone [4,6), nested Other [6,8), gone [8,10) on V2;
// A1 gone [0,2), keep [2,4).
// Other: V1 gone [0,2) and keep [2,4) joined by a transition; A1 keep.
// Roughs: V1 a.mov [0,2).
struct RemovalLibrary {
  Project project = Project::CreateEmpty();
  std::uint64_t root = 0, footage = 0, binA = 0, binB = 0;
  std::uint64_t keep = 0, gone = 0, footageMedia = 0, aMedia = 0, bMedia = 0;
  std::uint64_t main = 0, other = 0, roughs = 0;
  std::uint64_t mainV1 = 0, mainV2 = 0, mainA1 = 0;
  std::uint64_t soundTransition = 0, otherTransition = 0;

  RemovalLibrary() {
    root = project.Bins().front().id;
    keep = AddMedia(u"/m/keep.mov", 0);
    gone = AddMedia(u"/m/gone.mov", 0);
    main = project.CreateSequence(u"Main", {25, 1}, 1920, 1080, 48000, kSequenceTimeline, 0)->Id();
    other = project.CreateSequence(u"Other", {25, 1}, 1920, 1080, 48000, kSequenceTimeline, 0)->Id();
    footage = project.AddBin(u"Footage", 0)->id;
    footageMedia = AddMedia(u"/m/footage.mov", footage);
    binA = project.AddBin(u"A", footage)->id;
    binB = project.AddBin(u"B", footage)->id;
    aMedia = AddMedia(u"/m/a.mov", binA);
    bMedia = AddMedia(u"/m/b.mov", binB);
    roughs = project.CreateSequence(u"Roughs", {25, 1}, 1920, 1080, 48000, kSequenceTimeline, binB)->Id();

    const Sequence& mainSeq = *project.FindSequence(main);
    mainV1 = mainSeq.GetData().videoTracks[0].Id();
    mainA1 = mainSeq.GetData().audioTracks[0].Id();
    mainV2 = project.NewId();
    project.FindMutableSequence(main)->AddVideoTrack(mainV2, u"V2");

    const std::uint64_t k1 = Put(main, mainV1, ClipKind::Video, keep, 0);
    const std::uint64_t k2 = Put(main, mainV1, ClipKind::Video, keep, 2);
    soundTransition = AddTransition(main, mainV1, k1, k2, 2);
    SetSound(main, mainV1, soundTransition, gone);
    Put(main, mainV1, ClipKind::Video, gone, 4);
    Put(main, mainV1, ClipKind::Nested, other, 6);
    Put(main, mainV2, ClipKind::Video, gone, 8);
    Put(main, mainA1, ClipKind::Audio, gone, 0);
    Put(main, mainA1, ClipKind::Audio, keep, 2);

    const Sequence& otherSeq = *project.FindSequence(other);
    const std::uint64_t otherV1 = otherSeq.GetData().videoTracks[0].Id();
    const std::uint64_t otherA1 = otherSeq.GetData().audioTracks[0].Id();
    const std::uint64_t g = Put(other, otherV1, ClipKind::Video, gone, 0);
    const std::uint64_t k = Put(other, otherV1, ClipKind::Video, keep, 2);
    otherTransition = AddTransition(other, otherV1, g, k, 2);
    Put(other, otherA1, ClipKind::Audio, keep, 0);

    Put(roughs, project.FindSequence(roughs)->GetData().videoTracks[0].Id(), ClipKind::Video, aMedia, 0);
    project.MutableData().modified = false;
  }

  std::uint64_t AddMedia(std::u16string path, std::uint64_t bin) {
    return (*project.AddMediaItem(MinuteMovie(std::move(path)), bin))->id;
  }
  // A two-second clip starting at the given second.
  std::uint64_t Put(std::uint64_t sequenceId, std::uint64_t trackId, ClipKind kind, std::uint64_t source,
                    std::int64_t startSeconds) {
    const Clip clip = MakeClip(project.NewId(), startSeconds * kSecond, 2 * kSecond, kind, source);
    project.FindMutableSequence(sequenceId)->FindMutableTrack(trackId)->AppendClip(clip);
    return clip.id;
  }
  std::uint64_t AddTransition(std::uint64_t sequenceId, std::uint64_t trackId, std::uint64_t out, std::uint64_t in,
                              std::int64_t cutSeconds) {
    const Transition transition = test::CutTransition(project.NewId(), out, in, cutSeconds * kSecond, kSecond);
    test::AddTransition(*project.FindMutableSequence(sequenceId)->FindMutableTrack(trackId), transition);
    return transition.id;
  }
  void SetSound(std::uint64_t sequenceId, std::uint64_t trackId, std::uint64_t transitionId, std::uint64_t media) {
    Track& track = *project.FindMutableSequence(sequenceId)->FindMutableTrack(trackId);
    track.DetachTransitions();
    for (Transition& transition : *track.MutableData().transitions) {
      if (transition.id != transitionId) continue;
      transition.soundId = "media";
      transition.soundMediaId = media;
    }
  }
  void Lock(std::uint64_t sequenceId, std::uint64_t trackId) {
    project.FindMutableSequence(sequenceId)->FindMutableTrack(trackId)->MutableData().locked = true;
  }

  const Sequence& Seq(std::uint64_t id) const { return *project.FindSequence(id); }
  // The sources of a track's clips, in order.
  Ids Sources(std::uint64_t sequenceId, std::uint64_t trackId) const {
    Ids sources;
    for (const auto& clip : Seq(sequenceId).FindTrack(trackId)->Clips()) sources.push_back(clip->sourceId);
    return sources;
  }
};

// --- planning ------------------------------------------------------------------

TEST(ProjectRemovalPlan, RequestsThatRemoveNothingAreRefused) {
  struct Case {
    const char* what;
    Ids media, sequences, bins;
  };
  RemovalLibrary lib;
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"the root bin alone", {}, {}, {lib.root}},
      {"ids that name nothing", {0, 9999}, {lib.keep, 8888}, {lib.keep, 7777}},
  };
  ASSERT_TRUE(lib.project.CheckInvariants());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RemovalPlan plan = lib.project.PlanRemoval(c.media, c.sequences, c.bins);
    EXPECT_TRUE(plan.Empty());
    EXPECT_EQ(plan.requestedBinCount, 0u);
    EXPECT_FALSE(plan.requestedBinsHaveContent);
    EXPECT_EQ(plan.blocker, RemovalBlocker::None);

    const Project before = lib.project;
    EXPECT_FALSE(lib.project.RemoveProjectItems(c.media, c.sequences, c.bins));
    EXPECT_EQ(lib.project.Block(), before.Block());
  }
}

TEST(ProjectRemovalPlan, ABinTakesItsWholeSubtreeLastChildFirst) {
  RemovalLibrary lib;
  // footage.mov is asked for directly too, and the bin twice: each counts once.
  const RemovalPlan plan = lib.project.PlanRemoval({lib.footageMedia}, {}, {lib.footage, lib.root, lib.footage});
  EXPECT_EQ(plan.binIds, (Ids{lib.footage, lib.binB, lib.binA}));
  EXPECT_EQ(plan.mediaIds, (Ids{lib.footageMedia, lib.bMedia, lib.aMedia}));
  EXPECT_EQ(plan.sequenceIds, (Ids{lib.roughs}));
  EXPECT_EQ(plan.requestedBinCount, 1u);
  EXPECT_TRUE(plan.requestedBinsHaveContent);
  EXPECT_EQ(plan.affectedClipCount, 0);
  EXPECT_EQ(plan.blocker, RemovalBlocker::None);

  const std::uint64_t emptyBin = lib.project.AddBin(u"Empty", 0)->id;
  const RemovalPlan emptyPlan = lib.project.PlanRemoval({}, {}, {emptyBin});
  EXPECT_EQ(emptyPlan.binIds, (Ids{emptyBin}));
  EXPECT_EQ(emptyPlan.requestedBinCount, 1u);
  EXPECT_FALSE(emptyPlan.requestedBinsHaveContent);
}

TEST(ProjectRemovalPlan, RemovingEverySequenceIsBlocked) {
  RemovalLibrary lib;
  struct Case {
    const char* what;
    Ids media, sequences, bins;
  };
  const Case cases[] = {
      {"each sequence by id", {lib.gone}, {lib.main, lib.other, lib.roughs}, {}},
      {"some by id, the rest in a bin", {}, {lib.main, lib.other}, {lib.binB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RemovalPlan plan = lib.project.PlanRemoval(c.media, c.sequences, c.bins);
    EXPECT_EQ(plan.blocker, RemovalBlocker::LastSequences);
    EXPECT_EQ(plan.affectedClipCount, 0);
    const Project before = lib.project;
    EXPECT_FALSE(lib.project.RemoveProjectItems(c.media, c.sequences, c.bins));
    EXPECT_EQ(lib.project.Block(), before.Block());
  }

  // A project's only sequence, asked for through the bin that holds it.
  Project single = Project::CreateEmpty();
  const std::uint64_t bin = single.AddBin(u"Edits", 0)->id;
  single.CreateSequence(u"Only", {25, 1}, 1920, 1080, 48000, kSequenceTimeline, bin);
  EXPECT_EQ(single.PlanRemoval({}, {}, {bin}).blocker, RemovalBlocker::LastSequences);
  EXPECT_FALSE(single.RemoveProjectItems({}, {}, {bin}));
}

TEST(ProjectRemovalPlan, UsesAreCountedAndALockedTrackBlocks) {
  RemovalLibrary lib;
  // gone.mov: three clips and a transition sound in Main, one clip in Other.
  RemovalPlan plan = lib.project.PlanRemoval({lib.gone}, {}, {});
  EXPECT_EQ(plan.affectedClipCount, 5);
  EXPECT_EQ(plan.blocker, RemovalBlocker::None);

  // Other goes too: its own clips no longer count, the nested clip in Main does.
  plan = lib.project.PlanRemoval({lib.gone}, {lib.other}, {});
  EXPECT_EQ(plan.affectedClipCount, 5);

  lib.Lock(lib.main, lib.mainA1);
  lib.Lock(lib.main, lib.mainV2);
  plan = lib.project.PlanRemoval({lib.gone}, {}, {});
  EXPECT_EQ(plan.affectedClipCount, 5);
  EXPECT_EQ(plan.blocker, RemovalBlocker::LockedTrack);
  // The first use on a locked track in all-tracks order: video tracks first.
  EXPECT_EQ(plan.blockerSequenceId, lib.main);
  EXPECT_EQ(plan.blockerTrackId, lib.mainV2);

  const Project before = lib.project;
  EXPECT_FALSE(lib.project.RemoveProjectItems({lib.gone}, {}, {}));
  EXPECT_EQ(lib.project.Block(), before.Block());

  // A locked track without uses of the request does not block.
  EXPECT_EQ(lib.project.PlanRemoval({lib.aMedia}, {}, {}).blocker, RemovalBlocker::None);
}

// --- carrying it out ---------------------------------------------------------------

TEST(ProjectRemovalApply, RemovingAMediaItemTakesItsUsesAndKeepsTheRest) {
  RemovalLibrary lib;
  const Project before = lib.project;
  const Sequence& mainBefore = before.Sequences()[0];
  const std::uint64_t otherV1 = lib.Seq(lib.other).GetData().videoTracks[0].Id();

  ASSERT_TRUE(lib.project.RemoveProjectItems({lib.gone}, {}, {}));
  EXPECT_TRUE(lib.project.GetData().modified);
  EXPECT_TRUE(lib.project.CheckInvariants());

  // The item is gone from the list, both indexes and its bin.
  EXPECT_EQ(lib.project.FindMedia(lib.gone), nullptr);
  EXPECT_EQ(lib.project.FindMediaByPath(u"/m/gone.mov"), nullptr);
  ASSERT_NE(lib.project.FindMediaByPath(u"/m/b.mov"), nullptr);
  EXPECT_EQ(lib.project.FindMediaByPath(u"/m/b.mov")->id, lib.bMedia);
  Ids order;
  for (const auto& item : lib.project.Media()) order.push_back(item->id);
  EXPECT_EQ(order, (Ids{lib.keep, lib.footageMedia, lib.aMedia, lib.bMedia}));
  const Bin& root = lib.project.Bins().front();
  EXPECT_EQ(std::count(root.mediaIds.begin(), root.mediaIds.end(), lib.gone), 0);
  EXPECT_EQ(std::count(root.iconOrder.begin(), root.iconOrder.end(), lib.gone), 0);
  for (const FreeformItem& tile : root.freeformItems) EXPECT_NE(tile.itemId, lib.gone);

  // Its clips are gone from every sequence; the transition that played it
  // keeps its place without a sound; one that joined its clip is dropped.
  EXPECT_EQ(lib.Sources(lib.main, lib.mainV1), (Ids{lib.keep, lib.keep, lib.other}));
  EXPECT_TRUE(lib.Sources(lib.main, lib.mainV2).empty());
  EXPECT_EQ(lib.Sources(lib.main, lib.mainA1), (Ids{lib.keep}));
  EXPECT_EQ(lib.Sources(lib.other, otherV1), (Ids{lib.keep}));
  const Track& mainV1 = *lib.Seq(lib.main).FindTrack(lib.mainV1);
  ASSERT_EQ(mainV1.Transitions().size(), 1u);
  EXPECT_EQ(mainV1.Transitions()[0].id, lib.soundTransition);
  EXPECT_EQ(mainV1.Transitions()[0].cutPoint, 2 * kSecond);
  EXPECT_TRUE(mainV1.Transitions()[0].soundId.empty());
  EXPECT_EQ(mainV1.Transitions()[0].soundMediaId, 0u);
  EXPECT_TRUE(lib.Seq(lib.other).FindTrack(otherV1)->Transitions().empty());

  // Copy on write: the snapshot kept everything; what did not change is
  // shared, down to single clips.
  EXPECT_NE(before.FindMedia(lib.gone), nullptr);
  EXPECT_EQ(before.Sequences()[0].FindTrack(lib.mainV2)->ClipCount(), 1u);
  EXPECT_EQ(lib.Seq(lib.roughs).Block(), before.FindSequence(lib.roughs)->Block());
  const Track& otherA1 = lib.Seq(lib.other).GetData().audioTracks[0];
  EXPECT_EQ(otherA1.Block(), before.FindSequence(lib.other)->GetData().audioTracks[0].Block());
  EXPECT_EQ(mainV1.Clips()[0], mainBefore.FindTrack(lib.mainV1)->Clips()[0]);
  EXPECT_EQ(lib.project.Media()[0], before.Media()[0]);
}

TEST(ProjectRemovalApply, RemovingSequencesTakesTheirNestedUsesAndMovesTheActiveOne) {
  RemovalLibrary lib;
  ASSERT_EQ(lib.project.GetData().activeSequenceId, lib.main);
  ASSERT_TRUE(lib.project.RemoveProjectItems({}, {lib.main}, {}));
  EXPECT_EQ(lib.project.FindSequence(lib.main), nullptr);
  EXPECT_EQ(lib.project.GetData().activeSequenceId, lib.other);
  EXPECT_TRUE(lib.project.CheckInvariants());

  // Other is shown by Main's nested clip; removing it takes that clip.
  RemovalLibrary second;
  ASSERT_TRUE(second.project.RemoveProjectItems({}, {second.other}, {}));
  EXPECT_EQ(second.Sources(second.main, second.mainV1), (Ids{second.keep, second.keep, second.gone}));
  EXPECT_EQ(second.project.GetData().activeSequenceId, second.main);
  const Bin& root = second.project.Bins().front();
  EXPECT_EQ(std::count(root.sequenceIds.begin(), root.sequenceIds.end(), second.other), 0);
  EXPECT_TRUE(second.project.CheckInvariants());
}

TEST(ProjectRemovalApply, RemovingABinTakesItsSubtreeAndItsTiles) {
  RemovalLibrary lib;
  // The parent's board has a saved layout that places the bin too.
  {
    Bin& parent = *lib.project.FindMutableBin(lib.footage);
    parent.freeformLayouts.push_back({u"Board", parent.freeformItems});
  }
  ASSERT_TRUE(lib.project.CheckInvariants());

  ASSERT_TRUE(lib.project.RemoveProjectItems({}, {}, {lib.binB}));
  EXPECT_TRUE(lib.project.CheckInvariants());
  EXPECT_EQ(lib.project.FindBin(lib.binB), nullptr);
  EXPECT_EQ(lib.project.FindMedia(lib.bMedia), nullptr);
  EXPECT_EQ(lib.project.FindSequence(lib.roughs), nullptr);
  const Bin& parent = *lib.project.FindBin(lib.footage);
  EXPECT_EQ(parent.childBinIds, (Ids{lib.binA}));
  for (const FreeformItem& tile : parent.freeformItems) EXPECT_NE(tile.itemId, lib.binB);
  for (const FreeformItem& tile : parent.freeformLayouts[0].items) EXPECT_NE(tile.itemId, lib.binB);
}

TEST(ProjectRemovalApply, IconOrderOfTheParentAfterRemovingAChildBin) {
  struct Case {
    const char* what;
    bool manual;
  };
  for (const Case c : {Case{"manual order is kept", true}, Case{"automatic order is derived again", false}}) {
    SCOPED_TRACE(c.what);
    RemovalLibrary lib;
    const std::uint64_t binC = lib.project.AddBin(u"C", lib.footage)->id;
    Bin& parent = *lib.project.FindMutableBin(lib.footage);
    // Children: footage.mov, A, B, C. A reversed order, manual or not.
    parent.iconOrder = {binC, lib.binB, lib.footageMedia, lib.binA};
    parent.manualIconOrder = c.manual;
    ASSERT_TRUE(lib.project.CheckInvariants());

    ASSERT_TRUE(lib.project.RemoveProjectItems({}, {}, {lib.binB}));
    const Ids expected = c.manual ? Ids{binC, lib.footageMedia, lib.binA} : Ids{lib.binA, binC, lib.footageMedia};
    EXPECT_EQ(lib.project.FindBin(lib.footage)->iconOrder, expected);
    EXPECT_TRUE(lib.project.CheckInvariants());
  }
}

}  // namespace
}  // namespace pn::project
