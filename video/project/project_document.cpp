#include "project/project_document.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "foundation/check.h"
#include "foundation/utf.h"
#include "project/bin.h"
#include "project/caption_style_document.h"
#include "project/clip_document.h"
#include "project/document_values.h"
#include "project/effect_document.h"
#include "project/graphic_document.h"
#include "project/mask_document.h"
#include "project/media_item.h"
#include "project/sequence_document.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

int MonthNumber(const char* name) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(name, kMonths[i]) == 0) return i + 1;
  }
  return 0;
}

}  // namespace

std::string FormatBuildTime(std::string_view date, std::string_view time) {
  const std::string dateText(date);
  const std::string timeText(time);
  char month[4] = {};
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (std::sscanf(dateText.c_str(), "%3s %d %d", month, &day, &year) != 3) return {};
  if (std::sscanf(timeText.c_str(), "%d:%d:%d", &hour, &minute, &second) != 3) return {};
  const int monthNumber = MonthNumber(month);
  if (monthNumber == 0 || day < 1 || day > 31 || year < 1970 || year > 9999) return {};
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return {};
  char text[32];
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, monthNumber, day, hour, minute, second);
  if (length != 19) return {};
  return std::string(text, 19);
}

std::string EditorBuildTime() { return FormatBuildTime(__DATE__, __TIME__); }

BuildStamp CurrentBuildStamp() {
  return BuildStamp{EditorBuildTime(), std::string(EditorProduct), EditorBuildNumber, std::string(EditorVersion)};
}

BuildStamp ReadBuildStamp(const Json& root) {
  namespace keys = project_document_keys;
  BuildStamp stamp;
  const auto text = [&](std::string_view key) {
    const Json* value = Json::Member(&root, key);
    return value && value->IsString() ? std::string(Json::StringView(value)) : std::string();
  };
  stamp.editorBuild = text(keys::kEditorBuild);
  stamp.editorProduct = text(keys::kEditorProduct);
  stamp.editorVersion = text(keys::kEditorVersion);
  const Json* number = Json::Member(&root, keys::kEditorBuildNumber);
  if (Json::IsInteger(number)) stamp.editorBuildNumber = Json::Int64Or(number, 0);
  return stamp;
}

namespace {

enum RootCode {
  kRootActiveSequence,
  kRootBins,
  kRootCaptionStyles,
  kRootEditorBuild,
  kRootEditorBuildNumber,
  kRootEditorProduct,
  kRootEditorVersion,
  kRootGraphicDefinitions,
  kRootMedia,
  kRootName,
  kRootSequences,
  kRootVersion,
};

struct RootMember {
  std::string_view key;
  RootCode code;
};

// The root's members in key order.
constexpr RootMember kRootMembers[] = {
    {project_document_keys::kActiveSequenceId, kRootActiveSequence},
    {project_document_keys::kBins, kRootBins},
    {project_document_keys::kCaptionStyles, kRootCaptionStyles},
    {project_document_keys::kEditorBuild, kRootEditorBuild},
    {project_document_keys::kEditorBuildNumber, kRootEditorBuildNumber},
    {project_document_keys::kEditorProduct, kRootEditorProduct},
    {project_document_keys::kEditorVersion, kRootEditorVersion},
    {project_document_keys::kGraphicDefinitions, kRootGraphicDefinitions},
    {project_document_keys::kMedia, kRootMedia},
    {project_document_keys::kName, kRootName},
    {project_document_keys::kSequences, kRootSequences},
    {project_document_keys::kVersion, kRootVersion},
};

// Whether writing may go on: the text writer stops at the first record that
// holds a number with no document form (it is never written as another
// number); a tree takes everything.
template <class Out>
bool StillFinite(const Out& out) {
  if constexpr (std::is_same_v<Out, qz::platform::JsonWriter>)
    return out.NumbersFinite();
  else
    return true;
}

template <class Out>
class RootWriter {
 public:
  RootWriter(Out& out, const Project& project)
      : out_(out),
        project_(project),
        stamp_(CurrentBuildStamp()),
        projectPath_(qz::WideToUtf8(project.GetData().path)) {}

  // Writes one member (nothing for one left out); false when a record
  // stopped the writing.
  bool Write(const RootMember& member) {
    const Project::Data& data = project_.GetData();
    switch (member.code) {
      case kRootActiveSequence:
        out_.Member(member.key, data.activeSequenceId);
        return true;
      case kRootBins:
        return Records(member.key, project_.Bins(), [&](const Bin& bin) { WriteBin(out_, bin); });
      case kRootCaptionStyles:
        if (project_.CaptionStyles().empty()) return true;  // only when there are some
        return Records(member.key, project_.CaptionStyles(),
                       [&](const CaptionStyle& style) { out_.Value(WriteCaptionStyleJson(style)); });
      case kRootEditorBuild:
        if (!stamp_.editorBuild.empty()) out_.Member(member.key, stamp_.editorBuild);
        return true;
      case kRootEditorBuildNumber:
        out_.Member(member.key, stamp_.editorBuildNumber);
        return true;
      case kRootEditorProduct:
        out_.Member(member.key, stamp_.editorProduct);
        return true;
      case kRootEditorVersion:
        out_.Member(member.key, stamp_.editorVersion);
        return true;
      case kRootGraphicDefinitions:
        return Records(member.key, UsedGraphicDefinitions(project_),
                       [&](const GraphicDefinition* definition) { out_.Value(WriteGraphicDefinition(*definition)); });
      case kRootMedia:
        return Records(member.key, project_.Media(), [&](const std::shared_ptr<MediaItem>& item) {
          out_.Value(WriteMediaItemJson(*item, projectPath_));
        });
      case kRootName:
        out_.Member(member.key, data.name);
        return true;
      case kRootSequences:
        return Records(member.key, project_.Sequences(),
                       [&](const Sequence& sequence) { WriteSequence(out_, sequence); });
      case kRootVersion:
        out_.Member(member.key, kProjectDocumentVersion);
        return true;
    }
    QZ_UNREACHABLE();
  }

