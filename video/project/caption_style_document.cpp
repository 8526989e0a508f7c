#include "project/caption_style_document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "project/document_values.h"
#include "project/project.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;
namespace keys = caption_style_keys;

Json WritePlacement(const CaptionPlacement& placement) {
  Json object = Json::Object();
  SetMember(object, keys::kAnchor, Json(WordFor(kCaptionAnchorWords, placement.anchor, kCaptionAnchorFallback)));
  SetMember(object, keys::kMarginFraction, placement.marginFraction);
  SetMember(object, keys::kWidthFraction, placement.widthFraction);
  SetMember(object, keys::kHeightFraction, placement.heightFraction);
  SetMember(object, keys::kCustomX, placement.customX);
  SetMember(object, keys::kCustomY, placement.customY);
  // A negative side margin means "follow marginFraction" and is left out.
  if (placement.sideMarginFraction >= 0) SetMember(object, keys::kSideMarginFraction, placement.sideMarginFraction);
  return object;
}

Json WriteHighlight(const CaptionHighlight& highlight) {
  Json object = Json::Object();
  SetMember(object, keys::kEnabled, highlight.enabled);
  SetMember(object, keys::kSpokenFill, WriteColor(highlight.spokenFill));
  SetMember(object, keys::kSaidFill, WriteColor(highlight.saidFill));
  SetMember(object, keys::kComingOpacity, highlight.comingOpacity);
  SetMember(object, keys::kSpokenScale, highlight.spokenScale);
  SetMember(object, keys::kAttack, highlight.attack);
  return object;
}

}  // namespace

Json WriteCaptionStyleJson(const CaptionStyle& style) {
  Json object = Json::Object();
  SetMember(object, keys::kId, style.id);
  SetMember(object, keys::kName, Json(style.name));
  SetMember(object, keys::kLook, WriteTitleTextJson(style.look));
  SetMember(object, keys::kFontSizeFraction, style.fontSizeFraction);
  SetMember(object, keys::kOpacity, style.opacity);
  SetMember(object, keys::kPlacement, WritePlacement(style.placement));
  if (style.highlight != CaptionHighlight()) SetMember(object, keys::kHighlight, WriteHighlight(style.highlight));
  if (style.window != kCaptionWindowLine) SetMember(object, keys::kWindow, Json(CaptionWindowKey(style.window)));
  if (style.runWords != 4) SetMember(object, keys::kRunWords, static_cast<std::int64_t>(style.runWords));
  if (style.textCase != kCaptionAsWritten) SetMember(object, keys::kTextCase, Json(CaptionTextCaseKey(style.textCase)));
  return object;
}

