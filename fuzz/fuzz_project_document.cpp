// Project document fuzz target: any bytes as a project file, opened through
// the file routine with a ".bak" beside it (the input's bytes after a NUL, or
// a small valid project when there is none). The open either fails with one
// sentence, or gives a project that passes the model check and that,
// written again, reads back into the same document; the main file is never
// replaced by the open.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/atomic_file.h"
#include "foundation/json.h"
#include "fuzz_files.h"
#include "project/project.h"
#include "project/project_document.h"

namespace {

namespace fs = std::filesystem;
using pn::project::Project;
using qz::fuzz::ReadBytes;
using qz::fuzz::WriteBytes;
using qz::platform::Json;

constexpr std::string_view kDefaultBackup =
    R"({"bins":[{"id":1,"name":"Project"}],"media":[],"name":"Backup","sequences":[],"version":15})";

const fs::path& Folder() {
  static const fs::path folder = qz::fuzz::MakePrivateFolder("qz-fuzz-project");
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view mainBytes = input.substr(0, split);
  const std::string_view backupBytes = split == std::string_view::npos ? kDefaultBackup : input.substr(split + 1);

  const fs::path path = Folder() / "Project.vantrel";
  WriteBytes(path, mainBytes);
  WriteBytes(qz::platform::BackupPath(path), backupBytes);

  Project project = Project::CreateEmpty();
  const Project before = project;
  const qz::Result<pn::project::OpenReport> opened = pn::project::LoadProjectWithBackup(path, &project);
  if (ReadBytes(path) != mainBytes) std::abort();
  if (!opened) {
    if (opened.message().empty()) std::abort();
    if (project.Block() != before.Block()) std::abort();
    return 0;
  }
  if (!project.CheckInvariants()) std::abort();

  // What was accepted must survive a save: the written document reads back
  // and is written the same way again.
  const std::string written = Json::ToString(pn::project::WriteProjectJson(project));
  Json again;
  if (!Json::Parse(written, &again)) std::abort();
  Project reread;
  std::string rereadError;
  if (!pn::project::ReadProjectDocument(again, path, &reread, &rereadError)) std::abort();
  if (Json::ToString(pn::project::WriteProjectJson(reread)) != written) std::abort();
  return 0;
}
