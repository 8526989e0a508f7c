#include "ui/scroll.h"

#include <algorithm>
#include <cmath>

#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/cursor.h"

namespace qz::ui {

namespace {

// Offsets and pending scrolls stay within what layout handles exactly
// enough.
constexpr float kOffsetLimit = 1e9f;

// The chrome painter's separator part and its axis bytes.
constexpr ChromePart kSeparatorPart = static_cast<ChromePart>(7);
constexpr std::uint8_t kAxisHorizontal = 1;
constexpr std::uint8_t kAxisVertical = 2;

Size ChromeSize(const Element& element) {
  const Insets pad = element.Padding();
  const float border = element.EffectiveBorderWidth();
  return {pad.left + pad.right + 2.0f * border, pad.top + pad.bottom + 2.0f * border};
}

float ClampOffset(float value, float maximum) {
  if (std::isnan(value)) return 0.0f;
  return std::clamp(value, 0.0f, std::max(0.0f, maximum));
}

bool IsFiniteRect(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// How far a viewport (top `v`, height `h`) scrolls to reveal a target (top
// `t`, height `s`).
float RevealDelta(float v, float h, float t, float s) {
  const float viewBottom = v + h;
  const float targetBottom = t + s;
  if (s > h) {
    // Taller than the viewport: only a target wholly outside moves in, by
    // the edge nearest to it.
    if (targetBottom <= v) return targetBottom - viewBottom;
    if (t >= viewBottom) return t - v;
    return 0.0f;
  }
  if (t < v) return t - v;
  if (targetBottom > viewBottom) return targetBottom - viewBottom;
  return 0.0f;
}

}  // namespace

// ---- ScrollViewer

ScrollViewer::ScrollViewer() : bar(std::make_shared<ScrollBar>(0)) {
  clipsChildren = true;
  bar->SetAccessibleName(u"Vertical scroll bar");
  // Cleared by the destructor: the bar may outlive the viewer.
  bar->onValueChanged = [this](float value) { BarMoved(value); };
  AddChild(bar);
}

ScrollViewer::~ScrollViewer() { bar->onValueChanged = nullptr; }

void ScrollViewer::SetContent(std::shared_ptr<Element> value) {
  RemoveAllChildren();
  pendingDelta = 0.0f;
  content = std::move(value);
  virtualized_ = dynamic_cast<VirtualizedContent*>(content.get());
  if (content) AddChild(content);
  AddChild(bar);
  Invalidate(kDirtyAll);
}

float ScrollViewer::BarSpace() const {
  const float gap = CurrentTheme().spacing8;
  return ScrollBarThickness() + (std::isfinite(gap) && gap > 0.0f ? gap : 0.0f);
}

Rect ScrollViewer::ViewportRect() const {
  Rect r = ContentRect();
  if (barShown) r.width = std::max(0.0f, r.width - BarSpace());
  return r;
}

float ScrollViewer::MaxOffsetX() const { return std::max(0.0f, contentWidth - ViewportRect().width); }

float ScrollViewer::MaxOffsetY() const { return std::max(0.0f, contentHeight - ViewportRect().height); }

void ScrollViewer::StopWheelMotion() {
  motion.SnapTo(offsetY);
  CancelFrames();
}

void ScrollViewer::ClampOffsets() {
  offsetX = ClampOffset(offsetX, MaxOffsetX());
  offsetY = ClampOffset(offsetY, MaxOffsetY());
}

void ScrollViewer::ScrollTo(float x, float y) {
  StopWheelMotion();
  if (!std::isnan(x)) offsetX = x;
  if (!std::isnan(y)) offsetY = y;
  pendingDelta = 0.0f;
  ClampOffsets();
  Invalidate(kDirtyArrange);
}

void ScrollViewer::ScrollBy(float dy) {
  if (!std::isfinite(dy) || std::fabs(dy) < 0.01f) return;
  StopWheelMotion();
  pendingDelta = std::clamp(pendingDelta + dy, -kOffsetLimit, kOffsetLimit);
  Invalidate(kDirtyMeasure | kDirtyArrange);
}

void ScrollViewer::SetScrollBarMode(int mode) {
  mode = mode == 1 ? 1 : 0;
  if (mode == barMode) return;
  barMode = mode;
  if (mode == 0) {
    barShown = true;
    bar->SetVisible(true);
  }
  Invalidate(kDirtyMeasure | kDirtyArrange);
}

void ScrollViewer::ScrollRectIntoView(const Rect& rect) {
  if (!IsFiniteRect(rect)) return;
  const Rect viewport = ViewportRect();
  const float delta = RevealDelta(viewport.y, viewport.height, rect.y, rect.height);
  if (delta != 0.0f) ScrollTo(offsetX, offsetY + delta);
}

void ScrollViewer::BarMoved(float value) {
  pendingDelta = 0.0f;
  if (std::isfinite(value)) offsetY = value;
  StopWheelMotion();
  Invalidate(kDirtyArrange | kDirtyRepaint);
}

bool ScrollViewer::OnPointerWheel(const PointerEvent& event) {
  const float maximum = MaxOffsetY();
  if (!(maximum > 0.0f)) {
    // Nothing to scroll: let an enclosing element have the wheel.
    StopWheelMotion();
    return false;
  }
  float offset = offsetY;
  const int result =
      motion.ScrollTowards(event.precise, event.wheelDeltaY, event.pixelDeltaY, kWheelStep, maximum, offset);
  if (result == kScrollAnimating) {
    RequestFrames();
  } else if (result == kScrollApplied) {
    offsetY = offset;
    Invalidate(kDirtyArrange);
  }
  return true;
}

bool ScrollViewer::AdvanceMotion(double seconds) {
  const bool running = motion.Advance(seconds);
  offsetY = motion.current;
  ClampOffsets();
  Invalidate(kDirtyArrange);
  return running;
}

bool ScrollViewer::OnPointerDown(const PointerEvent& event) {
  if (event.button != 3 || !std::isfinite(event.windowPosition.y)) return false;
  if (!(contentHeight > ViewportRect().height)) return false;
  StopWheelMotion();
  panning = true;
  panStartPointerY = event.windowPosition.y;
  panStartOffsetY = offsetY;
  pressed = true;  // keeps the pointer until the release
  return true;
}

bool ScrollViewer::OnPointerMove(const PointerEvent& event) {
  if (!panning) return false;
  if (std::isfinite(event.windowPosition.y)) {
    ScrollTo(offsetX, panStartOffsetY - (event.windowPosition.y - panStartPointerY));
  }
  return true;
}

bool ScrollViewer::OnPointerUp(const PointerEvent& /*event*/) {
  if (!panning) return false;
  panning = false;
  pressed = false;
  return true;
}

bool ScrollViewer::OnPointerCancel() {
  if (!panning) return false;
  panning = false;
  pressed = false;
  return true;
}

int ScrollViewer::CursorAt(Point /*point*/) { return panning ? kCursorGrabbing : kCursorDefault; }

Size ScrollViewer::MeasureContent(const SizeConstraints& constraints) {
  const Size chrome = ChromeSize(*this);
  float space = BarSpace();
  const bool widthUnbounded = constraints.maxWidth > kUnboundedLength;
  if (!content) {
    if (barMode == 1) space = 0.0f;
    contentWidth = 0.0f;
    contentHeight = 0.0f;
  } else if (barMode == 1) {
    const float full = widthUnbounded ? kUnboundedLength : std::max(0.0f, constraints.maxWidth - chrome.width);
    Size size = content->Measure(SizeConstraints{0.0f, full, 0.0f, kUnboundedLength});
    if (constraints.maxHeight < kUnboundedLength && size.height > constraints.maxHeight - chrome.height + 0.5f) {
      const float narrow =
          widthUnbounded ? kUnboundedLength : std::max(0.0f, constraints.maxWidth - chrome.width - space);
      size = content->Measure(SizeConstraints{0.0f, narrow, 0.0f, kUnboundedLength});
    } else {
      space = 0.0f;
    }
    contentWidth = size.width;
    contentHeight = size.height;
  } else {
    const float width = widthUnbounded ? kUnboundedLength : std::max(0.0f, constraints.maxWidth - chrome.width - space);
    const Size size = content->Measure(SizeConstraints{0.0f, width, 0.0f, kUnboundedLength});
    contentWidth = size.width;
    contentHeight = size.height;
  }
  return {constraints.maxWidth < kUnboundedLength ? constraints.maxWidth : chrome.width + contentWidth + space,
          constraints.maxHeight < kUnboundedLength ? constraints.maxHeight : chrome.height + contentHeight};
}

void ScrollViewer::OnArrange(const Rect& rect) {
  const float space = BarSpace();
  if (barMode == 1) {
    bool shown = false;
    if (content) {
      Size size = content->Measure(SizeConstraints{0.0f, std::max(0.0f, rect.width), 0.0f, kUnboundedLength});
      if (size.height > rect.height + 0.5f) {
        size = content->Measure(SizeConstraints{0.0f, std::max(0.0f, rect.width - space), 0.0f, kUnboundedLength});
      }
      contentWidth = size.width;
      contentHeight = size.height;
      shown = size.height > rect.height + 0.5f;
    } else {
      contentWidth = 0.0f;
      contentHeight = 0.0f;
    }
    barShown = shown;
    bar->SetVisible(shown);
  }
  const float viewportWidth = barShown ? std::max(0.0f, rect.width - space) : rect.width;

  if (pendingDelta != 0.0f) {
    offsetY = ClampOffset(offsetY, kOffsetLimit) + pendingDelta;
    pendingDelta = 0.0f;
    motion.SnapTo(offsetY);
  }
  offsetX = ClampOffset(offsetX, contentWidth - viewportWidth);
  offsetY = ClampOffset(offsetY, contentHeight - rect.height);

  if (content) {
    if (virtualized_) virtualized_->SetViewport(Rect{rect.x, rect.y, viewportWidth, rect.height});
    content->Arrange(Rect{rect.x - offsetX, rect.y - offsetY, viewportWidth, contentHeight});
  }

  const float thickness = ScrollBarThickness();
  bar->Measure(SizeConstraints::Exact(thickness, rect.height));
  bar->Arrange(Rect{rect.x + rect.width - thickness, rect.y, thickness, rect.height});
  bar->SetExtent(contentHeight, rect.height);
  bar->SetValue(offsetY, false);
}

// ---- Bringing elements into view

void BringIntoView(Element* element) {
  if (!element) return;
  const std::shared_ptr<Element> keep = element->weak_from_this().lock();
  Rect target = element->bounds;
  for (Element* e = element->parent; e; e = e->parent) {
    auto* viewer = dynamic_cast<ScrollViewer*>(e);
    if (!viewer) continue;
    const float before = viewer->offsetY;
    viewer->ScrollRectIntoView(target);
    // The element moves with this viewer's content at the next arrangement.
    target.y -= viewer->offsetY - before;
  }
}

void BringIntoViewUnlessHit(Element* element, std::optional<Point> point) {
  if (!element) return;
  if (point && element->bounds.Contains(*point)) return;
  BringIntoView(element);
}

// ---- ScrollArea

ScrollArea::~ScrollArea() {
  if (bar) bar->onValueChanged = nullptr;
}

void ScrollArea::Attach(Element* hostElement, int axisValue) {
  if (bar) {
    bar->onValueChanged = nullptr;
    if (bar->parent) bar->parent->RemoveChild(bar.get());
  }
  host = hostElement;
  axis = axisValue;
  bar = std::make_shared<ScrollBar>(axis == 1 ? 0 : 1);
  // Cleared by the destructor: the bar may outlive the area.
  bar->onValueChanged = [this](float value) {
    if (onScroll) onScroll(value);
  };
  if (host) host->AddChild(bar);
}

bool ScrollArea::IsScrollable() const { return bar && bar->IsScrollable(); }

Rect ScrollArea::Layout(const Rect& hostRect) {
  if (!bar) return hostRect;
  const bool scrollable = IsScrollable();
  bar->SetVisible(scrollable);
  if (!scrollable) return hostRect;
  const float t = ScrollBarThickness();
  Rect barRect;
  Rect rest = hostRect;
  if (axis == 1) {
    barRect = {hostRect.x + hostRect.width - t, hostRect.y, t, hostRect.height};
    rest.width = std::max(0.0f, hostRect.width - t);
  } else {
    barRect = {hostRect.x, hostRect.y + hostRect.height - t, hostRect.width, t};
    rest.height = std::max(0.0f, hostRect.height - t);
  }
  bar->Measure(SizeConstraints::Exact(std::max(0.0f, barRect.width), std::max(0.0f, barRect.height)));
  bar->Arrange(barRect);
  return rest;
}

Rect ScrollArea::ViewportRect(const Rect& hostRect) const {
  Rect rest = hostRect;
  rest.width = std::max(0.0f, rest.width);
  rest.height = std::max(0.0f, rest.height);
  if (!IsScrollable()) return rest;
  const float t = ScrollBarThickness();
  if (axis == 1) {
    rest.width = std::max(0.0f, rest.width - t);
  } else {
    rest.height = std::max(0.0f, rest.height - t);
  }
  return rest;
}

void ScrollArea::SetExtent(float contentLength, float viewportLength) {
  if (bar) bar->SetExtent(contentLength, viewportLength);
}

void ScrollArea::SetValue(float value, bool notify) {
  if (bar) bar->SetValue(value, notify);
}

void ScrollArea::SetLineStep(float step) {
  if (bar) bar->lineStep = std::isfinite(step) ? std::max(step, 1.0f) : 1.0f;
}

float ScrollArea::Value() const { return bar ? bar->Value() : 0.0f; }

bool ScrollArea::HitsBar(Point point) const { return IsScrollable() && bar->visible && bar->bounds.Contains(point); }

// ---- Splitter

namespace {

constexpr float kMinimumRatio = 0.05f;
constexpr float kMaximumRatio = 0.95f;

float NonNegativeOr(float value, float fallback) { return std::isfinite(value) && value >= 0.0f ? value : fallback; }

}  // namespace

Splitter::Splitter(int orientationValue) : orientation(orientationValue == 0 ? 0 : 1) {}

void Splitter::SetFirstPane(std::shared_ptr<Element> pane) {
  if (pane == firstPane) return;
  firstPane = std::move(pane);
  RemoveAllChildren();
  if (firstPane) AddChild(firstPane);
  if (secondPane) AddChild(secondPane);
}

void Splitter::SetSecondPane(std::shared_ptr<Element> pane) {
  if (pane == secondPane) return;
  secondPane = std::move(pane);
  RemoveAllChildren();
  if (firstPane) AddChild(firstPane);
  if (secondPane) AddChild(secondPane);
}

void Splitter::SetRatio(float value) {
  if (std::isnan(value)) return;
  ratio = std::clamp(value, kMinimumRatio, kMaximumRatio);
  Invalidate(kDirtyArrange);
}

Size Splitter::MeasureContent(const SizeConstraints& constraints) {
  return {constraints.maxWidth < kUnboundedLength ? constraints.maxWidth : 400.0f,
          constraints.maxHeight < kUnboundedLength ? constraints.maxHeight : 300.0f};
}

void Splitter::OnArrange(const Rect& rect) {
  handleRect = {};
  if (firstPane && secondPane) {
    const bool across = orientation == 0;  // panes side by side
    const float length = across ? rect.width : rect.height;
    const float minimum = NonNegativeOr(minPaneSize, 0.0f);
    const float thickness = NonNegativeOr(handleThickness, 0.0f);
    const float share = std::isnan(ratio) ? kMinimumRatio : std::clamp(ratio, kMinimumRatio, kMaximumRatio);
    const float first = std::max(minimum, std::min(length * share - thickness * 0.5f, length - minimum - thickness));
    const float second = std::max(0.0f, length - first - thickness);
    Rect a;
    Rect b;
    if (across) {
      handleRect = {rect.x + first, rect.y, thickness, rect.height};
      a = {rect.x, rect.y, first, rect.height};
      b = {rect.x + first + thickness, rect.y, second, rect.height};
    } else {
      handleRect = {rect.x, rect.y + first, rect.width, thickness};
      a = {rect.x, rect.y, rect.width, first};
      b = {rect.x, rect.y + first + thickness, rect.width, second};
    }
    // Held: measuring and arranging run outside code.
    const std::shared_ptr<Element> one = firstPane;
    const std::shared_ptr<Element> two = secondPane;
    one->Measure(SizeConstraints::Exact(a.width, a.height));
    one->Arrange(a);
    two->Measure(SizeConstraints::Exact(b.width, b.height));
    two->Arrange(b);
    return;
  }
  const std::shared_ptr<Element> only = firstPane ? firstPane : secondPane;
  if (!only) return;
  only->Measure(SizeConstraints::Exact(rect.width, rect.height));
  only->Arrange(rect);
}

bool Splitter::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1 || !handleRect.Contains(event.windowPosition)) return false;
  dragging = true;
  pressed = true;
  Invalidate(kDirtyRepaint);
  return true;
}

