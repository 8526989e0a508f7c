#include "video/project/caption_style_document.h"

#include <utility>

#include "video/project/document_values.h"
#include "video/project/title_document.h"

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

}  // namespace pn::project
