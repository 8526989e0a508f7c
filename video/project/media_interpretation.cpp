#include "project/media_interpretation.h"

#include <algorithm>
#include <string>

#include "project/document_values.h"
#include "project/sequence_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;
namespace keys = media_item_keys;

// One accepted spelling of a colour tag value.
struct NameRow {
  std::string_view name;
  std::uint8_t value;
};

// Written names first; older spellings after them.
constexpr NameRow kMatrixNames[] = {
    {"auto", 0},  {"rgb", 1}, {"bt601", 2},  {"601", 2},  {"smpte170m", 2},
    {"bt709", 3}, {"709", 3}, {"bt2020", 4}, {"2020", 4}, {"bt2020nc", 4},
};
constexpr NameRow kPrimariesNames[] = {
    {"auto", 0}, {"bt601", 1},  {"601", 1},  {"smpte170m", 1}, {"bt709", 2}, {"709", 2},
    {"srgb", 2}, {"bt2020", 3}, {"2020", 3}, {"dcip3", 4},     {"p3", 4},    {"display-p3", 4},
};
constexpr NameRow kRangeNames[] = {
    {"auto", 0}, {"limited", 1}, {"tv", 1}, {"mpeg", 1}, {"full", 2}, {"pc", 2}, {"jpeg", 2},
};
constexpr NameRow kTransferNames[] = {
    {"auto", 0}, {"srgb", 1},   {"bt1886", 2}, {"1886", 2},      {"bt709", 2}, {"gamma22", 3},
    {"2.2", 3},  {"linear", 4}, {"pq", 5},     {"smpte2084", 5}, {"hlg", 6},   {"arib-std-b67", 6},
};

template <std::size_t N>
bool ParseName(const NameRow (&rows)[N], const char* text, std::uint8_t* field) {
  if (!text || !field) return false;
  const std::string_view name(text);
  for (const NameRow& row : rows) {
    if (row.name == name) {
      *field = row.value;
      return true;
    }
  }
  return false;
}

template <std::size_t N>
std::uint8_t WordValueOr(const std::array<std::string_view, N>& words, std::string_view word, std::uint8_t current) {
  const std::optional<std::int32_t> value = ValueOfWord(words, word);
  return value ? static_cast<std::uint8_t>(*value) : current;
}

template <std::size_t N>
Json Word(const std::array<std::string_view, N>& words, std::int64_t value) {
  return Json(WordFor(words, value, 0));
}

// A member read as text with a default, parsed by `parse`; an unknown name
// leaves the field.
template <typename Parse>
void ReadName(const Json* object, const std::string& key, std::string_view fallback, std::uint8_t* field, Parse parse) {
  const std::string text = Json::StringOr(Json::Member(object, key), std::string(fallback));
  parse(text.c_str(), field);
}

}  // namespace

std::string_view ColorMatrixName(std::uint8_t value) { return WordFor(keys::kColorMatrixWords, value, 0); }
std::string_view ColorPrimariesName(std::uint8_t value) { return WordFor(keys::kColorPrimariesWords, value, 0); }
std::string_view ColorRangeName(std::uint8_t value) { return WordFor(keys::kColorRangeWords, value, 0); }
std::string_view ColorTransferName(std::uint8_t value) { return WordFor(keys::kColorTransferWords, value, 0); }

bool ParseColorMatrix(const char* text, std::uint8_t* field) { return ParseName(kMatrixNames, text, field); }
bool ParseColorPrimaries(const char* text, std::uint8_t* field) { return ParseName(kPrimariesNames, text, field); }
bool ParseColorRange(const char* text, std::uint8_t* field) { return ParseName(kRangeNames, text, field); }
bool ParseColorTransfer(const char* text, std::uint8_t* field) { return ParseName(kTransferNames, text, field); }

std::string_view BlendSpaceName(std::uint8_t value) {
  return value == 1 ? kBlendSpaceWords[1] : kBlendSpaceWords[kBlendSpaceFallback];
}

bool ParseBlendSpace(const char* text, std::uint8_t* field) {
  if (!text || !field) return false;
  const std::optional<std::int32_t> value = ValueOfWord(kBlendSpaceWords, text);
  if (!value) return false;
  *field = static_cast<std::uint8_t>(*value);
  return true;
}

