#include "foundation/command_stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qz {
namespace {

// The target: a value, the modified flag the stack keeps, and a log of what
// the commands did, in order.
struct Doc {
  int value = 0;
  bool modified = false;
  std::vector<std::string> log;
};

struct StepOptions {
  bool failApply = false;
  bool noChange = false;
  bool failRevert = false;
  bool mergeable = false;
  bool affectsPlayback = false;
  std::uint64_t cost = 16;
};

// Adds `delta` to the value; merging adds the newer delta to this one.
class Step final : public Command<Doc> {
 public:
  Step(std::string name, int delta, StepOptions options = {})
      : name_(std::move(name)), delta_(delta), options_(options) {}

  std::u16string Label() const override { return std::u16string(name_.begin(), name_.end()); }
  bool Apply(Doc& doc) override {
    if (options_.failApply) return false;
    doc.value += delta_;
    doc.log.push_back("apply " + name_);
    return true;
  }
  bool Revert(Doc& doc) override {
    if (options_.failRevert) return false;
    doc.value -= delta_;
    doc.log.push_back("revert " + name_);
    return true;
  }
  bool DeclinedAsNoChange() const override { return options_.noChange; }
  bool AffectsPlayback() const override { return options_.affectsPlayback; }
  bool MergeWith(Command<Doc>& newer) override {
    auto* step = dynamic_cast<Step*>(&newer);
    if (!options_.mergeable || !step) return false;
    delta_ += step->delta_;
    return true;
  }
  std::uint64_t MemoryCost() const override { return options_.cost; }

  void SetFailApply(bool fail) { options_.failApply = fail; }
  void SetFailRevert(bool fail) { options_.failRevert = fail; }

 private:
  std::string name_;
  int delta_;
  StepOptions options_;
};

std::unique_ptr<Command<Doc>> MakeStep(std::string name, int delta, StepOptions options = {}) {
  return std::make_unique<Step>(std::move(name), delta, options);
}

class CommandStackTest : public testing::Test {
 protected:
  CommandStackTest() {
    stack.SetClock([this] { return now; });
    stack.SetModifiedCallbacks([](const Doc& d) { return d.modified; }, [](Doc& d, bool m) { d.modified = m; });
  }

  std::vector<std::u16string> Labels() const { return stack.Labels(); }

  Doc doc;
  std::uint64_t now = 1000;
  CommandStack<Doc> stack;
};

TEST_F(CommandStackTest, OutcomesOfExecute) {
  EXPECT_EQ(stack.Execute(doc, nullptr), ExecuteOutcome::Refused);
  EXPECT_EQ(stack.Execute(doc, MakeStep("refuse", 1, {.failApply = true})), ExecuteOutcome::Refused);
  EXPECT_EQ(stack.Execute(doc, MakeStep("same", 1, {.failApply = true, .noChange = true})), ExecuteOutcome::NoChange);
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_FALSE(doc.modified);

  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 5, {.affectsPlayback = true})), ExecuteOutcome::Applied);
  EXPECT_EQ(doc.value, 5);
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(stack.LastCommandAffectsPlayback());
  EXPECT_EQ(stack.Position(), 1u);
  EXPECT_EQ(stack.CommandAt(0)->Stamp(), 1000u);
}

TEST_F(CommandStackTest, MergeWindowFollowsTheInjectedClock) {
  struct Case {
    const char* what;
    std::uint64_t secondStamp;
    bool mergeable;
    bool merged;
  };
  const Case cases[] = {
      {"same instant", 1000, true, true},           {"400 ms later", 1400, true, true},
      {"401 ms later", 1401, true, false},          {"clock went back", 999, true, false},
      {"top refuses to merge", 1100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d;
    CommandStack<Doc> s;
    std::uint64_t clock = 1000;
    s.SetClock([&clock] { return clock; });
    ASSERT_EQ(s.Execute(d, MakeStep("a", 1, {.mergeable = c.mergeable})), ExecuteOutcome::Applied);
    clock = c.secondStamp;
    ASSERT_EQ(s.Execute(d, MakeStep("b", 2)), ExecuteOutcome::Applied);
    EXPECT_EQ(d.value, 3);
    EXPECT_EQ(s.LastExecuteMerged(), c.merged);
    EXPECT_EQ(s.Count(), c.merged ? 1u : 2u);
    if (c.merged) {
      EXPECT_EQ(s.CommandAt(0)->Stamp(), c.secondStamp);
      // One undo takes back both changes.
      ASSERT_TRUE(s.Undo(d));
      EXPECT_EQ(d.value, 0);
    }
  }
}

TEST_F(CommandStackTest, ChainOfMergesMovesTheStampForward) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(stack.Execute(doc, MakeStep("drag", 1, {.mergeable = true})), ExecuteOutcome::Applied);
    now += 300;  // 1.2 s from first to last, each within 400 ms of the previous
  }
  EXPECT_EQ(stack.Count(), 1u);
  EXPECT_EQ(stack.CommandAt(0)->Stamp(), 2200u);
  EXPECT_EQ(doc.value, 5);
}

