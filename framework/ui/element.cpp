#include "ui/element.h"

#include <algorithm>
#include <cmath>

#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/element_tree_host.h"
#include "ui/motion.h"
#include "ui/render/renderer.h"
#include "ui/theme_tokens.h"
#include "ui/window.h"

namespace qz::ui {

namespace {

float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// The marking step: OR the flags into `element`, then into each ancestor (7
// while measure travels, 6 above a measure boundary that is not the origin,
// 6 for arrange, 4 for repaint), asking the window for a redraw at each one.
// Iterative, so that deep trees cannot exhaust the stack.
void MarkStep(Element* element, std::uint32_t flags, Element* origin) {
  while (element) {
    element->dirtyFlags |= flags;
    std::uint32_t up;
    if (flags & kDirtyMeasure) {
      up = element->measureBoundary && element != origin ? kDirtyArrange | kDirtyRepaint : kDirtyAll;
    } else if (flags & kDirtyArrange) {
      up = kDirtyArrange | kDirtyRepaint;
    } else {
      up = kDirtyRepaint;
    }
    if (element->window) element->window->RequestRedraw(origin);
    element = element->parent;
    flags = up;
  }
}

// Scratch list of the fills-root children of a root being arranged, reused
// so that a steady layout allocates nothing. Used as a stack: a nested root
// arrange appends behind the outer one's entries.
std::vector<std::shared_ptr<Element>>& FillsRootScratch() {
  thread_local std::vector<std::shared_ptr<Element>> scratch;
  return scratch;
}

bool IsAncestorOrSelf(const Element* candidate, const Element* element) {
  for (const Element* e = element; e; e = e->parent) {
    if (e == candidate) return true;
  }
  return false;
}

bool SubtreeContains(const Element& root, const Element* target) {
  if (&root == target) return true;
  for (const auto& child : root.children) {
    if (child && SubtreeContains(*child, target)) return true;
  }
  return false;
}

Element* FindById(Element& element, std::u16string_view id) {
  if (element.automationId == id) return &element;
  for (const auto& child : element.children) {
    if (!child) continue;
    if (Element* found = FindById(*child, id)) return found;
  }
  return nullptr;
}

}  // namespace

Element::Element() = default;

Element::~Element() {
  if (window) ClearWindowReferences(*this, window);
  for (const auto& child : children) {
    if (!child) continue;
    child->parent = nullptr;
    if (child->window) {
      Window* previous = child->window;
      child->window = nullptr;
      for (std::size_t i = 0; i < child->children.size(); ++i) {
        if (std::shared_ptr<Element> grandchild = child->children[i]) grandchild->SetWindow(nullptr);
      }
      child->OnWindowChanged(previous);
    }
  }
}

// ---- Virtual operation defaults

Point Element::AccessibleFocusPoint() const {
  const int count = AccessibleItemCount();
  for (int i = 0; i < count; ++i) {
    if (!AccessibleItemSelected(i)) continue;
    const Rect item = AccessibleItemBounds(i);
    if (item.width > 0.0f && item.height > 0.0f) {
      const float left = std::max(item.x, bounds.x);
      const float top = std::max(item.y, bounds.y);
      const float right = std::min(item.Right(), bounds.Right());
      const float bottom = std::min(item.Bottom(), bounds.Bottom());
      if (right > left && bottom > top) return {(left + right) * 0.5f, (top + bottom) * 0.5f};
    }
    break;
  }
  return {bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f};
}

Element* Element::HitTest(Point point) {
  if (!visible || !enabled || !hitTestable || !bounds.Contains(point)) return nullptr;
  for (std::size_t i = children.size(); i-- > 0;) {
    if (!children[i]) continue;
    if (Element* hit = children[i]->HitTest(point)) return hit;
  }
  return pointerTarget ? this : nullptr;
}

bool Element::OnContextMenuKey(Point point, const ContextMenuRequest& request) { return OnContextMenu(point, request); }

int Element::CursorAtWithModifiers(Point point, std::uint32_t /*modifiers*/) { return CursorAt(point); }

std::u16string_view Element::TooltipText(Point /*point*/) { return tooltip; }

int Element::TooltipPlacement(Point /*point*/) { return tooltipPlacement; }

Size Element::MinimumSize() const { return minimumSize; }

Size Element::MeasureContent(const SizeConstraints& constraints) {
  const Insets pad = Padding();
  const float border = EffectiveBorderWidth();
  const float chromeWidth = pad.left + pad.right + 2.0f * border;
  const float chromeHeight = pad.top + pad.bottom + 2.0f * border;
  SizeConstraints child;
  child.minWidth = 0.0f;
  child.minHeight = 0.0f;
  child.maxWidth =
      constraints.maxWidth > kUnboundedLength ? kUnboundedLength : std::max(0.0f, constraints.maxWidth - chromeWidth);
  child.maxHeight = constraints.maxHeight > kUnboundedLength ? kUnboundedLength
                                                             : std::max(0.0f, constraints.maxHeight - chromeHeight);
  float widest = 0.0f;
  float total = 0.0f;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> c = children[i];
    if (!c || !c->visible) continue;
    const Size size = c->Measure(child);
    widest = std::max(widest, size.width);
    total += size.height;
  }
  return {chromeWidth + widest, chromeHeight + total};
}

