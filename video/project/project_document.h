#pragma once
// The project document: the whole project as one versioned JSON object (a
// ".vantrel" file, a recovery copy's body, a bundle's "project.vantrel"),
// with the build stamp of the editor that wrote it. One key table for the
// root, shared by the writer here and the document reader. The records
// inside are written by their own writers (media item, sequence, graphic
// definition, caption style, bin).
//
// Pure functions of their arguments; any thread (the save worker writes
// from a snapshot).
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "video/project/project.h"
#include "video/project/tick_range.h"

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

  friend bool operator==(const BuildStamp&, const BuildStamp&) = default;
};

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

}  // namespace pn::project