TEST_F(CommandStackTest, MergeIntoTheCleanTopMakesTheCleanStateUnreachable) {
  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 1, {.mergeable = true})), ExecuteOutcome::Applied);
  doc.modified = false;
  stack.MarkClean();
  EXPECT_EQ(stack.Execute(doc, MakeStep("b", 1)), ExecuteOutcome::Applied);
  EXPECT_TRUE(stack.LastExecuteMerged());
  EXPECT_FALSE(stack.CleanPositionReachable());
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_TRUE(doc.modified);
}

TEST_F(CommandStackTest, UndoAndRedoKeepTheModifiedFlag) {
  stack.MarkClean();  // the project as loaded
  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 1)), ExecuteOutcome::Applied);
  now += 1000;
  EXPECT_EQ(stack.Execute(doc, MakeStep("b", 10)), ExecuteOutcome::Applied);
  EXPECT_TRUE(doc.modified);

  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_EQ(doc.value, 1);
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_EQ(doc.value, 0);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(stack.Undo(doc));  // nothing left

  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_EQ(doc.value, 11);
  EXPECT_FALSE(stack.Redo(doc));  // at the end
}

TEST_F(CommandStackTest, AnEditAfterUndoDropsTheRedoEntriesAndTheCleanState) {
  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 1)), ExecuteOutcome::Applied);
  now += 1000;
  EXPECT_EQ(stack.Execute(doc, MakeStep("b", 2)), ExecuteOutcome::Applied);
  doc.modified = false;
  stack.MarkClean();  // saved at position 2
  ASSERT_TRUE(stack.Undo(doc));
  now += 1000;
  EXPECT_EQ(stack.Execute(doc, MakeStep("c", 4)), ExecuteOutcome::Applied);
  EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"a", u"c"}));
  EXPECT_FALSE(stack.CleanPositionReachable());
  // No position can be clean any more.
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_TRUE(doc.modified);
}

TEST_F(CommandStackTest, TheCommandAfterTheLimitDropsTheOldest) {
  stack.SetMaxCommandCount(200);
  stack.MarkClean();
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(stack.Execute(doc, MakeStep("s" + std::to_string(i), 1)), ExecuteOutcome::Applied);
    now += 1000;
  }
  EXPECT_EQ(stack.LastTrimmedCount(), 0u);
  ASSERT_TRUE(stack.GoTo(doc, 1));
  doc.modified = false;
  stack.MarkClean();  // clean at position 1
  ASSERT_TRUE(stack.GoTo(doc, 200));

  EXPECT_EQ(stack.Execute(doc, MakeStep("s200", 1)), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.Count(), 200u);
  EXPECT_EQ(stack.Position(), 200u);
  EXPECT_EQ(stack.LastTrimmedCount(), 1u);
  EXPECT_EQ(stack.CleanPosition(), 0u);
  EXPECT_TRUE(stack.CleanPositionReachable());
  EXPECT_EQ(Labels().front(), u"s1");
  ASSERT_TRUE(stack.GoTo(doc, 0));
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(doc.value, 1);  // the oldest step can no longer be undone
}

