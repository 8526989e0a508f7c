#pragma once
// The one copy-on-write step of the project model: a block held by a shared
// pointer is private when its strong use count is 1; otherwise a writer
// replaces its own pointer by a fresh copy and leaves every other holder
// with the old block.
//
// The use count is atomic, so a snapshot handed to another thread raises it
// and forces the next writer to copy. Only the owner's thread writes.
#include <memory>

namespace pn::project {

// Makes `block` private: copies it when it is shared, creates a default one
// when it is absent. True when a new block was installed.
template <typename T>
bool DetachShared(std::shared_ptr<T>& block) {
  if (!block) {
    block = std::make_shared<T>();
    return true;
  }
  if (block.use_count() == 1) return false;
  block = std::make_shared<T>(*block);
  return true;
}

}  // namespace pn::project
