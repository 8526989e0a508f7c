// Adding items to a project: the one place where a new item gets its id,
// joins its bin and gets a place in the bin's freeform layout.
#include "project/project.h"

namespace pn::project {
namespace {

// The text after the last '/' (the whole text when there is none).
std::u16string LastPathComponent(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The position of the bin with that id, else of the root bin (0).
std::size_t TargetBinPosition(const Project::BinList& bins, std::uint64_t binId) {
  if (binId != 0) {
    for (std::size_t i = 0; i < bins.size(); ++i) {
      if (bins[i].id == binId) return i;
    }
  }
  return 0;
}

}  // namespace

Project Project::CreateEmpty() {
  Project project;
  Bin root;
  root.id = project.NewId();
  root.name = u"Project";
  project.data_->bins->push_back(std::move(root));
  return project;
}

std::shared_ptr<MediaItem>* Project::AddMediaItem(MediaItem item, std::uint64_t binId) {
  if (data_->bins->empty()) return nullptr;
  if (item.id == 0) {
    item.id = NewId();
    if (item.id == 0) return nullptr;
  } else {
    RaiseIdCounter(item.id);
  }
  DetachMedia();
  DetachMediaIndexes();
  DetachBins();
  if (item.fileName.empty() && !item.path.empty()) item.fileName = LastPathComponent(item.path);
  if (item.name.empty()) item.name = !item.fileName.empty() ? item.fileName : LastPathComponent(item.path);

  const std::size_t position = data_->media->size();
  const std::uint64_t id = item.id;
  std::u16string key = NormalizeMediaPath(item.path);
  data_->media->push_back(std::make_shared<MediaItem>(std::move(item)));
  (*data_->bins)[TargetBinPosition(*data_->bins, binId)].FileChild(id, BinChildKind::Media);
  (*data_->mediaIndex)[id] = position;
  (*data_->mediaPathIndex)[std::move(key)] = position;
  data_->modified = true;
  return &data_->media->back();
}

Sequence* Project::AddSequence(Sequence sequence, std::uint64_t binId) {
  if (data_->bins->empty()) return nullptr;
  std::uint64_t id = sequence.Id();
  if (id == 0) {
    id = NewId();
    if (id == 0) return nullptr;
    sequence.MutableData().id = id;
  } else {
    RaiseIdCounter(id);
  }
  DetachSequences();
  DetachBins();
  data_->sequences->push_back(std::move(sequence));
  (*data_->bins)[TargetBinPosition(*data_->bins, binId)].FileChild(id, BinChildKind::Sequence);
  if (data_->activeSequenceId == 0) data_->activeSequenceId = id;
  data_->modified = true;
  return &data_->sequences->back();
}

Bin* Project::AddBin(std::u16string name, std::uint64_t parentBinId) {
  if (data_->bins->empty()) return nullptr;
  const std::uint64_t id = NewId();
  if (id == 0) return nullptr;
  DetachBins();
  BinList& bins = *data_->bins;
  const std::size_t parent = TargetBinPosition(bins, parentBinId);
  Bin bin;
  bin.id = id;
  bin.name = std::move(name);
  bin.parentId = bins[parent].id;
  bins.push_back(std::move(bin));
  bins[parent].FileChild(id, BinChildKind::ChildBin);
  data_->modified = true;
  return &bins.back();
}

CaptionStyle* Project::AddCaptionStyle(CaptionStyle style) {
  if (style.id == 0) {
    style.id = NewId();
    if (style.id == 0) return nullptr;
  } else {
    RaiseIdCounter(style.id);
  }
  DetachCaptionStyles();
  style.builtIn = false;
  data_->captionStyles->push_back(std::move(style));
  data_->modified = true;
  return &data_->captionStyles->back();
}

GraphicDefinition* Project::AddGraphicDefinition(GraphicDefinition definition) {
  DetachGraphicDefinitions();
  for (GraphicDefinition& stored : *data_->graphicDefinitions) {
    if (stored.presetId == definition.presetId && stored.presetVersion == definition.presetVersion &&
        stored.sourceHash == definition.sourceHash) {
      return &stored;
    }
  }
  if (definition.id == 0) {
    definition.id = NewId();
    if (definition.id == 0) return nullptr;
  } else {
    RaiseIdCounter(definition.id);
  }
  data_->graphicDefinitions->push_back(std::move(definition));
  data_->modified = true;
  return &data_->graphicDefinitions->back();
}

}  // namespace pn::project
