#pragma once
// qz::ui::Element, the base of every widget, panel, dialog and view: a node
// of a tree that owns its children, knows its parent and the window (or
// element tree host) that shows it, lays itself out in two passes (measure,
// then arrange), paints through the window's renderer and answers the
// window's pointer, key, focus, drag, accessibility, cursor and tooltip
// questions through 57 virtual operations.
//
// Everything here runs on the UI thread that owns the window. Bounds are
// absolute in the window's client area (device-independent pixels), not
// relative to the parent. Layout is lazy: setters only mark dirty flags that
// travel to the root and ask the window for a redraw; the window measures
// and arranges once per frame.
//
// Elements are always owned through std::shared_ptr (FindByAutomationId and
// the keep-alive guards around outside callbacks rely on it).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/check.h"
#include "foundation/color.h"
#include "ui/geometry.h"
#include "ui/input_events.h"

namespace qz::ui {

class Element;
class ElementTreeHost;
class Renderer;
class Window;
// Defined with drag sessions and context menus.
struct DragEvent;
struct ContextMenuRequest;
class ContextMenuBuilder;

// Dirty flags.
inline constexpr std::uint32_t kDirtyMeasure = 1;
inline constexpr std::uint32_t kDirtyArrange = 2;
inline constexpr std::uint32_t kDirtyRepaint = 4;
inline constexpr std::uint32_t kDirtyAll = 7;

// A constraint maximum above this is unbounded.
inline constexpr float kUnboundedLength = 1e8f;
// The default maximum size of an element.
inline constexpr float kDefaultMaximumLength = 1e9f;

struct SizeConstraints {
  float minWidth = 0.0f;
  float maxWidth = kDefaultMaximumLength;
  float minHeight = 0.0f;
  float maxHeight = kDefaultMaximumLength;

  static SizeConstraints Exact(float width, float height) { return {width, width, height, height}; }
};

struct Insets {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  friend bool operator==(const Insets&, const Insets&) = default;
};

// Placement inside a parent that uses the default ArrangeChildren. Anchors
// are fractions of the parent's content rectangle; where minimum and maximum
// coincide on an axis the element sits on that point by its pivot with its
// explicit (or desired) size, otherwise it stretches between them.
struct AnchorPlacement {
  float minX = 0.0f;
  float minY = 0.0f;
  float maxX = 1.0f;
  float maxY = 1.0f;
  // Added at the left/top edge, subtracted at the right/bottom edge.
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float pivotX = 0.0f;
  float pivotY = 0.0f;
  // When false the default ArrangeChildren stacks the element instead.
  bool enabled = false;
  // Used where the anchors coincide; below 0: the desired size.
  float width = -1.0f;
  float height = -1.0f;

  friend bool operator==(const AnchorPlacement&, const AnchorPlacement&) = default;
};

// Read by the stack panel; no panel reads the basis.
struct FlexWeights {
  float grow = 0.0f;
  float shrink = 1.0f;
  float basis = -1.0f;
};

// The show and hide animation attached to an element, as the element core
// sees it (the motion module's PresentationMotion implements it). The core
// reads it while it lays out, paints and hit-tests, and tells it when the
// visible flag changes.
class PresentationEffect {
 public:
  virtual ~PresentationEffect() = default;
  // Multiplies the element's paint opacity.
  virtual float PresentationOpacity() const = 0;
  // Times the theme's presentation slide distance: how far elements that
  // slide with presentation move down.
  virtual float PresentationSlide() const = 0;
  // A hide fade is running: the element, though not visible, keeps its
  // bounds and is painted, but is not hit-testable.
  virtual bool IsHiding() const = 0;
  // SetVisible changed the visible flag (already stored): start the show or
  // hide animation.
  virtual void VisibilityChanged(bool visible) = 0;
};

// Adds the panel's entries for a context menu requested at `element`.
using ContextMenuProvider = std::function<void(Element&, const ContextMenuRequest&, ContextMenuBuilder&)>;
// Asked before a chosen context-menu command runs; false cancels it.
using MenuGuard = std::function<bool()>;
using MenuContributor = std::function<MenuGuard()>;

class Element : public std::enable_shared_from_this<Element> {
 public:
  Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // ---- Virtual operations, in slot order (the order is part of the
  // contract). Slot 0: clears the window's references into the subtree and
  // releases the children (see element.cpp).
  virtual ~Element();

