#pragma once
// Scrolling and splitting containers.
//
// ScrollViewer shows one content element through a viewport with a vertical
// scroll bar; it scrolls by wheel (animated through its MotionTarget), by
// dragging with the middle button and by its bar, and brings elements into
// view. ScrollArea is the smaller companion a virtualised list or tree
// embeds to get one scroll bar along one axis while it scrolls itself.
// Splitter divides its rectangle between two panes with a draggable handle.
//
// Cost: the viewer's own work per frame does not depend on its content, and
// a steady frame allocates nothing. Content that implements
// VirtualizedContent learns the visible window before every arrangement, so
// a long list measures from its row count and arranges and paints only the
// rows in view: the viewer then costs what it shows.
//
// Offsets, deltas, ratios and pointer positions that arrive from outside are
// kept finite and clamped before use.
//
// UI thread only.
#include <functional>
#include <memory>
#include <optional>

#include "ui/element.h"
#include "ui/motion.h"
#include "ui/scroll_bar.h"

namespace qz::ui {

// Implemented by scroll viewer content that realises only what is in view.
class VirtualizedContent {
 public:
  virtual ~VirtualizedContent() = default;
  // Called by the viewer just before each arrangement of the content with
  // the viewport (window coordinates, ScrollViewer::ViewportRect). The
  // content is then arranged at its full height, moved up by the offset;
  // it arranges and paints only the rows that meet `viewport`.
  virtual void SetViewport(const Rect& viewport) = 0;
};

class ScrollViewer : public Element, public MotionTarget {
 public:
  // Wheel notches scroll by this many pixels each.
  static constexpr float kWheelStep = 48.0f;

  ScrollViewer();
  ~ScrollViewer() override;

  // Replaces the content (null: none). Offsets stay and are clamped at the
  // next arrangement.
  void SetContent(std::shared_ptr<Element> value);
  // Stops the wheel motion and moves to (x, y), clamped to the scroll range
  // of the last arrangement. A coordinate that is not a number keeps its
  // offset.
  void ScrollTo(float x, float y);
  // Adds `dy` to the vertical offset at the next arrangement (and clamps it
  // there); below 0.01 in size, or not finite, nothing happens.
  void ScrollBy(float dy);
  // 0 or 1 (see barMode); mode 0 shows the bar again.
  void SetScrollBarMode(int mode);
  // The content rectangle less the bar's space while the bar shows.
  Rect ViewportRect() const;
  float MaxOffsetX() const;
  float MaxOffsetY() const;
  // Scrolls vertically by the least distance that reveals `rect` (window
  // coordinates); a rectangle taller than the viewport is only moved when it
  // lies wholly outside.
  void ScrollRectIntoView(const Rect& rect);

  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  int CursorAt(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  bool AdvanceMotion(double seconds) override;

  // State. Change it through the operations above; the arrangement
  // re-clamps the offsets in any case.
  std::shared_ptr<Element> content;
  std::shared_ptr<ScrollBar> bar;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float pendingDelta = 0.0f;
  AnimatedValue motion;  // wheel scrolling of offsetY
  bool panning = false;
  float panStartPointerY = 0.0f;
  float panStartOffsetY = 0.0f;
  float contentWidth = 0.0f;  // desired size of the content, margins included
  float contentHeight = 0.0f;
  // 0 the bar always shows and takes its space; 1 only while the content is
  // taller than the viewport. Other values count as 0.
  int barMode = 0;
  bool barShown = true;

 private:
  // Width the bar takes from the viewport while it shows: its thickness and
  // the theme's gap.
  float BarSpace() const;
  void StopWheelMotion();
  void ClampOffsets();
  void BarMoved(float value);

  VirtualizedContent* virtualized_ = nullptr;
};

// Applies ScrollRectIntoView with `element`'s bounds to every scroll viewer
// among its ancestors, nearest first (an outer viewer sees the element where
// the inner ones will have moved it). Null does nothing.
void BringIntoView(Element* element);
// As BringIntoView, except when `point` is given and lies inside the
// element's bounds (a click inside an element does not scroll it).
void BringIntoViewUnlessHit(Element* element, std::optional<Point> point);

// One scroll bar along one axis of a host element that does its own
// scrolling. Embedded in the host; neither copied nor moved.
class ScrollArea {
 public:
  ScrollArea() = default;
  ScrollArea(const ScrollArea&) = delete;
  ScrollArea& operator=(const ScrollArea&) = delete;
  ~ScrollArea();

  // Called with the new value whenever the user moves the bar.
  std::function<void(float)> onScroll;
  Element* host = nullptr;  // not owned
  std::shared_ptr<ScrollBar> bar;
  // 1 vertical (bar along the right edge), anything else horizontal (bar
  // along the bottom edge).
  int axis = 1;

  // Creates the bar and adds it as a child of `hostElement` (a bar of an
  // earlier Attach leaves its host).
  void Attach(Element* hostElement, int axisValue);
  // Shows the bar exactly while scrollable, places it and returns the
  // rectangle left for the content.
  Rect Layout(const Rect& hostRect);
  // `hostRect` less the bar's thickness while scrollable.
  Rect ViewportRect(const Rect& hostRect) const;
  void SetExtent(float contentLength, float viewportLength);
  void SetValue(float value, bool notify);
  // At least 1.
  void SetLineStep(float step);
  float Value() const;
  // The bar's content exceeds its viewport by more than half a pixel.
  bool IsScrollable() const;
  bool HitsBar(Point point) const;
};

class Splitter : public Element {
 public:
  // 0 panes side by side (vertical handle), anything else stacked.
  explicit Splitter(int orientationValue);

  void SetFirstPane(std::shared_ptr<Element> pane);
  void SetSecondPane(std::shared_ptr<Element> pane);
  // Clamped to 0.05..0.95; not a number does nothing.
  void SetRatio(float value);

  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  int CursorAt(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void PaintOverlay(Renderer& renderer) override;

  int orientation;
  std::shared_ptr<Element> firstPane;
  std::shared_ptr<Element> secondPane;
  float ratio = 0.25f;
  float minPaneSize = 120.0f;
  float handleThickness = 5.0f;
  bool dragging = false;
  Rect handleRect;  // from the last arrangement
};

}  // namespace qz::ui
