#include "docking/workspace_store.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "docking/layout_document.h"
#include "foundation/utf.h"

namespace qz::ui::dock {
namespace {

using platform::Json;

// The file is outside input; a workspaces file is a few kilobytes.
constexpr std::uint64_t kWorkspacesFileLimit = 64ull << 20;

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::int64_t VersionOf(const Json& doc) { return Json::Int64Or(Json::Member(&doc, "version"), 0); }

platform::JsonUsability Usability(const Json& doc) {
  const std::int64_t version = VersionOf(doc);
  if (version > kWorkspacesVersion) return platform::JsonUsability::TooNew;
  if (version < 1) return platform::JsonUsability::Unusable;
  return platform::JsonUsability::Usable;
}

bool IsNonEmptyObject(const Json& value) { return value.IsObject() && Json::Size(&value) > 0; }

std::shared_ptr<const Json> SharedCopy(const Json& value) { return std::make_shared<const Json>(value); }

WorkspaceWindowList OneMainWindow(DockNodePtr layout) {
  WorkspaceWindowList list;
  if (!layout) return list;
  WorkspaceWindow window;
  window.layout = std::move(layout);
  window.main = true;
  list.push_back(std::move(window));
  return list;
}

WorkspaceWindowList ReadWindows(const Json* array) {
  WorkspaceWindowList windows;
  for (const Json& element : Json::Elements(Json::ArrayOrEmpty(array))) {
    WorkspaceWindow window;
    window.layout = ReadDockNode(Json::Member(&element, "layout"));
    if (!window.layout) continue;
    window.main = Json::BoolOr(Json::Member(&element, "main"), false);
    window.x = ClampToInt32(Json::Int64Or(Json::Member(&element, "x"), 0));
    window.y = ClampToInt32(Json::Int64Or(Json::Member(&element, "y"), 0));
    window.width = ClampToInt32(Json::Int64Or(Json::Member(&element, "width"), 0));
    window.height = ClampToInt32(Json::Int64Or(Json::Member(&element, "height"), 0));
    window.maximizedPanel = Json::WideStringOr(Json::Member(&element, "maximizedPanel"), {});
    windows.push_back(std::move(window));
  }
  NormalizeWindows(windows);
  return windows;
}

Json WriteWindows(const WorkspaceWindowList& windows) {
  Json array = Json::Array();
  for (const auto& window : windows) {
    if (!window.layout) continue;
    Json object = Json::Object();
    object.Set("main", window.main);
    object.Set("layout", WriteDockNode(window.layout.get()));
    if (!window.main && window.width > 0 && window.height > 0) {
      object.Set("x", window.x);
      object.Set("y", window.y);
      object.Set("width", window.width);
      object.Set("height", window.height);
    }
    if (!window.maximizedPanel.empty()) object.Set("maximizedPanel", std::u16string_view(window.maximizedPanel));
    array.PushBack(std::move(object));
  }
  return array;
}

}  // namespace

WorkspaceWindow::WorkspaceWindow(const WorkspaceWindow& other)
    : layout(other.layout ? other.layout->Clone() : nullptr),
      x(other.x),
      y(other.y),
      width(other.width),
      height(other.height),
      main(other.main),
      maximizedPanel(other.maximizedPanel) {}

WorkspaceWindow& WorkspaceWindow::operator=(const WorkspaceWindow& other) {
  if (this != &other) *this = WorkspaceWindow(other);
  return *this;
}

WorkspaceWindowList CopyWindows(const WorkspaceWindowList& windows) {
  WorkspaceWindowList copy;
  copy.reserve(windows.size());
  for (const auto& window : windows)
    if (window.layout) copy.push_back(window);
  return copy;
}

void NormalizeWindows(WorkspaceWindowList& windows) {
  std::erase_if(windows, [](const WorkspaceWindow& w) { return !w.layout; });
  if (windows.empty()) return;
  auto mainIt = std::find_if(windows.begin(), windows.end(), [](const WorkspaceWindow& w) { return w.main; });
  if (mainIt != windows.end()) std::rotate(windows.begin(), mainIt, mainIt + 1);
  for (auto& window : windows) window.main = false;
  windows.front().main = true;

  std::unordered_set<std::u16string> seen;
  std::vector<std::u16string> ids;
  for (auto& window : windows) {
    ids.clear();
    CollectPanelIds(window.layout.get(), ids);
    for (const auto& id : ids) {
      if (seen.insert(id).second) continue;
      // A duplicate: the earlier window keeps the panel.
      static_cast<void>(RemovePanel(window.layout, id));
    }
  }
  // The first window always stays.
  windows.erase(std::remove_if(windows.begin() + 1, windows.end(), [](const WorkspaceWindow& w) { return !w.layout; }),
                windows.end());
}

void WorkspaceStore::SetBuiltInWorkspaces(std::vector<BuiltInWorkspace> builtIns) { builtIns_ = std::move(builtIns); }

WorkspaceWindowList WorkspaceStore::FactoryWindows(const BuiltInWorkspace& builtIn) const {
  return builtIn.factory ? OneMainWindow(builtIn.factory()) : WorkspaceWindowList{};
}

void WorkspaceStore::ResetToBuiltIns() {
  workspaces_.clear();
  for (const auto& builtIn : builtIns_) {
    if (!builtIn.factory) continue;
    WorkspaceEntry entry;
    entry.name = builtIn.name;
    entry.windows = FactoryWindows(builtIn);
    entry.currentWindows = CopyWindows(entry.windows);
    entry.builtIn = true;
    workspaces_.push_back(std::move(entry));
  }
}

bool WorkspaceStore::Load(const std::filesystem::path& path) {
  Json doc;
  lastLoad_ = platform::ReadJsonDocument(path, &doc, platform::JsonUsabilityFn(Usability), Json::CancelFn(),
                                         kWorkspacesFileLimit);
  if (lastLoad_.outcome == platform::JsonDocumentOutcome::TooNew) tooNewFile_ = path.lexically_normal();
  if (lastLoad_.outcome != platform::JsonDocumentOutcome::Loaded &&
      lastLoad_.outcome != platform::JsonDocumentOutcome::RestoredFromBackup)
    return false;
  if (tooNewFile_ && *tooNewFile_ == path.lexically_normal()) tooNewFile_.reset();
  const std::int64_t version = VersionOf(doc);
  ResetToBuiltIns();
  for (const Json& element : Json::Elements(Json::ArrayOrEmpty(Json::Member(&doc, "workspaces"))))
    ReadEntry(element, version);
  return true;
}

void WorkspaceStore::ReadEntry(const Json& element, std::int64_t version) {
  const std::u16string name = Json::WideStringOr(Json::Member(&element, "name"), {});
  if (name.empty()) return;
  if (version == 1) {
    auto layout = ReadDockNode(Json::Member(&element, "layout"));
    if (!layout) return;
    SetWorkspaceLayout(name, std::move(layout));
    if (auto current = ReadDockNode(Json::Member(&element, "currentLayout")))
      SetCurrentLayout(name, std::move(current));
    return;
  }
  auto windows = ReadWindows(Json::Member(&element, "windows"));
  if (windows.empty()) return;
  SetWorkspaceWindows(name, std::move(windows));
  auto current = ReadWindows(Json::Member(&element, "currentWindows"));
  if (!current.empty()) SetCurrentWindows(name, std::move(current));
  WorkspaceEntry* entry = FindMutable(name);
  if (!entry) return;
  if (const Json* state = Json::Member(&element, "panelState"); state && state->IsObject()) {
    entry->panelState = SharedCopy(*state);
    entry->currentPanelState = SharedCopy(*state);
  }
  if (version >= 3) {
    if (const Json* state = Json::Member(&element, "currentPanelState"); state && state->IsObject())
      entry->currentPanelState = SharedCopy(*state);
  }
}

Status WorkspaceStore::Save(const std::filesystem::path& path) const {
  if (tooNewFile_ && *tooNewFile_ == path.lexically_normal())
    return Error{ErrorCode::TooNew, platform::kJsonDocumentTooNew};
  return Json::WriteFile(path, ToJson(), 2);
}

Json WorkspaceStore::ToJson() const {
  Json doc = Json::Object();
  doc.Set("version", kWorkspacesVersion);
  Json list = Json::Array();
  for (const auto& entry : workspaces_) {
    if (entry.windows.empty() || !entry.windows.front().layout) continue;
    Json object = Json::Object();
    object.Set("name", std::u16string_view(entry.name));
    object.Set("builtIn", entry.builtIn);
    object.Set("windows", WriteWindows(entry.windows));
    if (!entry.currentWindows.empty()) object.Set("currentWindows", WriteWindows(entry.currentWindows));
    if (entry.panelState && IsNonEmptyObject(*entry.panelState)) object.Set("panelState", *entry.panelState);
    if (entry.currentPanelState && IsNonEmptyObject(*entry.currentPanelState))
      object.Set("currentPanelState", *entry.currentPanelState);
    list.PushBack(std::move(object));
  }
  doc.Set("workspaces", std::move(list));
  return doc;
}

const WorkspaceEntry* WorkspaceStore::Find(std::u16string_view name) const {
  auto it = std::find_if(workspaces_.begin(), workspaces_.end(), [&](const auto& e) { return e.name == name; });
  return it == workspaces_.end() ? nullptr : &*it;
}

WorkspaceEntry* WorkspaceStore::FindMutable(std::u16string_view name) {
  return const_cast<WorkspaceEntry*>(std::as_const(*this).Find(name));
}

const BuiltInWorkspace* WorkspaceStore::FindBuiltIn(std::u16string_view name) const {
  auto it = std::find_if(builtIns_.begin(), builtIns_.end(), [&](const auto& b) { return b.name == name; });
  return it == builtIns_.end() ? nullptr : &*it;
}

WorkspaceWindowList WorkspaceStore::Fallback() const {
  if (builtIns_.empty()) return {};
  return FactoryWindows(builtIns_.front());
}

WorkspaceWindowList WorkspaceStore::SavedWindows(std::u16string_view name) const {
  const WorkspaceEntry* entry = Find(name);
  if (!entry || entry->windows.empty()) return Fallback();
  return CopyWindows(entry->windows);
}

WorkspaceWindowList WorkspaceStore::CurrentWindows(std::u16string_view name) const {
  const WorkspaceEntry* entry = Find(name);
  if (!entry) return Fallback();
  if (!entry->currentWindows.empty()) return CopyWindows(entry->currentWindows);
  if (!entry->windows.empty()) return CopyWindows(entry->windows);
  return Fallback();
}

DockNodePtr WorkspaceStore::CurrentLayout(std::u16string_view name) const {
  WorkspaceWindowList windows = CurrentWindows(name);
  if (windows.empty() || !windows.front().layout) return nullptr;
  return std::move(windows.front().layout);
}

Json WorkspaceStore::CurrentPanelState(std::u16string_view name) const {
  const WorkspaceEntry* entry = Find(name);
  if (!entry) return Json();
  if (entry->currentPanelState) return *entry->currentPanelState;
  if (entry->panelState) return *entry->panelState;
  return Json();
}

void WorkspaceStore::SetWorkspaceWindows(std::u16string_view name, WorkspaceWindowList windows) {
  NormalizeWindows(windows);
  if (windows.empty()) return;
  if (WorkspaceEntry* entry = FindMutable(name)) {
    entry->currentWindows = CopyWindows(windows);
    entry->windows = std::move(windows);
    return;
  }
  WorkspaceEntry entry;
  entry.name = std::u16string(name);
  entry.currentWindows = CopyWindows(windows);
  entry.windows = std::move(windows);
  workspaces_.push_back(std::move(entry));
}

void WorkspaceStore::SetWorkspaceLayout(std::u16string_view name, DockNodePtr layout) {
  SetWorkspaceWindows(name, OneMainWindow(std::move(layout)));
}

void WorkspaceStore::SetWorkspacePanelState(std::u16string_view name, Json state) {
  WorkspaceEntry* entry = FindMutable(name);
  if (!entry) return;
  if (IsNonEmptyObject(state)) {
    entry->panelState = SharedCopy(state);
    entry->currentPanelState = std::make_shared<const Json>(std::move(state));
  } else {
    entry->panelState.reset();
    entry->currentPanelState.reset();
  }
}

void WorkspaceStore::SetCurrentWindows(std::u16string_view name, WorkspaceWindowList windows) {
  NormalizeWindows(windows);
  if (windows.empty()) return;
  if (WorkspaceEntry* entry = FindMutable(name)) {
    entry->currentWindows = std::move(windows);
    return;
  }
  SetWorkspaceWindows(name, std::move(windows));
}

void WorkspaceStore::SetCurrentLayout(std::u16string_view name, DockNodePtr layout) {
  SetCurrentWindows(name, OneMainWindow(std::move(layout)));
}

void WorkspaceStore::SetCurrentPanelState(std::u16string_view name, Json state) {
  WorkspaceEntry* entry = FindMutable(name);
  if (!entry) return;
  if (IsNonEmptyObject(state))
    entry->currentPanelState = std::make_shared<const Json>(std::move(state));
  else
    entry->currentPanelState.reset();
}

bool WorkspaceStore::DeleteWorkspace(std::u16string_view name) {
  auto it = std::find_if(workspaces_.begin(), workspaces_.end(), [&](const auto& e) { return e.name == name; });
  if (it == workspaces_.end() || it->builtIn) return false;
  workspaces_.erase(it);
  return true;
}

bool WorkspaceStore::RestoreFactoryLayout(std::u16string_view name) {
  WorkspaceEntry* entry = FindMutable(name);
  const BuiltInWorkspace* builtIn = FindBuiltIn(name);
  if (!entry || !entry->builtIn || !builtIn || !builtIn->factory) return false;
  entry->windows = FactoryWindows(*builtIn);
  entry->currentWindows = CopyWindows(entry->windows);
  entry->panelState.reset();
  entry->currentPanelState.reset();
  return true;
}

bool WorkspaceStore::RevertToSaved(std::u16string_view name) {
  WorkspaceEntry* entry = FindMutable(name);
  if (!entry || entry->windows.empty()) return false;
  entry->currentWindows = CopyWindows(entry->windows);
  entry->currentPanelState = entry->panelState ? SharedCopy(*entry->panelState) : nullptr;
  return true;
}

}  // namespace qz::ui::dock
