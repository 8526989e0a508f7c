#include "ui/chrome_painter.h"

#include <algorithm>
#include <atomic>

#include "foundation/theme_state.h"
#include "ui/motion.h"
#include "ui/render/elevation.h"
#include "ui/render/renderer.h"
#include "ui/surface_light.h"

namespace qz::ui {

namespace {

// ---- Icons: 24 x 24 outlines stroked in white, drawn in one colour.
#define QZ_CHROME_ICON(body)                                                                          \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" " \
  "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"

constexpr const char* kCheckIcon = QZ_CHROME_ICON("<path d=\"M20 6 9 17l-5-5\"/>");
constexpr const char* kCloseIcon = QZ_CHROME_ICON("<path d=\"M18 6 6 18\"/><path d=\"m6 6 12 12\"/>");
constexpr const char* kChevronUpIcon = QZ_CHROME_ICON("<path d=\"m18 15-6-6-6 6\"/>");
constexpr const char* kChevronDownIcon = QZ_CHROME_ICON("<path d=\"m6 9 6 6 6-6\"/>");
constexpr const char* kChevronLeftIcon = QZ_CHROME_ICON("<path d=\"m15 18-6-6 6-6\"/>");
constexpr const char* kChevronRightIcon = QZ_CHROME_ICON("<path d=\"m9 18 6-6-6-6\"/>");
constexpr const char* kMinimizeIcon = QZ_CHROME_ICON("<path d=\"M5 12h14\"/>");
constexpr const char* kMaximizeIcon = QZ_CHROME_ICON("<rect width=\"18\" height=\"18\" x=\"3\" y=\"3\" rx=\"2\"/>");
constexpr const char* kRestoreIcon = QZ_CHROME_ICON(
    "<rect width=\"14\" height=\"14\" x=\"8\" y=\"8\" rx=\"2\" ry=\"2\"/>"
    "<path d=\"M4 16c-1.1 0-2-.9-2-2V4c0-1.1.9-2 2-2h10c1.1 0 2 .9 2 2\"/>");
constexpr const char* kMenuIcon = QZ_CHROME_ICON("<path d=\"M4 6h16\"/><path d=\"M4 12h16\"/><path d=\"M4 18h16\"/>");
constexpr const char* kFolderIcon = QZ_CHROME_ICON(
    "<path d=\"M20 20a2 2 0 0 0 2-2V8a2 2 0 0 0-2-2h-7.9a2 2 0 0 1-1.69-.9L9.6 3.9A2 2 0 0 0 7.93 3H4a2 2 0 0 0-2 "
    "2v13a2 2 0 0 0 2 2Z\"/>");

#undef QZ_CHROME_ICON

constexpr float kVisibleAlpha = 0.001f;
// Above this radius shapes are drawn rounded.
constexpr float kRoundedRadius = 0.5f;
// Readable glyphs on a pressed caption button.
constexpr float kMinimumContrast = 4.5f;
constexpr float kDarkHighlightLuminance = 0.18f;

// Set by SetCurrentChromePainter and ApplyThemePainter; read by every
// painting widget.
std::atomic<ChromePainter*> currentPainter{nullptr};

bool Visible(const Color& color) { return color.a > kVisibleAlpha; }

std::uint8_t PartValue(ChromePart part) { return static_cast<std::uint8_t>(part); }

Rect CentredSquare(const Rect& rect, float side) {
  return {rect.x + (rect.width - side) * 0.5f, rect.y + (rect.height - side) * 0.5f, side, side};
}

void PlainFill(Renderer& renderer, const ChromeState& state) {
  if (!Visible(state.fill)) return;
  if (state.cornerRadius > kRoundedRadius) {
    renderer.FillRoundedRect(state.rect, state.cornerRadius, state.fill);
  } else {
    renderer.FillRect(state.rect, state.fill);
  }
}

void PlainStroke(Renderer& renderer, const ChromeState& state) {
  if (!(state.strokeWidth > 0.0f) || !Visible(state.stroke)) return;
  if (state.cornerRadius > kRoundedRadius) {
    renderer.StrokeRoundedRect(state.rect, state.cornerRadius, state.stroke, state.strokeWidth);
  } else {
    renderer.StrokeRect(state.rect, state.stroke, state.strokeWidth);
  }
}

void PlainBox(Renderer& renderer, const ChromeState& state) {
  PlainFill(renderer, state);
  PlainStroke(renderer, state);
}

// Shadow (surfaces only), fill, light gradient and lit border; a plain box
// for flat requests and invisible fills.
void ElevatedBox(Renderer& renderer, ChromePart part, const ChromeState& state) {
  // Element backgrounds ask for pointer light with a flat request: that is
  // the material of element backgrounds, level 1.
  const int level = state.elevation != 0 ? state.elevation : (state.pointerLight ? 1 : 0);
  if (level == 0 || !Visible(state.fill)) {
    PlainBox(renderer, state);
    return;
  }
  const SurfaceMaterial material = SurfaceMaterialFor(level);
  const SurfaceLight light = SurfaceLightFor(state.rect, true);
  if (part == ChromePart::Surface) {
    DrawElevationShadow(renderer, state.rect, state.cornerRadius, material, light, CurrentTheme().shadow);
  }
  PlainFill(renderer, state);
  DrawElevatedFill(renderer, state.rect, state.cornerRadius, state.fill, material, light);
  DrawElevatedBorder(renderer, state.rect, state.cornerRadius, state.stroke, state.strokeWidth, material, light);
}

ChromePart ArrowForVariant(std::uint8_t variant) {
  switch (variant) {
    case 3:
      return ChromePart::ArrowUp;
    case 4:
      return ChromePart::ArrowDown;
    case 5:
      return ChromePart::ArrowLeft;
    default:
      return ChromePart::ArrowRight;
  }
}

void PaintSeparator(Renderer& renderer, const ChromeState& state) {
  const float s = state.strokeWidth;
  if (state.variant == 0 || !(s > 0.0f) || !Visible(state.stroke)) {
    PlainBox(renderer, state);
    return;
  }
  // The line lies inside the rectangle, along its edge, so that a line of
  // whole pixels stays crisp.
  const Rect& r = state.rect;
  if (state.variant == 1) {
    const float y = r.y + s * 0.5f;
    renderer.DrawLine({r.x, y}, {r.x + r.width, y}, state.stroke, s);
  } else {
    const float x = r.x + s * 0.5f;
    renderer.DrawLine({x, r.y}, {x, r.y + r.height}, state.stroke, s);
  }
}

void PaintTab(Renderer& renderer, const ChromeState& state) {
  PlainFill(renderer, state);
  const float s = state.strokeWidth;
  if (!(state.flags & kChromeCurrent) || !(s > 0.0f) || !Visible(state.stroke)) return;
  const Rect& r = state.rect;
  const float indent = std::max(0.0f, state.indent);
  const float y = state.variant == 3 ? r.y : r.y + r.height - s;
  renderer.FillRect({r.x + indent, y, std::max(0.0f, r.width - 2.0f * indent), s}, state.stroke);
}

void PaintTitleBar(Renderer& renderer, const ChromeState& state) {
  PlainFill(renderer, state);
  const Theme& theme = CurrentTheme();
  const float b = theme.borderWidth;
  const Rect& r = state.rect;
  if (state.flags & kChromeAccentBand) {
    renderer.FillRect({r.x, r.y, r.width, std::max(2.0f * b, 1.0f)}, theme.accent);
  }
  const float line = std::max(b, 1.0f);
  renderer.FillRect({r.x, r.y + r.height - line, r.width, line}, theme.divider);
}

float ContrastRatio(float luminanceA, float luminanceB) {
  const float lighter = std::max(luminanceA, luminanceB);
  const float darker = std::min(luminanceA, luminanceB);
  return (lighter + 0.05f) / (darker + 0.05f);
}

// The focus ring while its arrival motion runs: grown by the ring's
// expansion and faded in.
ChromeState FocusRingState(const ChromeState& state) {
  const FocusArrival arrival = FocusArrivalValues();
  const float o = std::clamp(arrival.scale, 0.0f, 1.0f);
  const float x = arrival.ringOffset > 0.0f ? arrival.ringOffset : 0.0f;
  if (!(o < 1.0f) && !(x > 0.0f)) return state;
  ChromeState grown = state;
  grown.rect = {state.rect.x - x, state.rect.y - x, state.rect.width + 2.0f * x, state.rect.height + 2.0f * x};
  if (grown.cornerRadius > kRoundedRadius) grown.cornerRadius += x;
  grown.fill.a *= o;
  grown.stroke.a *= o;
  return grown;
}

}  // namespace

// ---- ChromePainter

TitleBarOptions ChromePainter::TitleBarOptions() const {
  const Theme& theme = CurrentTheme();
  ::qz::ui::TitleBarOptions options;
  options.showMenuButton = true;
  options.showMinimize = true;
  options.showMaximize = true;
  options.closeAtTrailingEdge = true;
  options.titleMargin = theme.spacing12;
  const float inset = std::max(0.0f, theme.borderWidth);
  options.insetLeft = inset;
  options.insetTop = inset;
  options.insetRight = inset;
  options.insetBottom = inset;
  return options;
}

// ---- DefaultChromePainter

Rect DefaultChromePainter::Paint(Renderer& renderer, ChromePart part, const ChromeState& request) {
  const ChromeState state = part == ChromePart::FocusRing ? FocusRingState(request) : request;
  const Rect& r = state.rect;
  const std::uint8_t value = PartValue(part);

  switch (part) {
    case ChromePart::Separator:
      PaintSeparator(renderer, state);
      break;
    case ChromePart::CheckMark:
    case ChromePart::MenuCheck:
      renderer.DrawIcon(kCheckIcon, r, state.stroke);
      break;
    case ChromePart::Knob:
      if (Visible(state.fill)) renderer.FillRoundedRect(r, std::min(r.width, r.height) * 0.5f, state.fill);
      PlainStroke(renderer, state);
      break;
    case ChromePart::ArrowUp:
      renderer.DrawIcon(kChevronUpIcon, r, state.stroke);
      break;
    case ChromePart::ArrowDown:
      renderer.DrawIcon(kChevronDownIcon, r, state.stroke);
      break;
    case ChromePart::ArrowLeft:
      renderer.DrawIcon(kChevronLeftIcon, r, state.stroke);
      break;
    case ChromePart::ArrowRight:
      renderer.DrawIcon(kChevronRightIcon, r, state.stroke);
      break;
    case ChromePart::ScrollThumb:
    case ChromePart::ScrollTrack:
    case ChromePart::SliderTrack:
    case ChromePart::SliderThumb:
    case ChromePart::ProgressTrack:
    case ChromePart::ProgressFill:
    case ChromePart::TextWell:
    case ChromePart::MenuBarItem:
    case ChromePart::MenuRow:
      PlainBox(renderer, state);
      break;
    case ChromePart::Tab:
      PaintTab(renderer, state);
      break;
    case ChromePart::Caret:
      renderer.DrawLine({r.x, r.y}, {r.x, r.y + r.height}, state.fill, std::max(r.width, 1.0f));
      break;
    case ChromePart::DirectionalArrow:
    case ChromePart::SubmenuArrow:
      return Paint(renderer, ArrowForVariant(state.variant), state);
    case ChromePart::CloseGlyph:
      renderer.DrawIcon(kCloseIcon, CentredSquare(r, std::min(r.width, r.height)), state.stroke);
      break;
    case ChromePart::TitleBar:
      PaintTitleBar(renderer, state);
      break;
    case ChromePart::CaptionClose:
      PaintCaptionButton(renderer, part, state, kCloseIcon);
      break;
    case ChromePart::CaptionMinimize:
      PaintCaptionButton(renderer, part, state, kMinimizeIcon);
      break;
    case ChromePart::CaptionMaximize:
      PaintCaptionButton(renderer, part, state, kMaximizeIcon);
      break;
    case ChromePart::CaptionRestore:
      PaintCaptionButton(renderer, part, state, kRestoreIcon);
      break;
    case ChromePart::CaptionMenu:
      PaintCaptionButton(renderer, part, state, kMenuIcon);
      break;
    case ChromePart::TitleText:
    case ChromePart::Overlay:
      break;
    default:  // the boxes, the focus ring and unknown parts
      ElevatedBox(renderer, part, state);
      break;
  }

  const bool framed = value <= PartValue(ChromePart::PopupBackground) || part == ChromePart::TooltipBackground ||
                      part == ChromePart::TitleBar;
  if (!framed) return r;
  const float s = state.strokeWidth;
  return {r.x + s, r.y + s, r.width - 2.0f * s, r.height - 2.0f * s};
}

// ---- ChromePainterState

ChromePainterState::ChromePainterState() {
  auto painter = std::make_shared<DefaultChromePainter>();
  registry.push_back({"default", painter});
  current = painter;
  currentRaw = painter.get();
  currentId = "default";
  currentPainter.store(currentRaw, std::memory_order_release);
  themeListenerId = AddThemeListener([this] { ApplyThemePainter(); });
  ApplyThemePainter();
}

void ChromePainterState::ApplyThemePainter() {
  std::string id = "default";
  const std::string& themeId = CurrentThemeId();
  for (const NamedTheme& entry : ThemeCatalog()) {
    if (entry.id != themeId) continue;
    if (!entry.chromeStyle.empty()) id = entry.chromeStyle;
    break;
  }
  if (registry.empty()) return;
  const ChromePainterEntry* chosen = &registry.front();
  for (const ChromePainterEntry& entry : registry) {
    if (entry.id == id && entry.painter) {
      chosen = &entry;
      break;
    }
  }
  if (!chosen->painter) return;
  current = chosen->painter;
  currentRaw = current.get();
  currentId = chosen->id;
  currentPainter.store(currentRaw, std::memory_order_release);
}

ChromePainterState& ChromePainters() {
  // Never destroyed: painting may run during exit, and the theme listener
  // it registered must never call into a dead object.
  static ChromePainterState* state = new ChromePainterState();
  return *state;
}

ChromePainter* CurrentChromePainter() {
  ChromePainter* painter = currentPainter.load(std::memory_order_acquire);
  if (painter) return painter;
  return ChromePainters().currentRaw;
}

void SetCurrentChromePainter(ChromePainter* painter) { currentPainter.store(painter, std::memory_order_release); }

// ---- Helpers

void PaintCaptionButton(Renderer& renderer, ChromePart part, const ChromeState& state, const char* icon) {
  const Theme& theme = CurrentTheme();
  const Rect& r = state.rect;
  const float m = theme.spacing4;
  const Rect content{r.x + m, r.y + m, std::max(0.0f, r.width - 2.0f * m), std::max(0.0f, r.height - 2.0f * m)};
  const bool close = part == ChromePart::CaptionClose;
  const bool hovered = (state.flags & kChromeHovered) != 0;
  const bool pressed = (state.flags & kChromePressed) != 0;

  if (hovered || pressed) {
    Color background;
    if (close) {
      background = theme.danger;
      background.a = pressed ? 0.86f : 0.68f;
    } else {
      background = pressed ? theme.selectionBackground : theme.hoverBackground;
    }
    renderer.FillRoundedRect(content, theme.radiusSmall, background);
  }

  const float side = std::min(std::min(content.width, content.height), 0.42f * theme.rowHeight);
  const Rect glyph = CentredSquare(content, side);

  Color color = state.stroke;
  if (pressed && !close) {
    const float highlight = RelativeLuminance(theme.selectionBackground);
    const float textContrast = ContrastRatio(RelativeLuminance(theme.selectionText), highlight);
    const float strokeContrast = ContrastRatio(RelativeLuminance(state.stroke), highlight);
    const bool strokeWins = strokeContrast > textContrast;
    const float best = strokeWins ? strokeContrast : textContrast;
    if (best >= kMinimumContrast) {
      color = strokeWins ? state.stroke : theme.selectionText;
    } else if (highlight > kDarkHighlightLuminance) {
      color = {0.0f, 0.0f, 0.0f, 1.0f};
    } else {
      color = {1.0f, 1.0f, 1.0f, 1.0f};
    }
  }
  renderer.DrawIcon(icon, glyph, color);
}

void StrokeSurfaceBorder(Renderer& renderer, const Rect& rect, float radius, const Color& color, float width,
                         std::uint8_t elevation) {
  if (!CurrentChromePainter()->CustomWindowFrame()) {
    DrawElevatedBorder(renderer, rect, radius, color, width, SurfaceMaterialFor(elevation),
                       SurfaceLightFor(rect, elevation != 0));
    return;
  }
  if (!(width > 0.0f) || !Visible(color)) return;
  if (radius > kRoundedRadius) {
    renderer.StrokeRoundedRect(rect, radius, color, width);
  } else {
    renderer.StrokeRect(rect, color, width);
  }
}

void PaintFolderBadge(Renderer& renderer, const Rect& rect) {
  if (!(rect.width >= 8.0f) || !(rect.height >= 8.0f)) return;
  const Theme& theme = CurrentTheme();
  const float s = UiScale();
  const float a = std::min(0.42f * std::min(rect.width, rect.height), 18.0f * s);
  const Rect badge{rect.x + 4.0f * s, rect.y + 4.0f * s, a, a};
  Color plate = theme.scrim;
  plate.a = 0.72f;
  renderer.FillRoundedRect(badge, theme.radiusSmall, plate);
  renderer.StrokeRoundedRect(badge, theme.radiusSmall, theme.border, theme.borderWidth);
  renderer.DrawIcon(kFolderIcon, CentredSquare(badge, std::max(8.0f, a - 6.0f * s)), theme.info);
}

Rect PaintStackedCard(Renderer& renderer, const Rect& rect) {
  const Theme& theme = CurrentTheme();
  const Color surface = SurfaceColor(theme);
  const float c = 3.0f * UiScale();
  const auto card = [&](const Rect& r) {
    renderer.FillRoundedRect(r, theme.radiusSmall, surface);
    renderer.StrokeRoundedRect(r, theme.radiusSmall, theme.border, theme.borderWidth);
  };
  if (rect.width >= 4.0f * c && rect.height >= 4.0f * c) {
    card({rect.x + c, rect.y + c, rect.width - c, rect.height - c});
    const Rect front{rect.x, rect.y, rect.width - c, rect.height - c};
    card(front);
    return front;
  }
  card(rect);
  return rect;
}

}  // namespace qz::ui