TEST_F(CommandStackTest, MemoryLimitRefusesAndRevertsAnOversizedCommand) {
  stack.SetMemoryLimit(100);
  doc.modified = false;
  EXPECT_EQ(stack.Execute(doc, MakeStep("big", 7, {.affectsPlayback = true, .cost = 101})), ExecuteOutcome::Refused);
  EXPECT_EQ(doc.value, 0);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(stack.LastCommandAffectsPlayback());
  EXPECT_EQ(stack.Count(), 0u);

  // Under the limit, the oldest go once the total exceeds it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stack.Execute(doc, MakeStep("m" + std::to_string(i), 1, {.cost = 40})), ExecuteOutcome::Applied);
    now += 1000;
  }
  EXPECT_EQ(stack.Count(), 2u);
  EXPECT_EQ(stack.TotalMemoryCost(), 80u);
}

TEST_F(CommandStackTest, AFailedRevertOfAnOversizedCommandClearsTheHistory) {
  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 1)), ExecuteOutcome::Applied);
  stack.SetMemoryLimit(100);
  EXPECT_EQ(stack.Execute(doc, MakeStep("big", 7, {.failRevert = true, .cost = 500})), ExecuteOutcome::Refused);
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_EQ(stack.Position(), 0u);
}

TEST_F(CommandStackTest, GoToStopsAtAFailingStep) {
  auto b = std::make_unique<Step>("b", 2);
  Step* bRaw = b.get();
  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 1)), ExecuteOutcome::Applied);
  now += 1000;
  EXPECT_EQ(stack.Execute(doc, std::move(b)), ExecuteOutcome::Applied);
  now += 1000;
  EXPECT_EQ(stack.Execute(doc, MakeStep("c", 4, {.affectsPlayback = true})), ExecuteOutcome::Applied);

  EXPECT_FALSE(stack.GoTo(doc, 4));
  EXPECT_EQ(stack.Position(), 3u);

  bRaw->SetFailRevert(true);
  EXPECT_FALSE(stack.GoTo(doc, 0));
  EXPECT_EQ(stack.Position(), 2u);  // c undone, b refused
  EXPECT_EQ(doc.value, 3);
  EXPECT_TRUE(stack.LastCommandAffectsPlayback());  // c's step counted

  bRaw->SetFailRevert(false);
  EXPECT_TRUE(stack.GoTo(doc, 0));
  EXPECT_EQ(doc.value, 0);
  EXPECT_TRUE(stack.GoTo(doc, 3));
  EXPECT_EQ(doc.value, 7);
}

TEST_F(CommandStackTest, TruncateAtRemovesTheStepsFromThere) {
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_EQ(stack.Execute(doc, MakeStep(name, 1)), ExecuteOutcome::Applied);
    now += 1000;
  }
  doc.modified = false;
  stack.MarkClean();  // at 3
  EXPECT_FALSE(stack.TruncateAt(doc, 3));
  ASSERT_TRUE(stack.TruncateAt(doc, 1));
  EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"a"}));
  EXPECT_EQ(stack.Position(), 1u);
  EXPECT_EQ(doc.value, 1);
  EXPECT_FALSE(stack.CleanPositionReachable());

  stack.BeginGroup(u"g");
  EXPECT_FALSE(stack.TruncateAt(doc, 0));
  stack.EndGroup();
  EXPECT_TRUE(stack.TruncateAt(doc, 0));
  EXPECT_EQ(stack.Count(), 0u);
}

TEST_F(CommandStackTest, ClearEmptiesEverything) {
  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 1)), ExecuteOutcome::Applied);
  stack.BeginGroup(u"g");
  stack.Clear();
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_EQ(stack.Position(), 0u);
  EXPECT_EQ(stack.TotalMemoryCost(), 0u);
  EXPECT_EQ(stack.GroupDepth(), 0);
  EXPECT_FALSE(stack.CleanPositionReachable());
}

