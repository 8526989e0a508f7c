#pragma once
// The undo framework: qz::Command<T> is one undoable change of a target of
// type T; qz::CommandStack<T> applies commands, keeps them as history steps,
// merges rapid successive edits into one step, folds groups of commands into
// one step, trims the history to its limits and keeps the target's modified
// flag in step with the position that matches the stored state.
//
// Contracts: one thread (the owner's) uses a stack and its target. The stack
// owns its commands; a command is consumed by Execute whatever the outcome.
// Commands report failure by returning false; nothing here throws, but an
// exception from a command or a callback passes through unchanged.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qz {

template <typename T>
class Command {
 public:
  virtual ~Command() = default;

  // The display text of the step (status line, undo and redo texts, history).
  virtual std::u16string Label() const = 0;
  // Performs, or performs again, the change; true when the target changed.
  [[nodiscard]] virtual bool Apply(T& target) = 0;
  // Undoes the change; true on success.
  [[nodiscard]] virtual bool Revert(T& target) = 0;
  // Asked only after Apply returned false: true when the command found
  // nothing to change ("no change"), false when it refused.
  virtual bool DeclinedAsNoChange() const { return false; }
  // Whether the change just applied or reverted alters what plays or renders.
  virtual bool AffectsPlayback() const { return false; }
  // Asked of the command on top of the history when a newer one arrives
  // within the merge window; true when it absorbed the newer change (the
  // newer command is then destroyed).
  virtual bool MergeWith(Command& newer) {
    (void)newer;
    return false;
  }
  // Approximate bytes held by the command.
  virtual std::uint64_t MemoryCost() const { return sizeof(*this); }

  // Milliseconds from the stack's clock when the command was executed; 0
  // until then. The stack compares stamps to decide merging.
  std::uint64_t Stamp() const { return stamp_; }
  void SetStamp(std::uint64_t stamp) { stamp_ = stamp; }

 private:
  std::uint64_t stamp_ = 0;
};

enum class ExecuteOutcome : int {
  Applied = 0,
  NoChange = 1,
  Refused = 2,
};

template <typename T>
class CommandStack {
 public:
  using CommandPtr = std::unique_ptr<Command<T>>;
  using Clock = std::function<std::uint64_t()>;
  using IsModifiedCallback = std::function<bool(const T&)>;
  using SetModifiedCallback = std::function<void(T&, bool)>;
  using Disposer = std::function<void(CommandPtr)>;

  // A newer command merges into the top one only when stamped at most this
  // many milliseconds after it (and not before it).
  static constexpr std::uint64_t kMergeWindowMs = 400;

  // Several commands executed inside one group, undone and redone as one.
  class CompositeCommand final : public Command<T> {
   public:
    CompositeCommand(std::u16string label, std::vector<CommandPtr> children)
        : label_(std::move(label)), children_(std::move(children)) {}

    std::u16string Label() const override { return label_; }

    // Applies the children in order; when one fails, the ones applied before
    // it are reverted, newest first, and the composite fails.
    bool Apply(T& target) override {
      for (std::size_t i = 0; i < children_.size(); ++i) {
        if (!children_[i]->Apply(target)) {
          while (i > 0) {
            --i;
            // Best effort: a child that cannot revert leaves nothing better
            // to do than to go on with the others and fail.
            static_cast<void>(children_[i]->Revert(target));
          }
          return false;
        }
      }
      return true;
    }

    // Reverts the children from the last to the first; stops at the first
    // failure.
    bool Revert(T& target) override {
      for (std::size_t i = children_.size(); i > 0; --i) {
        if (!children_[i - 1]->Revert(target)) return false;
      }
      return true;
    }

    bool AffectsPlayback() const override {
      for (const auto& child : children_) {
        if (child->AffectsPlayback()) return true;
      }
      return false;
    }

    std::uint64_t MemoryCost() const override {
      std::uint64_t total = 72;
      total = SaturatingAdd(total, SaturatingMul(2, label_.size()));
      for (const auto& child : children_) total = SaturatingAdd(total, CountedCost(*child));
      return total;
    }

    const std::vector<CommandPtr>& Children() const { return children_; }

