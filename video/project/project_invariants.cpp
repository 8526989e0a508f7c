// The project-wide invariant check and the sequence nesting rules.
#include <cstdlib>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "project/project.h"

namespace pn::project {
namespace {

constexpr std::int64_t kFreeformBound = 100000;

bool WithinBoard(std::int64_t x, std::int64_t y) {
  return x >= -kFreeformBound && x <= kFreeformBound && y >= -kFreeformBound && y <= kFreeformBound;
}

// Every id in the list is unique and accepted by `exists`.
template <typename Exists>
bool UniqueAndExisting(const std::vector<std::uint64_t>& ids, Exists exists) {
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : ids) {
    if (!seen.insert(id).second || !exists(id)) return false;
  }
  return true;
}

bool BinPasses(const Project& project, const Bin& bin, bool isRoot, std::uint64_t rootId) {
  if (!isRoot && (bin.parentId == 0 || !project.FindBin(bin.parentId))) return false;
  if (!UniqueAndExisting(bin.mediaIds, [&](std::uint64_t id) { return project.FindMedia(id) != nullptr; })) {
    return false;
  }
  if (!UniqueAndExisting(bin.sequenceIds, [&](std::uint64_t id) { return project.FindSequence(id) != nullptr; })) {
    return false;
  }
  if (!UniqueAndExisting(bin.childBinIds, [&](std::uint64_t id) {
        const Bin* child = id == rootId ? nullptr : project.FindBin(id);
        return child && child->parentId == bin.id;
      })) {
    return false;
  }

  std::unordered_set<std::uint64_t> children;
  children.insert(bin.mediaIds.begin(), bin.mediaIds.end());
  children.insert(bin.sequenceIds.begin(), bin.sequenceIds.end());
  children.insert(bin.childBinIds.begin(), bin.childBinIds.end());
  const std::size_t childCount = bin.mediaIds.size() + bin.sequenceIds.size() + bin.childBinIds.size();

  if (!bin.iconOrder.empty() || bin.manualIconOrder) {
    if (bin.iconOrder.size() != childCount) return false;
    if (!UniqueAndExisting(bin.iconOrder, [&](std::uint64_t id) { return children.count(id) != 0; })) return false;
  }

  std::unordered_set<std::uint64_t> tiles;
  for (const FreeformItem& item : bin.freeformItems) {
    if (item.itemId == 0 || !WithinBoard(item.x, item.y)) return false;
    const auto size = static_cast<std::int64_t>(item.size);
    if (size < 0 || size > 2) return false;
    if (!tiles.insert(item.itemId).second || !children.count(item.itemId)) return false;
  }
  if (!bin.freeformItems.empty() && bin.freeformItems.size() != childCount) return false;

  std::unordered_set<std::u16string> layoutNames;
  for (const FreeformLayout& layout : bin.freeformLayouts) {
    if (layout.name.empty() || !layoutNames.insert(layout.name).second) return false;
    std::unordered_set<std::uint64_t> placed;
    for (const FreeformItem& item : layout.items) {
      if (item.itemId == 0 || !WithinBoard(item.x, item.y)) return false;
      if (!placed.insert(item.itemId).second || !children.count(item.itemId)) return false;
    }
  }
  return bin.activeFreeformLayout.empty() || layoutNames.count(bin.activeFreeformLayout) != 0;
}

// Does the clip show another sequence (and so count for nesting)?
bool ShowsSequence(const Project& project, const Clip& clip) {
  if (clip.sourceId == 0) return false;
  if (clip.kind == ClipKind::Nested) return true;
  return clip.kind == ClipKind::Audio && project.FindSequence(clip.sourceId) != nullptr;
}

// Recursion below this many levels cannot succeed (every sequence on the way
// down would be deeper than the limit), so a long chain fails at once
// instead of exhausting the stack.
constexpr int kMaxNestingRecursion = static_cast<int>(kMaxNestingDepth) + 1;

bool NestingDepthAt(NestingDepthState& state, const Sequence& sequence, std::int64_t& depth, int level) {
  const std::uint64_t id = sequence.Id();
  int& visit = state.visit[id];
  if (visit == 1) return false;  // a reference cycle
  if (visit == 2) {
    depth = state.depths[id];
    return true;
  }
  if (level > kMaxNestingRecursion) return false;
  visit = 1;
  std::int64_t deepest = 0;
  for (const Track* track : sequence.AllTracks()) {
    for (const auto& clip : track->Clips()) {
      if (!ShowsSequence(state.project, *clip)) continue;
      const Sequence* child = state.project.FindSequence(clip->sourceId);
      if (!child) return false;
      std::int64_t childDepth = 0;
      if (!NestingDepthAt(state, *child, childDepth, level + 1)) return false;
      if (childDepth >= kMaxNestingDepth) return false;
      deepest = std::max(deepest, childDepth + 1);
    }
  }
  if (state.extraContainer && *state.extraContainer == id) {
    const Sequence* nested = state.extraNested ? state.project.FindSequence(*state.extraNested) : nullptr;
    if (!nested) return false;
    std::int64_t nestedDepth = 0;
    if (!NestingDepthAt(state, *nested, nestedDepth, level + 1) || nestedDepth > kMaxNestingDepth - 1) return false;
    deepest = std::max(deepest, nestedDepth + 1);
  }
  state.visit[id] = 2;
  state.depths[id] = deepest;
  depth = deepest;
  return true;
}

}  // namespace

bool ComputeNestingDepth(NestingDepthState& state, const Sequence& sequence, std::int64_t& depth) {
  return NestingDepthAt(state, sequence, depth, 0);
}

