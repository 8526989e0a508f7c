#include "ui/drag.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "ui/element.h"
#include "ui/render/renderer.h"
#include "ui/window.h"

namespace qz {

Point Rect::AutoScrollDelta(Point pointer, double elapsedSeconds, int axes) const {
  if (axes == 0 || !(width > 0.0f) || !(height > 0.0f) || !(elapsedSeconds > 0.0)) return {};
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return {};
  const float k = static_cast<float>(std::min(0.05, elapsedSeconds));
  constexpr float kBand = 24.0f;         // DIPs from each edge
  constexpr float kEdgeSpeed = 1200.0f;  // DIPs per second at the edge
  // The start edge wins where the two bands overlap (ranges under 48 DIPs).
  const auto edgeFactor = [](float c, float start, float end) {
    if (std::isnan(c)) return 0.0f;
    if (c < start + kBand) return -std::clamp((start + kBand - c) / kBand, 0.0f, 1.0f);
    if (c > end - kBand) return std::clamp((c - (end - kBand)) / kBand, 0.0f, 1.0f);
    return 0.0f;
  };
  Point step;
  if (axes == 1 || axes == 3) {
    const float f = edgeFactor(pointer.x, x, x + width);
    step.x = std::fabs(f) * f * kEdgeSpeed * k;
  }
  if (axes == 2 || axes == 3) {
    const float f = edgeFactor(pointer.y, y, y + height);
    step.y = std::fabs(f) * f * kEdgeSpeed * k;
  }
  return step;
}

}  // namespace qz

namespace qz::ui {

// Shared so that a state replaced during a callback outlives the operation
// that is still running on it: every operation holds a reference while it
// calls into elements, and checks `owner` afterwards.
struct DragSession::State {
  DragSession* owner = nullptr;  // null: finished
  DragPayload payload;
  DragGhostPainter ghost;
  // Set and cleared together; lastEffect is 0 whenever there is no target.
  Element* target = nullptr;
  std::weak_ptr<Element> targetRef;
  Point position;
  std::int32_t lastEffect = 0;

  bool Owned() const { return owner != nullptr; }
  void ClearTarget() {
    target = nullptr;
    targetRef.reset();
    lastEffect = 0;
  }
};

namespace {

constexpr float kCoordinateLimit = 1e6f;

// Outside positions: not-a-number keeps the previous coordinate, the rest
// is clamped, so no NaN reaches hit testing or the ghost.
Point SanitizedPosition(Point p, Point previous) {
  const auto one = [](float v, float old) {
    if (std::isnan(v)) return old;
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
  };
  return {one(p.x, previous.x), one(p.y, previous.y)};
}

std::shared_ptr<Element> StrongRef(Element* element) { return element ? element->weak_from_this().lock() : nullptr; }

// The element itself counts; a null root has nothing under it.
bool IsUnder(const Element* element, const Element* root) {
  if (!root) return false;
  for (const Element* e = element; e; e = e->parent) {
    if (e == root) return true;
  }
  return false;
}

void DropStale(DragSession::State& state, const Element* root) {
  if (!state.target) return;
  const std::shared_ptr<Element> target = state.targetRef.lock();
  if (!target || !IsUnder(target.get(), root)) state.ClearTarget();
}

struct SearchResult {
  std::shared_ptr<Element> element;
  std::int32_t effect = 0;
};

// Climbs from the element under the pointer to the first one that accepts
// the drag. The current target only receives OnDragOver; an element that
// refuses receives OnDragEnter, OnDragOver and OnDragLeave on every search
// that passes over it.
SearchResult FindDropTarget(Element* root, DragSession::State& state, const DragEvent& event) {
  if (!root) return {};
  std::shared_ptr<Element> candidate = StrongRef(root->HitTest(event.position));
  if (!state.Owned()) return {};
  const std::shared_ptr<Element> current = state.targetRef.lock();
  const auto stillValid = [&] { return state.Owned() && IsUnder(candidate.get(), root); };
  for (;;) {
    if (!candidate || !IsUnder(candidate.get(), root)) return {};
    if (candidate == current) {
      const std::int32_t effect = candidate->OnDragOver(event);
      if (!stillValid()) return {};
      return {candidate, effect};  // stays the target even with effect 0
    }
    const bool accepted = candidate->OnDragEnter(event);
    if (!stillValid()) return {};
    const std::int32_t effect = candidate->OnDragOver(event);
    if (!stillValid()) return {};
    if (accepted || effect != 0) return {candidate, effect};
    candidate->OnDragLeave();
    if (!stillValid()) return {};
    candidate = StrongRef(candidate->parent);
  }
}

void RetargetDrag(Element* root, DragSession::State& state, const SearchResult& result) {
  DropStale(state, root);
  if (result.element.get() == state.target) return;
  const std::shared_ptr<Element> old = state.targetRef.lock();
  state.ClearTarget();
  if (old) old->OnDragLeave();
  if (state.Owned() && result.element && IsUnder(result.element.get(), root)) {
    state.target = result.element.get();
    state.targetRef = result.element;
  }
}

}  // namespace

bool ExceedsDragThreshold(Point a, Point b, float distance) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy > distance * distance;
}

Rect RectFromPoints(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void PaintMarquee(Renderer& renderer, const Rect& rect) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height)) {
    return;
  }
  const Theme& theme = CurrentTheme();
  Color fill = theme.highlightAccent;
  fill.a = 0.12f;
  renderer.FillRect(rect, fill);
  renderer.StrokeRect(rect, theme.overlayTextBackground, 1.0f);
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  renderer.StrokeDashedRect(rect, theme.overlayText, 1.0f, 4.0f, static_cast<float>(now.count() % 16));
}