bool Splitter::OnPointerMove(const PointerEvent& event) {
  if (!dragging) return false;
  const Rect r = ContentRect();
  const bool across = orientation == 0;
  const float length = across ? r.width : r.height;
  const float pointer = across ? event.windowPosition.x : event.windowPosition.y;
  if (length > 0.0f && std::isfinite(pointer)) {
    SetRatio((pointer - (across ? r.x : r.y)) / length);
  }
  return true;
}

bool Splitter::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1 || !dragging) return false;
  dragging = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
  return true;
}

bool Splitter::OnPointerCancel() {
  // The pointer went elsewhere mid-drag: end the drag where it is.
  if (!dragging) return false;
  dragging = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
  return true;
}

int Splitter::CursorAt(Point point) {
  if (dragging || handleRect.Contains(point)) {
    return orientation == 0 ? kCursorResizeHorizontal : kCursorResizeVertical;
  }
  return kCursorArrow;
}

void Splitter::PaintOverlay(Renderer& renderer) {
  if (!firstPane || !secondPane) return;
  ChromePainter* painter = CurrentChromePainter();
  if (!painter) return;
  const Theme& theme = CurrentTheme();
  ChromeState state;
  state.rect = handleRect;
  state.flags = dragging ? kChromePressed : 0;
  // The handle of side-by-side panes is a vertical line.
  state.variant = orientation == 0 ? kAxisVertical : kAxisHorizontal;
  state.fill = dragging ? theme.accent : theme.divider;
  state.strokeWidth = 0.0f;
  painter->Paint(renderer, kSeparatorPart, state);
}

}  // namespace qz::ui