   private:
    std::u16string label_;
    std::vector<CommandPtr> children_;
  };

  CommandStack() : clock_(SteadyMilliseconds) {}
  CommandStack(const CommandStack&) = delete;
  CommandStack& operator=(const CommandStack&) = delete;

  // Configuration. A count limit or memory limit of 0 means none.
  void SetMaxCommandCount(std::size_t count) { maxCommandCount_ = count; }
  void SetMemoryLimit(std::uint64_t bytes) { memoryLimit_ = bytes; }
  // An empty clock keeps the monotonic clock in milliseconds.
  void SetClock(Clock clock) { clock_ = clock ? std::move(clock) : Clock(SteadyMilliseconds); }
  void SetModifiedCallbacks(IsModifiedCallback isModified, SetModifiedCallback setModified) {
    isModified_ = std::move(isModified);
    setModified_ = std::move(setModified);
  }
  // Receives every command the stack removes; without one they are destroyed.
  void SetDisposer(Disposer disposer) { disposer_ = std::move(disposer); }

  // Applies the command and makes it a history step (or merges it into the
  // top step). The command is consumed.
  [[nodiscard]] ExecuteOutcome Execute(T& target, CommandPtr command) {
    lastExecuteMerged_ = false;
    lastTrimmedCount_ = 0;
    lastCommandAffectsPlayback_ = false;
    const bool wasModified = isModified_ ? isModified_(target) : false;
    if (!command) return ExecuteOutcome::Refused;
    if (!command->Apply(target)) {
      return command->DeclinedAsNoChange() ? ExecuteOutcome::NoChange : ExecuteOutcome::Refused;
    }
    lastCommandAffectsPlayback_ = command->AffectsPlayback();
    const std::uint64_t cost = CountedCost(*command);
    if (memoryLimit_ != 0 && cost > memoryLimit_) {
      const bool reverted = command->Revert(target);
      if (isModified_ && setModified_) setModified_(target, wasModified);
      if (!reverted) Clear();
      lastCommandAffectsPlayback_ = false;
      Dispose(std::move(command));
      return ExecuteOutcome::Refused;
    }

    if (setModified_) setModified_(target, true);
    command->SetStamp(clock_());
    if (cleanReachable_ && cleanPosition_ > position_) cleanReachable_ = false;
    std::vector<CommandPtr> redo = TakeFrom(position_);

    if (groupDepth_ > 0) {
      commands_.push_back(std::move(command));
      position_ = commands_.size();
      RecomputeCost();
      DisposeAll(std::move(redo));
      return ExecuteOutcome::Applied;
    }

    if (!commands_.empty()) {
      Command<T>& top = *commands_.back();
      const std::uint64_t stamp = command->Stamp();
      if (stamp >= top.Stamp() && stamp - top.Stamp() <= kMergeWindowMs && top.MergeWith(*command)) {
        lastExecuteMerged_ = true;
        // The top state changed, so it no longer matches the stored state.
        if (cleanReachable_ && cleanPosition_ == commands_.size()) cleanReachable_ = false;
        top.SetStamp(stamp);
        RecomputeCost();
        lastTrimmedCount_ = Trim();
        DisposeAll(std::move(redo));
        Dispose(std::move(command));
        return ExecuteOutcome::Applied;
      }
    }

    commands_.push_back(std::move(command));
    position_ = commands_.size();
    RecomputeCost();
    lastTrimmedCount_ = Trim();
    DisposeAll(std::move(redo));
    return ExecuteOutcome::Applied;
  }

  [[nodiscard]] bool Undo(T& target) {
    lastCommandAffectsPlayback_ = false;
    if (position_ == 0 || !commands_[position_ - 1]->Revert(target)) return false;
    --position_;
    lastCommandAffectsPlayback_ = commands_[position_]->AffectsPlayback();
    UpdateModified(target);
    return true;
  }

  [[nodiscard]] bool Redo(T& target) {
    lastCommandAffectsPlayback_ = false;
    if (position_ >= commands_.size() || !commands_[position_]->Apply(target)) return false;
    lastCommandAffectsPlayback_ = commands_[position_]->AffectsPlayback();
    ++position_;
    UpdateModified(target);
    return true;
  }

