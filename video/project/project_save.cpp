// Project::Save and Project::WriteRecoveryCopy: the model side of writing a
// project file or a recovery copy. The file side (lock, checks, replacement,
// ".bak") is WriteProjectFile's; names and metadata of recovery copies are
// recovery_copies'. Both run on the save worker against a snapshot.
//
// The document goes to the file record by record: each media item, sequence,
// graphic definition, caption style and bin is built as a small tree, written
// out and dropped before the next, so a save holds one record's tree (in a
// build arena, reused from record to record) and one piece of text at a time
// instead of the whole document twice. The text is byte for byte
// Json::ToString(WriteProjectJson(project)); the tests hold the two together.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/json.h"
#include "foundation/json_build.h"
#include "foundation/utf.h"
#include "project/bin.h"
#include "project/caption_style_document.h"
#include "project/graphic_document.h"
#include "project/media_item.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/project_save_lock.h"
#include "project/recovery_copies.h"
#include "project/sequence_document.h"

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

// Gathers text into pieces of about a megabyte for the sink.
class PieceBuffer {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;
  static constexpr std::size_t kWriterWindow = std::size_t{32} << 10;

  explicit PieceBuffer(const DocumentTextSink& sink) : sink_(sink) { buffer_.reserve(kPiece); }

  void Append(std::string_view text) {
    if (!ok_) return;
    if (buffer_.size() + text.size() > kPiece) Flush();
    if (text.size() >= kPiece) {
      ok_ = sink_(text);
      return;
    }
    buffer_.append(text);
  }
  // A value's compact text, gathered through the writer's small window. A
  // value holding a number with no document form (NaN, an infinity) stops
  // the text: it is never stored as another number.
  void AppendValue(const Json& value) {
    if (!ok_) return;
    bool notFinite = false;
    if (!qz::platform::WriteJsonText(
            value,
            [this](std::string_view piece) {
              Append(piece);
              return ok_;
            },
            kWriterWindow, notFinite)) {
      ok_ = false;
    }
    if (notFinite) RefuseNotFinite();
  }
  bool Finish() {
    Flush();
    return ok_;
  }
  // Stops the text for a value that has no form in the document.
  void RefuseNotFinite() {
    ok_ = false;
    notFinite_ = true;
  }
  bool notFinite() const { return notFinite_; }

 private:
  void Flush() {
    if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_);
    buffer_.clear();
  }

  const DocumentTextSink& sink_;
  std::string buffer_;
  bool ok_ = true;
  bool notFinite_ = false;
};

// One root member: its key and what writes its value.
struct RootMember {
  std::string_view key;
  std::function<void(PieceBuffer&)> write;
};

// An array of records, each built, written and dropped in turn. A record's
// tree is all that lives in the arena while it is written, so dropping it
// frees the whole arena for the next one at once.
template <typename Range, typename Writer>
void AppendRecords(PieceBuffer& out, qz::platform::JsonBuildArena& arena, const Range& records, Writer&& writeOne) {
  out.Append("[");
  bool first = true;
  for (const auto& record : records) {
    if (!first) out.Append(",");
    first = false;
    Json tree = writeOne(record);
    out.AppendValue(tree);
    arena.Recycle(tree);
  }
  out.Append("]");
}

