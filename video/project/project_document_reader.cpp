// Reading the project document: the gate, the order of the record readers,
// the migrations and the final checks; opening a project file; the reader
// that the backup and recovery paths take.
#include <memory>
#include <string>
#include <utility>

#include "foundation/app_folders.h"
#include "foundation/json_build.h"
#include "foundation/utf.h"
#include "project/bin.h"
#include "project/caption_style_document.h"
#include "project/document_values.h"
#include "project/graphic_definition.h"
#include "project/graphic_document.h"
#include "project/mask_document.h"
#include "project/media_item.h"
#include "project/project_document.h"
#include "project/project_migration.h"
#include "project/sequence_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;
namespace fs = std::filesystem;

constexpr std::string_view kRootNotObject = "The project root is not an object.";
constexpr std::string_view kNoVersion = "The project does not declare a version.";
constexpr std::string_view kTooOld =
    "This project was saved by a version of Video Vantrel that is too old to open here.";
constexpr std::string_view kMissingCollection = "The project is missing a required collection.";
constexpr std::string_view kDefinitionsNotArray = "Graphic definitions must be an array.";
constexpr std::string_view kStylesNotArray = "Caption styles must be an array.";
constexpr std::string_view kNoRootBin = "The project has no root bin.";
constexpr std::string_view kMissingPackage = "A Graphic clip names a package snapshot this project does not carry.";
constexpr std::string_view kInvariants = "The project violates model invariants.";
constexpr std::string_view kFileUnreadable = "The project file could not be read.";
constexpr std::string_view kDestinationRequired = "A project path and destination are required.";

// The versions whose documents still need a step of the ladder.
constexpr std::int64_t kLegacyTitleTracksVersion = 5;
constexpr std::int64_t kLegacyGraphicAudioVersion = 8;

std::string NewerVersionMessage() {
  return "This project was saved by a newer version of Video Vantrel. Update " +
         qz::WideToUtf8(qz::ui::DefaultAppDescriptor().displayName) + " to open it.";
}

// The graphic package check: every graphic clip names a definition the
// project carries, and its instance fits that definition.
bool CheckGraphicClips(const Project& project, std::string* error) {
  for (const Sequence& sequence : project.Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->kind != ClipKind::Graphic) continue;
        const GraphicDefinition* definition = project.FindGraphicDefinition(clip->graphic.definitionId);
        if (!definition) return ReportDocumentError(error, kMissingPackage);
        if (!ValidateGraphicInstance(*definition, clip->graphic, error)) return false;
      }
    }
  }
  return true;
}

}  // namespace

void BuildStamp::CopyToReport(OpenReport& report) const {
  report.editorBuild = editorBuild;
  report.editorProduct = editorProduct;
  report.editorBuildNumber = editorBuildNumber;
  report.editorVersion = editorVersion;
  report.savedByNewerEditor = editorProduct == EditorProduct && editorBuildNumber >= kNewerEditorBuildNumber;
}

