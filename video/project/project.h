#pragma once
// pn::project::Project: an open video project, a value handle over one
// shared copy-on-write block (Project::Data). Copying a handle is one pointer
// copy: the undo history, the save worker and the renderers keep such
// snapshots and read them without locks while the editor goes on editing.
//
// Inside the block every collection (media list, both media indexes,
// sequences, graphic definitions, caption styles, bins, the font file cache)
// is held by its own shared pointer, so a copy of the block shares them all
// and a writer copies only the collection it changes. Each media item is
// held by its own shared pointer, each sequence by its handle.
//
// Threads: only the owner's (UI) thread changes a project (or a worker
// building a project of its own). The read-only lookups and FontFiles may be
// called on a shared snapshot from any thread. Pointers handed out by
// lookups and additions stay valid until the next change of the list they
// point into (a mutable lookup may detach that list again).
//
// Ids: one counter (`nextId`) serves every kind of entity; ids run from 1 to
// kMaxProjectId. Once the counter reaches kMaxProjectId no new id is given
// out: NewId answers 0 with an error text, and the additions refuse.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "project/bin.h"
#include "project/caption_looks.h"
#include "project/graphic_definition.h"
#include "project/media_item.h"
#include "project/project_id.h"
#include "project/project_removal.h"
#include "project/project_save_lock.h"
#include "project/project_sequences.h"
#include "project/sequence.h"

namespace pn::project {

struct RecoveryCopyInfo;

// The key under which media paths are compared: the path's lexically normal
// form ('/' separators, repeated separators collapsed, "." elements dropped,
// "x/.." pairs resolved). Letter case is kept: paths are compared byte-exact.
// Nothing is resolved against the file system.
std::u16string NormalizeMediaPath(std::u16string_view path);

// The position FindMediaIndexByPath answers when no item has the path.
inline constexpr std::size_t kNoMediaIndex = std::numeric_limits<std::size_t>::max();

class Project {
 public:
  using MediaList = std::vector<std::shared_ptr<MediaItem>>;
  using MediaIndex = std::unordered_map<std::uint64_t, std::size_t>;
  using MediaPathIndex = std::unordered_map<std::u16string, std::size_t>;
  using SequenceList = std::vector<Sequence>;
  using GraphicDefinitionList = std::vector<GraphicDefinition>;
  using CaptionStyleList = std::vector<CaptionStyle>;
  using BinList = std::vector<Bin>;
  using FontFileList = std::vector<std::u16string>;

  // The font files among the media, built on first use and published
  // atomically; a published list is never changed. Snapshots that share a
  // cache share its list.
  struct FontFilesCache {
    std::atomic<std::shared_ptr<const FontFileList>> list;
  };

  struct Data {
    std::u16string name = u"Untitled Project";
    std::u16string path;                 // the project file; empty until saved or opened
    DiskStamp savedDocument;             // what the last save wrote
    std::int64_t nextId = 0;             // the last id given out or kept
    std::uint64_t activeSequenceId = 0;  // 0 = none
    bool modified = false;
    std::shared_ptr<FontFilesCache> fontFiles = std::make_shared<FontFilesCache>();
    std::shared_ptr<MediaList> media = std::make_shared<MediaList>();
    std::shared_ptr<MediaIndex> mediaIndex = std::make_shared<MediaIndex>();  // exact
    // An accelerator: an entry may be stale and is checked before it is trusted.
    std::shared_ptr<MediaPathIndex> mediaPathIndex = std::make_shared<MediaPathIndex>();
    std::shared_ptr<SequenceList> sequences = std::make_shared<SequenceList>();
    std::shared_ptr<GraphicDefinitionList> graphicDefinitions = std::make_shared<GraphicDefinitionList>();
    std::shared_ptr<CaptionStyleList> captionStyles = std::make_shared<CaptionStyleList>();
    std::shared_ptr<BinList> bins = std::make_shared<BinList>();  // the first is the root bin
  };

