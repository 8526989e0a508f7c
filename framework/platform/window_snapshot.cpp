#include "platform/window_snapshot.h"

#include <memory>

#include "platform/top_level_window.h"

namespace qz::ui {

namespace {

// Per depth of nesting; the lists keep their capacity.
thread_local std::vector<std::unique_ptr<std::vector<ThreadWindowSnapshot::Entry>>> tStorage;
thread_local std::size_t tDepth = 0;

}  // namespace

bool ThreadWindowSnapshot::Entry::Live() const {
  return TopLevelWindow::IsLive(window) && window->ThreadSerial() == serial;
}

ThreadWindowSnapshot::ThreadWindowSnapshot() {
  if (tStorage.size() <= tDepth) tStorage.push_back(std::make_unique<std::vector<Entry>>());
  entries_ = tStorage[tDepth++].get();
  entries_->clear();
  for (TopLevelWindow* window : TopLevelWindow::ThreadWindows()) entries_->push_back({window, window->ThreadSerial()});
}

ThreadWindowSnapshot::~ThreadWindowSnapshot() { --tDepth; }

}  // namespace qz::ui