// The project document (WriteProjectJson's members in its order of keys),
// with `extraKey` and `extra` as one more root member when `extra` is given
// (then "name" and that member come first).
// False when the sink stopped it or, with `notFinite` set, when a value
// holds a number that is not finite.
bool WriteProjectDocumentText(const Project& project, std::string_view extraKey, const Json* extra,
                              const DocumentTextSink& sink, bool& notFinite) {
  namespace keys = project_document_keys;
  const Project::Data& data = project.GetData();
  const BuildStamp stamp = CurrentBuildStamp();
  const fs::path projectPath(qz::WideToUtf8(data.path));

  // The records' trees come from one arena, each dropped before the next is
  // built, so the arena stays the size of the largest record. The scalar
  // members are made before it, on the heap.
  std::optional<qz::platform::JsonBuildArena> arenaSlot;
  auto scalar = [](Json value) { return [value = std::move(value)](PieceBuffer& out) { out.AppendValue(value); }; };
  std::vector<RootMember> members;
  members.push_back({keys::kVersion, scalar(Json(kProjectDocumentVersion))});
  if (!stamp.editorBuild.empty()) members.push_back({keys::kEditorBuild, scalar(Json(stamp.editorBuild))});
  members.push_back({keys::kEditorProduct, scalar(Json(stamp.editorProduct))});
  members.push_back({keys::kEditorBuildNumber, scalar(Json(stamp.editorBuildNumber))});
  members.push_back({keys::kEditorVersion, scalar(Json(stamp.editorVersion))});
  members.push_back({keys::kName, scalar(Json(data.name))});
  members.push_back({keys::kActiveSequenceId, scalar(Json(data.activeSequenceId))});
  members.push_back({keys::kMedia, [&](PieceBuffer& out) {
                       AppendRecords(out, *arenaSlot, project.Media(), [&](const std::shared_ptr<MediaItem>& item) {
                         return WriteMediaItemJson(*item, projectPath);
                       });
                     }});
  members.push_back({keys::kSequences, [&](PieceBuffer& out) {
                       AppendRecords(out, *arenaSlot, project.Sequences(),
                                     [](const Sequence& sequence) { return WriteSequenceJson(sequence); });
                     }});
  // Definitions no graphic clip uses are dropped on every save.
  std::unordered_set<std::uint64_t> usedDefinitions;
  for (const Sequence& sequence : project.Sequences()) {
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->kind == ClipKind::Graphic) usedDefinitions.insert(clip->graphic.definitionId);
      }
    }
  }
  std::vector<const GraphicDefinition*> definitions;
  for (const GraphicDefinition& definition : project.GraphicDefinitions()) {
    if (usedDefinitions.count(definition.id)) definitions.push_back(&definition);
  }
  members.push_back({keys::kGraphicDefinitions, [&](PieceBuffer& out) {
                       AppendRecords(out, *arenaSlot, definitions, [](const GraphicDefinition* definition) {
                         return WriteGraphicDefinition(*definition);
                       });
                     }});
  if (!project.CaptionStyles().empty()) {
    members.push_back({keys::kCaptionStyles, [&](PieceBuffer& out) {
                         AppendRecords(out, *arenaSlot, project.CaptionStyles(),
                                       [](const CaptionStyle& style) { return WriteCaptionStyleJson(style); });
                       }});
  }
  members.push_back({keys::kBins, [&](PieceBuffer& out) {
                       AppendRecords(out, *arenaSlot, project.Bins(), [](const Bin& bin) { return WriteBinJson(bin); });
                     }});
  if (extra) members.push_back({extraKey, [extra](PieceBuffer& out) { out.AppendValue(*extra); }});
  // The JSON value keeps members in ascending byte order of their keys.
  std::stable_sort(members.begin(), members.end(),
                   [](const RootMember& a, const RootMember& b) { return a.key < b.key; });
  // A recovery copy leads with its name and the extra member, so that a
  // listing of copies finds both in the first bytes of each file
  // (recovery_copies.h); the rest follows in key order, "version" last.
  if (extra) {
    std::stable_partition(members.begin(), members.end(),
                          [&](const RootMember& m) { return m.key == keys::kName || m.key == extraKey; });
  }

  arenaSlot.emplace();
  PieceBuffer out(sink);
  out.Append("{");
  bool first = true;
  for (const RootMember& member : members) {
    if (!first) out.Append(",");
    first = false;
    out.AppendValue(Json(member.key));
    out.Append(":");
    member.write(out);
  }
  out.Append("}");
  notFinite = out.notFinite();
  return out.Finish();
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