TEST_F(CommandStackTest, AGroupFoldsIntoOneCompositeStep) {
  stack.SetMaxCommandCount(2);
  EXPECT_EQ(stack.Execute(doc, MakeStep("before", 100, {.mergeable = true})), ExecuteOutcome::Applied);
  stack.BeginGroup(u"Set Fade In");
  stack.BeginGroup(u"inner label is ignored");
  // Inside the group nothing merges (the top would accept) and nothing is
  // trimmed (the count limit is 2).
  EXPECT_EQ(stack.Execute(doc, MakeStep("x", 1, {.mergeable = true})), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.Execute(doc, MakeStep("y", 2)), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.EndGroup(), 1u);
  EXPECT_EQ(stack.Execute(doc, MakeStep("z", 4)), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.Count(), 4u);
  EXPECT_FALSE(stack.LastExecuteMerged());
  EXPECT_EQ(stack.EndGroup(), 0u);

  EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"before", u"Set Fade In"}));
  EXPECT_EQ(stack.Position(), 2u);
  EXPECT_EQ(stack.CommandAt(1)->Stamp(), now);
  // 72 + 2 × 11 label units + three children of 16.
  EXPECT_EQ(stack.CommandAt(1)->MemoryCost(), 72u + 22u + 48u);

  doc.log.clear();
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_EQ(doc.value, 100);
  EXPECT_EQ(doc.log, (std::vector<std::string>{"revert z", "revert y", "revert x"}));
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_EQ(doc.value, 107);
}

TEST_F(CommandStackTest, GroupWithOneOrNoCommand) {
  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 1)), ExecuteOutcome::Applied);
  stack.BeginGroup(u"empty");
  EXPECT_EQ(stack.EndGroup(), 1u);  // nothing executed: the group start
  EXPECT_EQ(stack.Count(), 1u);

  stack.BeginGroup(u"single");
  EXPECT_EQ(stack.Execute(doc, MakeStep("only", 2)), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.EndGroup(), 0u);
  EXPECT_EQ(Labels(), (std::vector<std::u16string>{u"a", u"only"}));
  EXPECT_EQ(stack.EndGroup(), 0u);  // no group open
}

TEST_F(CommandStackTest, UndoInsideAGroupLeavesNoUnappliedStepAbove) {
  stack.BeginGroup(u"g");
  EXPECT_EQ(stack.Execute(doc, MakeStep("x", 1)), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.Execute(doc, MakeStep("y", 2)), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.Execute(doc, MakeStep("z", 4)), ExecuteOutcome::Applied);
  ASSERT_TRUE(stack.Undo(doc));
  stack.EndGroup();
  EXPECT_EQ(stack.Count(), 1u);
  EXPECT_EQ(stack.Position(), 1u);
  ASSERT_TRUE(stack.Undo(doc));
  EXPECT_EQ(doc.value, 0);
  ASSERT_TRUE(stack.Redo(doc));
  EXPECT_EQ(doc.value, 3);
}

TEST_F(CommandStackTest, CompositeRedoRollsBackWhenAChildFails) {
  auto y = std::make_unique<Step>("y", 2);
  Step* yRaw = y.get();
  stack.BeginGroup(u"g");
  EXPECT_EQ(stack.Execute(doc, MakeStep("x", 1)), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.Execute(doc, std::move(y)), ExecuteOutcome::Applied);
  EXPECT_EQ(stack.Execute(doc, MakeStep("z", 4)), ExecuteOutcome::Applied);
  stack.EndGroup();
  ASSERT_TRUE(stack.Undo(doc));
  yRaw->SetFailApply(true);
  doc.log.clear();
  EXPECT_FALSE(stack.Redo(doc));
  EXPECT_EQ(doc.value, 0);
  EXPECT_EQ(doc.log, (std::vector<std::string>{"apply x", "revert x"}));
  EXPECT_EQ(stack.Position(), 0u);
}

TEST_F(CommandStackTest, DisposerReceivesRemovedCommands) {
  std::vector<std::u16string> disposed;
  stack.SetDisposer([&](CommandStack<Doc>::CommandPtr c) { disposed.push_back(c->Label()); });
  EXPECT_EQ(stack.Execute(doc, MakeStep("a", 1)), ExecuteOutcome::Applied);
  now += 1000;
  EXPECT_EQ(stack.Execute(doc, MakeStep("b", 1)), ExecuteOutcome::Applied);
  EXPECT_TRUE(stack.Undo(doc));
  now += 1000;
  EXPECT_EQ(stack.Execute(doc, MakeStep("c", 1)), ExecuteOutcome::Applied);
  EXPECT_EQ(disposed, (std::vector<std::u16string>{u"b"}));
}

}  // namespace
}  // namespace qz
