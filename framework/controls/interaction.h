#pragma once
// The guard of value controls around owner callbacks: every pointer, key
// and wheel step counts itself and captures the view its control is shown
// in; after a callback the step goes on only when no other step started,
// the control is still enabled and visible, and it still belongs to the
// same view. UI thread only.
#include <cstdint>

#include "ui/context_menu.h"
#include "ui/element.h"

namespace qz::ui {

// True while `token` still names the element's view; for an empty token,
// while the element is still shown by no window or host.
bool IsViewStillCurrent(const Element& element, const ViewToken& token);

struct InteractionStep {
  ViewToken token;
  std::uint64_t count = 0;
};

// Counts one step on `counter` and captures the element's view.
InteractionStep BeginInteraction(const Element& element, std::uint64_t& counter);

// The step is still the latest, and the element is enabled, visible and in
// the same view.
bool IsInteractionCurrent(const Element& element, std::uint64_t counter, const InteractionStep& step);

}  // namespace qz::ui