bool ReadProjectDocument(const Json& root, const fs::path& path, Project* project, std::string* error,
                         std::int32_t* repairedClipCount, std::int32_t* trimmedClipCount, std::int32_t* documentVersion,
                         bool* migrated, bool* graphicAudioRemoved, BuildStamp* stamp) {
  namespace keys = project_document_keys;
  // Limits that span the whole document open here, before any record is
  // read, and close when the read ends on any path: the score data of all of
  // its masks together has one budget, which grows with their score text.
  ScopedMaskDataBudget maskData(kDefaultMaskDataBudget, kDocumentMaskDataFloor);

  if (!root.IsObject() || !project) return ReportDocumentError(error, kRootNotObject);

  // 1. The version gate. An unsigned value beyond the signed range reads as
  // 0, which is too old.
  const Json* versionValue = Json::Member(&root, keys::kVersion);
  if (!Json::IsInteger(versionValue)) return ReportDocumentError(error, kNoVersion);
  const std::int64_t version = Json::Int64Or(versionValue, 0);
  if (version > kProjectDocumentVersion) return ReportDocumentError(error, NewerVersionMessage());
  if (version < 1) return ReportDocumentError(error, kTooOld);
  if (documentVersion) *documentVersion = static_cast<std::int32_t>(version);
  if (stamp) *stamp = ReadBuildStamp(root);

  // 2. The required collections.
  const Json* media = Json::Member(&root, keys::kMedia);
  const Json* sequences = Json::Member(&root, keys::kSequences);
  const Json* bins = Json::Member(&root, keys::kBins);
  if (!media || !media->IsArray() || !sequences || !sequences->IsArray() || !bins || !bins->IsArray()) {
    return ReportDocumentError(error, kMissingCollection);
  }

  // 3. A new project whose lists the document fills; the root bin a new
  // project carries gives way to the document's bins.
  Project read = Project::CreateEmpty();
  {
    Project::Data& data = read.MutableData();
    data.sequences = std::make_shared<Project::SequenceList>();
    data.graphicDefinitions = std::make_shared<Project::GraphicDefinitionList>();
    data.captionStyles = std::make_shared<Project::CaptionStyleList>();
    data.bins = std::make_shared<Project::BinList>();
    data.name = Json::WideStringOr(Json::Member(&root, keys::kName), u"Untitled Project");
    // Set before the media items are read: their relative paths resolve
    // against it.
    data.path = qz::Utf8ToWide(path.native());
  }

  // 4. The records, in the order later readers rely on.
  for (const Json& element : Json::Elements(media)) {
    MediaItem item;
    if (!ReadMediaItem(&element, &item, read, error)) return false;
    read.AppendMediaItem(std::move(item));
  }

  // Present as soon as the key is there, whatever its value (Json::Member
  // answers a null value for an absent key).
  if (Json::Contains(&root, keys::kGraphicDefinitions)) {
    const Json* definitions = Json::Member(&root, keys::kGraphicDefinitions);
    if (!definitions || !definitions->IsArray()) return ReportDocumentError(error, kDefinitionsNotArray);
    for (const Json& element : Json::Elements(definitions)) {
      GraphicDefinition definition;
      if (!ReadGraphicDefinition(&element, &definition, error)) return false;
      read.RaiseIdCounter(definition.id);
      read.AppendGraphicDefinition(definition);
    }
  }

  if (Json::Contains(&root, keys::kCaptionStyles)) {
    const Json* styles = Json::Member(&root, keys::kCaptionStyles);
    if (!styles || !styles->IsArray()) return ReportDocumentError(error, kStylesNotArray);
    for (const Json& element : Json::Elements(styles)) {
      CaptionStyle style;
      if (!ReadCaptionStyle(&element, &style, read, error)) return false;
      read.AppendCaptionStyle(style);
    }
  }

  bool legacyTitles = false;
  for (const Json& element : Json::Elements(sequences)) {
    Sequence sequence;
    bool titleTracks = false;
    if (!ReadSequence(&element, &sequence, read, error, &titleTracks)) return false;
    legacyTitles = legacyTitles || titleTracks;
    // Appended one by one: a sequence's reader may look up those before it.
    read.DetachSequences();
    read.MutableData().sequences->push_back(std::move(sequence));
  }

  for (const Json& element : Json::Elements(bins)) {
    Bin bin;
    if (!ReadBin(&element, &bin, read, error)) return false;
    read.DetachBins();
    read.MutableData().bins->push_back(std::move(bin));
  }
  if (read.Bins().empty()) return ReportDocumentError(error, kNoRootBin);

  std::uint64_t activeSequenceId = 0;
  if (!ReadId(Json::Member(&root, keys::kActiveSequenceId), "sequence", &activeSequenceId, error)) return false;
  // An id that names no sequence is read as none: the project check (and
  // every later edit) requires the active sequence to exist, and a stale
  // pointer to the sequence shown last is no reason to refuse the project.
  if (activeSequenceId != 0 && !read.FindSequence(activeSequenceId)) activeSequenceId = 0;
  read.MutableData().activeSequenceId = activeSequenceId;

  // 5. The ladder of older versions.
  bool wasMigrated = false;
  bool audioRemoved = false;
  for (std::int64_t step = version; step < kProjectDocumentVersion; ++step) {
    if (step == kLegacyTitleTracksVersion && legacyTitles) wasMigrated = true;
    if (step == kLegacyGraphicAudioVersion) {
      audioRemoved = RemoveLegacyGraphicAudio(read);
      if (audioRemoved) wasMigrated = true;
    }
  }
  if (migrated) *migrated = wasMigrated;
  if (graphicAudioRemoved) *graphicAudioRemoved = audioRemoved;

  // 6. Every document: clip timing.
  std::int32_t trimmed = 0;
  const std::int32_t repaired = RepairClipTiming(read, &trimmed);
  if (repairedClipCount) *repairedClipCount = repaired;
  if (trimmedClipCount) *trimmedClipCount = trimmed;

  // 7. The checks.
  if (!CheckGraphicClips(read, error)) return false;
  if (!read.CheckInvariants()) return ReportDocumentError(error, kInvariants);

  read.MutableData().modified = false;
  *project = std::move(read);
  return true;
}