  // Undoes or redoes step by step until `target` commands are applied. A
  // failing step stops the walk where it is and fails.
  [[nodiscard]] bool GoTo(T& target, std::size_t targetPosition) {
    if (targetPosition > commands_.size()) return false;
    bool affects = false;
    bool ok = true;
    while (ok && position_ > targetPosition) {
      ok = Undo(target);
      affects = affects || lastCommandAffectsPlayback_;
    }
    while (ok && position_ < targetPosition) {
      ok = Redo(target);
      affects = affects || lastCommandAffectsPlayback_;
    }
    lastCommandAffectsPlayback_ = affects;
    return ok;
  }

  // Goes to position p and removes every command from p on.
  [[nodiscard]] bool TruncateAt(T& target, std::size_t p) {
    if (groupDepth_ > 0 || p >= commands_.size()) return false;
    if (!GoTo(target, p)) return false;
    std::vector<CommandPtr> removed = TakeFrom(p);
    if (cleanReachable_ && cleanPosition_ > p) cleanReachable_ = false;
    position_ = commands_.size();
    RecomputeCost();
    DisposeAll(std::move(removed));
    return true;
  }

  void Clear() {
    std::vector<CommandPtr> removed = std::move(commands_);
    commands_.clear();
    position_ = 0;
    cleanPosition_ = 0;
    cleanReachable_ = false;
    totalCost_ = 0;
    groupDepth_ = 0;
    groupMark_ = 0;
    groupLabel_.clear();
    lastCommandAffectsPlayback_ = false;
    DisposeAll(std::move(removed));
  }

  // Drops the oldest commands while the count or memory limit is exceeded;
  // returns how many were dropped.
  std::size_t Trim() {
    std::size_t drop = 0;
    std::uint64_t total = totalCost_;
    while (drop < commands_.size()) {
      const std::size_t remaining = commands_.size() - drop;
      const bool overCount = maxCommandCount_ != 0 && remaining > maxCommandCount_;
      const bool overMemory = memoryLimit_ != 0 && total > memoryLimit_;
      if (!overCount && !overMemory) break;
      const std::uint64_t cost = CountedCost(*commands_[drop]);
      total = total > cost ? total - cost : 0;
      ++drop;
    }
    if (drop == 0) return 0;
    std::vector<CommandPtr> removed;
    removed.reserve(drop);
    for (std::size_t i = 0; i < drop; ++i) removed.push_back(std::move(commands_[i]));
    commands_.erase(commands_.begin(), commands_.begin() + static_cast<std::ptrdiff_t>(drop));
    position_ = position_ > drop ? position_ - drop : 0;
    groupMark_ = groupMark_ > drop ? groupMark_ - drop : 0;
    if (cleanReachable_) {
      if (cleanPosition_ < drop) {
        cleanReachable_ = false;
      } else {
        cleanPosition_ -= drop;
      }
    }
    totalCost_ = total;
    DisposeAll(std::move(removed));
    return drop;
  }

  // Opens a group; only the outermost opening's label is kept.
  void BeginGroup(std::u16string label) {
    const std::int32_t before = groupDepth_;
    ++groupDepth_;
    if (before <= 0) {
      groupLabel_ = std::move(label);
      groupMark_ = position_;
    }
  }

  // Closes one level. The outermost close folds the commands executed since
  // the opening into one step: the single command itself, or a composite
  // carrying the group label. Returns the depth left after an inner close, 0
  // after a fold, and the group start when nothing was executed.
  std::uint64_t EndGroup() {
    if (groupDepth_ <= 0) return 0;
    --groupDepth_;
    if (groupDepth_ > 0) return static_cast<std::uint64_t>(groupDepth_);
    const std::size_t mark = std::min(groupMark_, commands_.size());
    if (position_ <= mark) {
      groupLabel_.clear();
      return mark;
    }
    // Steps undone inside the group are not applied: they cannot become
    // part of the folded step, and leaving them above it would count them
    // as applied.
    std::vector<CommandPtr> redo = TakeFrom(position_);
    if (cleanReachable_ && cleanPosition_ > position_) cleanReachable_ = false;
    std::vector<CommandPtr> grouped = TakeFrom(mark);
    // Positions inside the folded step no longer exist; its end stays.
    if (cleanReachable_ && cleanPosition_ > mark) {
      if (cleanPosition_ == position_) {
        cleanPosition_ = mark + 1;
      } else {
        cleanReachable_ = false;
      }
    }
    if (grouped.size() == 1) {
      commands_.push_back(std::move(grouped.front()));
    } else {
      auto composite = std::make_unique<CompositeCommand>(std::move(groupLabel_), std::move(grouped));
      composite->SetStamp(clock_());
      commands_.push_back(std::move(composite));
    }
    position_ = commands_.size();
    groupLabel_.clear();
    RecomputeCost();
    Trim();
    DisposeAll(std::move(redo));
    return 0;
  }