void Element::OnArrange(const Rect& content) { ArrangeChildren(content); }

void Element::PaintBackground(Renderer& renderer) {
  const Color background = EffectiveBackgroundColor();
  const Color border = EffectiveBorderColor();
  const float width = EffectiveBorderWidth();
  if (background.a <= 0.001f && (width <= 0.0f || border.a <= 0.001f)) return;
  ChromePainter* painter = CurrentChromePainter();
  if (!painter) return;
  ChromeState state;
  state.rect = bounds;
  state.flags = IsEnabledInTree() ? 0 : kChromeDisabled;
  state.fill = background;
  state.stroke = border;
  state.strokeWidth = width;
  state.cornerRadius = EffectiveCornerRadius();
  state.pointerLight = pointerLight;
  painter->Paint(renderer, ChromePart::Surface, state);
}

void Element::PaintChildren(Renderer& renderer) {
  for (const auto& child : children) {
    if (child && (child->visible || child->IsHiding())) PaintElement(*child, renderer);
  }
}

void Element::ArrangeChildren(const Rect& content) {
  float y = content.y;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];  // kept alive while it runs outside code
    if (!child || !child->visible) continue;
    Size desired = child->desiredSize;
    if ((child->dirtyFlags & kDirtyMeasure) || !(desired.width > 0.0f)) {
      desired = child->Measure(SizeConstraints{0.0f, content.width, 0.0f, content.height});
    }
    const AnchorPlacement& a = child->anchors;
    if (!a.enabled) {
      child->Arrange(Rect{content.x, y, content.width, desired.height});
      y += desired.height;
      continue;
    }
    const Size anchoredMinimum = child->AnchoredMinimumSize();
    const float explicitWidth = a.width >= 0.0f ? std::max(anchoredMinimum.width, a.width) : a.width;
    const float explicitHeight = a.height >= 0.0f ? std::max(anchoredMinimum.height, a.height) : a.height;

    float x;
    float width;
    const float x0 = content.x + content.width * a.minX;
    if (a.maxX > a.minX) {
      x = x0 + a.left;
      width = (content.x + content.width * a.maxX) - a.right - x;
    } else {
      width = explicitWidth >= 0.0f ? explicitWidth : desired.width;
      x = x0 + a.left - a.right - width * a.pivotX;
    }
    float top;
    float height;
    const float y0 = content.y + content.height * a.minY;
    if (a.maxY > a.minY) {
      top = y0 + a.top;
      height = (content.y + content.height * a.maxY) - a.bottom - top;
    } else {
      height = explicitHeight >= 0.0f ? explicitHeight : desired.height;
      top = y0 + a.top - a.bottom - height * a.pivotY;
    }
    width = std::max(0.0f, width);
    height = std::max(0.0f, height);
    child->Measure(SizeConstraints::Exact(width, height));
    child->Arrange(Rect{x, top, width, height});
  }
}

// ---- Tree

void Element::AddChild(std::shared_ptr<Element> child) { InsertChild(children.size(), std::move(child)); }

