#pragma once
// Keeps a control alive across a call into its owner's code (a callback may
// remove the control from its tree, rebuild the form or close the window)
// and tells afterwards whether the control is still where it was, so that
// it touches none of its members after a callback unless it is. The value
// controls' step guard (interaction.h) adds an interaction counter to the
// same view test.
//
// UI thread only.
#include <cstdint>
#include <memory>

#include "controls/interaction.h"
#include "ui/context_menu.h"
#include "ui/element.h"

namespace qz::ui {

class CallbackScope {
 public:
  explicit CallbackScope(Element& element)
      : self_(element.weak_from_this().lock()),
        token_(CaptureViewToken(element)),
        generation_(element.detachGeneration) {}

  // Still alive, shown in the same view, and not removed from its parent
  // (and perhaps added back) in between.
  bool StillAttached() const {
    return self_ && self_->detachGeneration == generation_ && IsViewStillCurrent(*self_, token_);
  }

 private:
  std::shared_ptr<Element> self_;
  ViewToken token_;
  std::uint64_t generation_;
};

}  // namespace qz::ui
