#include "project/project.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "project/tests/model_test_support.h"

namespace pn::project {
namespace {

using test::kSecond;
using test::MakeClip;
using test::SmallProject;

MediaItem MediaAt(std::u16string path, std::uint64_t id = 0) {
  MediaItem item;
  item.id = id;
  item.path = std::move(path);
  return item;
}

TEST(ModelProject, CreateEmptyHoldsOnlyTheRootBin) {
  Project project = Project::CreateEmpty();
  ASSERT_EQ(project.Bins().size(), 1u);
  EXPECT_EQ(project.Bins()[0].id, 1u);
  EXPECT_EQ(project.Bins()[0].name, u"Project");
  EXPECT_EQ(project.Bins()[0].parentId, 0u);
  EXPECT_EQ(project.GetData().name, u"Untitled Project");
  EXPECT_FALSE(project.GetData().modified);
  EXPECT_TRUE(project.CheckInvariants());
  EXPECT_EQ(project.NewId(), 2u);
}

TEST(ModelProject, BroughtIdsRaiseTheCounterWithinItsCeiling) {
  struct Case {
    const char* what;
    std::int64_t counter;
    std::uint64_t brought;
    std::int64_t after;
  };
  const Case cases[] = {
      {"a larger id lifts the counter", 12, 300, 300},
      {"a smaller id leaves it", 301, 7, 301},
      {"an id above the ceiling lifts it to the ceiling", 12, kMaxProjectId + 5, 1LL << 48},
      {"an id that reads negative as signed", 12, ~std::uint64_t{0}, 1LL << 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project;
    project.MutableData().nextId = c.counter;
    project.RaiseIdCounter(c.brought);
    EXPECT_EQ(project.GetData().nextId, c.after);
  }
}

TEST(ModelProject, ANewIdPastTheCeilingIsRefused) {
  Project project = Project::CreateEmpty();
  project.MutableData().nextId = static_cast<std::int64_t>(kMaxProjectId - 1);
  EXPECT_EQ(project.NewId(), kMaxProjectId);

  const Project full = project;
  std::string error;
  EXPECT_EQ(project.NewId(&error), 0u);
  EXPECT_NE(error.find("every id"), std::string::npos);
  EXPECT_EQ(project.Block(), full.Block());  // nothing changed, nothing copied

  EXPECT_EQ(project.AddMediaItem(MediaAt(u"/m/a.mov"), 0), nullptr);
  EXPECT_EQ(project.AddBin(u"Bin", 0), nullptr);
  EXPECT_EQ(project.AddSequence(Sequence(), 0), nullptr);
  EXPECT_EQ(project.AddCaptionStyle(CaptionStyle()), nullptr);
  EXPECT_EQ(project.AddGraphicDefinition(GraphicDefinition()), nullptr);
  EXPECT_TRUE(project.Media().empty());
  EXPECT_EQ(project.Bins().size(), 1u);
  EXPECT_FALSE(project.GetData().modified);

  // An item that brings its own id is still taken.
  ASSERT_NE(project.AddMediaItem(MediaAt(u"/m/b.mov", 77), 0), nullptr);
  EXPECT_EQ(project.GetData().nextId, static_cast<std::int64_t>(kMaxProjectId));
}

TEST(ModelProject, ReadOnlyLookupsShareEverything) {
  SmallProject small;
  small.project.AddMediaItem(MediaAt(u"/m/a.mov"), 0);
  Project project = small.project;
  const Project snapshot = project;
  EXPECT_NE(project.FindBin(1), nullptr);
  EXPECT_NE(project.FindSequence(small.sequenceId), nullptr);
  EXPECT_NE(project.FindMediaByPath(u"/m/a.mov"), nullptr);
  EXPECT_EQ(project.Block(), snapshot.Block());

  // A mutable lookup of a bin copies the bin list once.
  Bin* bin = project.FindMutableBin(1);
  ASSERT_NE(bin, nullptr);
  const auto* bins = project.GetData().bins.get();
  EXPECT_NE(bins, snapshot.GetData().bins.get());
  EXPECT_EQ(project.FindMutableBin(1), bin);
  EXPECT_EQ(project.GetData().bins.get(), bins);
  EXPECT_EQ(project.GetData().media, snapshot.GetData().media);
  EXPECT_EQ(project.GetData().sequences, snapshot.GetData().sequences);
}

TEST(ModelProject, AClipEditCopiesOnlyThePathToTheClip) {
  SmallProject small;
  Project& project = small.project;
  Sequence other;
  other.AddVideoTrack(project.NewId(), u"V1");
  const std::uint64_t otherId = project.AddSequence(other, 0)->Id();
  project.AddMediaItem(MediaAt(u"/m/a.mov"), 0);
  Sequence* sequence = project.FindMutableSequence(small.sequenceId);
  Track* video = sequence->FindMutableTrack(small.videoTrackId);
  video->AppendClip(MakeClip(50, 0, kSecond));
  video->AppendClip(MakeClip(51, kSecond, kSecond));

  const Project snapshot = project;
  Clip* clip = project.FindMutableSequence(small.sequenceId)->FindMutableClip(51);
  ASSERT_NE(clip, nullptr);
  clip->name = u"edited";

  const Sequence& now = *project.FindSequence(small.sequenceId);
  const Sequence& then = *snapshot.FindSequence(small.sequenceId);
  EXPECT_EQ(then.FindClip(51)->name, u"");
  EXPECT_EQ(now.FindClip(51)->name, u"edited");
  // Copied: project block, sequence list, the sequence, the track, its
  // clip list, the clip.
  EXPECT_NE(project.Block(), snapshot.Block());
  EXPECT_NE(project.GetData().sequences, snapshot.GetData().sequences);
  EXPECT_NE(now.Block(), then.Block());
  const Track& track = now.GetData().videoTracks[0];
  const Track& trackThen = then.GetData().videoTracks[0];
  EXPECT_NE(track.Block(), trackThen.Block());
  EXPECT_NE(track.GetData().clips, trackThen.GetData().clips);
  // Shared: everything else.
  EXPECT_EQ(track.Clips()[0], trackThen.Clips()[0]);
  EXPECT_EQ(track.GetData().clipIndex, trackThen.GetData().clipIndex);
  EXPECT_EQ(track.GetData().transitions, trackThen.GetData().transitions);
  EXPECT_EQ(now.GetData().audioTracks[0].Block(), then.GetData().audioTracks[0].Block());
  EXPECT_EQ(now.GetData().markers, then.GetData().markers);
  EXPECT_EQ(project.FindSequence(otherId)->Block(), snapshot.FindSequence(otherId)->Block());
  EXPECT_EQ(project.GetData().media, snapshot.GetData().media);
  EXPECT_EQ(project.GetData().mediaIndex, snapshot.GetData().mediaIndex);
  EXPECT_EQ(project.GetData().mediaPathIndex, snapshot.GetData().mediaPathIndex);
  EXPECT_EQ(project.GetData().bins, snapshot.GetData().bins);
  EXPECT_EQ(project.GetData().captionStyles, snapshot.GetData().captionStyles);
  EXPECT_EQ(project.GetData().graphicDefinitions, snapshot.GetData().graphicDefinitions);
  EXPECT_EQ(project.GetData().fontFiles, snapshot.GetData().fontFiles);
}

TEST(ModelProject, MutableMediaLookupCopiesOnlyThatItem) {
  Project project = Project::CreateEmpty();
  project.AddMediaItem(MediaAt(u"/m/a.mov"), 0);
  project.AddMediaItem(MediaAt(u"/m/b.mov"), 0);
  const Project saved = project;
  const std::uint64_t id = project.Media()[1]->id;
  MediaItem* item = project.FindMutableMedia(id);
  ASSERT_NE(item, nullptr);
  item->labelColor = 4;
  EXPECT_EQ(saved.FindMedia(id)->labelColor, 0);
  EXPECT_EQ(project.FindMedia(id)->labelColor, 4);
  EXPECT_EQ(project.Media()[0], saved.Media()[0]);
  EXPECT_EQ(project.FindMutableMedia(999), nullptr);
}

TEST(ModelProject, MediaPathsCompareByExactNormalForm) {
  Project project = Project::CreateEmpty();
  project.AddMediaItem(MediaAt(u"/Footage/Day 1/Clip.MOV"), 0);
  struct Case {
    const char* what;
    std::u16string asked;
    bool found;
  };
  const Case cases[] = {
      {"the same path", u"/Footage/Day 1/Clip.MOV", true},
      {"a single-dot element", u"/Footage/./Day 1/Clip.MOV", true},
      {"a double-dot pair", u"/Footage/Other/../Day 1/Clip.MOV", true},
      {"repeated separators", u"/Footage//Day 1///Clip.MOV", true},
      {"other letter case is another file", u"/footage/day 1/clip.mov", false},
      {"a backslash is a character, not a separator", u"/Footage\\Day 1\\Clip.MOV", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(project.FindMediaIndexByPath(c.asked) == 0, c.found);
    EXPECT_EQ(project.FindMediaByPath(c.asked) != nullptr, c.found);
  }
  EXPECT_EQ(project.FindMediaIndexByPath(u"/elsewhere.mov"), kNoMediaIndex);
}

TEST(ModelProject, AStalePathIndexFallsBackToTheList) {
  Project project = Project::CreateEmpty();
  project.AddMediaItem(MediaAt(u"/m/a.mov"), 0);
  project.AddMediaItem(MediaAt(u"/m/b.mov"), 0);
  // Item 0 gets another path without the index following.
  project.MutableMediaAt(0).path = u"/m/moved.mov";
  EXPECT_EQ(project.FindMediaIndexByPath(u"/m/a.mov"), kNoMediaIndex);
  EXPECT_EQ(project.FindMediaIndexByPath(u"/m/moved.mov"), 0u);
  // Two items with one path: a stale entry gives the first in list order,
  // a rebuilt index the later one.
  project.MutableMediaAt(1).path = u"/m/moved.mov";
  EXPECT_EQ(project.FindMediaIndexByPath(u"/m/moved.mov"), 0u);
  project.RebuildMediaIndexes();
  EXPECT_EQ(project.FindMediaIndexByPath(u"/m/moved.mov"), 1u);
  EXPECT_EQ(project.FindMutableMediaByPath(u"/m/moved.mov"), project.FindMedia(project.Media()[1]->id));
}

TEST(ModelProject, AppendMediaItemOverwritesARepeatedIdAndTheCheckRefusesIt) {
  Project project = Project::CreateEmpty();
  project.RaiseIdCounter(20);
  MediaItem first = MediaAt(u"/m/a.mov", 10);
  MediaItem second = MediaAt(u"/m/b.mov", 10);
  project.AppendMediaItem(first);
  project.AppendMediaItem(second);
  EXPECT_EQ(project.FindMedia(10)->path, u"/m/b.mov");
  EXPECT_FALSE(project.CheckInvariants());
}

TEST(ModelProject, FontFilesListsOnlineFontMediaAndFollowsChanges) {
  Project project = Project::CreateEmpty();
  MediaItem font = MediaAt(u"/fonts/a.ttf");
  font.fontFamilies = {u"A"};
  MediaItem offlineFont = MediaAt(u"/fonts/b.ttf");
  offlineFont.fontFamilies = {u"B"};
  offlineFont.offline = true;
  MediaItem pathless;
  pathless.fontFamilies = {u"C"};
  project.AddMediaItem(font, 0);
  project.AddMediaItem(MediaAt(u"/m/clip.mov"), 0);
  project.AddMediaItem(offlineFont, 0);
  project.AddMediaItem(pathless, 0);

  const auto list = project.FontFiles();
  EXPECT_EQ(*list, (Project::FontFileList{u"/fonts/a.ttf"}));
  EXPECT_EQ(project.FontFiles(), list);  // built once

  const Project snapshot = project;
  MediaItem another = MediaAt(u"/fonts/c.otf");
  another.fontFamilies = {u"C"};
  project.AddMediaItem(another, 0);
  EXPECT_EQ(*project.FontFiles(), (Project::FontFileList{u"/fonts/a.ttf", u"/fonts/c.otf"}));
  EXPECT_EQ(snapshot.FontFiles(), list);
}

TEST(ModelProject, FontFilesFromSeveralThreadsAgreeOnOneList) {
  Project project = Project::CreateEmpty();
  MediaItem font = MediaAt(u"/fonts/a.ttf");
  font.fontFamilies = {u"A"};
  project.AddMediaItem(font, 0);
  const Project snapshot = project;
  std::vector<std::shared_ptr<const Project::FontFileList>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] { seen[i] = snapshot.FontFiles(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& list : seen) EXPECT_EQ(list, seen[0]);
}

// --- additions -------------------------------------------------------------------

TEST(ModelProject, AddMediaItemNamesAndFilesIt) {
  Project project = Project::CreateEmpty();
  auto* stored = project.AddMediaItem(MediaAt(u"/shots/day one/take 3.mov"), 999);  // no bin 999: the root
  ASSERT_NE(stored, nullptr);
  const MediaItem& item = **stored;
  EXPECT_EQ(item.id, 2u);
  EXPECT_EQ(item.fileName, u"take 3.mov");
  EXPECT_EQ(item.name, u"take 3.mov");
  EXPECT_EQ(project.Bins()[0].mediaIds, (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(project.FindMedia(2), &item);
  EXPECT_EQ(project.FindMediaByPath(u"/shots/day one/take 3.mov"), &item);
  EXPECT_TRUE(project.GetData().modified);
  EXPECT_TRUE(project.CheckInvariants());

  MediaItem named = MediaAt(u"/m/x.wav", 300);
  named.name = u"Voice";
  project.AddMediaItem(named, 0);
  EXPECT_EQ(project.FindMedia(300)->name, u"Voice");
  EXPECT_EQ(project.GetData().nextId, 300);
  EXPECT_EQ(project.NewId(), 301u);
}

TEST(ModelProject, AddSequenceMakesTheFirstActive) {
  Project project = Project::CreateEmpty();
  const std::uint64_t first = project.AddSequence(Sequence(), 0)->Id();
  const std::uint64_t second = project.AddSequence(Sequence(), 0)->Id();
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(second, 3u);
  EXPECT_EQ(project.GetData().activeSequenceId, first);
  EXPECT_EQ(project.Bins()[0].sequenceIds, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_TRUE(project.CheckInvariants());
}

TEST(ModelProject, AddBinJoinsItsParent) {
  Project project = Project::CreateEmpty();
  const std::uint64_t footage = project.AddBin(u"Footage", 0)->id;
  const Bin* inner = project.AddBin(u"Day 1", footage);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->parentId, footage);
  EXPECT_EQ(project.FindBin(footage)->childBinIds, (std::vector<std::uint64_t>{inner->id}));
  EXPECT_EQ(project.Bins()[0].childBinIds, (std::vector<std::uint64_t>{footage}));
  EXPECT_TRUE(project.CheckInvariants());
}

TEST(ModelProject, IconOrderIsDerivedUnlessManual) {
  Project project = Project::CreateEmpty();
  project.AddMediaItem(MediaAt(u"/m/a.mov"), 0);  // 2
  project.AddBin(u"Bin", 0);                      // 3
  EXPECT_EQ(project.Bins()[0].iconOrder, (std::vector<std::uint64_t>{3, 2}));

  Bin* root = project.FindMutableBin(1);
  root->manualIconOrder = true;
  root->iconOrder = {2, 3};
  project.AddSequence(Sequence(), 0);  // 4
  EXPECT_EQ(project.Bins()[0].iconOrder, (std::vector<std::uint64_t>{2, 3, 4}));
  EXPECT_TRUE(project.CheckInvariants());
}

TEST(ModelProject, AddGraphicDefinitionKeepsOneOfEqualDefinitions) {
  Project project = Project::CreateEmpty();
  GraphicDefinition definition;
  definition.presetId = "lower-third";
  definition.presetVersion = 2;
  definition.sourceHash = "abc";
  GraphicDefinition* first = project.AddGraphicDefinition(definition);
  ASSERT_NE(first, nullptr);
  const std::uint64_t id = first->id;
  project.MutableData().modified = false;

  definition.name = u"Another name";
  GraphicDefinition* again = project.AddGraphicDefinition(definition);
  EXPECT_EQ(again->id, id);
  EXPECT_EQ(project.GraphicDefinitions().size(), 1u);
  EXPECT_FALSE(project.GetData().modified);

  definition.presetVersion = 3;
  EXPECT_NE(project.AddGraphicDefinition(definition)->id, id);
  EXPECT_EQ(project.GraphicDefinitions().size(), 2u);
}

TEST(ModelProject, AddCaptionStyleGivesAnIdAndClearsTheBuiltInMark) {
  Project project = Project::CreateEmpty();
  CaptionStyle style;
  style.builtIn = true;
  CaptionStyle* stored = project.AddCaptionStyle(style);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->id, 2u);
  EXPECT_FALSE(stored->builtIn);
  EXPECT_EQ(project.FindCaptionStyle(2), stored);
}

}  // namespace
}  // namespace pn::project
