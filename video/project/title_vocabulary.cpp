#include "project/title_vocabulary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pn::project {

namespace {

struct LayoutText {
  std::u16string_view name;
  std::u16string_view description;
};

constexpr std::array<LayoutText, 5> kLayoutTexts = {{
    {u"Plain", u"Large text in the middle of the frame with no treatment."},
    {u"Lower Third", u"Left-aligned text low in the frame with a shadow, for a name and role."},
    {u"Centered Card", u"Text centered on the frame, for a card between shots."},
    {u"Subtitle", u"Text low in the safe area on a dark plate that fits the words."},
    {u"Credits", u"Centered lines with loose spacing, for names and roles."},
}};

constexpr std::array<std::u16string_view, 19> kAnimationNames = {
    u"Still",     u"Type On",       u"Reveal by Unit", u"Pop",           u"Bounce",     u"Slide Up",    u"Marquee",
    u"Word Pop",  u"Word Wave",     u"Word Tumble",    u"Skew Slide",    u"Shear Snap", u"Jelly Morph", u"Cute Hop",
    u"Heartbeat", u"Rainbow Morph", u"Candy Pop",      u"Confetti Toss", u"Neon Pulse",
};

constexpr std::array<std::u16string_view, 4> kAlignNames = {u"Left", u"Center", u"Right", u"Justify"};
constexpr std::array<std::u16string_view, 3> kVerticalAlignNames = {u"Top", u"Middle", u"Bottom"};
constexpr std::array<std::u16string_view, 3> kUnitNames = {u"Character", u"Word", u"Line"};

constexpr std::array<std::string_view, 4> kEaseIds = {"linear", "out_cubic", "out_back", "in_out_cubic"};
constexpr std::array<std::string_view, 5> kOrderIds = {"forward", "reverse", "center_out", "edges_in", "shuffled"};
constexpr std::array<std::string_view, 2> kPreStateIds = {"entrance", "neutral"};
constexpr std::array<std::string_view, 2> kTimingIds = {"stagger", "marks"};
constexpr std::array<std::string_view, 4> kCadenceIds = {"pixel", "character", "word", "sentence"};
constexpr std::array<std::string_view, 4> kDirectionIds = {"left", "right", "up", "down"};

// Entry `value` of the table, or entry 0 for a value outside it.
template <typename T, std::size_t N>
T Pick(const std::array<T, N>& table, std::int32_t value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? table[static_cast<std::size_t>(value)] : table[0];
}

}  // namespace

std::u16string_view TitleLayoutName(std::int32_t kind) { return Pick(kLayoutTexts, kind).name; }

std::u16string_view TitleLayoutDescription(std::int32_t kind) { return Pick(kLayoutTexts, kind).description; }

void ApplyTitleLayout(TitleText& title, std::int32_t kind, std::int32_t frameWidth, std::int32_t frameHeight) {
  const double w = frameWidth;
  const double h = frameHeight;
  const bool plateWasOn = title.backgroundEnabled;
  const double radiusBefore = title.backgroundRadius;

  title.lineHeight = 1.2;
  // Every preset shares the 10 % side margins.
  title.boxX = 0.1 * w;
  title.boxWidth = w - 2 * (0.1 * w);
  title.align = kAlignCenter;
  title.verticalAlign = kAlignMiddle;
  title.hugText = true;
  switch (kind) {
    case kTitleLayoutLowerThird:
      title.fontSize = 0.055 * h;
      title.boxY = h - 0.1 * h - 0.14 * h;
      title.boxHeight = 0.14 * h;
      title.align = kAlignLeft;
      title.shadowEnabled = true;
      break;
    case kTitleLayoutCenteredCard:
      title.fontSize = 0.09 * h;
      title.boxY = (h - 0.3 * h) * 0.5;
      title.boxHeight = 0.3 * h;
      break;
    case kTitleLayoutSubtitle:
      title.fontSize = 0.042 * h;
      title.boxY = h - 0.1 * h - 0.12 * h;
      title.boxHeight = 0.12 * h;
      title.verticalAlign = kAlignBottom;
      title.backgroundEnabled = true;
      title.backgroundRadius = 4.0;
      break;
    case kTitleLayoutCredits:
      title.fontSize = 0.045 * h;
      title.lineHeight = 1.35;
      title.boxY = 0.1 * h;
      title.boxHeight = h - 2 * (0.1 * h);
      title.hugText = false;
      break;
    default:  // Plain, and any value outside the table
      title.fontSize = 0.06 * h;
      title.boxY = (h - 0.3 * h) * 0.5;
      title.boxHeight = 0.3 * h;
      break;
  }
  if (plateWasOn) title.backgroundRadius = radiusBefore;
}

TitleText MakeTitleText(std::int32_t kind, std::int32_t frameWidth, std::int32_t frameHeight, std::u16string text) {
  TitleText title;
  title.text = std::move(text);
  ApplyTitleLayout(title, kind, frameWidth, frameHeight);
  return title;
}

