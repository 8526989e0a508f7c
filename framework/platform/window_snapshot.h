#pragma once
// The calling thread's windows as they were when the snapshot was taken,
// each with its serial, for code that walks them while windows may be
// destroyed or made (a callback, a tooltip, a nested loop): Live() tells a
// window that is still there from a new one at the same address.
//
// Taking one allocates nothing once its storage has grown: each depth of
// nesting (a modal loop inside a tick) keeps its own storage per thread.
// UI thread only; a snapshot ends in the scope that took it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz::ui {

class TopLevelWindow;

class ThreadWindowSnapshot {
 public:
  struct Entry {
    TopLevelWindow* window = nullptr;
    std::uint64_t serial = 0;
    // The window exists and is the one the snapshot saw.
    bool Live() const;
  };

  ThreadWindowSnapshot();
  ~ThreadWindowSnapshot();
  ThreadWindowSnapshot(const ThreadWindowSnapshot&) = delete;
  ThreadWindowSnapshot& operator=(const ThreadWindowSnapshot&) = delete;

  const Entry* begin() const { return entries_->data(); }
  const Entry* end() const { return entries_->data() + entries_->size(); }
  std::size_t size() const { return entries_->size(); }
  const Entry& operator[](std::size_t i) const { return (*entries_)[i]; }

 private:
  std::vector<Entry>* entries_;
};

}  // namespace qz::ui
