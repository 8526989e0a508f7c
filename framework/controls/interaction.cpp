#include "controls/interaction.h"

namespace qz::ui {

bool IsViewStillCurrent(const Element& element, const ViewToken& token) {
  if (token.window || token.host) return IsViewTokenCurrent(element, token);
  const ViewToken now = CaptureViewToken(element);
  return now.window == nullptr && now.host == nullptr;
}

InteractionStep BeginInteraction(const Element& element, std::uint64_t& counter) {
  InteractionStep step;
  step.token = CaptureViewToken(element);
  step.count = ++counter;
  return step;
}

bool IsInteractionCurrent(const Element& element, std::uint64_t counter, const InteractionStep& step) {
  return counter == step.count && element.IsEnabledInTree() && element.IsVisibleInTree() &&
         IsViewStillCurrent(element, step.token);
}

}  // namespace qz::ui