void Element::InsertChild(std::size_t index, std::shared_ptr<Element> child) {
  QZ_ASSERT_THREAD(affinity_);
  if (!child || IsAncestorOrSelf(child.get(), this)) return;
  QZ_ASSERT_THREAD(child->affinity_);
  const std::shared_ptr<Element> self = weak_from_this().lock();  // outside code runs below
  if (child->parent) child->parent->RemoveChild(child.get());
  child->parent = this;
  if (child->window != window) {
    Window* previous = child->window;
    child->window = window;
    for (std::size_t i = 0; i < child->children.size(); ++i) {
      if (std::shared_ptr<Element> grandchild = child->children[i]) grandchild->SetWindow(window);
    }
    child->OnWindowChanged(previous);
  }
  // OnWindowChanged may have moved the child elsewhere; then it is not ours.
  if (child->parent == this) children.insert(children.begin() + std::min(index, children.size()), std::move(child));
  MarkStep(this, kDirtyAll, this);
}

void Element::DetachChild(Element& child) {
  if (window) ClearWindowReferences(child, window);
  ++child.detachGeneration;
  child.parent = nullptr;
  if (child.window) {
    Window* previous = child.window;
    child.window = nullptr;
    for (std::size_t i = 0; i < child.children.size(); ++i) {
      if (std::shared_ptr<Element> grandchild = child.children[i]) grandchild->SetWindow(nullptr);
    }
    child.OnWindowChanged(previous);
  }
}

void Element::RemoveChild(const Element* child) {
  QZ_ASSERT_THREAD(affinity_);
  if (!child) return;
  const auto found = std::find_if(children.begin(), children.end(),
                                  [child](const std::shared_ptr<Element>& c) { return c.get() == child; });
  if (found == children.end()) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  const std::shared_ptr<Element> kept = *found;  // alive until the callbacks are done
  DetachChild(*kept);
  // The callbacks may have changed the list; erase the entry only while it
  // is still there (and not just re-added by a callback).
  const auto listed = std::count(children.begin(), children.end(), kept);
  if (listed > (kept->parent == this ? 1 : 0)) children.erase(std::find(children.begin(), children.end(), kept));
  MarkStep(this, kDirtyAll, this);
}

void Element::RemoveAllChildren() {
  QZ_ASSERT_THREAD(affinity_);
  if (children.empty()) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  const std::vector<std::shared_ptr<Element>> visiting = children;
  for (const auto& child : visiting) {
    if (!child || child->parent != this) continue;  // moved away by an earlier callback
    DetachChild(*child);
    MarkStep(this, kDirtyAll, this);
  }
  // Children added by the callbacks stay.
  std::erase_if(children, [this](const std::shared_ptr<Element>& c) { return !c || c->parent != this; });
}

void Element::SetWindow(Window* newWindow) {
  QZ_ASSERT_THREAD(affinity_);
  if (window == newWindow) return;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  Window* previous = window;
  window = newWindow;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (std::shared_ptr<Element> child = children[i]) child->SetWindow(newWindow);
  }
  OnWindowChanged(previous);
}

Element* Element::Root() {
  Element* e = this;
  while (e->parent) e = e->parent;
  return e;
}

ElementTreeHost* Element::HostingRoot() const {
  for (const Element* e = this; e; e = e->parent) {
    if (e->host) return e->host;
  }
  return nullptr;
}

bool Element::TreeContains(const Element* element) {
  if (!element) return false;
  return SubtreeContains(*Root(), element);
}

std::shared_ptr<Element> Element::FindByAutomationId(std::u16string_view id) {
  Element* found = FindById(*this, id);
  return found ? found->weak_from_this().lock() : nullptr;
}

Renderer* Element::CurrentRenderer() const {
  if (window) return &window->renderer;
  if (ElementTreeHost* treeHost = HostingRoot()) return treeHost->HostRenderer();
  return nullptr;
}

void ClearWindowReferences(Element& element, Window* window) {
  if (!window) return;
  if (window->focusedElement == &element) window->focusedElement = nullptr;
  if (window->hoveredElement == &element) window->hoveredElement = nullptr;
  if (window->captureElement == &element) {
    window->captureElement = nullptr;
    window->captureState = 0;
  }
  if (window->regainFocusElement == &element) window->regainFocusElement = nullptr;
  for (const auto& child : element.children) {
    if (child) ClearWindowReferences(*child, window);
  }
}

