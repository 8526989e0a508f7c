#include "project/project_document.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "foundation/utf.h"
#include "project/caption_style_document.h"
#include "project/clip_document.h"
#include "project/document_values.h"
#include "project/effect_document.h"
#include "project/graphic_document.h"
#include "project/mask_document.h"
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

Json WriteProjectJson(const Project& project) {
  namespace keys = project_document_keys;
  const Project::Data& data = project.GetData();
  Json root = Json::Object();
  SetMember(root, keys::kVersion, kProjectDocumentVersion);
  const BuildStamp stamp = CurrentBuildStamp();
  if (!stamp.editorBuild.empty()) SetMember(root, keys::kEditorBuild, Json(stamp.editorBuild));
  SetMember(root, keys::kEditorProduct, Json(stamp.editorProduct));
  SetMember(root, keys::kEditorBuildNumber, stamp.editorBuildNumber);
  SetMember(root, keys::kEditorVersion, Json(stamp.editorVersion));
  SetMember(root, keys::kName, Json(data.name));
  SetMember(root, keys::kActiveSequenceId, data.activeSequenceId);

  const std::filesystem::path projectPath(qz::WideToUtf8(data.path));
  Json media = Json::Array();
  for (const auto& item : project.Media()) media.PushBack(WriteMediaItemJson(*item, projectPath));
  SetMember(root, keys::kMedia, std::move(media));

  Json sequences = Json::Array();
  std::unordered_set<std::uint64_t> usedDefinitions;
  for (const Sequence& sequence : project.Sequences()) {
    sequences.PushBack(WriteSequenceJson(sequence));
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->kind == ClipKind::Graphic) usedDefinitions.insert(clip->graphic.definitionId);
      }
    }
  }
  SetMember(root, keys::kSequences, std::move(sequences));

  // Definitions no graphic clip uses are dropped on every save.
  Json definitions = Json::Array();
  for (const GraphicDefinition& definition : project.GraphicDefinitions()) {
    if (usedDefinitions.count(definition.id)) definitions.PushBack(WriteGraphicDefinition(definition));
  }
  SetMember(root, keys::kGraphicDefinitions, std::move(definitions));

  if (!project.CaptionStyles().empty()) {
    Json styles = Json::Array();
    for (const CaptionStyle& style : project.CaptionStyles()) styles.PushBack(WriteCaptionStyleJson(style));
    SetMember(root, keys::kCaptionStyles, std::move(styles));
  }

  Json bins = Json::Array();
  for (const Bin& bin : project.Bins()) bins.PushBack(WriteBinJson(bin));
  SetMember(root, keys::kBins, std::move(bins));
  return root;
}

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

Json EffectParameterExtrasJson(const EffectParameter& parameter) {
  Json object = Json::Object();
  WriteEffectParameterExtras(object, parameter);
  return object;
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