std::optional<std::int32_t> DetectTitleLayout(const TitleText& title, std::int32_t frameWidth,
                                              std::int32_t frameHeight) {
  // A NaN field never matches, because every comparison below is false.
  const auto near = [](double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; };
  for (std::int32_t kind = kTitleLayoutPlain; kind <= kTitleLayoutCredits; ++kind) {
    TitleText laid = title;
    ApplyTitleLayout(laid, kind, frameWidth, frameHeight);
    if (near(laid.boxX, title.boxX, 0.1) && near(laid.boxY, title.boxY, 0.1) &&
        near(laid.boxWidth, title.boxWidth, 0.1) && near(laid.boxHeight, title.boxHeight, 0.1) &&
        near(laid.fontSize, title.fontSize, 0.05) && near(laid.lineHeight, title.lineHeight, 0.001) &&
        laid.align == title.align && laid.verticalAlign == title.verticalAlign && laid.hugText == title.hugText) {
      return kind;
    }
  }
  return std::nullopt;
}

void TitleTextBox(const TitleText& title, std::int32_t frameWidth, std::int32_t /*frameHeight*/, double* x, double* y,
                  double* width, double* height) {
  if (x) *x = title.boxX;
  if (y) *y = title.boxY;
  if (height) *height = title.boxHeight;
  if (width) {
    const double w = frameWidth;
    *width = title.boxWidth > 0 ? title.boxWidth : w - 2 * (0.1 * w);
  }
}

void EnableHugText(TitleText& title, std::int32_t frameWidth) {
  if (title.hugText) return;
  title.hugText = true;
  if (!(title.boxWidth > 0) || frameWidth <= 0) return;
  const double w = frameWidth;
  const double margin = 0.1 * w;
  const double left = title.boxX;
  const double right = title.boxX + title.boxWidth;
  switch (title.align) {
    case kAlignCenter: {
      const double centre = (left + right) / 2;
      const double half = std::max(std::min(w - margin - centre, centre - margin), title.boxWidth / 2);
      title.boxX = centre - half;
      title.boxWidth = 2 * half;
      break;
    }
    case kAlignRight:
      title.boxX = std::min(margin, left);
      title.boxWidth = right - title.boxX;
      break;
    default:  // left, justify and any other value grow to the right
      title.boxWidth = std::max(w - margin, right) - left;
      break;
  }
}

std::u16string_view HorizontalAlignmentName(std::int32_t align) {
  return align >= 0 && align < 4 ? kAlignNames[static_cast<std::size_t>(align)] : kAlignNames[kAlignCenter];
}

std::u16string_view VerticalAlignmentName(std::int32_t verticalAlign) {
  return verticalAlign >= 0 && verticalAlign < 3 ? kVerticalAlignNames[static_cast<std::size_t>(verticalAlign)]
                                                 : kVerticalAlignNames[kAlignMiddle];
}

std::u16string_view TitleAnimationName(std::int32_t kind) { return Pick(kAnimationNames, kind); }

std::u16string_view TextUnitName(std::int32_t unit) { return Pick(kUnitNames, unit); }

std::string_view MotionEaseId(std::int32_t ease) { return Pick(kEaseIds, ease); }
std::string_view UnitOrderId(std::int32_t order) { return Pick(kOrderIds, order); }
std::string_view MotionPreStateId(std::int32_t preState) { return Pick(kPreStateIds, preState); }
std::string_view UnitTimingId(std::int32_t timing) { return Pick(kTimingIds, timing); }
std::string_view MarqueeCadenceId(std::int32_t cadence) { return Pick(kCadenceIds, cadence); }
std::string_view MarqueeDirectionId(std::int32_t direction) { return Pick(kDirectionIds, direction); }

std::string_view MarqueeAlignmentId(std::int32_t alignment) {
  if (alignment == 0) return "start";
  if (alignment == 2) return "end";
  return "center";
}

bool IsTypeOnAnimation(std::int32_t kind) { return kind == kPresetTypewriter; }

bool IsUnitAnimation(std::int32_t kind) {
  return kind == kPresetFadeUnits || (kind >= kPresetWordPop && kind <= kPresetNeonPulse);
}

bool IsWholeTitleAnimation(std::int32_t kind) { return kind >= kPresetPop && kind <= kPresetMarquee; }

bool IsMarqueeAnimation(std::int32_t kind) { return kind == kPresetMarquee; }

bool IsAdjustedTransform(const TitleUnitMotion& motion) {
  // Written as "not equal" so that a NaN counts as moved.
  return !(motion.offsetX == 0) || !(motion.offsetY == 0) || !(motion.rotation == 0) || !(motion.skewX == 0) ||
         !(motion.skewY == 0) || !(motion.colorMix == 0) || !(motion.scaleX == 1) || !(motion.scaleY == 1) ||
         !(motion.opacity == 1);
}

bool HasUnitMotion(const TitleAnimation& animation) {
  if (!animation.enabled) return false;
  if (IsUnitAnimation(animation.preset)) return true;
  return animation.preset == kPresetNone && IsAdjustedTransform(animation.motion);
}

void ClearMarqueeTiming(std::int32_t newKind, TitleAnimation& animation) {
  if (animation.preset != kPresetMarquee || newKind == kPresetMarquee) return;
  animation.begin = 0;
  animation.end = 0;
  animation.entranceDuration = 0;
}

}  // namespace pn::project