// ---- Marking and state

void Element::Invalidate(std::uint32_t flags) { MarkStep(this, flags, this); }

void Element::SetVisible(bool value) {
  if (visible == value) return;
  visible = value;
  if (presentationMotion) presentationMotion->VisibilityChanged(value);
  MarkStep(this, kDirtyAll, this);
}

bool Element::IsHiding() const { return !visible && presentationMotion && presentationMotion->IsHiding(); }

bool Element::IsVisibleInTree() const {
  for (const Element* e = this; e; e = e->parent) {
    if (!e->visible) return false;
  }
  return true;
}

bool Element::IsEnabledInTree() const {
  for (const Element* e = this; e; e = e->parent) {
    if (!e->enabled) return false;
  }
  return true;
}

void Element::SetHovered(bool value) {
  if (hovered == value) return;
  hovered = value;
  // OnHoverChanged may call an owner that drops or moves this element: keep
  // it alive, and mark only while it is still where it was.
  const std::shared_ptr<Element> self = weak_from_this().lock();
  Element* parentBefore = parent;
  Window* windowBefore = window;
  OnHoverChanged(value);
  if (parent != parentBefore || window != windowBefore) return;  // the move marked what it changed
  MarkStep(this, kDirtyRepaint, this);
}

// ---- Focus and enablement (the rest of focus is in focus.cpp)

void Element::SetFocused(bool value) {
  if (focused == value) return;
  focused = value;
  // The handlers may call an owner that drops or moves this element: keep
  // it alive, and mark only while it is still where it was.
  const std::shared_ptr<Element> self = weak_from_this().lock();
  Element* parentBefore = parent;
  Window* windowBefore = window;
  if (value) {
    OnFocusGained();
    if (focused) NoteFocusArrived(*this);  // it checks the window and its focus cues
  } else {
    OnFocusLost();
  }
  if (parent != parentBefore || window != windowBefore) return;
  MarkStep(this, kDirtyRepaint, this);
}

void Element::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  const std::shared_ptr<Element> self = weak_from_this().lock();
  Element* parentBefore = parent;
  Window* windowBefore = window;
  OnEnabledChanged(value);
  if (parent != parentBefore || window != windowBefore) return;
  MarkStep(this, kDirtyRepaint, this);
}

void Element::SetEnabledWithReason(bool value, std::u16string reason) {
  if (value) {
    disabledReason.clear();
  } else {
    disabledReason = std::move(reason);
  }
  SetEnabled(value);
}

// ---- Layout

Size Element::Measure(const SizeConstraints& given) {
  if (!visible) {
    dirtyFlags &= ~kDirtyMeasure;
    desiredSize = {};
    return desiredSize;
  }
  SizeConstraints c;
  c.minWidth = FiniteOr(given.minWidth, 0.0f);
  c.minHeight = FiniteOr(given.minHeight, 0.0f);
  c.maxWidth = std::isnan(given.maxWidth) ? kDefaultMaximumLength : given.maxWidth;
  c.maxHeight = std::isnan(given.maxHeight) ? kDefaultMaximumLength : given.maxHeight;

  Size size = MeasureContent(c);
  size.width = FiniteOr(size.width, 0.0f);
  size.height = FiniteOr(size.height, 0.0f);
  if (fixedSize.width > 0.0f) size.width = fixedSize.width;
  if (fixedSize.height > 0.0f) size.height = fixedSize.height;
  const Size minimum = MinimumSize();
  float width = std::max(std::min(size.width, maximumSize.width), FiniteOr(minimum.width, 0.0f));
  float height = std::max(std::min(size.height, maximumSize.height), FiniteOr(minimum.height, 0.0f));
  width = std::max(std::min(width, c.maxWidth), c.minWidth);
  height = std::max(std::min(height, c.maxHeight), c.minHeight);
  // Margins come after the clamping: a desired size can exceed the
  // constraints by the margins.
  desiredSize = {width + margin.left + margin.right, height + margin.top + margin.bottom};
  dirtyFlags &= ~kDirtyMeasure;
  return desiredSize;
}

