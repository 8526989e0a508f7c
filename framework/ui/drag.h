#pragma once
// Drag and drop over an element tree. Every drag, whether an element starts
// it or it arrives from the desktop, runs through one DragSession (each
// window and each element tree host owns one): the session keeps what is
// dragged, finds the element under the pointer that accepts it, keeps that
// element as the drop target while the pointer moves, sends the element
// drag operations (OnDragEnter, OnDragOver, OnDragLeave, OnDrop) in a fixed
// order and paints the drag ghost. Also the small helpers drag gestures use:
// the drag threshold, the rectangle spanned by two points and the marquee
// painter (the edge auto-scroll step is Rect::AutoScrollDelta).
//
// UI thread only. Elements may end the session, or begin a new one on it,
// from inside any drag operation: the operation in progress then stops at
// its next check and leaves the new session alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/geometry.h"

namespace qz::ui {

class Element;
class Renderer;

// What a drop would do; the answer of Element::OnDragOver (as an int).
enum class DropEffect : std::int32_t { None = 0, Copy = 1, Move = 2, Link = 3 };

// What a drag carries. Moved into the session when the drag begins.
struct DragPayload {
  // The kind of data, chosen by the drag source ("files" for a drag from
  // the desktop); compared byte for byte.
  std::string format;
  // The dragged object of an in-program drag; null for a drag from outside.
  std::shared_ptr<void> object;
  std::vector<std::u16string> paths;
  // The drag began inside the program.
  bool internal = false;
};

// Handed (by const reference) to the element drag operations.
struct DragEvent {
  Point position;  // DIPs, window coordinates
  // The session's payload; valid for the duration of the call only.
  const DragPayload* payload = nullptr;
  std::uint32_t modifiers = 0;  // 1 Ctrl, 2 Shift, 4 Alt
};

// Paints the drag ghost at the drag position; may be empty.
using DragGhostPainter = std::function<void(Renderer&, Point)>;

// True when b lies strictly farther than `distance` from a. Callers pass a
// few DIPs times the UI scale.
bool ExceedsDragThreshold(Point a, Point b, float distance);

// The rectangle with corners a and b (non-negative width and height).
Rect RectFromPoints(Point a, Point b);

// The rubber band of a marquee selection over `rect`: a faint highlight
// fill, a dark outline and light dashes that crawl as frames are painted
// (their phase follows the steady clock). Nothing for an empty or
// non-finite rectangle.
void PaintMarquee(Renderer& renderer, const Rect& rect);

class DragSession {
 public:
  struct State;

  DragSession() = default;
  DragSession(const DragSession&) = delete;
  DragSession& operator=(const DragSession&) = delete;
  // Ends a running session (no drag operation is sent).
  ~DragSession();

  // Ends a running session without telling its target, then starts a new
  // one at `start` with no target.
  void Begin(DragPayload payload, DragGhostPainter ghost, Point start);
  bool IsActive() const;

  // `root` is the root of the tree the session works on (may be null: then
  // nothing is found). Positions that are not finite keep the last one;
  // coordinates are clamped to ±1e6 DIPs.

  // The pointer moved: finds and keeps the drop target and answers its
  // effect (None without a session, a target, or when the session ended
  // during the search).
  DropEffect DragOver(Element* root, Point position, std::uint32_t modifiers);
  // The button was released: the target (found as in DragOver) receives
  // OnDrop, then OnDragLeave, and the session ends. Answers whether the
  // target handled the drop. `endedElsewhere` (optional) is set when an
  // element ended or replaced the session meanwhile: the caller then does
  // nothing more for this drop.
  bool Drop(Element* root, Point position, std::uint32_t modifiers, bool* endedElsewhere = nullptr);
  // The drag left (capture lost, the desktop's drag left the window): the
  // session ends and the target receives OnDragLeave.
  void Leave(Element* root);
  // Ends the session without sending a drag operation.
  void End();

  // The session's position, or the last one when no session runs.
  Point Position() const;
  // The session's payload, or a shared empty payload.
  const DragPayload& Payload() const;
  // Calls the ghost painter, when there is one, with the drag position.
  void PaintGhost(Renderer& renderer) const;
  // Forgets a target that was destroyed or moved out of `root`'s tree; it
  // receives nothing.
  void DropStaleTarget(Element* root);
  Element* CurrentTarget() const;
  DropEffect LastEffect() const;
  // Grows by one on every Begin: owners compare it around calls that may
  // re-enter to notice that another drag began meanwhile.
  std::uint64_t SessionsBegun() const { return sessionsBegun_; }

 private:
  std::shared_ptr<State> state_;
  Point lastPosition_;
  std::uint64_t sessionsBegun_ = 0;
};

}  // namespace qz::ui
