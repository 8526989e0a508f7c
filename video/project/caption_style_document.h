#pragma once
// The document form of a caption style (one object of the project's
// "captionStyles" array) and its key table, shared by the writer and the
// reader. The writer is pure; any thread.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/caption_looks.h"

namespace pn::project {

// Reading: members of a missing object keep the new style's defaults;
// "placement" and "highlight", when present and not null, must be objects; a
// missing "anchor" is "bottom"; "window" and "textCase" must be words when
// present, the empty word (or a value that is not text) being the first
// (ParseCaptionWindow, ParseCaptionTextCase); "runWords" is clamped into 2..8
// (ClampCaptionRunWords), 4 when missing; "comingOpacity" is clamped into
// 0..1, "spokenScale" into 0.01..10 and a negative "attack" becomes 0; "id"
// must be a valid, non-zero id; "look" is required. The style read is
// normalised (NormalizeCaptionStyle).
namespace caption_style_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kLook = "look";  // a title object
inline constexpr std::string_view kFontSizeFraction = "fontSizeFraction";
inline constexpr std::string_view kOpacity = "opacity";
inline constexpr std::string_view kPlacement = "placement";
inline constexpr std::string_view kHighlight = "highlight";  // only when not at its defaults, then whole
inline constexpr std::string_view kWindow = "window";        // only when not 0 (CaptionWindowKey)
inline constexpr std::string_view kRunWords = "runWords";    // only when not 4
inline constexpr std::string_view kTextCase = "textCase";    // only when not 0 (CaptionTextCaseKey)
// "placement" members.
inline constexpr std::string_view kAnchor = "anchor";
inline constexpr std::string_view kMarginFraction = "marginFraction";
inline constexpr std::string_view kSideMarginFraction = "sideMarginFraction";  // only when 0 or more
inline constexpr std::string_view kWidthFraction = "widthFraction";
inline constexpr std::string_view kHeightFraction = "heightFraction";
inline constexpr std::string_view kCustomX = "customX";
inline constexpr std::string_view kCustomY = "customY";
// "highlight" members.
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kSpokenFill = "spokenFill";
inline constexpr std::string_view kSaidFill = "saidFill";
inline constexpr std::string_view kComingOpacity = "comingOpacity";
inline constexpr std::string_view kSpokenScale = "spokenScale";
inline constexpr std::string_view kAttack = "attack";
}  // namespace caption_style_keys

inline constexpr std::array<std::string_view, 4> kCaptionAnchorWords = {"bottom", "top", "lowerThird", "custom"};
inline constexpr std::size_t kCaptionAnchorFallback = 0;

qz::platform::Json WriteCaptionStyleJson(const CaptionStyle& style);

// Reader: see document_values.h for the shape every reader shares.
class Project;
[[nodiscard]] bool ReadCaptionStyle(const qz::platform::Json* value, CaptionStyle* out, Project& project,
                                    std::string* error);

}  // namespace pn::project
