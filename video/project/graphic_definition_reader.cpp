// Reading one graphic definition object of the project document. Reading
// checks JSON types, ranges the record cannot hold and the form of each
// member; the rules about meaning are GraphicDefinition::Validate, which runs
// once the whole record is read and whose failure refuses the definition.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "project/document_values.h"
#include "project/graphic_document.h"
#include "project/graphic_validation.h"

namespace pn::project {
namespace {

using qz::platform::Json;

const Json* Get(const Json* object, std::string_view key) { return Json::Member(object, key); }

std::string Text(const Json* object, std::string_view key) { return Json::StringOr(Get(object, key), {}); }
std::u16string WideText(const Json* object, std::string_view key) { return Json::WideStringOr(Get(object, key), {}); }
// Integers: a signed or unsigned integer (up to 2^63-1), a double rounded
// half away from zero, a boolean as 0 or 1; anything else the default.
std::int64_t Integer(const Json* object, std::string_view key, std::int64_t fallback = 0) {
  return Json::Int64Or(Get(object, key), fallback);
}
double Number(const Json* object, std::string_view key, double fallback) {
  return Json::DoubleOr(Get(object, key), fallback);
}

bool ReadFont(const Json* value, GraphicFontAsset* out, std::string* error) {
  namespace keys = graphic_font_keys;
  const Json* scripts = Get(value, keys::kSupportedScripts);
  if (!value || !value->IsObject() || !scripts || !scripts->IsArray())
    return ReportDocumentError(error, "A Graphic font asset is invalid.");
  GraphicFontAsset font;
  font.id = Text(value, keys::kId);
  font.family = WideText(value, keys::kFamily);
  font.assetPath = Text(value, keys::kAssetPath);
  font.sha256 = Text(value, keys::kSha256);
  font.licenseId = Text(value, keys::kLicenseId);
  font.copyright = Text(value, keys::kCopyright);
  font.sourceUrl = Text(value, keys::kSourceUrl);
  for (const Json& script : Json::Elements(scripts)) font.supportedScripts.push_back(Json::StringOr(&script, {}));
  *out = std::move(font);
  return true;
}

bool ReadSoundCue(const Json* value, GraphicSoundCue* out, std::string* error) {
  namespace keys = graphic_sound_keys;
  if (!value || !value->IsObject()) return ReportDocumentError(error, "A Graphic sound cue is invalid.");
  GraphicSoundCue cue;
  cue.id = Text(value, keys::kId);
  cue.soundId = Text(value, keys::kSoundId);
  cue.parameterId = Text(value, keys::kParameterId);
  cue.name = WideText(value, keys::kName);
  cue.eventTime = Integer(value, keys::kEventTime);
  cue.gainDb = Number(value, keys::kGainDb, 0);
  *out = std::move(cue);
  return true;
}

bool ReadParameter(const Json* value, GraphicParameterDefinition* out, std::string* error) {
  namespace keys = graphic_parameter_keys;
  const Json* choices = Get(value, keys::kChoices);
  if (!value || !value->IsObject() || !choices || !choices->IsArray())
    return ReportDocumentError(error, "A Graphic parameter definition is invalid.");
  GraphicParameterDefinition parameter;
  parameter.id = Text(value, keys::kId);
  parameter.label = WideText(value, keys::kLabel);
  parameter.detail = WideText(value, keys::kDetail);
  parameter.group = WideText(value, keys::kGroup);
  if (!ParseGraphicParameterType(Json::StringView(Get(value, keys::kType)), &parameter.type))
    return ReportDocumentError(error, "A Graphic parameter definition is invalid.");
  // The value's own "type" is read by the value reader; the definition check
  // compares the two.
  if (!ReadGraphicParameterValue(Get(value, keys::kDefaultValue), &parameter.defaultValue, error)) return false;
  parameter.minimum = Number(value, keys::kMinimum, 0);
  parameter.maximum = Number(value, keys::kMaximum, 1);
  parameter.keyframable = Json::BoolOr(Get(value, keys::kKeyframable), false);
  for (const Json& choice : Json::Elements(choices)) parameter.choices.push_back(Json::WideStringOr(&choice, {}));
  *out = std::move(parameter);
  return true;
}

bool ReadBinding(const Json* value, GraphicBinding* out, std::string* error) {
  namespace keys = graphic_binding_keys;
  if (!value || !value->IsObject()) return ReportDocumentError(error, "A Graphic parameter binding is invalid.");
  GraphicBinding binding;
  binding.parameterId = Text(value, keys::kParameterId);
  binding.nodeId = Text(value, keys::kNodeId);
  binding.property = Text(value, keys::kProperty);
  binding.scale = Number(value, keys::kScale, 1);
  binding.offset = Number(value, keys::kOffset, 0);
  *out = std::move(binding);
  return true;
}

bool ReadLabel(const Json* value, GraphicLabel* out, std::string* error) {
  namespace keys = graphic_label_keys;
  if (!value || !value->IsObject() || !Json::IsNumber(Get(value, keys::kTime)))
    return ReportDocumentError(error, "A Graphic label is invalid.");
  out->name = WideText(value, keys::kName);
  out->time = Integer(value, keys::kTime);
  return true;
}

// Reads every element of an array with `read`, appending; the first failure
// ends the read.
template <class T, class Reader>
bool ReadEach(const Json* array, std::vector<T>* out, std::string* error, Reader read) {
  for (const Json& element : Json::Elements(array)) {
    T item;
    if (!read(&element, &item, error)) return false;
    out->push_back(std::move(item));
  }
  return true;
}

bool IsArray(const Json* value) { return value && value->IsArray(); }

// The member when the object holds the key (even with a null value); null
// when the key is absent.
const Json* Present(const Json* object, std::string_view key) {
  return Json::Contains(object, key) ? Json::Member(object, key) : nullptr;
}

}  // namespace

bool ParseGraphicFit(std::string_view text, std::int32_t* out) {
  const std::optional<std::int32_t> value = ValueOfWord(kGraphicFitWords, text);
  if (!value || !out) return false;
  *out = *value;
  return true;
}

bool ParseGraphicFitAnchor(std::string_view text, std::int32_t* out) {
  const std::optional<std::int32_t> value = ValueOfWord(kGraphicAnchorWords, text);
  if (!value || !out) return false;
  *out = *value;
  return true;
}

bool ReadGraphicDefinition(const Json* value, GraphicDefinition* out, std::string* error) {
  namespace keys = graphic_definition_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a Graphic definition object.");
  GraphicDefinition definition;

  if (!ReadId(Get(value, keys::kId), "Graphic definition", &definition.id, error)) return false;
  definition.presetId = Text(value, keys::kPresetId);
  const std::int64_t presetVersion = Integer(value, keys::kPresetVersion);
  if (presetVersion < 0 || presetVersion > std::numeric_limits<std::uint32_t>::max())
    return ReportDocumentError(error,
                               "A Graphic definition has a preset version outside the range a project can hold.");
  definition.presetVersion = static_cast<std::uint32_t>(presetVersion);  // 0 when absent: the check refuses it
  definition.sourceHash = Text(value, keys::kSourceHash);
  definition.name = WideText(value, keys::kName);
  definition.description = WideText(value, keys::kDescription);
  definition.category = WideText(value, keys::kCategory);

  const std::int64_t width = Integer(value, keys::kCanvasWidth);
  const std::int64_t height = Integer(value, keys::kCanvasHeight);
  if (width < 1 || width > kMaxGraphicCanvasSide || height < 1 || height > kMaxGraphicCanvasSide)
    return ReportDocumentError(error, "A Graphic definition has invalid canvas dimensions.");
  definition.canvasWidth = static_cast<std::int32_t>(width);
  definition.canvasHeight = static_cast<std::int32_t>(height);

  // Unknown words and other types keep fit and center, without an error.
  static_cast<void>(ParseGraphicFit(Json::StringView(Get(value, keys::kFit)), &definition.fit));
  static_cast<void>(ParseGraphicFitAnchor(Json::StringView(Get(value, keys::kFitAnchor)), &definition.fitAnchor));

  definition.defaultDuration = Integer(value, keys::kDefaultDuration);
  definition.introDuration = Integer(value, keys::kIntroDuration);
  definition.outroDuration = Integer(value, keys::kOutroDuration);

  const Json* fonts = Get(value, keys::kFonts);
  const Json* parameters = Get(value, keys::kParameters);
  const Json* bindings = Get(value, keys::kBindings);
  const Json* nodes = Get(value, keys::kNodes);
  if (!IsArray(fonts) || !IsArray(parameters) || !IsArray(bindings) || !IsArray(nodes))
    return ReportDocumentError(error, "A Graphic definition is missing a required collection.");

  if (!ReadEach(fonts, &definition.fonts, error, ReadFont)) return false;
  // Sound cues are optional: anything but an array means none.
  if (const Json* sounds = Get(value, keys::kSounds); IsArray(sounds)) {
    if (!ReadEach(sounds, &definition.sounds, error, ReadSoundCue)) return false;
  }
  if (!ReadEach(parameters, &definition.parameters, error, ReadParameter)) return false;
  if (!ReadEach(bindings, &definition.bindings, error, ReadBinding)) return false;
  // Document order is kept; the check requires parents before children.
  if (!ReadEach(nodes, &definition.nodes, error, ReadGraphicNode)) return false;

  if (const Json* rate = Present(value, keys::kFrameRate)) {
    if (!ReadRational(rate, &definition.frameRate, error)) return false;
  }
  if (const Json* quantize = Present(value, keys::kFrameQuantize)) {
    if (!quantize->IsBool()) return ReportDocumentError(error, "A Graphic frame quantize flag is invalid.");
    definition.frameQuantize = Json::BoolOr(quantize, false);
  }
  if (const Json* stage = Present(value, keys::kStageColor)) {
    if (!ReadColor(stage, &definition.stageColor, error)) return false;
  }
  if (const Json* labels = Present(value, keys::kLabels)) {
    if (!labels->IsArray()) return ReportDocumentError(error, "Graphic labels must be an array.");
    if (!ReadEach(labels, &definition.labels, error, ReadLabel)) return false;
  }
  if (const Json* authoring = Present(value, keys::kAuthoring)) {
    if (!ReadGraphicAuthoring(authoring, &definition.authoring, error)) return false;
  }

  if (!definition.Validate(error)) return false;
  *out = std::move(definition);
  return true;
}

}  // namespace pn::project
