// Project handle: construction, the id counter, copy-on-write detach, the
// lookups, the media indexes and the font file cache.
#include "project/project.h"

#include <filesystem>

#include "foundation/utf.h"
#include "project/copy_on_write.h"

namespace pn::project {
namespace {

template <typename T>
T* FindById(std::vector<T>& list, std::uint64_t id) {
  for (T& entry : list) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

template <typename T>
const T* FindById(const std::vector<T>& list, std::uint64_t id) {
  for (const T& entry : list) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

}  // namespace

std::u16string NormalizeMediaPath(std::u16string_view path) {
  if (path.empty()) return {};
  const std::filesystem::path normal = std::filesystem::path(qz::WideToUtf8(path)).lexically_normal();
  return qz::Utf8ToWide(normal.generic_string());
}

Project::Project() : data_(std::make_shared<Data>()) {}

Project::Data& Project::MutableData() {
  DetachData();
  return *data_;
}

// --- ids ---------------------------------------------------------------------

std::uint64_t Project::NewId(std::string* error) {
  const auto counter = static_cast<std::uint64_t>(data_->nextId);
  if (counter >= kMaxProjectId) {
    if (error) {
      *error = "The project has used every id it can hold (up to 281474976710656), so nothing more can be added.";
    }
    return 0;
  }
  DetachData();
  data_->nextId = static_cast<std::int64_t>(counter + 1);
  return counter + 1;
}

void Project::RaiseIdCounter(std::uint64_t id) {
  const std::uint64_t capped = id > kMaxProjectId ? kMaxProjectId : id;
  if (capped <= static_cast<std::uint64_t>(data_->nextId)) return;
  DetachData();
  data_->nextId = static_cast<std::int64_t>(capped);
}

// --- copy-on-write -------------------------------------------------------------

void Project::DetachData() { DetachShared(data_); }

void Project::DetachBins() {
  DetachData();
  DetachShared(data_->bins);
}

void Project::DetachCaptionStyles() {
  DetachData();
  DetachShared(data_->captionStyles);
}

void Project::DetachGraphicDefinitions() {
  DetachData();
  DetachShared(data_->graphicDefinitions);
}

void Project::DetachSequences() {
  DetachData();
  DetachShared(data_->sequences);
}

void Project::DetachMedia() {
  DetachData();
  // A filled cache must not outlive a change of the media it was built
  // from; snapshots that share the old cache keep it with its list.
  bool replace = !data_->fontFiles || !IsSoleOwner(data_->fontFiles);
  if (!replace) replace = data_->fontFiles->list.load() != nullptr;
  if (replace) data_->fontFiles = std::make_shared<FontFilesCache>();
  DetachShared(data_->media);
}

void Project::DetachMediaIndexes() {
  DetachData();
  DetachShared(data_->mediaIndex);
  DetachShared(data_->mediaPathIndex);
}

// --- lookups -----------------------------------------------------------------

const Bin* Project::FindBin(std::uint64_t id) const { return FindById(*data_->bins, id); }

Bin* Project::FindMutableBin(std::uint64_t id) {
  DetachBins();
  return FindById(*data_->bins, id);
}

const CaptionStyle* Project::FindCaptionStyle(std::uint64_t id) const { return FindById(*data_->captionStyles, id); }

CaptionStyle* Project::FindMutableCaptionStyle(std::uint64_t id) {
  DetachCaptionStyles();
  return FindById(*data_->captionStyles, id);
}

const GraphicDefinition* Project::FindGraphicDefinition(std::uint64_t id) const {
  return FindById(*data_->graphicDefinitions, id);
}

GraphicDefinition* Project::FindMutableGraphicDefinition(std::uint64_t id) {
  DetachGraphicDefinitions();
  return FindById(*data_->graphicDefinitions, id);
}

const Sequence* Project::FindSequence(std::uint64_t id) const {
  for (const Sequence& sequence : *data_->sequences) {
    if (sequence.Id() == id) return &sequence;
  }
  return nullptr;
}

Sequence* Project::FindMutableSequence(std::uint64_t id) {
  DetachSequences();
  for (Sequence& sequence : *data_->sequences) {
    if (sequence.Id() == id) return &sequence;
  }
  return nullptr;
}

const MediaItem* Project::FindMedia(std::uint64_t id) const {
  const auto it = data_->mediaIndex->find(id);
  if (it == data_->mediaIndex->end() || it->second >= data_->media->size()) return nullptr;
  return (*data_->media)[it->second].get();
}

MediaItem* Project::FindMutableMedia(std::uint64_t id) {
  const auto it = data_->mediaIndex->find(id);
  if (it == data_->mediaIndex->end() || it->second >= data_->media->size()) return nullptr;
  return &MutableMediaAt(it->second);
}

MediaItem& Project::MutableMediaAt(std::size_t position) {
  DetachMedia();
  std::shared_ptr<MediaItem>& item = (*data_->media)[position];
  DetachShared(item);
  return *item;
}

std::size_t Project::FindMediaIndexByPath(std::u16string_view path) const {
  const std::u16string key = NormalizeMediaPath(path);
  const MediaList& media = *data_->media;
  const auto it = data_->mediaPathIndex->find(key);
  if (it != data_->mediaPathIndex->end() && it->second < media.size() &&
      NormalizeMediaPath(media[it->second]->path) == key) {
    return it->second;
  }
  for (std::size_t i = 0; i < media.size(); ++i) {
    if (NormalizeMediaPath(media[i]->path) == key) return i;
  }
  return kNoMediaIndex;
}

const MediaItem* Project::FindMediaByPath(std::u16string_view path) const {
  const std::size_t position = FindMediaIndexByPath(path);
  return position == kNoMediaIndex ? nullptr : (*data_->media)[position].get();
}

MediaItem* Project::FindMutableMediaByPath(std::u16string_view path) {
  const std::size_t position = FindMediaIndexByPath(path);
  return position == kNoMediaIndex ? nullptr : &MutableMediaAt(position);
}

// --- index maintenance and filling ---------------------------------------------

void Project::RebuildMediaIndexes() {
  DetachData();
  const MediaList& media = *data_->media;
  auto ids = std::make_shared<MediaIndex>();
  auto paths = std::make_shared<MediaPathIndex>();
  ids->reserve(media.size());
  paths->reserve(media.size());
  for (std::size_t i = 0; i < media.size(); ++i) {
    (*ids)[media[i]->id] = i;
    (*paths)[NormalizeMediaPath(media[i]->path)] = i;
  }
  data_->mediaIndex = std::move(ids);
  data_->mediaPathIndex = std::move(paths);
}

void Project::AppendMediaItem(MediaItem item) {
  DetachMedia();
  DetachMediaIndexes();
  const std::size_t position = data_->media->size();
  std::u16string key = NormalizeMediaPath(item.path);
  const std::uint64_t id = item.id;
  data_->media->push_back(std::make_shared<MediaItem>(std::move(item)));
  (*data_->mediaIndex)[id] = position;
  (*data_->mediaPathIndex)[std::move(key)] = position;
}

void Project::AppendCaptionStyle(const CaptionStyle& style) {
  DetachCaptionStyles();
  data_->captionStyles->push_back(style);
}

void Project::AppendGraphicDefinition(const GraphicDefinition& definition) {
  DetachGraphicDefinitions();
  data_->graphicDefinitions->push_back(definition);
}

std::shared_ptr<const Project::FontFileList> Project::FontFiles() const {
  FontFilesCache& cache = *data_->fontFiles;
  std::shared_ptr<const FontFileList> expected = cache.list.load();
  if (expected) return expected;
  auto built = std::make_shared<FontFileList>();
  for (const auto& item : *data_->media) {
    if (!item->fontFamilies.empty() && !item->offline && !item->path.empty()) built->push_back(item->path);
  }
  std::shared_ptr<const FontFileList> published = built;
  if (cache.list.compare_exchange_strong(expected, published)) return published;
  return expected;  // another thread published first: every caller sees its list
}

}  // namespace pn::project