  // Accessibility items: parts of the element (rows, tabs, segments) that
  // accessibility presents as children.
  virtual int AccessibleItemCount() const { return 0; }
  virtual std::u16string AccessibleItemInfo(int /*index*/) const { return {}; }
  // True: the item's name is reported untranslated.
  virtual bool AccessibleItemToggled(int /*index*/) const { return false; }
  virtual Rect AccessibleItemBounds(int /*index*/) const { return {}; }
  // True when the item's visible part is more than half a pixel smaller than
  // the item.
  virtual bool AccessibleItemOffscreen(int /*index*/) const { return false; }
  virtual bool AccessibleItemSelected(int /*index*/) const { return false; }
  virtual bool AccessibleItemEnabled(int /*index*/) const { return true; }
  // The item's role code: 0 by the element's kind, 1 button, 2 tab item,
  // 3 radio button.
  virtual int AccessibleItemSelectable(int /*index*/) const { return 0; }
  virtual void InvokeAccessibleItem(int /*index*/) {}
  // Where keyboard context menus and accessibility clicks aim.
  virtual Point AccessibleFocusPoint() const;
  // Part of a drawn title bar that drags the window.
  virtual bool IsCaptionArea() const { return false; }
  // Acts as a push button.
  virtual bool IsInvokable() const { return false; }

  // The element that should receive a pointer event at a window point, or
  // null.
  virtual Element* HitTest(Point point);
  virtual bool OnPointerHover(const PointerEvent& /*event*/) { return false; }
  virtual bool OnPointerLeave() { return false; }
  virtual bool OnPointerMove(const PointerEvent& /*event*/) { return false; }
  virtual bool OnPointerDown(const PointerEvent& /*event*/) { return false; }
  virtual bool OnPointerUp(const PointerEvent& /*event*/) { return false; }
  virtual bool OnPointerWheel(const PointerEvent& /*event*/) { return false; }
  // Pointer capture was lost: drop pressed, hover and drag state.
  virtual bool OnPointerCancel() { return false; }
  virtual bool HasItemAt(Point /*point*/) const { return false; }
  virtual bool SupportsSelection() const { return false; }
  // The modifier keys changed while the element holds the pointer; true when
  // the element changed its state.
  virtual bool OnModifiersChanged(Point /*point*/, std::uint32_t /*modifiers*/) { return false; }
  virtual bool OnDoubleClick(const PointerEvent& /*event*/) { return false; }

  virtual bool OnKeyDown(const KeyEvent& /*event*/) { return false; }
  virtual bool OnKeyUp(const KeyEvent& /*event*/) { return false; }
  virtual bool OnChar(const KeyEvent& /*event*/) { return false; }
  // Takes text and input-method input now.
  virtual bool AcceptsTextInput() const { return false; }
  // Letters and digits typed while focused jump to an item, so the host
  // leaves them to the element.
  virtual bool AcceptsTypeAhead() const { return false; }
  virtual void OnFocusGained() {}
  virtual void OnFocusLost() {}
  virtual void OnEnabledChanged(bool /*enabled*/) {}
  virtual void OnHoverChanged(bool /*hovered*/) {}

  virtual bool OnDragEnter(const DragEvent& /*event*/) { return false; }
  virtual void OnDragLeave() {}
  // A drop effect: 0 none, 1 copy, 2 move, 3 link.
  virtual int OnDragOver(const DragEvent& /*event*/) { return 0; }
  virtual bool OnDrop(const DragEvent& /*event*/) { return false; }
  virtual bool OnContextMenu(Point /*point*/, const ContextMenuRequest& /*request*/) { return false; }
  // Keyboard-invoked menus; by default the same as OnContextMenu.
  virtual bool OnContextMenuKey(Point point, const ContextMenuRequest& request);
  // Cursor kinds: 0 is the window's default cursor.
  virtual int CursorAtWithModifiers(Point point, std::uint32_t modifiers);
  virtual int CursorAt(Point /*point*/) { return 0; }
  virtual std::u16string_view TooltipText(Point point);
  virtual int TooltipPlacement(Point point);
  virtual Size MinimumSize() const;
  // The minimum size the anchored placement respects.
  virtual Size AnchoredMinimumSize() const { return {}; }
  // The element was attached to or detached from a window (children are told
  // before their parents).
  virtual void OnWindowChanged(Window* /*previous*/) {}

