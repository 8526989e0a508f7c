// Workspace store fuzz target: a workspaces file with any bytes (and the
// layout documents inside it). Loading never crashes; a load that fails
// leaves the store as it was; what loads satisfies the store's rules and
// saves to a document that loads back to the same document.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "docking/workspace_store.h"

namespace {

namespace fs = std::filesystem;
using qz::platform::Json;
using namespace qz::ui::dock;

const fs::path& Folder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qz-fuzz-ws-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (!made) std::abort();
    return fs::path(made);
  }();
  return folder;
}

DockNodePtr Factory() { return MakeSplitNode(false, 0.5f, MakeTabsNode({u"a"}, 0), MakeTabsNode({u"b"}, 0)); }

void CheckRules(const WorkspaceStore& store) {
  for (const auto& entry : store.Workspaces()) {
    for (const auto* list : {&entry.windows, &entry.currentWindows}) {
      std::set<std::u16string> seen;
      for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& window = (*list)[i];
        if (window.main != (i == 0) || !window.layout) std::abort();
        std::vector<std::u16string> ids;
        CollectPanelIds(window.layout.get(), ids);
        for (const auto& id : ids)
          if (id.empty() || !seen.insert(id).second) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  fs::create_directories(Folder(), ec);
  const fs::path file = Folder() / "workspaces.json";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  WorkspaceStore store;
  store.SetBuiltInWorkspaces({{u"Edit", Factory}});
  store.ResetToBuiltIns();
  const Json before = store.ToJson();
  if (!store.Load(file)) {
    if (!(store.ToJson() == before)) std::abort();
    return 0;
  }
  CheckRules(store);
  const Json saved = store.ToJson();
  const fs::path copy = Folder() / "copy.json";
  if (!store.Save(copy).ok()) std::abort();
  WorkspaceStore again;
  again.SetBuiltInWorkspaces({{u"Edit", Factory}});
  if (!again.Load(copy)) std::abort();
  if (!(again.ToJson() == saved)) std::abort();
  return 0;
}