  // Default project data without any bin (a placeholder until a project is
  // made or read); CreateEmpty makes a usable new project.
  Project();
  // A new project: default data and the root bin "Project" with id 1.
  static Project CreateEmpty();

  const Data& GetData() const { return *data_; }
  // The block's own fields, detached first. The collections inside stay
  // shared: change them only after their own detach operation.
  Data& MutableData();
  const std::shared_ptr<Data>& Block() const { return data_; }

  const MediaList& Media() const { return *data_->media; }
  const SequenceList& Sequences() const { return *data_->sequences; }
  const GraphicDefinitionList& GraphicDefinitions() const { return *data_->graphicDefinitions; }
  const CaptionStyleList& CaptionStyles() const { return *data_->captionStyles; }
  const BinList& Bins() const { return *data_->bins; }

  // --- ids -------------------------------------------------------------------
  // A new id from the counter; 0, with `error` set, once the counter has
  // reached kMaxProjectId (the project is left unchanged then).
  std::uint64_t NewId(std::string* error = nullptr);
  // Keeps an id an item brings along: the counter becomes the larger of
  // itself and the id, capped at kMaxProjectId. The counter never goes down.
  void RaiseIdCounter(std::uint64_t id);

  // --- copy-on-write (each copies only when that block is shared) -----------
  void DetachData();
  void DetachBins();
  void DetachCaptionStyles();
  void DetachGraphicDefinitions();
  void DetachSequences();
  // Also gives the project a fresh font file cache unless its own is
  // private and still unbuilt.
  void DetachMedia();
  void DetachMediaIndexes();

  // --- lookups (read-only forms copy nothing; mutable forms detach first) -
  const Bin* FindBin(std::uint64_t id) const;
  Bin* FindMutableBin(std::uint64_t id);
  const CaptionStyle* FindCaptionStyle(std::uint64_t id) const;
  CaptionStyle* FindMutableCaptionStyle(std::uint64_t id);
  const GraphicDefinition* FindGraphicDefinition(std::uint64_t id) const;
  GraphicDefinition* FindMutableGraphicDefinition(std::uint64_t id);
  const Sequence* FindSequence(std::uint64_t id) const;
  // The handle in the list (the sequence list detached; the sequence's own
  // block is detached by its writers).
  Sequence* FindMutableSequence(std::uint64_t id);
  const MediaItem* FindMedia(std::uint64_t id) const;
  MediaItem* FindMutableMedia(std::uint64_t id);
  // The item at a position of the media list, made private (the caller
  // guarantees the position is inside the list).
  MediaItem& MutableMediaAt(std::size_t position);
  // The position of the item whose normalised path equals the path's, or
  // kNoMediaIndex. The path index only speeds this up: a missing or stale
  // entry falls back to a scan in list order.
  std::size_t FindMediaIndexByPath(std::u16string_view path) const;
  const MediaItem* FindMediaByPath(std::u16string_view path) const;
  MediaItem* FindMutableMediaByPath(std::u16string_view path);

  // --- index maintenance and document filling -------------------------------
  // Replaces both media indexes by fresh ones built from the media list.
  void RebuildMediaIndexes();
  // Append a record exactly as passed: no id handling, no bin (the document
  // reader checks the whole project afterwards).
  void AppendMediaItem(MediaItem item);
  void AppendCaptionStyle(const CaptionStyle& style);
  void AppendGraphicDefinition(const GraphicDefinition& definition);

  // The paths of the online media items with font families, in media order.
  // Safe to call on one snapshot from several threads.
  std::shared_ptr<const FontFileList> FontFiles() const;

  // --- additions (each gives the item its id, files it and sets modified) --
  // An item with id 0 gets a new id; one with an id keeps it and raises the
  // counter. The target bin is the given one when it exists, else the root.
  // Each returns a pointer into the project's list, or null when no id was
  // left (the project is then unchanged).
  std::shared_ptr<MediaItem>* AddMediaItem(MediaItem item, std::uint64_t binId);
  Sequence* AddSequence(Sequence sequence, std::uint64_t binId);
  Bin* AddBin(std::u16string name, std::uint64_t parentBinId);
  CaptionStyle* AddCaptionStyle(CaptionStyle style);
  // An equal definition (same preset id, version and source hash) already in
  // the list is returned instead; nothing is added then.
  GraphicDefinition* AddGraphicDefinition(GraphicDefinition definition);