namespace {

constexpr std::string_view kNotFinite = "A caption style contains a non-finite number.";

// The member when the object holds its key (a null value included), else
// null: Json::Member answers a shared null for a missing key too.
const Json* Present(const Json* object, std::string_view key) {
  return Json::Contains(object, key) ? Json::Member(object, key) : nullptr;
}

// The member's text when it is a string, else `fallback`.
std::string_view WordOr(const Json* member, std::string_view fallback) {
  return member && member->IsString() ? Json::StringView(member) : fallback;
}

// A number with its default; false when the stored number is not finite.
bool ReadFiniteNumber(const Json* object, std::string_view key, double* inOut) {
  const double v = Json::DoubleOr(Json::Member(object, key), *inOut);
  if (!std::isfinite(v)) return false;
  *inOut = v;
  return true;
}

// A number clamped into low..high; NaN keeps the default, an infinity is
// clamped like any other value.
double ClampedNumber(const Json* object, std::string_view key, double fallback, double low, double high) {
  const double v = Json::DoubleOr(Json::Member(object, key), fallback);
  return std::isnan(v) ? fallback : std::clamp(v, low, high);
}

bool ReadPlacement(const Json* value, CaptionPlacement* out, std::string* error) {
  if (!value || value->IsNull()) return true;  // the defaults stay
  if (!value->IsObject()) return ReportDocumentError(error, "A caption style placement must be an object.");
  CaptionPlacement placement;
  const std::optional<std::int32_t> anchor =
      ValueOfWord(kCaptionAnchorWords, WordOr(Json::Member(value, keys::kAnchor), kCaptionAnchorWords[0]));
  if (!anchor) return ReportDocumentError(error, "A caption style has an unknown placement anchor.");
  placement.anchor = *anchor;
  if (!ReadFiniteNumber(value, keys::kMarginFraction, &placement.marginFraction) ||
      !ReadFiniteNumber(value, keys::kWidthFraction, &placement.widthFraction) ||
      !ReadFiniteNumber(value, keys::kHeightFraction, &placement.heightFraction) ||
      !ReadFiniteNumber(value, keys::kCustomX, &placement.customX) ||
      !ReadFiniteNumber(value, keys::kCustomY, &placement.customY) ||
      !ReadFiniteNumber(value, keys::kSideMarginFraction, &placement.sideMarginFraction))
    return ReportDocumentError(error, kNotFinite);
  *out = placement;
  return true;
}

bool ReadHighlight(const Json* value, CaptionHighlight* out, std::string* error) {
  if (!value || value->IsNull()) return true;  // the defaults stay
  if (!value->IsObject()) return ReportDocumentError(error, "A caption style highlight must be an object.");
  CaptionHighlight highlight;
  highlight.enabled = Json::BoolOr(Json::Member(value, keys::kEnabled), false);
  // Read only when held, but then they must be colours (null included).
  if (const Json* fill = Present(value, keys::kSpokenFill)) {
    if (!ReadColor(fill, &highlight.spokenFill, error)) return false;
  }
  if (const Json* fill = Present(value, keys::kSaidFill)) {
    if (!ReadColor(fill, &highlight.saidFill, error)) return false;
  }
  highlight.comingOpacity = ClampedNumber(value, keys::kComingOpacity, highlight.comingOpacity, 0, 1);
  highlight.spokenScale = ClampedNumber(value, keys::kSpokenScale, highlight.spokenScale, 0.01, 10);
  highlight.attack = std::max<std::int64_t>(SaturatingInt64Or(Json::Member(value, keys::kAttack), highlight.attack), 0);
  *out = highlight;
  return true;
}

}  // namespace

bool ReadCaptionStyle(const Json* value, CaptionStyle* out, Project& project, std::string* error) {
  if (!out) return ReportDocumentError(error, "A caption style has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a caption style object.");
  CaptionStyle style;
  if (!ReadId(Json::Member(value, keys::kId), "caption style", &style.id, error)) return false;
  if (style.id == 0) return ReportDocumentError(error, "A caption style has no id.");
  style.name = Json::WideStringOr(Json::Member(value, keys::kName), {});
  // Required: an absent look fails like one that is not an object.
  if (!ReadTitleText(Json::Member(value, keys::kLook), &style.look, error)) return false;
  if (!ReadFiniteNumber(value, keys::kFontSizeFraction, &style.fontSizeFraction) ||
      !ReadFiniteNumber(value, keys::kOpacity, &style.opacity))
    return ReportDocumentError(error, kNotFinite);
  if (!ReadPlacement(Json::Member(value, keys::kPlacement), &style.placement, error)) return false;
  if (!ReadHighlight(Json::Member(value, keys::kHighlight), &style.highlight, error)) return false;
  // "window" and "textCase": an empty text (also null or another type) is
  // the first value; another word must be one of the table.
  if (const Json* window = Present(value, keys::kWindow)) {
    if (!ParseCaptionWindow(WordOr(window, {}), &style.window))
      return ReportDocumentError(error, "A caption style has an unknown window.");
  }
  if (const Json* runWords = Present(value, keys::kRunWords))
    style.runWords = ClampCaptionRunWords(SaturatingInt64Or(runWords, 4));
  if (const Json* textCase = Present(value, keys::kTextCase)) {
    if (!ParseCaptionTextCase(WordOr(textCase, {}), &style.textCase))
      return ReportDocumentError(error, "A caption style has an unknown text case.");
  }
  // Captions never scroll as a marquee; the run length is kept in range.
  NormalizeCaptionStyle(&style);
  project.RaiseIdCounter(style.id);
  *out = std::move(style);
  return true;
}

}  // namespace pn::project