void Element::Arrange(const Rect& given) {
  if (!visible) {
    if (!IsHiding()) bounds = {};
    dirtyFlags &= ~kDirtyArrange;
    return;
  }
  const Rect rect{FiniteOr(given.x, 0.0f), FiniteOr(given.y, 0.0f), FiniteOr(given.width, 0.0f),
                  FiniteOr(given.height, 0.0f)};
  bounds.x = rect.x + margin.left;
  bounds.y = rect.y + margin.top;
  bounds.width = std::max(0.0f, rect.width - margin.left - margin.right);
  bounds.height = std::max(0.0f, rect.height - margin.top - margin.bottom);

  Rect content = ContentRect();
  if (respectsSafeArea) {
    Insets safe;
    if (!parent) {
      safe = safeAreaInsets;
    } else {
      const Element* root = Root();
      const Insets& r = root->safeAreaInsets;
      const float w = root->bounds.width;
      const float h = root->bounds.height;
      const Rect& b = bounds;
      safe.left = std::max(0.0f, r.left - b.x);
      safe.top = std::max(0.0f, r.top - b.y);
      safe.right = std::max(0.0f, (b.x + b.width) - (r.left + std::max(0.0f, w - r.left - r.right)));
      safe.bottom = std::max(0.0f, (b.y + b.height) - (r.top + std::max(0.0f, h - r.top - r.bottom)));
      const float availableW = std::max(0.0f, b.width);
      if (safe.left + safe.right > availableW && safe.left + safe.right > 0.0f) {
        const float k = availableW / (safe.left + safe.right);
        safe.left *= k;
        safe.right *= k;
      }
      const float availableH = std::max(0.0f, b.height);
      if (safe.top + safe.bottom > availableH && safe.top + safe.bottom > 0.0f) {
        const float k = availableH / (safe.top + safe.bottom);
        safe.top *= k;
        safe.bottom *= k;
      }
    }
    content.x += safe.left;
    content.y += safe.top;
    content.width = std::max(0.0f, content.width - safe.left - safe.right);
    content.height = std::max(0.0f, content.height - safe.top - safe.bottom);
  }

  OnArrange(content);

  if (!parent) {
    // A copy first: arranging them may change the child list.
    auto& scratch = FillsRootScratch();
    const std::size_t base = scratch.size();
    for (const auto& child : children) {
      if (child && child->fillsRoot && child->visible) scratch.push_back(child);
    }
    for (std::size_t i = base; i < scratch.size(); ++i) scratch[i]->Arrange(bounds);
    scratch.resize(base);
  }

  dirtyFlags &= ~kDirtyArrange;
  MarkStep(this, kDirtyRepaint, this);  // Arrange always repaints, moved or not
}

Insets Element::Padding() const {
  if (paddingTokens[0] < 0 && paddingTokens[2] < 0) {
    const float scale = UiScale();
    return {padding.left * scale, padding.top * scale, padding.right * scale, padding.bottom * scale};
  }
  const float horizontal = ResolveThemeMetric(paddingTokens[0], 0.0f) + ResolveThemeMetric(paddingTokens[1], 0.0f);
  const float vertical = ResolveThemeMetric(paddingTokens[2], 0.0f) + ResolveThemeMetric(paddingTokens[3], 0.0f);
  return {horizontal, vertical, horizontal, vertical};
}

Rect Element::ContentRect() const {
  const Insets pad = Padding();
  const float border = EffectiveBorderWidth();
  return Rect{bounds.x + pad.left + border, bounds.y + pad.top + border,
              std::max(0.0f, bounds.width - pad.left - pad.right - 2.0f * border),
              std::max(0.0f, bounds.height - pad.top - pad.bottom - 2.0f * border)};
}

Insets Element::RootSafeAreaInsets() { return Root()->safeAreaInsets; }

void Element::SetAnchors(const AnchorPlacement& placement) {
  if (placement == anchors) return;
  anchors = placement;
  Invalidate(kDirtyMeasure);
}

// ---- Style in use