  // Layout override points: the desired size for the constraints (default:
  // the visible children stacked vertically, plus padding and border), and
  // the placement of the content (default: ArrangeChildren).
  virtual Size MeasureContent(const SizeConstraints& constraints);
  virtual void OnArrange(const Rect& content);
  // Paint passes, called by PaintElement in this order: PaintBackground
  // (outside the clip), then Paint, PaintChildren and PaintOverlay. Painting
  // must not change the tree.
  virtual void Paint(Renderer& /*renderer*/) {}
  virtual void PaintBackground(Renderer& renderer);
  virtual void PaintOverlay(Renderer& /*renderer*/) {}
  virtual void PaintChildren(Renderer& renderer);
  // Default child placement inside the content rectangle: anchored children
  // by their anchors, the others stacked from the top.
  virtual void ArrangeChildren(const Rect& content);

  // ---- Tree
  // Appends `child` (null does nothing). A child of another parent is moved;
  // an ancestor of this element (or the element itself) is refused, since it
  // would make the tree a cycle.
  void AddChild(std::shared_ptr<Element> child);
  // As AddChild, before position min(index, child count).
  void InsertChild(std::size_t index, std::shared_ptr<Element> child);
  // Nothing when `child` is null or not a child.
  void RemoveChild(const Element* child);
  void RemoveChild(const std::shared_ptr<Element>& child) { RemoveChild(child.get()); }
  void RemoveAllChildren();
  // Gives the element and its subtree a window (or null); each element is
  // told through OnWindowChanged, children first.
  void SetWindow(Window* newWindow);
  Element* Root();
  // The host of the nearest element from here up (this one included) that
  // has one; null when none has.
  ElementTreeHost* HostingRoot() const;
  // True when `element` is this element's root or any descendant of it.
  bool TreeContains(const Element* element);
  // Depth-first, parent before children: the first element of this subtree
  // whose automation id equals `id` exactly.
  std::shared_ptr<Element> FindByAutomationId(std::u16string_view id);
  // The window's renderer, else the tree host's; null without either.
  // Widgets measure text with it outside painting.
  Renderer* CurrentRenderer() const;

  // ---- Dirty marking: ORs `flags` (kDirty*) into the element and marks
  // every ancestor (measure stops at a measure boundary), asking the window
  // for a redraw.
  void Invalidate(std::uint32_t flags);

  // ---- Visibility and state
  // With a presentation effect attached the change is animated.
  void SetVisible(bool value);
  // Not visible, but a hide fade is still running.
  bool IsHiding() const;
  bool IsVisibleInTree() const;
  bool IsEnabledInTree() const;
  // Set by the window on the elements the pointer enters and leaves.
  void SetHovered(bool value);
  // Attaches a new show and hide animation (PresentationMotion, motion.h)
  // or destroys the attached one; nothing when the state already matches.
  void SetPresentationMotion(bool enabled);