  // --- bin tree, icon order and freeform board edits --------------------------
  // Each answers true when it changed the project, and has then set
  // `modified`. False means refused or nothing to change; the bin list may
  // already be detached or touched by then (a derived icon order, a synced
  // board), so the caller works on a copy and discards it on false.
  //
  // Makes the bin a child of the new parent. Refuses the root bin, a move
  // under itself, under one of its descendants or under its current parent.
  [[nodiscard]] bool MoveBin(std::uint64_t binId, std::uint64_t newParentId);
  // Files the media item (the sequence) in that bin and in no other; refused
  // when it is already there.
  [[nodiscard]] bool MoveMediaToBin(std::uint64_t mediaId, std::uint64_t binId);
  [[nodiscard]] bool MoveSequenceToBin(std::uint64_t sequenceId, std::uint64_t binId);
  // Refuses an empty name and the bin's current name (exact UTF-16 units).
  [[nodiscard]] bool RenameBin(std::uint64_t binId, std::u16string_view name);
  // Moves the children, together and in their present icon order, to just
  // before `beforeId` (0: the end) and makes the bin's order manual.
  // Refused when a moved id is no child or repeats, when `beforeId` is no
  // child or one of the moved ids, and when the order would stay the same.
  [[nodiscard]] bool ReorderProjectItems(std::uint64_t binId, const std::vector<std::uint64_t>& movedIds,
                                         std::uint64_t beforeId);
  // The freeform operations first bring the bin's board in step with its
  // children. Item ids name tiles; a repeated id, or one without a tile,
  // refuses the request. Coordinates are clamped to ±kFreeformBound.
  //
  // Shifts the tiles and brings them to the front (the end of the list).
  [[nodiscard]] bool MoveFreeformItems(std::uint64_t binId, const std::vector<std::uint64_t>& itemIds, std::int32_t dx,
                                       std::int32_t dy);
  // Snaps the tiles (empty: all) to the nearest multiples of
  // kFreeformSnapStep, halves away from zero.
  [[nodiscard]] bool AlignFreeformItemsToGrid(std::uint64_t binId, const std::vector<std::uint64_t>& itemIds);
  // Lays the tiles (empty: all, from the origin) out in ceil(sqrt(n))
  // columns of cells from their snapped top-left corner, in board order.
  [[nodiscard]] bool ResetFreeformItemsToGrid(std::uint64_t binId, const std::vector<std::uint64_t>& itemIds);
  // Sizes are FreeformItemSize values; any other value is refused.
  [[nodiscard]] bool SetFreeformItemSize(std::uint64_t binId, const std::vector<std::uint64_t>& itemIds,
                                         std::int32_t size);
  // Saves the board under the name (white space trimmed at both ends),
  // replacing a layout of that name in place, and makes it the active one.
  [[nodiscard]] bool SaveFreeformLayout(std::uint64_t binId, std::u16string_view name);
  // Puts the saved places and sizes back for the children still in the bin;
  // children filed since the save keep their tiles, after the restored ones.
  [[nodiscard]] bool RestoreFreeformLayout(std::uint64_t binId, std::u16string_view name);
  // Removes every saved layout of that name; clears the active name if it
  // was that one.
  [[nodiscard]] bool DeleteFreeformLayout(std::uint64_t binId, std::u16string_view name);

