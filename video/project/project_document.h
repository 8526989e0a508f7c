#pragma once
// The project document: the whole project as one versioned JSON object (a
// ".vantrel" file, a recovery copy's body, a bundle's "project.vantrel"),
// with the build stamp of the editor that wrote it. One key table for the
// root, shared by the writer here and the document reader. The records
// inside are written by their own writers (media item, sequence, graphic
// definition, caption style, bin).
//
// Pure functions of their arguments; any thread (the save worker writes
// from a snapshot). The readers run on the project's save worker: they read
// files whole and build a project no one else holds yet.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"
#include "project/project.h"
#include "project/project_backups.h"
#include "project/tick_range.h"

namespace pn::project {

// The document version this editor writes; versions 1 to it are read.
inline constexpr std::int64_t kProjectDocumentVersion = 15;
inline constexpr std::int64_t EditorBuildNumber = 10110;
inline constexpr std::string_view EditorVersion = "1.1.1";
inline constexpr std::string_view EditorProduct = "videovantrel";

// The time range a project can hold: plus or minus 100 days of ticks.
inline constexpr TickRange ProjectTickRange{-2194698240000000000, 2194698240000000000};

namespace project_document_keys {
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kEditorBuild = "editorBuild";  // left out when it cannot be formed
inline constexpr std::string_view kEditorProduct = "editorProduct";
inline constexpr std::string_view kEditorBuildNumber = "editorBuildNumber";
inline constexpr std::string_view kEditorVersion = "editorVersion";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kActiveSequenceId = "activeSequenceId";
inline constexpr std::string_view kMedia = "media";
inline constexpr std::string_view kSequences = "sequences";
// Only the definitions some graphic clip uses.
inline constexpr std::string_view kGraphicDefinitions = "graphicDefinitions";
inline constexpr std::string_view kCaptionStyles = "captionStyles";  // only when there are some
inline constexpr std::string_view kBins = "bins";
}  // namespace project_document_keys

// Which editor wrote a document. Read back, a key of the wrong type leaves
// empty text or 0.
struct BuildStamp {
  std::string editorBuild;    // "2026-12-06T02:09:05"; empty when unknown
  std::string editorProduct;  // "videovantrel"
  std::int64_t editorBuildNumber = 0;
  std::string editorVersion;  // "1.1.1"

  // Copies the four fields into the report and sets `savedByNewerEditor`:
  // the product is exactly EditorProduct and the build number at least
  // kNewerEditorBuildNumber.
  void CopyToReport(OpenReport& report) const;

