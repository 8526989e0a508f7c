#pragma once
// The named workspaces of an application: for each, the window arrangement
// the user saved (or the application ships), the arrangement the user left
// it in, and the panels' saved state; read from and written to the
// workspaces file ("workspaces.json", version 3; versions 1 and 2 read).
//
// Pure data: the code that switches workspaces hands what it reads here to
// the dock manager and writes the captured arrangement back. Built-in
// workspaces come from the application's factories; they cannot be deleted
// and their factory layout can be restored.
//
// UI thread only. ToJson returns an independent value that a background
// writer may serialise while the store goes on changing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docking/dock_node.h"
#include "foundation/json.h"
#include "foundation/json_document.h"
#include "foundation/result.h"

namespace qz::ui::dock {

// One window of a workspace. Bounds are screen pixels of a floating window
// (0 for the main window).
struct WorkspaceWindow {
  DockNodePtr layout;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool main = false;
  std::u16string maximizedPanel;

  WorkspaceWindow() = default;
  WorkspaceWindow(WorkspaceWindow&&) noexcept = default;
  WorkspaceWindow& operator=(WorkspaceWindow&&) noexcept = default;
  // Deep: the tree is cloned.
  WorkspaceWindow(const WorkspaceWindow& other);
  WorkspaceWindow& operator=(const WorkspaceWindow& other);
};

using WorkspaceWindowList = std::vector<WorkspaceWindow>;

// A deep copy that skips windows without a tree.
WorkspaceWindowList CopyWindows(const WorkspaceWindowList& windows);
// Drops windows without a tree, puts the (first) main window first and marks
// only it, keeps each panel id in the first window that holds it, and drops
// floating windows left without panels.
void NormalizeWindows(WorkspaceWindowList& windows);

struct BuiltInWorkspace {
  std::u16string name;
  // Builds a fresh layout; may be empty or return null.
  std::function<DockNodePtr()> factory;
};

struct WorkspaceEntry {
  std::u16string name;  // compared exactly
  WorkspaceWindowList windows;
  WorkspaceWindowList currentWindows;
  std::shared_ptr<const platform::Json> panelState;
  std::shared_ptr<const platform::Json> currentPanelState;
  bool builtIn = false;
};

// The versions of the workspaces file this program reads, and the one it
// writes.
inline constexpr std::int64_t kWorkspacesVersion = 3;

class WorkspaceStore {
 public:
  void SetBuiltInWorkspaces(std::vector<BuiltInWorkspace> builtIns);
  // Only the built-ins with a factory, with their factory layouts.
  void ResetToBuiltIns();

  // Reads the workspaces file (or its ".bak" when the file is missing,
  // damaged or of version 0). False leaves the store as it was. A file of a
  // newer version is refused without reading the ".bak" (LastLoad() says
  // TooNew), and Save then refuses to write over it.
  [[nodiscard]] bool Load(const std::filesystem::path& path);
  // Writes ToJson at indent 2, keeping the previous file as ".bak". TooNew
  // without writing when this session found a newer program's file there.
  [[nodiscard]] Status Save(const std::filesystem::path& path) const;
  platform::Json ToJson() const;
  const platform::JsonDocumentStatus& LastLoad() const { return lastLoad_; }

  const std::vector<WorkspaceEntry>& Workspaces() const { return workspaces_; }
  const WorkspaceEntry* Find(std::u16string_view name) const;

  // Deep copies; an absent name or an empty list falls back to one main
  // window holding the first built-in's factory layout (empty when there is
  // none).
  WorkspaceWindowList SavedWindows(std::u16string_view name) const;
  WorkspaceWindowList CurrentWindows(std::u16string_view name) const;
  DockNodePtr CurrentLayout(std::u16string_view name) const;
  platform::Json CurrentPanelState(std::u16string_view name) const;

  void SetWorkspaceWindows(std::u16string_view name, WorkspaceWindowList windows);
  void SetWorkspaceLayout(std::u16string_view name, DockNodePtr layout);
  void SetWorkspacePanelState(std::u16string_view name, platform::Json state);
  void SetCurrentWindows(std::u16string_view name, WorkspaceWindowList windows);
  void SetCurrentLayout(std::u16string_view name, DockNodePtr layout);
  void SetCurrentPanelState(std::u16string_view name, platform::Json state);

  // False for an absent name or a built-in.
  [[nodiscard]] bool DeleteWorkspace(std::u16string_view name);
  // False unless the entry is built-in and its factory exists.
  [[nodiscard]] bool RestoreFactoryLayout(std::u16string_view name);
  // False unless the entry has saved windows.
  [[nodiscard]] bool RevertToSaved(std::u16string_view name);

 private:
  WorkspaceEntry* FindMutable(std::u16string_view name);
  const BuiltInWorkspace* FindBuiltIn(std::u16string_view name) const;
  WorkspaceWindowList FactoryWindows(const BuiltInWorkspace& builtIn) const;
  WorkspaceWindowList Fallback() const;
  void ReadEntry(const platform::Json& element, std::int64_t version);

  std::vector<BuiltInWorkspace> builtIns_;
  std::vector<WorkspaceEntry> workspaces_;
  platform::JsonDocumentStatus lastLoad_;
  // The file a newer program wrote, found by Load: never saved over.
  std::optional<std::filesystem::path> tooNewFile_;
};

}  // namespace qz::ui::dock
