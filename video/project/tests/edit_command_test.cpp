#include "project/edit_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/command_stack.h"
#include "project/effect_catalog.h"
#include "project/tests/model_test_support.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using command_detail::EditResult;
using command_detail::ProjectEdit;
using command_detail::SequenceEdit;
using test::AddTransition;
using test::CutTransition;
using test::kSecond;
using test::MakeClip;
using test::SmallProject;

using test::kInf;
using test::kNaN;

// A project stack as the editor keeps it: 200 commands, the modified flag
// kept in the project, an injected clock.
struct History {
  qz::CommandStack<Project> stack;
  std::uint64_t now = 1000;

  History() {
    stack.SetMaxCommandCount(200);
    stack.SetClock([this] { return now; });
    stack.SetModifiedCallbacks([](const Project& p) { return p.GetData().modified; },
                               [](Project& p, bool modified) {
                                 if (p.GetData().modified != modified) p.MutableData().modified = modified;
                               });
  }

  qz::ExecuteOutcome Run(Project& project, std::unique_ptr<qz::Command<Project>> command) {
    now += 1000;  // outside the merge window unless a test says otherwise
    return stack.Execute(project, std::move(command));
  }
};

std::unique_ptr<qz::Command<Project>> ProjectBody(ProjectEdit::Body body) {
  return std::make_unique<ProjectEdit>(u"Edit", std::move(body), true);
}

std::unique_ptr<qz::Command<Project>> SequenceBody(std::uint64_t sequenceId, SequenceEdit::Body body) {
  return std::make_unique<SequenceEdit>(u"Edit", sequenceId, std::move(body), true);
}

// A small project whose V1 holds clips 50 [0, 2 s) and 51 [2 s, 4 s).
struct TwoClips : SmallProject {
  TwoClips() {
    Track& video = *project.FindMutableSequence(sequenceId)->FindMutableTrack(videoTrackId);
    video.AppendClip(MakeClip(50, 0, 2 * kSecond));
    video.AppendClip(MakeClip(51, 2 * kSecond, 2 * kSecond));
    project.RaiseIdCounter(51);
  }
};

TEST(ModelEditCommand, ProjectEditUndoRedoWithoutRunningTheBodyAgain) {
  SmallProject small;
  History history;
  int runs = 0;
  const Project before = small.project;
  ASSERT_EQ(history.Run(small.project, ProjectBody([&](Project& p) {
                          ++runs;
                          p.AddBin(u"Footage", 0);
                          return EditResult::Applied;
                        })),
            qz::ExecuteOutcome::Applied);
  EXPECT_EQ(small.project.Bins().size(), 2u);
  EXPECT_TRUE(small.project.GetData().modified);
  const Project after = small.project;

  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_EQ(small.project.Bins().size(), 1u);
  EXPECT_EQ(small.project.GetData().bins, before.GetData().bins);  // the snapshot itself
  ASSERT_TRUE(history.stack.Redo(small.project));
  EXPECT_EQ(small.project.GetData().bins, after.GetData().bins);
  EXPECT_EQ(runs, 1);
}

