#include "project/mask.h"

#include <algorithm>
#include <charconv>

namespace pn::project {
namespace {

// "<word> <id>/" as UTF-16, the id in decimal.
std::u16string PathPrefix(std::u16string_view word, std::uint64_t id) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  std::u16string out(word);
  out += u' ';
  for (const char* c = digits; c != end; ++c) out += static_cast<char16_t>(*c);
  out += u'/';
  return out;
}

// The contour whose "Contour <id>/" prefix starts the path; `rest` gets what
// follows the prefix.
template <class MaskT>
auto* ContourOfPath(MaskT& mask, std::u16string_view path, std::u16string_view* rest) {
  for (auto& contour : mask.contours) {
    const std::u16string prefix = PathPrefix(u"Contour", contour.id);
    if (path.starts_with(prefix)) {
      *rest = path.substr(prefix.size());
      return &contour;
    }
  }
  decltype(&mask.contours[0]) none = nullptr;
  return none;
}

template <class MaskT>
auto* FindCurve(MaskT& mask, std::u16string_view path) {
  using CurvePtr = decltype(&mask.feather);
  if (auto it = mask.options.find(std::u16string(path)); it != mask.options.end()) return CurvePtr(&it->second);
  if (path == u"Feather") return CurvePtr(&mask.feather);
  if (path == u"Expand") return CurvePtr(&mask.expand);
  if (path == u"Opacity") return CurvePtr(&mask.opacity);
  if (path == u"Threshold") return CurvePtr(&mask.threshold);

  std::u16string_view rest;
  auto* contour = ContourOfPath(mask, path, &rest);
  if (!contour) return CurvePtr(nullptr);
  if (auto it = contour->options.find(std::u16string(rest)); it != contour->options.end()) return CurvePtr(&it->second);
  const std::pair<std::u16string_view, CurvePtr> geometry[] = {
      {u"Position X", &contour->x},    {u"Position Y", &contour->y},      {u"Width", &contour->width},
      {u"Height", &contour->height},   {u"Rotation", &contour->rotation}, {u"Brush Size", &contour->brushSize},
      {u"Opacity", &contour->opacity}, {u"Blur", &contour->blur},
  };
  for (const auto& [name, curve] : geometry)
    if (rest == name) return curve;
  for (auto& point : contour->points) {
    const std::u16string prefix = PathPrefix(u"Point", point.id);
    if (!rest.starts_with(prefix)) continue;
    const std::u16string_view name = rest.substr(prefix.size());
    const std::pair<std::u16string_view, CurvePtr> curves[] = {
        {u"X", &point.x},      {u"Y", &point.y},        {u"In X", &point.inX},
        {u"In Y", &point.inY}, {u"Out X", &point.outX}, {u"Out Y", &point.outY},
    };
    for (const auto& [curveName, curve] : curves)
      if (name == curveName) return curve;
    return CurvePtr(nullptr);
  }
  return CurvePtr(nullptr);
}

double Flag(bool on) { return on ? 1.0 : 0.0; }

}  // namespace

const qz::Curve* FindMaskCurve(const Mask& mask, std::u16string_view path) { return FindCurve(mask, path); }
qz::Curve* FindMaskCurve(Mask& mask, std::u16string_view path) { return FindCurve(mask, path); }

double MaskOptionValue(const Mask& mask, std::u16string_view name, std::int64_t time) {
  const std::pair<std::u16string_view, double> maskOptions[] = {
      {u"Enabled", Flag(mask.enabled)},   {u"Invert", Flag(mask.invert)},         {u"Antialias", Flag(mask.antialias)},
      {u"Falloff", double(mask.falloff)}, {u"Direction", double(mask.direction)},
  };
  for (const auto& [option, stored] : maskOptions) {
    if (name != option) continue;
    const auto it = mask.options.find(std::u16string(name));
    return it != mask.options.end() ? it->second.Evaluate(time) : stored;
  }
  std::u16string_view rest;
  const MaskContour* contour = ContourOfPath(mask, name, &rest);
  if (!contour) return -1;
  double stored;
  if (rest == u"Enabled")
    stored = Flag(contour->enabled);
  else if (rest == u"Combine")
    stored = double(contour->combine);
  else
    return -1;
  const auto it = contour->options.find(std::u16string(rest));
  return it != contour->options.end() ? it->second.Evaluate(time) : stored;
}

float CombineCoverage(float accumulated, float added, std::int32_t mode) {
  const float a = std::clamp(accumulated, 0.0f, 1.0f);
  const float b = std::clamp(added, 0.0f, 1.0f);
  switch (mode) {
    case kCombineAdd:
      return std::max(a, b);
    case kCombineSubtract:
      return a * (1 - b);
    case kCombineIntersect:
      return std::min(a, b);
    case kCombineReplace:
      return b;
    case kCombineExclude:
      return a * (1 - b) + (1 - a) * b;
    default:
      return 0;
  }
}

}  // namespace pn::project
