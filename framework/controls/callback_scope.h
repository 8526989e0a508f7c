#pragma once
// Keeps a control alive across a call into its owner's code (a callback may
// remove the control from its tree, rebuild the form or close the window)
// and tells afterwards whether the control is still where it was, so that
// it touches none of its members after a callback unless it is.
//
// UI thread only.
#include <cstdint>
#include <memory>

#include "ui/element.h"

namespace qz::ui {

class CallbackScope {
 public:
  explicit CallbackScope(Element& element)
      : self_(element.weak_from_this().lock()),
        parent_(element.parent),
        window_(element.window),
        generation_(element.detachGeneration) {}

  // Still alive, under the same parent in the same window, and not removed
  // and added back in between.
  bool StillAttached() const {
    return self_ && self_->parent == parent_ && self_->window == window_ && self_->detachGeneration == generation_;
  }

 private:
  std::shared_ptr<Element> self_;
  Element* parent_;
  Window* window_;
  std::uint64_t generation_;
};

}  // namespace qz::ui
