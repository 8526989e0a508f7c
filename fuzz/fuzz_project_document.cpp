// Project document fuzz target: any bytes, parsed and read as a project
// document, either fail with one sentence and leave the caller's project as
// it was, or give a project that passes the model check and that, written
// again, reads back into the same document.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/project.h"
#include "project/project_document.h"

namespace {

using pn::project::Project;
using qz::platform::Json;

constexpr std::string_view kPath = "/fuzz/Project.vantrel";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Json root;
  if (!Json::Parse(bytes, &root)) return 0;

  Project project = Project::CreateEmpty();
  const Project before = project;
  std::string error;
  if (!pn::project::ReadProjectDocument(root, kPath, &project, &error)) {
    if (error.empty()) std::abort();
    if (project.Block() != before.Block()) std::abort();
    return 0;
  }
  if (!project.CheckInvariants()) std::abort();
  if (project.GetData().modified) std::abort();

  // What was accepted must survive a save: the written document reads back
  // and is written the same way again.
  const std::string written = Json::ToString(pn::project::WriteProjectJson(project));
  Json again;
  if (!Json::Parse(written, &again)) std::abort();
  Project reread;
  std::string rereadError;
  if (!pn::project::ReadProjectDocument(again, kPath, &reread, &rereadError)) std::abort();
  if (Json::ToString(pn::project::WriteProjectJson(reread)) != written) std::abort();
  return 0;
}