Color Element::EffectiveBackgroundColor() const { return ResolveThemeColor(backgroundToken, backgroundColor); }

Color Element::EffectiveForegroundColor() const {
  if (foregroundToken >= 0) return ResolveThemeColor(foregroundToken, foregroundColor);
  return foregroundColor.a >= 0.0f ? foregroundColor : CurrentTheme().text;
}

Color Element::EffectiveBorderColor() const { return ResolveThemeColor(borderToken, borderColor); }

float Element::EffectiveBorderWidth() const { return ResolveThemeMetric(borderWidthToken, borderWidth); }

float Element::EffectiveCornerRadius() const { return ResolveThemeMetric(cornerRadiusToken, cornerRadius); }

float Element::EffectiveFontSize() const {
  const float size = ResolveThemeMetric(fontSizeToken, fontSize);
  return size > 0.0f ? size : CurrentTheme().fontSize;
}

float Element::FontSizeOr(float fallback) const {
  if (fontSizeToken >= 0) return ResolveThemeMetric(fontSizeToken, fallback);
  return fontSize > 0.0f ? fontSize : fallback;
}

// ---- Hit testing

Element* Element::FindElementAt(Point point) {
  if (!visible || !hitTestable || !bounds.Contains(point)) return nullptr;
  for (std::size_t i = children.size(); i-- > 0;) {
    if (!children[i]) continue;
    if (Element* found = children[i]->FindElementAt(point)) return found;
  }
  return this;
}

// ---- Painting

void PaintElement(Element& element, Renderer& renderer) {
  if (!element.visible && !element.IsHiding()) return;
  if (element.paintSuppressed || !(element.bounds.width > 0.0f) || !(element.bounds.height > 0.0f)) return;

  const Theme& theme = CurrentTheme();
  float factor = element.presentationMotion ? element.presentationMotion->PresentationOpacity() : 1.0f;
  factor *= element.opacity;
  // Dimmed once, at the topmost disabled element; its subtree inherits it.
  if (!element.enabled && (!element.parent || element.parent->IsEnabledInTree())) factor *= theme.mutedOpacity;
  renderer.PushOpacity(factor);

  float slide = 0.0f;
  if (element.slidesWithPresentation) {
    for (const Element* e = &element; e; e = e->parent) {
      if (e->presentationMotion) {
        slide = theme.motionDistance * e->presentationMotion->PresentationSlide();
        break;
      }
    }
  }
  const bool translated = slide != 0.0f && std::isfinite(slide);
  if (translated) renderer.PushTranslation(0.0f, slide);

  element.PaintBackground(renderer);
  const bool clips = element.clipsChildren;
  if (clips) renderer.PushClip(element.bounds, false);
  element.Paint(renderer);
  element.PaintChildren(renderer);
  element.PaintOverlay(renderer);
  if (clips) renderer.PopClip();
  if (translated) renderer.PopTransform();
  renderer.PopOpacity();
  element.dirtyFlags &= ~kDirtyRepaint;
}

// ---- Setters