  // ---- Focus, enablement and announcements (focus.h has navigation).
  // Focus lives in the window, or, for a tree shown without one, in the
  // tree's focus host; the operations below ask the window first.
  // Asks the keeper of focus to focus this element; true when afterwards it
  // is the focused element of the same window (or host). The element stays
  // alive through handlers that remove it. False without window and host.
  bool Focus();
  // When this element holds focus, clears it and returns true; otherwise
  // false and nothing changes.
  bool ReleaseFocus();
  bool HasFocus() const;
  // The focused element of the window, else of the host, else null.
  Element* FocusedElement() const;
  // Called by the keeper of focus, never by widgets to take focus. On a
  // change: stores it, calls OnFocusGained (then starts the focus arrival
  // motion while the window shows focus cues) or OnFocusLost, and marks
  // repaint.
  void SetFocused(bool value);
  // Whether to draw a focus ring: focused, and the window (if any) shows
  // focus cues.
  bool ShowsFocusRing() const;
  // On a change: stores it, calls OnEnabledChanged and marks repaint.
  void SetEnabled(bool value);
  // Stores `reason` as the disabled reason when disabling, an empty one when
  // enabling (whether or not the flag changes), then SetEnabled.
  void SetEnabledWithReason(bool value, std::u16string reason);
  // Hands `text` to the window's announcement, else queues it on the focus
  // host. False for an empty text or without window and host.
  bool Announce(std::u16string_view text);

  // ---- Layout
  // The desired size including margins; stored in desiredSize.
  Size Measure(const SizeConstraints& constraints);
  // Places the element; `rect` includes the margins.
  void Arrange(const Rect& rect);
  // The padding in use: the own values times the UI scale, or the theme
  // metrics named by the padding tokens.
  Insets Padding() const;
  // Bounds less padding and border width, floored at 0.
  Rect ContentRect() const;
  Insets RootSafeAreaInsets();
  // Marks measure when any value differs.
  void SetAnchors(const AnchorPlacement& placement);

  // ---- Style in use (each from its theme token when set)
  Color EffectiveBackgroundColor() const;
  // The theme's text colour while the own colour is unset (alpha below 0).
  Color EffectiveForegroundColor() const;
  Color EffectiveBorderColor() const;
  float EffectiveBorderWidth() const;
  float EffectiveCornerRadius() const;
  // The theme's body size when 0 or less.
  float EffectiveFontSize() const;
  // The font size token's metric when set, else the own size when above 0,
  // else `fallback`.
  float FontSizeOr(float fallback) const;

  // ---- Hit testing and coordinates
  // The deepest visible element under a window point, whether enabled or a
  // pointer target or not (tooltips of disabled controls).
  Element* FindElementAt(Point point);
  Point ToLocal(Point point) const { return {point.x - bounds.x, point.y - bounds.y}; }
  Point ToWindow(Point point) const { return {point.x + bounds.x, point.y + bounds.y}; }

  // ---- Setters. Non-finite lengths count as 0 (maximum sizes as
  // unbounded). Layout fields mark measure, paint-only fields mark repaint,
  // and only when the value changes.
  void SetPadding(const Insets& value);
  void SetPaddingTokens(const std::array<std::int32_t, 4>& tokens);
  void SetMargin(const Insets& value);
  void SetBorderWidth(float value);
  void SetBorderWidthToken(std::int32_t token);
  void SetFixedSize(float width, float height);
  void SetMinimumSize(float width, float height);
  void SetMaximumSize(float width, float height);
  void SetFlex(float grow, float shrink, float basis);
  void SetFontSize(float value);
  void SetFontSizeToken(std::int32_t token);
  void SetBold(bool value);
  void SetBackgroundColor(const Color& value);
  void SetBackgroundToken(std::int32_t token);
  void SetForegroundColor(const Color& value);
  void SetForegroundToken(std::int32_t token);
  void SetContrastToken(std::int32_t token);
  void SetBorderColor(const Color& value);
  void SetBorderToken(std::int32_t token);
  void SetCornerRadius(float value);
  void SetCornerRadiusToken(std::int32_t token);
  // Clamped to 0..1; not-a-number is ignored.
  void SetOpacity(float value);
  void SetPointerLight(bool value);
  void SetTextAlignment(std::int32_t horizontal, std::int32_t vertical);
  void SetClipsChildren(bool value);
  // Marks the element's own arrange and its parent's arrange and repaint.
  void SetRespectsSafeArea(bool value);
  // On a root: the parts of its area that content avoids. Marks arrange.
  void SetSafeAreaInsets(const Insets& value);
  void SetAutomationId(std::u16string value) { automationId = std::move(value); }
  void SetAccessibleName(std::u16string value) { accessibleName = std::move(value); }
  // No repaint: tooltips are fetched when shown.
  void SetTooltip(std::u16string value) {
    if (value != tooltip) tooltip = std::move(value);
  }