void WriteMediaInterpretation(Json& mediaObject, const MediaInterpretation& interpretation) {
  Json object = Json::Object();
  SetMember(object, keys::kFrameRate, WriteRational(interpretation.frameRate));
  SetMember(object, keys::kPixelAspect, WriteRational(interpretation.pixelAspect));
  SetMember(object, keys::kFieldOrder, Word(keys::kFieldOrderWords, interpretation.fieldOrder));
  SetMember(object, keys::kAlpha, Word(keys::kAlphaWords, interpretation.alpha));
  SetMember(object, keys::kRotation, Word(keys::kRotationWords, interpretation.rotation));
  SetMember(object, keys::kAudioChannels, Word(keys::kAudioChannelWords, interpretation.audioChannels));
  SetMember(object, keys::kAudioStreamIndex, interpretation.audioStreamIndex);
  SetMember(mediaObject, keys::kInterpretation, std::move(object));
}

void ReadMediaInterpretation(const Json* mediaObject, MediaInterpretation* interpretation) {
  if (!interpretation) return;
  const Json* object = Json::Member(mediaObject, keys::kInterpretation);
  if (!object->IsObject()) return;
  MediaInterpretation& out = *interpretation;
  if (Json::Contains(object, keys::kFrameRate)) ReadOptionalRational(object, keys::kFrameRate, &out.frameRate);
  if (Json::Contains(object, keys::kPixelAspect)) ReadOptionalRational(object, keys::kPixelAspect, &out.pixelAspect);
  auto word = [object](std::string_view key) {
    return Json::StringOr(Json::Member(object, key), std::string(keys::kFieldOrderWords[0]));
  };
  out.fieldOrder = WordValueOr(keys::kFieldOrderWords, word(keys::kFieldOrder), out.fieldOrder);
  out.alpha = WordValueOr(keys::kAlphaWords, word(keys::kAlpha), out.alpha);
  out.rotation = WordValueOr(keys::kRotationWords, word(keys::kRotation), out.rotation);
  out.audioChannels = WordValueOr(keys::kAudioChannelWords, word(keys::kAudioChannels), out.audioChannels);
  if (Json::Contains(object, keys::kAudioStreamIndex)) {
    const std::int64_t index = Json::Int64Or(Json::Member(object, keys::kAudioStreamIndex), -1);
    out.audioStreamIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(index));
  }
}

void WriteColorInfo(Json& mediaObject, std::string_view prefix, const ColorInfo& info) {
  namespace c = color_info_keys;
  const std::string p(prefix);
  SetMember(mediaObject, p + std::string(c::kMatrix), Json(ColorMatrixName(info.matrix)));
  SetMember(mediaObject, p + std::string(c::kRange), Json(ColorRangeName(info.range)));
  SetMember(mediaObject, p + std::string(c::kTransfer), Json(ColorTransferName(info.transfer)));
  SetMember(mediaObject, p + std::string(c::kPrimaries), Json(ColorPrimariesName(info.primaries)));
  SetMember(mediaObject, p + std::string(c::kBitDepth),
            static_cast<std::uint64_t>(info.bitDepth == 0 ? 8 : info.bitDepth));
}

void ReadColorInfo(const Json* mediaObject, std::string_view prefix, ColorInfo* info) {
  if (!info) return;
  namespace c = color_info_keys;
  const std::string p(prefix);
  ReadName(mediaObject, p + std::string(c::kMatrix), "auto", &info->matrix, ParseColorMatrix);
  ReadName(mediaObject, p + std::string(c::kRange), "auto", &info->range, ParseColorRange);
  ReadName(mediaObject, p + std::string(c::kTransfer), "auto", &info->transfer, ParseColorTransfer);
  ReadName(mediaObject, p + std::string(c::kPrimaries), "auto", &info->primaries, ParseColorPrimaries);
  const std::uint64_t current = info->bitDepth == 0 ? 8 : info->bitDepth;
  const std::uint64_t depth = Json::UInt64Or(Json::Member(mediaObject, p + std::string(c::kBitDepth)), current);
  info->bitDepth = static_cast<std::uint8_t>(std::clamp<std::uint64_t>(depth, 1, 16));
}

}  // namespace pn::project