namespace {

template <typename T>
bool Change(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

Insets FiniteInsets(const Insets& value) {
  return {FiniteOr(value.left, 0.0f), FiniteOr(value.top, 0.0f), FiniteOr(value.right, 0.0f),
          FiniteOr(value.bottom, 0.0f)};
}

Size FiniteSize(float width, float height, float fallback) {
  return {FiniteOr(width, fallback), FiniteOr(height, fallback)};
}

}  // namespace

void Element::SetPadding(const Insets& value) {
  if (Change(padding, FiniteInsets(value))) Invalidate(kDirtyMeasure);
}

void Element::SetPaddingTokens(const std::array<std::int32_t, 4>& tokens) {
  if (Change(paddingTokens, tokens)) Invalidate(kDirtyMeasure);
}

void Element::SetMargin(const Insets& value) {
  if (Change(margin, FiniteInsets(value))) Invalidate(kDirtyMeasure);
}

void Element::SetBorderWidth(float value) {
  if (Change(borderWidth, FiniteOr(value, 0.0f))) Invalidate(kDirtyMeasure);
}

void Element::SetBorderWidthToken(std::int32_t token) {
  if (Change(borderWidthToken, token)) Invalidate(kDirtyMeasure);
}

void Element::SetFixedSize(float width, float height) {
  if (Change(fixedSize, FiniteSize(width, height, 0.0f))) Invalidate(kDirtyMeasure);
}

void Element::SetMinimumSize(float width, float height) {
  if (Change(minimumSize, FiniteSize(width, height, 0.0f))) Invalidate(kDirtyMeasure);
}

void Element::SetMaximumSize(float width, float height) {
  const Size value{std::isnan(width) ? kDefaultMaximumLength : width,
                   std::isnan(height) ? kDefaultMaximumLength : height};
  if (Change(maximumSize, value)) Invalidate(kDirtyMeasure);
}

void Element::SetFlex(float grow, float shrink, float basis) {
  const FlexWeights value{FiniteOr(grow, 0.0f), FiniteOr(shrink, 0.0f), FiniteOr(basis, -1.0f)};
  if (value.grow == flex.grow && value.shrink == flex.shrink && value.basis == flex.basis) return;
  flex = value;
  Invalidate(kDirtyMeasure);
}

void Element::SetFontSize(float value) {
  if (Change(fontSize, FiniteOr(value, 0.0f))) Invalidate(kDirtyMeasure);
}

void Element::SetFontSizeToken(std::int32_t token) {
  if (Change(fontSizeToken, token)) Invalidate(kDirtyMeasure);
}

void Element::SetBold(bool value) {
  if (Change(bold, value)) Invalidate(kDirtyMeasure);
}

void Element::SetBackgroundColor(const Color& value) {
  if (Change(backgroundColor, value)) Invalidate(kDirtyRepaint);
}

void Element::SetBackgroundToken(std::int32_t token) {
  if (Change(backgroundToken, token)) Invalidate(kDirtyRepaint);
}

void Element::SetForegroundColor(const Color& value) {
  if (Change(foregroundColor, value)) Invalidate(kDirtyRepaint);
}

void Element::SetForegroundToken(std::int32_t token) {
  if (Change(foregroundToken, token)) Invalidate(kDirtyRepaint);
}

void Element::SetContrastToken(std::int32_t token) {
  if (Change(contrastToken, token)) Invalidate(kDirtyRepaint);
}

void Element::SetBorderColor(const Color& value) {
  if (Change(borderColor, value)) Invalidate(kDirtyRepaint);
}

void Element::SetBorderToken(std::int32_t token) {
  if (Change(borderToken, token)) Invalidate(kDirtyRepaint);
}

void Element::SetCornerRadius(float value) {
  if (Change(cornerRadius, FiniteOr(value, 0.0f))) Invalidate(kDirtyRepaint);
}

void Element::SetCornerRadiusToken(std::int32_t token) {
  if (Change(cornerRadiusToken, token)) Invalidate(kDirtyRepaint);
}

void Element::SetOpacity(float value) {
  if (std::isnan(value)) return;
  if (Change(opacity, std::clamp(value, 0.0f, 1.0f))) Invalidate(kDirtyRepaint);
}

void Element::SetPointerLight(bool value) {
  if (Change(pointerLight, value)) Invalidate(kDirtyRepaint);
}

void Element::SetTextAlignment(std::int32_t horizontal, std::int32_t vertical) {
  const bool changedH = Change(textAlignH, horizontal);
  const bool changedV = Change(textAlignV, vertical);
  if (changedH || changedV) Invalidate(kDirtyRepaint);
}

void Element::SetClipsChildren(bool value) {
  if (Change(clipsChildren, value)) Invalidate(kDirtyRepaint);
}

void Element::SetRespectsSafeArea(bool value) {
  if (!Change(respectsSafeArea, value)) return;
  dirtyFlags |= kDirtyArrange;
  if (parent) {
    MarkStep(parent, kDirtyArrange | kDirtyRepaint, this);
  } else if (window) {
    window->RequestRedraw(this);
  }
}

void Element::SetSafeAreaInsets(const Insets& value) {
  if (Change(safeAreaInsets, FiniteInsets(value))) Invalidate(kDirtyArrange);
}

}  // namespace qz::ui