  // ---- Data, in declared order. Fields that the setters above change are
  // best changed through them (they mark what needs redoing).
  std::function<void()> storedCallback;  // owned and destroyed, never called by the core
  MenuContributor menuContributor;
  Color backgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
  std::int32_t backgroundToken = -1;
  Color foregroundColor{0.0f, 0.0f, 0.0f, -1.0f};  // alpha below 0: unset
  std::int32_t foregroundToken = -1;
  std::int32_t contrastToken = -1;  // colour text is checked against
  Color borderColor{0.0f, 0.0f, 0.0f, 1.0f};
  std::int32_t borderToken = -1;
  float borderWidth = 0.0f;  // also insets the content on every side
  std::int32_t borderWidthToken = -1;
  float cornerRadius = 0.0f;
  std::int32_t cornerRadiusToken = -1;
  Insets padding;  // times the UI scale when used
  std::array<std::int32_t, 4> paddingTokens{-1, -1, -1, -1};
  Insets margin;  // not scaled
  bool pointerLight = false;
  float opacity = 1.0f;
  float fontSize = 0.0f;
  std::int32_t fontSizeToken = -1;
  bool bold = false;
  std::int32_t textAlignH = 0;  // 0 leading, 1 centre, 2 trailing
  std::int32_t textAlignV = 1;  // 0 top, 1 centre, 2 bottom
  AnchorPlacement anchors;
  Insets safeAreaInsets;
  bool respectsSafeArea = false;
  Size fixedSize;  // a value above 0 replaces the measured size on that axis
  Size minimumSize;
  Size maximumSize{kDefaultMaximumLength, kDefaultMaximumLength};
  FlexWeights flex;
  // A measure change below this element does not change its own size.
  bool measureBoundary = false;
  Rect bounds;       // margins excluded, window coordinates
  Size desiredSize;  // margins included
  std::uint32_t dirtyFlags = kDirtyAll;
  bool visible = true;
  bool slidesWithPresentation = false;
  std::unique_ptr<PresentationEffect> presentationMotion;
  bool enabled = true;
  bool focusable = false;
  bool hitTestable = true;
  bool pointerTarget = true;  // hit testing may return the element itself
  bool focused = false;
  bool tabStop = true;
  bool modalScope = false;
  bool hovered = false;
  bool pressed = false;
  bool clipsChildren = false;
  bool paintSuppressed = false;  // skipped (with its subtree) by the paint walk
  bool fillsRoot = false;        // a root places this child over its whole bounds
  std::u16string automationId;
  std::u16string accessibleName;
  std::u16string tooltip;
  std::int32_t tooltipPlacement = 0;
  std::u16string disabledReason;
  Element* parent = nullptr;
  ContextMenuProvider contextMenuProvider;
  // Grows each time the element is removed from a parent, so that deferred
  // work can tell that the view changed.
  std::uint64_t detachGeneration = 0;
  Window* window = nullptr;
  ElementTreeHost* host = nullptr;                 // only on the root of a hosted tree
  std::vector<std::shared_ptr<Element>> children;  // paint order

  // The thread that made the element, the UI thread of the window that shows
  // it. Changes of the tree, of the window and of focus check it.
  const ThreadAffinity& Affinity() const { return affinity_; }

 private:
  void DetachChild(Element& child);

  ThreadAffinity affinity_;
};

// Paints `element` and its subtree: opacity (presentation, own, disabled
// dimming), the presentation slide, the background, then the clipped
// content, children and overlay.
void PaintElement(Element& element, Renderer& renderer);

// Clears the window's focused, hovered, captured and regain-focus references
// to `element` and its descendants. Nothing for a null window.
void ClearWindowReferences(Element& element, Window* window);

// Checks that the caller runs on the thread of the window's content (the
// thread of the window); nothing for a window without content.
void AssertWindowThread(const Window& window);

}  // namespace qz::ui