DragSession::~DragSession() { End(); }

void DragSession::Begin(DragPayload payload, DragGhostPainter ghost, Point start) {
  End();
  ++sessionsBegun_;
  auto state = std::make_shared<State>();
  state->owner = this;
  state->payload = std::move(payload);
  state->ghost = std::move(ghost);
  state->position = SanitizedPosition(start, lastPosition_);
  state_ = std::move(state);
}

bool DragSession::IsActive() const { return state_ && state_->Owned(); }

DropEffect DragSession::DragOver(Element* root, Point position, std::uint32_t modifiers) {
  if (!state_) return DropEffect::None;
  const std::shared_ptr<State> state = state_;
  const std::shared_ptr<Element> rootGuard = StrongRef(root);
  DropStale(*state, root);
  state->position = SanitizedPosition(position, state->position);
  const DragEvent event{state->position, &state->payload, modifiers};
  const SearchResult result = FindDropTarget(root, *state, event);
  if (!state->Owned()) return DropEffect::None;
  RetargetDrag(root, *state, result);
  if (!state->Owned()) return DropEffect::None;
  const std::int32_t effect = result.element && result.element.get() == state->target ? result.effect : 0;
  state->lastEffect = effect;
  return static_cast<DropEffect>(effect);
}

bool DragSession::Drop(Element* root, Point position, std::uint32_t modifiers, bool* endedElsewhere) {
  if (endedElsewhere) *endedElsewhere = false;
  if (!state_) return false;
  const std::shared_ptr<State> state = state_;
  const std::shared_ptr<Element> rootGuard = StrongRef(root);
  const auto endedMeanwhile = [&] {
    if (endedElsewhere) *endedElsewhere = true;
  };
  DropStale(*state, root);
  state->position = SanitizedPosition(position, state->position);
  const DragEvent event{state->position, &state->payload, modifiers};
  const SearchResult result = FindDropTarget(root, *state, event);
  if (!state->Owned()) {
    endedMeanwhile();
    return false;
  }
  RetargetDrag(root, *state, result);
  if (!state->Owned()) {
    endedMeanwhile();
    return false;
  }

  const std::shared_ptr<Element> target = state->targetRef.lock();
  if (!target) {
    if (state->Owned()) {
      End();
    } else {
      endedMeanwhile();
    }
    return false;
  }
  const bool handled = target->OnDrop(event);
  if (!state->Owned()) {
    endedMeanwhile();
    return handled;
  }
  DropStale(*state, root);
  const std::shared_ptr<Element> taken = state->targetRef.lock();
  state->ClearTarget();
  if (taken && taken == target) taken->OnDragLeave();
  if (state->Owned()) {
    End();
  } else {
    endedMeanwhile();
  }
  return handled;
}

void DragSession::Leave(Element* root) {
  if (!state_) return;
  const std::shared_ptr<State> state = state_;
  const std::shared_ptr<Element> rootGuard = StrongRef(root);
  DropStale(*state, root);
  const std::shared_ptr<Element> target = state->targetRef.lock();
  End();
  if (target) target->OnDragLeave();
}

void DragSession::End() {
  // Taken out first: releasing the state may run the payload's and the
  // ghost's destructors, which must find the session already empty.
  const std::shared_ptr<State> state = std::move(state_);
  state_.reset();
  if (!state) return;
  lastPosition_ = state->position;
  state->owner = nullptr;
  state->ClearTarget();
}

Point DragSession::Position() const { return state_ ? state_->position : lastPosition_; }

const DragPayload& DragSession::Payload() const {
  static const DragPayload kEmpty;
  return state_ ? state_->payload : kEmpty;
}

void DragSession::PaintGhost(Renderer& renderer) const {
  if (!state_ || !state_->ghost) return;
  const std::shared_ptr<State> state = state_;  // the painter may end the session
  state->ghost(renderer, state->position);
}

void DragSession::DropStaleTarget(Element* root) {
  if (state_) DropStale(*state_, root);
}

Element* DragSession::CurrentTarget() const { return state_ ? state_->target : nullptr; }

DropEffect DragSession::LastEffect() const {
  return state_ ? static_cast<DropEffect>(state_->lastEffect) : DropEffect::None;
}

// ---- The window's drags (declared in window.h).

bool Window::BeginDrag(DragPayload payload, Point start, DragGhostPainter ghost) {
  AssertWindowThread(*this);
  if (!payload.object && payload.paths.empty()) return false;
  payload.internal = true;
  if (start.x == 0.0f && start.y == 0.0f) start = pointerPosition;
  dragSession.Begin(std::move(payload), std::move(ghost), start);
  return true;
}

DropEffect Window::DragPointerMoved(Point position, std::uint32_t modifiers) {
  AssertWindowThread(*this);
  const std::shared_ptr<Element> root = Content();  // a drag operation may replace it
  dragSession.DropStaleTarget(root.get());
  return dragSession.DragOver(root.get(), position, modifiers);
}

bool Window::DragPointerReleased(Point position, std::uint32_t modifiers, bool* endedElsewhere) {
  AssertWindowThread(*this);
  const std::shared_ptr<Element> root = Content();
  return dragSession.Drop(root.get(), position, modifiers, endedElsewhere);
}

void Window::DragCaptureLost() {
  AssertWindowThread(*this);
  const std::shared_ptr<Element> root = Content();
  dragSession.Leave(root.get());
}

}  // namespace qz::ui