bool Project::CheckSequenceNesting(std::optional<std::uint64_t> parent, std::optional<std::uint64_t> child) const {
  if (parent.has_value() != child.has_value()) return false;
  if (parent && (!FindSequence(*parent) || !FindSequence(*child))) return false;
  NestingDepthState state;
  state.project = *this;
  state.extraContainer = parent;
  state.extraNested = child;
  for (const Sequence& sequence : Sequences()) {
    if (state.visit[sequence.Id()] != 0) continue;
    std::int64_t depth = 0;
    if (!ComputeNestingDepth(state, sequence, depth)) return false;
  }
  return true;
}

bool Project::CanNestSequence(std::uint64_t parent, std::uint64_t child) const {
  if (parent == 0 || child == 0 || parent == child) return false;
  return CheckSequenceNesting(parent, child);
}

bool Project::CheckInvariants() const {
  const Data& data = *data_;
  const BinList& bins = *data.bins;
  // 1. A root bin.
  if (bins.empty()) return false;
  const std::uint64_t rootId = bins.front().id;
  // The counter itself never passes the range a project can hold, so no id
  // checked against it below can either.
  const auto counter = static_cast<std::uint64_t>(data.nextId);
  if (counter > kMaxProjectId) return false;

  std::unordered_set<std::uint64_t> ids;
  const auto claim = [&](std::uint64_t id) { return id != 0 && id <= counter && ids.insert(id).second; };

  // 2. Media items.
  const MediaList& media = *data.media;
  for (std::size_t p = 0; p < media.size(); ++p) {
    const MediaItem& item = *media[p];
    if (!claim(item.id)) return false;
    if (item.posterFrame != kNoPosterFrame) {
      if (item.videoStreams <= 0 || item.duration <= 0) return false;
      if (item.posterFrame < 0 || item.posterFrame >= item.duration) return false;
    }
    const auto entry = data.mediaIndex->find(item.id);
    if (entry == data.mediaIndex->end() || entry->second != p) return false;
  }
  // 3. Bins.
  for (const Bin& bin : bins) {
    if (!claim(bin.id)) return false;
  }
  // 4. Graphic definitions.
  std::unordered_set<std::string> identities;
  for (const GraphicDefinition& definition : *data.graphicDefinitions) {
    if (definition.id == 0 || !claim(definition.id)) return false;
    if (!definition.Validate(nullptr)) return false;
    std::string identity = definition.presetId;
    identity.push_back('\0');
    identity += std::to_string(definition.presetVersion);
    identity.push_back('\0');
    identity += definition.sourceHash;
    if (!identities.insert(std::move(identity)).second) return false;
  }
  // 5. Sequences.
  for (const Sequence& sequence : *data.sequences) {
    if (!claim(sequence.Id())) return false;
    if (!sequence.SatisfiesInvariants()) return false;
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->kind != ClipKind::Graphic) continue;
        const GraphicDefinition* definition = FindGraphicDefinition(clip->graphic.definitionId);
        if (!definition || !ValidateGraphicInstance(*definition, clip->graphic, nullptr)) return false;
      }
    }
  }
  // Caption styles are not filed anywhere, but their ids come from the same
  // counter and must stay within it.
  for (const CaptionStyle& style : *data.captionStyles) {
    if (style.id > counter) return false;
  }
  // 6. The root has no parent.
  if (bins.front().parentId != 0) return false;
  // 7. Each bin's lists, icon order and freeform layouts.
  for (std::size_t i = 0; i < bins.size(); ++i) {
    if (!BinPasses(*this, bins[i], i == 0, rootId)) return false;
  }
  // 8. Every item filed exactly once; the root nobody's child.
  std::unordered_map<std::uint64_t, int> mediaFiled, sequencesFiled, binsFiled;
  for (const Bin& bin : bins) {
    for (std::uint64_t id : bin.mediaIds) ++mediaFiled[id];
    for (std::uint64_t id : bin.sequenceIds) ++sequencesFiled[id];
    for (std::uint64_t id : bin.childBinIds) ++binsFiled[id];
  }
  for (const auto& item : media) {
    if (mediaFiled[item->id] != 1) return false;
  }
  for (const Sequence& sequence : *data.sequences) {
    if (sequencesFiled[sequence.Id()] != 1) return false;
  }
  if (binsFiled.count(rootId)) return false;
  for (std::size_t i = 1; i < bins.size(); ++i) {
    if (binsFiled[bins[i].id] != 1) return false;
  }
  // 9. Every bin reaches the root through its parents.
  for (const Bin& bin : bins) {
    std::unordered_set<std::uint64_t> walked;
    const Bin* at = &bin;
    while (at->id != rootId) {
      if (!walked.insert(at->id).second) return false;
      at = FindBin(at->parentId);
      if (!at) return false;
    }
  }
  // 10. Clip references resolve.
  for (const Sequence& sequence : *data.sequences) {
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->sourceId == 0) continue;
        const bool otherSequence = clip->sourceId != sequence.Id() && FindSequence(clip->sourceId) != nullptr;
        switch (clip->kind) {
          case ClipKind::Video:
            if (!FindMedia(clip->sourceId)) return false;
            break;
          case ClipKind::Audio:
            if (!FindMedia(clip->sourceId) && !otherSequence) return false;
            break;
          case ClipKind::Nested:
            if (!otherSequence) return false;
            break;
          default:
            break;
        }
      }
    }
  }
  // 11. Nesting.
  if (!CheckSequenceNesting(std::nullopt, std::nullopt)) return false;
  // 12. The active sequence.
  return data.activeSequenceId == 0 || FindSequence(data.activeSequenceId) != nullptr;
}

}  // namespace pn::project
