// Document loader fuzz target: a main file and its ".bak" copy with any
// bytes. The load never crashes, hands out a value only when it reports one,
// and leaves the main file either as it was or restored from the backup.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/json.h"
#include "foundation/json_document.h"
#include "fuzz_files.h"

namespace {

namespace fs = std::filesystem;
using qz::fuzz::ReadBytes;
using qz::fuzz::WriteBytes;
using qz::platform::Json;
using qz::platform::JsonDocumentOutcome;

const fs::path& Folder() {
  static const fs::path folder = qz::fuzz::MakePrivateFolder("qz-fuzz-doc");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The main file's bytes, a NUL, then the backup's bytes.
  const std::size_t split = rest.find('\0');
  const std::string_view mainBytes = rest.substr(0, split);
  const std::string_view backupBytes = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);

  std::error_code ec;
  fs::remove_all(Folder(), ec);
  fs::create_directories(Folder(), ec);
  const fs::path main = Folder() / "settings.json";
  const fs::path backup = Folder() / "settings.json.bak";
  if (!(flags & 1)) WriteBytes(main, mainBytes);
  if (!(flags & 2)) WriteBytes(backup, backupBytes);
  const std::string mainBefore = ReadBytes(main);
  const std::string backupBefore = ReadBytes(backup);

  // The owner accepts objects only, and refuses as too new a "version"
  // above 3.
  qz::platform::JsonUsabilityFn usable = [](const Json& v) {
    if (!v.IsObject()) return qz::platform::JsonUsability::Unusable;
    if (Json::Int64Or(Json::Member(&v, "version"), 0) > 3) return qz::platform::JsonUsability::TooNew;
    return qz::platform::JsonUsability::Usable;
  };
  Json out(42);
  const auto status = qz::platform::ReadJsonDocument(main, &out, usable, Json::CancelFn(), UINT64_MAX);
  const bool present = status.outcome == JsonDocumentOutcome::Loaded ||
                       status.outcome == JsonDocumentOutcome::RestoredFromBackup ||
                       status.outcome == JsonDocumentOutcome::BackupUsedInMemory;
  if (present != out.IsObject()) std::abort();
  if (!present && Json::Int64Or(&out, 0) != 42) std::abort();
  const std::string mainAfter = ReadBytes(main);
  if (mainAfter != mainBefore && mainAfter != backupBefore) std::abort();
  if (ReadBytes(backup) != backupBefore) std::abort();
  if (status.outcome == JsonDocumentOutcome::TooNew && mainAfter != mainBefore) std::abort();
  // The reasons agree with the outcome: a file used has no failure, and a
  // newer version's refusal is coded as one.
  if (status.outcome == JsonDocumentOutcome::Loaded && !status.mainFile) std::abort();
  if (status.outcome == JsonDocumentOutcome::RestoredFromBackup && !status.backupFile) std::abort();
  if ((status.outcome == JsonDocumentOutcome::TooNew) !=
      (status.mainFile.code() == qz::ErrorCode::TooNew || status.backupFile.code() == qz::ErrorCode::TooNew)) {
    std::abort();
  }
  return 0;
}