TEST(ModelEditCommand, FailedProjectEditsLeaveTheProjectButKeepTheirIds) {
  struct Case {
    const char* what;
    EditResult result;
    std::function<void(Project&)> body;
    qz::ExecuteOutcome outcome;
  };
  const Case cases[] = {
      {"refused after taking three ids", EditResult::Refused,
       [](Project& p) {
         p.NewId();
         p.NewId();
         p.AddBin(u"Half done", 0);
       },
       qz::ExecuteOutcome::Refused},
      {"nothing to change", EditResult::NoChange, [](Project& p) { p.DetachBins(); }, qz::ExecuteOutcome::NoChange},
      {"applied but breaking the project", EditResult::Applied,
       [](Project& p) { p.MutableData().activeSequenceId = 999; }, qz::ExecuteOutcome::Refused},
      {"applied with a NaN in a media item", EditResult::Applied,
       [](Project& p) {
         MediaItem item;
         item.path = u"/m/a.wav";
         item.beats.present = true;
         item.beats.bpm = kNaN;
         p.AddMediaItem(item, 0);
       },
       qz::ExecuteOutcome::Refused},
      {"applied with an infinite seed of a target not yet tracked", EditResult::Applied,
       [](Project& p) {
         MediaItem item;
         item.path = u"/m/b.mov";
         TrackedTarget target;
         target.seedWidth = kInf;
         item.trackedTargets.push_back(target);
         p.AddMediaItem(item, 0);
       },
       qz::ExecuteOutcome::Refused},
      {"applied with an infinite caption size", EditResult::Applied,
       [](Project& p) {
         CaptionStyle style;
         style.fontSizeFraction = kInf;
         p.AddCaptionStyle(style);
       },
       qz::ExecuteOutcome::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallProject small;
    History history;
    const Project before = small.project;
    int calls = 0;
    const auto outcome = history.Run(small.project, ProjectBody([&](Project& p) {
                                       const std::int64_t counter = p.GetData().nextId;
                                       c.body(p);
                                       calls = static_cast<int>(p.GetData().nextId - counter);
                                       return c.result;
                                     }));
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(history.stack.Count(), 0u);
    EXPECT_EQ(small.project.GetData().bins, before.GetData().bins);
    EXPECT_EQ(small.project.GetData().media, before.GetData().media);
    EXPECT_EQ(small.project.GetData().sequences, before.GetData().sequences);
    EXPECT_EQ(small.project.GetData().activeSequenceId, before.GetData().activeSequenceId);
    EXPECT_FALSE(small.project.GetData().modified);
    // Ids the body took are never handed out again.
    EXPECT_EQ(small.project.GetData().nextId, before.GetData().nextId + calls);
  }
}

TEST(ModelEditCommand, SequenceEditRefusesNonFiniteNumbers) {
  struct Case {
    const char* what;
    std::function<void(Sequence&)> change;
  };
  const Case cases[] = {
      {"a clip's opacity", [](Sequence& s) { s.FindMutableClip(50)->opacity.baseValue = kNaN; }},
      {"a clip's gain key",
       [](Sequence& s) {
         s.FindMutableClip(51)->gainDb.keys.push_back(qz::CurveKey{0, -kInf, qz::Interpolation::Linear});
       }},
      {"a track's height",
       [](Sequence& s) {
         s.FindMutableTrack(s.GetData().audioTracks[0].Id())->MutableData().height =
             std::numeric_limits<float>::quiet_NaN();
       }},
      {"the reading rules",
       [](Sequence& s) {
         ReadingRules rules;
         rules.charsPerSecond = kInf;
         s.MutableData().readingRules = rules;
       }},
      {"a transition's freeze phase",
       [](Sequence& s) {
         Track& video = *s.FindMutableTrack(s.GetData().videoTracks[0].Id());
         Transition transition = CutTransition(90, 50, 51, 2 * kSecond, kSecond);
         transition.freezePhase = kNaN;
         AddTransition(video, transition);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoClips small;
    History history;
    const Project before = small.project;
    EXPECT_EQ(history.Run(small.project, SequenceBody(small.sequenceId,
                                                      [&](Project&, Sequence& s) {
                                                        c.change(s);
                                                        return EditResult::Applied;
                                                      })),
              qz::ExecuteOutcome::Refused);
    EXPECT_EQ(small.project.FindSequence(small.sequenceId)->Block(), before.FindSequence(small.sequenceId)->Block());
  }
}

// The numbers of a parameter that no document writer stores (its range,
// default and step) are the model's all the same: an edit that leaves one
// not finite is refused, in every list of parameters, while the same edit
// with a finite number applies.
TEST(ModelEditCommand, SequenceEditRefusesNonFiniteParameterNumbers) {
  struct Field {
    const char* name;
    double EffectParameter::*member;
  };
  const Field fields[] = {{"minimum", &EffectParameter::minimum},
                          {"maximum", &EffectParameter::maximum},
                          {"default", &EffectParameter::defaultValue},
                          {"step", &EffectParameter::step}};
  struct List {
    const char* name;
    std::function<void(Sequence&, const EffectParameter&)> add;
  };
  const List lists[] = {
      {"an effect's",
       [](Sequence& s, const EffectParameter& parameter) {
         Effect effect = MakeEffect(0, 70);
         effect.params.push_back(parameter);
         s.FindMutableClip(50)->effects.push_back(effect);
       }},
      {"a backdrop's",
       [](Sequence& s, const EffectParameter& parameter) {
         s.FindMutableClip(50)->backdropParams.push_back(parameter);
       }},
      {"a particle clip's",
       [](Sequence& s, const EffectParameter& parameter) {
         s.FindMutableClip(51)->particleParams.push_back(parameter);
       }},
      {"a transition's",
       [](Sequence& s, const EffectParameter& parameter) {
         Track& video = *s.FindMutableTrack(s.GetData().videoTracks[0].Id());
         Transition transition = CutTransition(90, 50, 51, 2 * kSecond, kSecond);
         transition.params.push_back(parameter);
         AddTransition(video, transition);
       }},
  };
  for (const List& list : lists) {
    for (const Field& field : fields) {
      for (const double value : {0.5, kInf, -kInf, kNaN}) {
        SCOPED_TRACE(std::string(list.name) + " parameter's " + field.name + " " + std::to_string(value));
        TwoClips small;
        History history;
        EffectParameter parameter;
        parameter.name = u"Amount";
        parameter.*field.member = value;
        const qz::ExecuteOutcome outcome =
            history.Run(small.project, SequenceBody(small.sequenceId, [&](Project&, Sequence& s) {
                          list.add(s, parameter);
                          return EditResult::Applied;
                        }));
        EXPECT_EQ(outcome, std::isfinite(value) ? qz::ExecuteOutcome::Applied : qz::ExecuteOutcome::Refused);
      }
    }
  }
}

TEST(ModelEditCommand, SequenceEditOutcomes) {
  TwoClips small;
  History history;
  const auto move = [](std::int64_t start) {
    return [start](Project&, Sequence& s) {
      s.FindMutableClip(51)->timelineStart = start;
      s.MutableData().playhead = start;
      return EditResult::Applied;
    };
  };
  // Overlapping clip 50: the invariants refuse it, and the playhead the
  // body moved goes back too.
  EXPECT_EQ(history.Run(small.project, SequenceBody(small.sequenceId, move(kSecond))), qz::ExecuteOutcome::Refused);
  EXPECT_EQ(small.Seq().GetData().playhead, 0);
  EXPECT_EQ(history.Run(small.project,
                        SequenceBody(small.sequenceId, [](Project&, Sequence&) { return EditResult::NoChange; })),
            qz::ExecuteOutcome::NoChange);
  EXPECT_EQ(history.Run(small.project, SequenceBody(small.sequenceId, {})), qz::ExecuteOutcome::Refused);
  EXPECT_EQ(history.Run(small.project, SequenceBody(999, move(5 * kSecond))), qz::ExecuteOutcome::Refused);

  ASSERT_EQ(history.Run(small.project, SequenceBody(small.sequenceId, move(5 * kSecond))), qz::ExecuteOutcome::Applied);
  EXPECT_EQ(small.Seq().FindClip(51)->timelineStart, 5 * kSecond);
  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_EQ(small.Seq().FindClip(51)->timelineStart, 2 * kSecond);
  ASSERT_TRUE(history.stack.Redo(small.project));
  EXPECT_EQ(small.Seq().FindClip(51)->timelineStart, 5 * kSecond);
  // The playhead is not part of the restored state.
  EXPECT_EQ(small.Seq().GetData().playhead, 5 * kSecond);

  // Once the sequence is gone, undo fails.
  small.project.DetachSequences();
  small.project.MutableData().sequences->clear();
  EXPECT_FALSE(history.stack.Undo(small.project));
}

TEST(ModelEditCommand, SequenceEditTidiesTransitionsAndGroupsAfterTheBody) {
  TwoClips small;
  {
    Sequence& sequence = *small.project.FindMutableSequence(small.sequenceId);
    Track& video = *sequence.FindMutableTrack(small.videoTrackId);
    AddTransition(video, CutTransition(60, 50, 51, 2 * kSecond, kSecond));
    video.FindMutableClip(50)->linkGroupId = 70;
    video.FindMutableClip(51)->linkGroupId = 70;
  }
  History history;
  ASSERT_EQ(history.Run(small.project, SequenceBody(small.sequenceId,
                                                    [&](Project&, Sequence& s) {
                                                      Track& video = *s.FindMutableTrack(small.videoTrackId);
                                                      video.DetachClips();
                                                      video.MutableData().clips->pop_back();
                                                      video.RebuildClipIndex();
                                                      return EditResult::Applied;
                                                    })),
            qz::ExecuteOutcome::Applied);
  const Track& video = small.Seq().GetData().videoTracks[0];
  EXPECT_TRUE(video.Transitions().empty());
  EXPECT_EQ(video.FindClip(50)->linkGroupId, 0u);
  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_EQ(small.Seq().GetData().videoTracks[0].Transitions().size(), 1u);
  EXPECT_EQ(small.Seq().FindClip(50)->linkGroupId, 70u);
}

TEST(ModelEditCommand, UndoKeepsTargetingTheUserChangedSince) {
  TwoClips small;
  History history;
  const std::uint64_t audio = small.audioTrackId;
  const auto setTargeted = [&](std::uint64_t trackId, bool targeted) {
    small.project.FindMutableSequence(small.sequenceId)->FindMutableTrack(trackId)->MutableData().targeted = targeted;
  };
  // An edit that moves a clip, then the user untargets A1 outside history.
  ASSERT_EQ(history.Run(small.project, SequenceBody(small.sequenceId,
                                                    [](Project&, Sequence& s) {
                                                      s.FindMutableClip(51)->timelineStart = 6 * kSecond;
                                                      return EditResult::Applied;
                                                    })),
            qz::ExecuteOutcome::Applied);
  setTargeted(audio, false);
  small.project.FindMutableSequence(small.sequenceId)->MutableData().activeAudioTrackId = 0;
  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_EQ(small.Seq().FindClip(51)->timelineStart, 2 * kSecond);
  EXPECT_FALSE(small.Seq().FindTrack(audio)->GetData().targeted);
  EXPECT_EQ(small.Seq().GetData().activeAudioTrackId, 0u);
  ASSERT_TRUE(history.stack.Redo(small.project));

  // An edit that itself changes targeting: undo restores the old targeting.
  ASSERT_EQ(history.Run(small.project, SequenceBody(small.sequenceId,
                                                    [&](Project&, Sequence& s) {
                                                      s.FindMutableTrack(audio)->MutableData().targeted = true;
                                                      return EditResult::Applied;
                                                    })),
            qz::ExecuteOutcome::Applied);
  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_FALSE(small.Seq().FindTrack(audio)->GetData().targeted);
}

TEST(ModelEditCommand, ProjectUndoKeepsBackgroundMediaUpdates) {
  SmallProject small;
  MediaItem item;
  item.path = u"/m/a.mov";
  item.identityLow = 5;
  const std::uint64_t id = (*small.project.AddMediaItem(item, 0))->id;
  History history;

  // The edit renames the item; meanwhile the optimised copy gets ready.
  ASSERT_EQ(history.Run(small.project, ProjectBody([&](Project& p) {
                          p.FindMutableMedia(id)->name = u"Renamed";
                          return EditResult::Applied;
                        })),
            qz::ExecuteOutcome::Applied);
  small.project.FindMutableMedia(id)->optimizedState = OptimizedMediaState::Ready;
  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_EQ(small.project.FindMedia(id)->name, u"a.mov");
  EXPECT_EQ(small.project.FindMedia(id)->optimizedState, OptimizedMediaState::Ready);

  // An edit that relinks the item to another file: its undo restores the
  // snapshot's item as it was.
  ASSERT_EQ(history.Run(small.project, ProjectBody([&](Project& p) {
                          MediaItem& relinked = *p.FindMutableMedia(id);
                          relinked.path = u"/m/other.mov";
                          relinked.identityLow = 6;
                          relinked.optimizedState = OptimizedMediaState::NotRequested;
                          p.RebuildMediaIndexes();
                          return EditResult::Applied;
                        })),
            qz::ExecuteOutcome::Applied);
  small.project.FindMutableMedia(id)->optimizedState = OptimizedMediaState::Failed;
  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_EQ(small.project.FindMedia(id)->path, u"/m/a.mov");
  EXPECT_EQ(small.project.FindMedia(id)->optimizedState, OptimizedMediaState::Ready);
}

TEST(ModelEditCommand, UndoNeverLowersTheIdCounter) {
  SmallProject small;
  History history;
  ASSERT_EQ(history.Run(small.project, ProjectBody([](Project& p) {
                          p.AddBin(u"A", 0);
                          return EditResult::Applied;
                        })),
            qz::ExecuteOutcome::Applied);
  const std::int64_t counter = small.project.GetData().nextId;
  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_EQ(small.project.GetData().nextId, counter);
  EXPECT_EQ(small.project.NewId(), static_cast<std::uint64_t>(counter) + 1);
}

TEST(ModelEditCommand, MergeMediaItemFieldsTakesOnlyUntouchedFields) {
  MediaItem opposite;
  opposite.pixelAspect = {1, 1};
  MediaItem restored = opposite;
  MediaItem current = opposite;
  current.pixelAspect = {2, 2};  // the same ratio: unchanged
  EXPECT_FALSE(MediaItemNeedsMerge(restored, opposite, current));
  current.pixelAspect = {4, 3};
  current.stabilization.present = true;
  current.stabilization.frameCount = 12;
  restored.offline = true;  // changed by the edit: kept
  current.offline = false;
  EXPECT_TRUE(MediaItemNeedsMerge(restored, opposite, current));
  MergeMediaItemFields(restored, opposite, current);
  EXPECT_EQ(restored.pixelAspect, (qz::Rational{4, 3}));
  EXPECT_TRUE(restored.stabilization.present);
  EXPECT_EQ(restored.stabilization.frameCount, 12);
  EXPECT_TRUE(restored.offline);
}

// A parameter-style edit of one clip that merges with its successor.
class ClipEdit final : public SequenceEdit {
 public:
  ClipEdit(std::uint64_t sequenceId, std::uint64_t clipId, std::int32_t label)
      : SequenceEdit(
            u"Label", sequenceId,
            [clipId, label](Project&, Sequence& s) {
              s.FindMutableClip(clipId)->labelColor = label;
              return EditResult::Applied;
            },
            true),
        clipId_(clipId) {}
  std::uint64_t TargetClipId() const override { return clipId_; }
  bool MergeWith(qz::Command<Project>& newer) override {
    auto* edit = dynamic_cast<ClipEdit*>(&newer);
    if (!edit || edit->clipId_ != clipId_) return false;
    AbsorbNewer(*edit);
    return true;
  }

 private:
  std::uint64_t clipId_;
};

TEST(ModelEditCommand, ScopeOfAClipEditCoversItsTransitions) {
  TwoClips small;
  {
    Track& video = *small.project.FindMutableSequence(small.sequenceId)->FindMutableTrack(small.videoTrackId);
    AddTransition(video, CutTransition(60, 50, 51, 2 * kSecond, kSecond));
  }
  ClipEdit edit(small.sequenceId, 51, 2);
  ASSERT_TRUE(edit.Apply(small.project));
  const PlaybackScope scope = edit.Scope();
  EXPECT_FALSE(scope.all);
  ASSERT_EQ(scope.ranges.size(), 1u);
  EXPECT_EQ(scope.ranges[0], (PlaybackRange{small.sequenceId, 2 * kSecond - kSecond / 2, 4 * kSecond}));

  SequenceEdit whole(
      u"Edit", small.sequenceId, [](Project&, Sequence&) { return EditResult::Applied; }, true);
  ASSERT_TRUE(whole.Apply(small.project));
  EXPECT_TRUE(whole.Scope().all);
}

TEST(ModelEditCommand, MergedClipEditsUndoAsOneStep) {
  TwoClips small;
  History history;
  ASSERT_EQ(history.Run(small.project, std::make_unique<ClipEdit>(small.sequenceId, 50, 1)),
            qz::ExecuteOutcome::Applied);
  history.now += 100;  // within the merge window
  ASSERT_EQ(history.stack.Execute(small.project, std::make_unique<ClipEdit>(small.sequenceId, 50, 2)),
            qz::ExecuteOutcome::Applied);
  EXPECT_TRUE(history.stack.LastExecuteMerged());
  EXPECT_EQ(history.stack.Count(), 1u);
  EXPECT_EQ(small.Seq().FindClip(50)->labelColor, 2);
  ASSERT_TRUE(history.stack.Undo(small.project));
  EXPECT_EQ(small.Seq().FindClip(50)->labelColor, 0);
  ASSERT_TRUE(history.stack.Redo(small.project));
  EXPECT_EQ(small.Seq().FindClip(50)->labelColor, 2);
}

TEST(ModelEditCommand, SnapshotsBeforeAnEditStayUnchanged) {
  TwoClips small;
  History history;
  const Project snapshot = small.project;
  ASSERT_EQ(history.Run(small.project, std::make_unique<ClipEdit>(small.sequenceId, 51, 5)),
            qz::ExecuteOutcome::Applied);
  EXPECT_EQ(snapshot.FindSequence(small.sequenceId)->FindClip(51)->labelColor, 0);
  const Track& now = small.Seq().GetData().videoTracks[0];
  const Track& then = snapshot.FindSequence(small.sequenceId)->GetData().videoTracks[0];
  EXPECT_EQ(now.Clips()[0], then.Clips()[0]);  // the untouched clip is shared
  EXPECT_EQ(small.project.GetData().media, snapshot.GetData().media);
  EXPECT_EQ(small.project.GetData().bins, snapshot.GetData().bins);
  // Audio tracks keep their clip lists; the edit normalised their transitions.
  EXPECT_EQ(small.Seq().GetData().audioTracks[0].GetData().clips,
            snapshot.FindSequence(small.sequenceId)->GetData().audioTracks[0].GetData().clips);
}

TEST(ModelPlaybackScope, AddJoinsAndBounds) {
  const auto range = [](std::uint64_t sequence, std::int64_t start, std::int64_t end) {
    return PlaybackScope{false, {{sequence, start, end}}};
  };
  PlaybackScope scope;
  scope.Add(range(1, 0, 10));
  scope.Add(range(1, 10, 20));  // touches: joined
  scope.Add(range(2, 5, 8));    // another sequence
  ASSERT_EQ(scope.ranges.size(), 2u);
  EXPECT_EQ(scope.ranges[0], (PlaybackRange{1, 0, 20}));
  EXPECT_EQ(scope.ranges[1], (PlaybackRange{2, 5, 8}));
  scope.Add(range(2, 0, 100));  // swallows the earlier one
  ASSERT_EQ(scope.ranges.size(), 2u);
  EXPECT_EQ(scope.ranges[1], (PlaybackRange{2, 0, 100}));

  PlaybackScope many;
  for (std::int64_t i = 0; i < 64; ++i) many.Add(range(1, i * 10, i * 10 + 5));
  EXPECT_FALSE(many.all);
  EXPECT_EQ(many.ranges.size(), 64u);
  many.Add(range(1, 1000, 1005));  // the 65th distinct range
  EXPECT_TRUE(many.all);
  EXPECT_TRUE(many.ranges.empty());

  PlaybackScope one = range(1, 0, 1);
  one.Add(PlaybackScope::All());
  EXPECT_TRUE(one.all);
}

}  // namespace
}  // namespace pn::project