namespace {

// ReadProjectDocument into `project` with the report's fields, its sentence
// as the failure, coded TooNew for a newer editor's document and Malformed
// for any other refusal.
qz::Status ReadRoot(const Json& root, const fs::path& path, Project* project, OpenReport& report) {
  std::string error;
  BuildStamp stamp;
  const bool ok = ReadProjectDocument(root, path, project, &error, &report.repairedClipCount, &report.trimmedClipCount,
                                      &report.documentVersion, &report.migrated, &report.graphicAudioRemoved, &stamp);
  stamp.CopyToReport(report);
  if (ok) return qz::Ok();
  const qz::ErrorCode code = IsNewerProjectDocument(root) ? qz::ErrorCode::TooNew : qz::ErrorCode::Malformed;
  return qz::Error{code, error.empty() ? std::string(kFileUnreadable) : std::move(error), 0};
}

}  // namespace

qz::Result<OpenReport> OpenProjectFile(const fs::path& path, Project* project) {
  if (!project) return qz::Error{qz::ErrorCode::InvalidArgument, std::string(kDestinationRequired), 0};
  // The stamp of the bytes read, taken first so that the text can go as
  // soon as it is parsed: the model is built without it.
  DiskStamp saved;
  Project read;
  OpenReport report;
  {
    qz::Result<std::string> bytes = ReadProjectFileBytes(path);
    if (!bytes) return qz::Error{bytes.code(), std::string(kFileUnreadable), bytes.error().osError};
    saved = MakeDiskStamp(path, *bytes);
    // The tree lives only while the model is read (the model keeps no JSON),
    // so its blocks come from a build arena: laid out in reading order, and
    // dropped at once at the end instead of block by block.
    qz::platform::JsonBuildArena arena;
    Json root;
    if (qz::Status parsed = Json::Parse(*bytes, &root); !parsed) return parsed.error();
    std::string().swap(*bytes);
    qz::Status ok = ReadRoot(root, path, &read, report);
    arena.Recycle(root);
    if (!ok) return ok.error();
  }
  read.MutableData().savedDocument = std::move(saved);
  *project = std::move(read);
  report.path = path;
  return report;
}

ProjectDocumentReader ProjectDocumentReaderInto(Project* destination) {
  return [destination](const ProjectDocumentSource& source, OpenReport& report) -> qz::Status {
    if (!destination || !source.root) {
      return qz::Error{qz::ErrorCode::InvalidArgument, std::string(destination ? kRootNotObject : kDestinationRequired),
                       0};
    }
    Project read;
    if (qz::Status ok = ReadRoot(*source.root, source.documentPath, &read, report); !ok) return ok;
    Project::Data& data = read.MutableData();
    data.savedDocument = source.savedDocument;
    data.modified = source.markModified || report.repairedClipCount > 0 || report.migrated;
    *destination = std::move(read);
    return qz::Ok();
  };
}

qz::Result<OpenReport> LoadProjectWithBackup(const fs::path& path, Project* project) {
  if (!project) return qz::Error{qz::ErrorCode::InvalidArgument, std::string(kDestinationRequired), 0};
  return LoadProjectWithBackup(path, ProjectDocumentReaderInto(project));
}

}  // namespace pn::project
