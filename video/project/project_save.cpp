// Project::Save and Project::WriteRecoveryCopy: the model side of writing a
// project file or a recovery copy. The file side (lock, checks, replacement,
// ".bak") is WriteProjectFile's; names and metadata of recovery copies are
// recovery_copies'. Both run on the save worker against a snapshot.
//
// The document goes to the file as it is written from the model
// (WriteProjectDocument into a JsonWriter), a piece of text at a time,
// without a tree of the whole. The text is byte for byte
// Json::ToString(WriteProjectJson(project)); the tests hold the two together.
#include <chrono>
#include <string>
#include <system_error>
#include <utility>

#include "foundation/json.h"
#include "foundation/json_writer.h"
#include "foundation/utf.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/project_save_lock.h"
#include "project/recovery_copies.h"

namespace fs = std::filesystem;

namespace pn::project {

namespace {

using qz::platform::Json;

constexpr const char* kPathRequired = "A project path is required.";
constexpr const char* kInvariants = "The project violates model invariants.";
constexpr const char* kNotFinite =
    "The project holds a number that is infinite or not a number, which a project file cannot store; nothing was "
    "written.";
constexpr const char* kFolderRequired = "A recovery directory is required.";
constexpr const char* kFolderNotCreated = "The recovery directory could not be created.";
constexpr const char* kCopyNotWritten = "The recovery copy could not be written.";

std::int64_t NowUtcMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The project document (WriteProjectDocument) in pieces of about a
// megabyte, with `extraKey` and `extra` as one more root member when `extra`
// is given. False when the sink stopped it or, with `notFinite` set, when a
// record holds a number that is not finite: the text stops at that record
// and the file is not replaced.
bool WriteProjectDocumentText(const Project& project, std::string_view extraKey, const Json* extra,
                              const DocumentTextSink& sink, bool& notFinite) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  qz::platform::JsonWriter out(sink, kPiece);
  notFinite = !WriteProjectDocument(out, project, extraKey, extra);
  return !notFinite && out.FinishPieces();
}

}  // namespace

qz::Result<SaveReport> Project::Save(const fs::path& path) {
  if (path.empty()) return qz::Error{qz::ErrorCode::InvalidArgument, kPathRequired};
  if (!CheckInvariants()) return qz::Error{qz::ErrorCode::Malformed, kInvariants};

  const std::u16string widePath = qz::Utf8ToWide(path.native());
  const std::u16string name = qz::Utf8ToWide(path.stem().native());
  // Written from a private copy that already carries the new path (media
  // paths are stored relative to it) and name; this handle changes only once
  // the file is in place.
  Project copy = *this;
  copy.DetachData();
  Data& copyData = copy.MutableData();
  copyData.path = widePath;
  copyData.name = name;
  bool notFinite = false;
  const DocumentTextSource text = [&copy, &notFinite](const DocumentTextSink& sink) {
    return WriteProjectDocumentText(copy, {}, nullptr, sink, notFinite);
  };
  qz::Result<SaveReport> saved = WriteProjectFile(path, text, GetData().savedDocument);
  if (!saved) return notFinite ? qz::Error{qz::ErrorCode::Malformed, kNotFinite} : saved;

  Data& data = MutableData();
  data.path = widePath;
  data.name = name;
  data.savedDocument = saved->written;
  data.modified = false;
  return saved;
}

qz::Result<RecoveryCopyInfo> Project::WriteRecoveryCopy(const fs::path& folder, std::uint64_t documentRevision) const {
  if (folder.empty()) return qz::Error{qz::ErrorCode::InvalidArgument, kFolderRequired};
  if (!CheckInvariants()) return qz::Error{qz::ErrorCode::Malformed, kInvariants};
  std::error_code ec;
  fs::create_directories(folder, ec);
  // An existing folder is fine; a file in its place is not.
  if (!fs::is_directory(folder, ec)) return qz::Error{qz::ErrorCode::Io, kFolderNotCreated, ec.value()};

  const Data& data = GetData();
  RecoveryCopyInfo written;
  written.savedAtUtcMilliseconds = NowUtcMilliseconds();
  written.documentRevision = documentRevision;
  written.path = RecoveryCopyPath(folder, data.name, written.savedAtUtcMilliseconds, documentRevision);
  written.sourcePath = fs::path(qz::WideToUtf8(data.path));
  written.projectName = data.name;

  // The project document with the "recovery" member among its root members.
  const Json recovery = MakeRecoveryMetadata(written.sourcePath, written.savedAtUtcMilliseconds, documentRevision);
  bool notFinite = false;
  const DocumentTextSource text = [&](const DocumentTextSink& sink) {
    return WriteProjectDocumentText(*this, recovery_keys::kRecovery, &recovery, sink, notFinite);
  };
  if (const qz::Result<DiskStamp> copied = WriteTextFileWithBackup(written.path, text); !copied) {
    if (notFinite) return qz::Error{qz::ErrorCode::Malformed, kNotFinite};
    return qz::Error{copied.code(), kCopyNotWritten, copied.error().osError};
  }
  return written;
}

}  // namespace pn::project