 private:
  template <class Range, class WriteOne>
  bool Records(std::string_view key, const Range& records, WriteOne&& writeOne) {
    out_.Key(key);
    out_.BeginArray();
    for (const auto& record : records) {
      writeOne(record);
      if (!StillFinite(out_)) return false;
    }
    out_.EndArray();
    return true;
  }

  Out& out_;
  const Project& project_;
  const BuildStamp stamp_;
  const std::filesystem::path projectPath_;
};

}  // namespace

std::vector<const GraphicDefinition*> UsedGraphicDefinitions(const Project& project) {
  std::unordered_set<std::uint64_t> used;
  for (const Sequence& sequence : project.Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->kind == ClipKind::Graphic) used.insert(clip->graphic.definitionId);
      }
    }
  }
  std::vector<const GraphicDefinition*> definitions;
  for (const GraphicDefinition& definition : project.GraphicDefinitions()) {
    if (used.count(definition.id)) definitions.push_back(&definition);
  }
  return definitions;
}

template <class Out>
bool WriteProjectDocument(Out& out, const Project& project, std::string_view extraKey,
                          const qz::platform::Json* extra) {
  RootWriter<Out> root(out, project);
  out.BeginObject();
  if (extra) {
    // A recovery copy leads with its name and the extra member (in key
    // order), so that a listing of copies finds both in the first bytes of
    // each file; the rest follows in key order.
    const RootMember name{project_document_keys::kName, kRootName};
    const auto writeExtra = [&] {
      out.Key(extraKey);
      out.Value(*extra);
    };
    if (extraKey < name.key) writeExtra();
    root.Write(name);
    if (!(extraKey < name.key)) writeExtra();
  }
  for (const RootMember& member : kRootMembers) {
    if (extra && member.code == kRootName) continue;
    if (!root.Write(member)) return false;
  }
  out.EndObject();
  return true;
}

Json WriteProjectJson(const Project& project) {
  return BuildJson([&](auto& out) { static_cast<void>(WriteProjectDocument(out, project, {}, nullptr)); });
}

template bool WriteProjectDocument(qz::platform::JsonWriter&, const Project&, std::string_view,
                                   const qz::platform::Json*);
template bool WriteProjectDocument(qz::platform::JsonTreeWriter&, const Project&, std::string_view,
                                   const qz::platform::Json*);

bool ParseTextAlignment(std::string_view word, std::int32_t* out) {
  const std::optional<std::int32_t> value = ValueOfWord(kTextAlignWords, word);
  if (!value || !out) return false;
  *out = *value;
  return true;
}

bool ParseVerticalAlignment(std::string_view word, std::int32_t* out) {
  const std::optional<std::int32_t> value = ValueOfWord(kVerticalAlignWords, word);
  if (!value || !out) return false;
  *out = *value;
  return true;
}

Json MaskJsonWithPayload(const Mask& mask) { return WriteMask(mask, true); }

Json MaskJsonWithoutPayload(const Mask& mask) { return WriteMask(mask, false); }

std::string_view TitleAnimationKindWord(std::int32_t kind) { return TitleAnimationKindKey(kind); }

void MarkNestedAudioOnTrack(Sequence& sequence, const Project& /*project*/) {
  struct SequenceAudio {
    std::uint64_t sourceId, linkGroupId;
    std::int64_t start, end;
  };
  std::vector<SequenceAudio> audio;
  for (const Track& track : sequence.GetData().audioTracks) {
    for (const auto& clip : track.Clips()) {
      // The nested clip's source is a sequence, so matching its id is enough;
      // the sequence itself may come later in the document than this one.
      if (clip->kind != ClipKind::Audio || clip->sourceId == 0) continue;
      audio.push_back({clip->sourceId, clip->linkGroupId, clip->timelineStart, clip->TimelineEnd()});
    }
  }
  if (audio.empty()) return;
  const auto hasAudioOnTrack = [&](const Clip& nested) {
    for (const SequenceAudio& sound : audio) {
      if (sound.sourceId != nested.sourceId) continue;
      if (sound.linkGroupId != 0 && sound.linkGroupId == nested.linkGroupId) return true;
      if (sound.start < nested.TimelineEnd() && sound.end > nested.timelineStart) return true;
    }
    return false;
  };
  std::vector<std::pair<std::size_t, std::size_t>> marks;  // track, clip
  const Sequence::TrackList& videoTracks = sequence.GetData().videoTracks;
  for (std::size_t t = 0; t < videoTracks.size(); ++t) {
    for (std::size_t i = 0; i < videoTracks[t].ClipCount(); ++i) {
      const Clip& clip = videoTracks[t].ClipAt(i);
      if (clip.kind == ClipKind::Nested && !clip.nestedAudioOnTrack && hasAudioOnTrack(clip)) marks.emplace_back(t, i);
    }
  }
  if (marks.empty()) return;
  Sequence::TrackList& writable = sequence.MutableTrackList(kTrackVideo);
  for (const auto& [t, i] : marks) writable[t].MutableClipAt(i).nestedAudioOnTrack = true;
}

}  // namespace pn::project