  // --- checks ------------------------------------------------------------------
  // The structural consistency of the whole project: one id space within the
  // counter, exact media index, the bin tree with every item filed once,
  // icon orders and freeform layouts, sequences and their invariants, clip
  // references, nesting, the active sequence. Changes nothing.
  [[nodiscard]] bool CheckInvariants() const;
  // Nesting acyclic and at most 8 deep; with both ids, the same with one
  // more clip in `parent` showing `child`. Exactly one id given: false.
  [[nodiscard]] bool CheckSequenceNesting(std::optional<std::uint64_t> parent,
                                          std::optional<std::uint64_t> child) const;
  // False when either id is 0 or they are equal; else CheckSequenceNesting.
  bool CanNestSequence(std::uint64_t parent, std::uint64_t child) const;

  // --- files (project_save.cpp; on the save worker, never the UI thread) -------
  // Writes the project's document to `path` under the file's save lock, with
  // the changed-on-disk and newer-version checks and the ".bak" copy
  // (`WriteProjectFile`, whose failures and report it passes on). On success
  // this handle has the path, the file's stem as its name, the stamp of the
  // text written and `modified` cleared; the report may still hold a
  // warning. On failure the project is unchanged: InvalidArgument for an
  // empty path ("A project path is required."), Malformed for a project
  // that fails its invariants ("The project violates model invariants.").
  [[nodiscard]] qz::Result<SaveReport> Save(const std::filesystem::path& path);
  // Writes the document with a "recovery" member into `folder` under
  // `RecoveryCopyPath` (created with its parents when missing) and returns
  // what it wrote; the project itself is not changed. Failures, one sentence
  // each: InvalidArgument ("A recovery directory is required."), Malformed
  // (invariants), Io ("The recovery directory could not be created.", "The
  // recovery copy could not be written.").
  [[nodiscard]] qz::Result<RecoveryCopyInfo> WriteRecoveryCopy(const std::filesystem::path& folder,
                                                               std::uint64_t documentRevision) const;

  // === sequences, removal and media item edits ================================
  // (project_sequences.cpp, project_removal.cpp, project_media_edits.cpp)
  //
  // Each changing operation answers true only when it changed the project,
  // and then has set `modified`; false means refused or nothing to change,
  // with the project left as it was.

  // --- sequence creation and queries -------------------------------------------
  // A new sequence with the record's defaults, the given format (a rate with
  // a part that is not above 0 becomes 25/1; width and height at least 1;
  // sample rate 48000 when not above 0, then at least 8000), a video track
  // "V1" and an audio track "A1" (targeted and active), filed in the bin
  // (the root when 0 or unknown) through AddSequence; the ids of the
  // sequence and its two tracks follow one another. Null, with `error` set
  // and nothing changed, for an unknown kind or when the counter has fewer
  // than three ids left.
  Sequence* CreateSequence(std::u16string name, qz::Rational frameRate, std::int32_t width, std::int32_t height,
                           std::int32_t sampleRate, std::int32_t kind, std::uint64_t binId,
                           std::string* error = nullptr);
  // The length of what the clip plays from: the sequence it shows, or its
  // media item's length (video, audio and visualisation clips); 0 for still
  // images, animated-image cycles and every other kind.
  std::int64_t SourceDuration(const Clip& clip) const;
  // Whether a clip of `sequence` that shows another sequence still matches
  // that sequence's length.
  NestedClipState NestedClipStatus(const Sequence& sequence, const Clip& clip) const;
  // The other sequences that show the sequence, in list order, with counts.
  std::vector<SequenceUsage> SequenceUsages(std::uint64_t sequenceId) const;
  // Does the sequence make sound: transition sounds on its video tracks,
  // audio clips that belong to no graphic clip, or the same in the sequences
  // its video tracks nest (followed to depth 8). Callers pass depth 0.
  bool SequenceHasAudio(std::uint64_t sequenceId, std::int32_t depth = 0) const;
  bool SequenceHasVideoClips(std::uint64_t sequenceId) const;