  friend bool operator==(const BuildStamp&, const BuildStamp&) = default;
};

// A document stamped with this build number or above by this product was
// last saved by a newer build than this one.
inline constexpr std::int64_t kNewerEditorBuildNumber = EditorBuildNumber + 1;

// The build time from the compiler's date and time texts ("Dec  6 2026",
// "02:09:05" gives "2026-12-06T02:09:05"); empty when either text does not
// parse or a field is out of range.
std::string FormatBuildTime(std::string_view date, std::string_view time);
// This build's time, as FormatBuildTime forms it.
std::string EditorBuildTime();
// The stamp this editor writes.
BuildStamp CurrentBuildStamp();
// The stamp of a document root.
BuildStamp ReadBuildStamp(const qz::platform::Json& root);

// The root object of the project's document. The project's path serves the
// media items' relative paths.
qz::platform::Json WriteProjectJson(const Project& project);
// The same document into `out` (a qz::platform::JsonWriter: the file's text
// straight from the model; or a JsonTreeWriter), with `extraKey` and
// `extra` as one more root member when `extra` is given (then "name" and
// that member come first, the rest in key order). False, with the text cut
// short, when the text writer met a number that is not finite (the record
// holding it is the last one begun).
template <class Out>
[[nodiscard]] bool WriteProjectDocument(Out& out, const Project& project, std::string_view extraKey = {},
                                        const qz::platform::Json* extra = nullptr);
// The graphic definitions some graphic clip uses, in the project's order:
// the others are dropped on every save.
std::vector<const GraphicDefinition*> UsedGraphicDefinitions(const Project& project);

// --- reading -----------------------------------------------------------------
// The one entry through which a project enters the editor: a parsed document
// root becomes a new project. In this order (the first failure ends it):
// the version gate (1..kProjectDocumentVersion), the required collections,
// media items, graphic definitions, caption styles, sequences and bins
// through their readers, the active sequence, the migrations of older
// versions, the clip timing repair, the graphic package check and the model
// invariants. Every id read raises the new project's counter.
//
// On success the new project (named, with `path` as its path, not modified,
// no disk stamp) replaces `*project` and the result is true. On failure the
// result is false, one sentence goes into `error` and `*project` is left as
// it was; the version, stamp and counts may already have been written.
// Every out-parameter except `project` may be null.
[[nodiscard]] bool ReadProjectDocument(const qz::platform::Json& root, const std::filesystem::path& path,
                                       Project* project, std::string* error = nullptr,
                                       std::int32_t* repairedClipCount = nullptr,
                                       std::int32_t* trimmedClipCount = nullptr,
                                       std::int32_t* documentVersion = nullptr, bool* migrated = nullptr,
                                       bool* graphicAudioRemoved = nullptr, BuildStamp* stamp = nullptr);

// Reads the file at `path` whole (at most kMaxProjectFileBytes), parses it
// and reads it with ReadProjectDocument; on success the project's disk stamp
// describes the bytes read and the report holds the version, counts, flags,
// editor stamp and `path`. Failures: a file that cannot be read gives "The
// project file could not be read." with the file layer's code (NotFound,
// TooLarge, Io, ...); text that does not parse gives the parser's message and
// code; a document the reader refuses gives its message with code TooNew
// (written by a newer editor) or Malformed. `*project` changes only on
// success. Opens no ".bak" (LoadProjectWithBackup does).
[[nodiscard]] qz::Result<OpenReport> OpenProjectFile(const std::filesystem::path& path, Project* project);

// The document reader that LoadProjectWithBackup, ReadRecoveryCopy and
// ScanRecoveryCopies take: ReadProjectDocument on the handed root and path;
// on success the project gets the source's disk stamp, is marked modified
// when the source asks for it or the read repaired clips or migrated the
// document, and replaces `*destination`; the report gets the version,
// counts, flags and the editor stamp. Failures as OpenProjectFile's document
// failures; InvalidArgument without a destination or root. `destination`
// must outlive the reader.
ProjectDocumentReader ProjectDocumentReaderInto(Project* destination);

// Opens a project file with its ".bak" as the fall-back
// (LoadProjectWithBackup with ProjectDocumentReaderInto(project)). A file
// written by a newer editor is refused with the reader's message (code
// TooNew) and its backup is never read in its place.
[[nodiscard]] qz::Result<OpenReport> LoadProjectWithBackup(const std::filesystem::path& path, Project* project);

// --- words shared by readers and writers ---------------------------------------
// Exact (case-sensitive) words of the text alignments (kTextAlignWords:
// "left", "center", "right", "justify") and vertical alignments
// (kVerticalAlignWords: "top", "middle", "bottom"). True with the value set
// when the word is in the table; otherwise false and `out` untouched.
[[nodiscard]] bool ParseTextAlignment(std::string_view word, std::int32_t* out);
[[nodiscard]] bool ParseVerticalAlignment(std::string_view word, std::int32_t* out);

// --- small entry points for the agent tools ------------------------------------
struct EffectParameter;
struct Mask;
// A new object holding only the parameter's extras (WriteEffectParameterExtras).
qz::platform::Json EffectParameterExtrasJson(const EffectParameter& parameter);
// The mask object with the object-mask scores and tracked frames, and without.
qz::platform::Json MaskJsonWithPayload(const Mask& mask);
qz::platform::Json MaskJsonWithoutPayload(const Mask& mask);
// The document word of a title animation kind ("none" outside the table).
std::string_view TitleAnimationKindWord(std::int32_t kind);

}  // namespace pn::project
