#pragma once
// A media item's interpretation overrides ("interpretation") and its two
// sets of colour tags ("color..." as found in the file, "colorOverride..."
// as the user sets them), both directions, plus the colour and blend-space
// name tables.
//
// These readers never fail: an absent member, a member of another kind or a
// name outside its table leaves the field as it was or gives its default, so
// a media item is never refused for its interpretation or colour tags. Pure
// functions; any thread.
#include <cstdint>
#include <string_view>

#include "foundation/json.h"
#include "project/media_item.h"

namespace pn::project {

// Key prefixes of the two colour tag sets and the suffixes after them
// ("colorMatrix", "colorOverrideBitDepth", ...).
namespace color_info_keys {
inline constexpr std::string_view kFilePrefix = "color";
inline constexpr std::string_view kOverridePrefix = "colorOverride";
inline constexpr std::string_view kMatrix = "Matrix";
inline constexpr std::string_view kRange = "Range";
inline constexpr std::string_view kTransfer = "Transfer";
inline constexpr std::string_view kPrimaries = "Primaries";
inline constexpr std::string_view kBitDepth = "BitDepth";
}  // namespace color_info_keys

// Written names (a value outside a table is written "auto").
std::string_view ColorMatrixName(std::uint8_t value);
std::string_view ColorPrimariesName(std::uint8_t value);
std::string_view ColorRangeName(std::uint8_t value);
std::string_view ColorTransferName(std::uint8_t value);

// Parse a written name or one of its older spellings ("smpte170m",
// "display-p3", "tv", "arib-std-b67", ...), exactly (case included). False,
// leaving `field` alone, for a null text or a text in no row.
[[nodiscard]] bool ParseColorMatrix(const char* text, std::uint8_t* field);
[[nodiscard]] bool ParseColorPrimaries(const char* text, std::uint8_t* field);
[[nodiscard]] bool ParseColorRange(const char* text, std::uint8_t* field);
[[nodiscard]] bool ParseColorTransfer(const char* text, std::uint8_t* field);

// A sequence's blend space: 1 "gamma", anything else "linear"; parsing takes
// exactly those two texts.
std::string_view BlendSpaceName(std::uint8_t value);
[[nodiscard]] bool ParseBlendSpace(const char* text, std::uint8_t* field);

// Adds "interpretation" to the media item object: all seven members, the
// defaults included; a name outside its table is written "source".
void WriteMediaInterpretation(qz::platform::Json& mediaObject, const MediaInterpretation& interpretation);
// Reads "interpretation" of the media item object into `interpretation`
// (nothing changes when it is not an object): a rational replaces its field
// only when it reads; a name member absent or not text sets "source", an
// unknown name leaves the field; "audioStreamIndex", when present, is stored
// in 32 bits (-1 when it is not a number).
void ReadMediaInterpretation(const qz::platform::Json* mediaObject, MediaInterpretation* interpretation);

// Sets prefix + "Matrix", "Range", "Transfer", "Primaries" (written names)
// and prefix + "BitDepth" (unsigned; 8 for a held 0).
void WriteColorInfo(qz::platform::Json& mediaObject, std::string_view prefix, const ColorInfo& info);
// Reads the same members: a name absent or not text sets "auto", an unknown
// name leaves the field; the bit depth (default: the current one, 8 for 0)
// is clamped to 1..16.
void ReadColorInfo(const qz::platform::Json* mediaObject, std::string_view prefix, ColorInfo* info);

}  // namespace pn::project