  // --- removal of media items, sequences and bins -------------------------------
  // Read-only: what the request would remove and whether it is refused.
  RemovalPlan PlanRemoval(const std::vector<std::uint64_t>& mediaIds, const std::vector<std::uint64_t>& sequenceIds,
                          const std::vector<std::uint64_t>& binIds) const;
  // Carries out the plan of the same request: removes the items, the bins'
  // subtrees, every clip of the remaining sequences that shows a removed item
  // and the sound of transitions that play a removed item. Refused when the
  // plan is empty or has a blocker.
  [[nodiscard]] bool RemoveProjectItems(const std::vector<std::uint64_t>& mediaIds,
                                        const std::vector<std::uint64_t>& sequenceIds,
                                        const std::vector<std::uint64_t>& binIds);

  // --- media item edits and relinking --------------------------------------------
  // Points the item at another file: the replacement describes the new file;
  // the item keeps its id, name, label colour, poster frame (fitted to the
  // new length), interpretation and colour override, and loses its optimised
  // copy. Refused for an offline or path-less replacement, one holding a
  // non-finite number, or a path another item has. A new file identity
  // clears the mask tracking of the clips that show the item.
  [[nodiscard]] bool RelinkMedia(std::uint64_t mediaId, MediaItem replacement);
  // Refused for an empty name or the same name.
  [[nodiscard]] bool RenameMedia(std::uint64_t mediaId, std::u16string_view name);
  // Records the picture geometry. An aspect with a part not above 0 becomes
  // 1/1 (also in the caller's variable); "source" field order and alpha
  // become progressive and straight; rotation is taken modulo 360 into
  // 0..359. The frame size is set only while the item's is unknown (and the
  // item has a picture). A field order or alpha mode beyond the named
  // values is refused.
  [[nodiscard]] bool SetMediaGeometry(std::uint64_t mediaId, qz::Rational& pixelAspect, std::uint8_t fieldOrder,
                                      std::uint8_t alphaMode, std::int32_t rotationDegrees, std::int32_t width,
                                      std::int32_t height);
  // Records what a probe found of the file again and brings the item online;
  // a sample rate or channel count not above 0 keeps the item's, a poster
  // frame is fitted to the new length. A negative duration is refused.
  [[nodiscard]] bool SetMediaIdentity(std::uint64_t mediaId, std::uint64_t identityHigh, std::uint64_t identityLow,
                                      std::uint64_t fileSize, std::int64_t sourceWriteStamp,
                                      std::int64_t sourceChangeStamp, std::int64_t duration, std::int32_t sampleRate,
                                      std::int32_t channelCount);
  // Colour 0..9 for every listed item; refused for a repeated or unknown id.
  [[nodiscard]] bool SetMediaLabelColor(const std::vector<std::uint64_t>& mediaIds, std::uint32_t color);
  // The reason is kept only while offline.
  [[nodiscard]] bool SetMediaAvailability(std::uint64_t mediaId, bool offline, std::int32_t reason);
  // kNoPosterFrame clears it; any other time is limited to 0 .. length - 1.
  // Refused for an item without a picture, or of no length unless clearing.
  [[nodiscard]] bool SetMediaPosterFrame(std::uint64_t mediaId, std::int64_t time);
  // === end of sequences, removal and media item edits ===========================

 private:
  std::shared_ptr<Data> data_;
};

// The working state of one nesting check; serves one check only.
struct NestingDepthState {
  std::unordered_map<std::uint64_t, int> visit;  // 0 not seen, 1 in progress, 2 done
  std::unordered_map<std::uint64_t, std::int64_t> depths;
  Project project;
  std::optional<std::uint64_t> extraContainer;  // would receive a new nested clip
  std::optional<std::uint64_t> extraNested;     // the sequence it would show
};

// The deepest nesting below a sequence: 0 without nested references, one
// more than the deepest sequence it shows. False on a cycle, a missing
// sequence or a depth beyond 8.
bool ComputeNestingDepth(NestingDepthState& state, const Sequence& sequence, std::int64_t& depth);

// The largest nesting depth a project accepts.
inline constexpr std::int64_t kMaxNestingDepth = 8;

}  // namespace pn::project
