#pragma once
// The one copy-on-write step of the project model: a block held by a shared
// pointer is private when its strong use count is 1; otherwise a writer
// replaces its own pointer by a fresh copy and leaves every other holder
// with the old block.
//
// The use count is atomic, so a snapshot handed to another thread raises it
// and forces the next writer to copy. Only the owner's thread writes.
//
// A count of 1 read by use_count() is a relaxed load: it says no other
// holder is left, but not that the last one's reads of the block (another
// thread copying it just before it let go) happened before this thread's
// writes. Letting go is a release (an acquire-release decrement), so an
// acquire operation on the same count orders them: a copy of the pointer,
// dropped at once, is an acquire-release increment and decrement of it.
#include <memory>

namespace pn::project {

// True when `block` is the only holder of its object, ordered after every
// other holder's use of it: the caller may then write the object in place.
template <typename T>
bool IsSoleOwner(const std::shared_ptr<T>& block) {
  if (block.use_count() != 1) return false;
  { const std::shared_ptr<T> order = block; }
  return true;
}

// Makes `block` private: copies it when it is shared, creates a default one
// when it is absent. True when a new block was installed.
template <typename T>
bool DetachShared(std::shared_ptr<T>& block) {
  if (!block) {
    block = std::make_shared<T>();
    return true;
  }
  if (IsSoleOwner(block)) return false;
  block = std::make_shared<T>(*block);
  return true;
}

}  // namespace pn::project