  // Makes the present position the one that matches the stored state (an
  // opened or newly saved target that is not modified).
  void MarkClean() {
    cleanPosition_ = position_;
    cleanReachable_ = true;
  }

  std::vector<std::u16string> Labels() const {
    std::vector<std::u16string> labels;
    labels.reserve(commands_.size());
    for (const auto& command : commands_) labels.push_back(command->Label());
    return labels;
  }

  std::size_t Count() const { return commands_.size(); }
  std::size_t Position() const { return position_; }
  std::size_t CleanPosition() const { return cleanPosition_; }
  bool CleanPositionReachable() const { return cleanReachable_; }
  std::uint64_t TotalMemoryCost() const { return totalCost_; }
  bool LastExecuteMerged() const { return lastExecuteMerged_; }
  std::size_t LastTrimmedCount() const { return lastTrimmedCount_; }
  bool LastCommandAffectsPlayback() const { return lastCommandAffectsPlayback_; }
  void SetLastCommandAffectsPlayback(bool affects) { lastCommandAffectsPlayback_ = affects; }
  std::int32_t GroupDepth() const { return groupDepth_; }
  const Command<T>* CommandAt(std::size_t index) const {
    return index < commands_.size() ? commands_[index].get() : nullptr;
  }
  const IsModifiedCallback& IsModified() const { return isModified_; }
  const SetModifiedCallback& SetModified() const { return setModified_; }

 private:
  static std::uint64_t SteadyMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  }
  static std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
  }
  static std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
    return a * b;
  }
  static std::uint64_t CountedCost(const Command<T>& command) {
    return std::max<std::uint64_t>(command.MemoryCost(), 1);
  }

  std::vector<CommandPtr> TakeFrom(std::size_t from) {
    std::vector<CommandPtr> taken;
    if (from >= commands_.size()) return taken;
    taken.reserve(commands_.size() - from);
    for (std::size_t i = from; i < commands_.size(); ++i) taken.push_back(std::move(commands_[i]));
    commands_.erase(commands_.begin() + static_cast<std::ptrdiff_t>(from), commands_.end());
    return taken;
  }

  void RecomputeCost() {
    std::uint64_t total = 0;
    for (const auto& command : commands_) total = SaturatingAdd(total, CountedCost(*command));
    totalCost_ = total;
  }

  void UpdateModified(T& target) {
    if (setModified_) setModified_(target, !(cleanReachable_ && cleanPosition_ == position_));
  }

  void Dispose(CommandPtr command) {
    if (command && disposer_) disposer_(std::move(command));
  }
  void DisposeAll(std::vector<CommandPtr> commands) {
    for (auto& command : commands) Dispose(std::move(command));
  }

  std::vector<CommandPtr> commands_;
  std::size_t position_ = 0;
  std::size_t cleanPosition_ = 0;
  bool cleanReachable_ = true;
  std::uint64_t totalCost_ = 0;
  std::size_t maxCommandCount_ = 0;
  std::uint64_t memoryLimit_ = 0;
  bool lastExecuteMerged_ = false;
  std::size_t lastTrimmedCount_ = 0;
  bool lastCommandAffectsPlayback_ = false;
  std::int32_t groupDepth_ = 0;
  std::u16string groupLabel_;
  std::size_t groupMark_ = 0;
  IsModifiedCallback isModified_;
  SetModifiedCallback setModified_;
  Clock clock_;
  Disposer disposer_;
};

}  // namespace qz
