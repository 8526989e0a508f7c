#include "project/mask_editing.h"

#include <algorithm>
#include <cmath>

#include "foundation/check.h"
#include "project/mask_document.h"

namespace pn::project {
namespace {

std::u16string_view ShapeDisplayName(std::int32_t shape) {
  switch (shape) {
    case kContourRectangle:
      return u"Rectangle";
    case kContourEllipse:
      return u"Ellipse";
    case kContourPath:
      return u"Path";
    case kContourBrush:
      return u"Brush";
    default:
      return u"Object (Held)";
  }
}

constexpr std::u16string_view kMaskOptionNames[] = {u"Enabled", u"Invert", u"Antialias", u"Falloff", u"Direction"};

std::uint64_t CurveBytes(const qz::Curve& curve) { return curve.keys.capacity() * sizeof(qz::CurveKey); }

std::uint64_t OptionBytes(const MaskOptionCurves& curves) {
  std::uint64_t bytes = 0;
  for (const auto& [name, curve] : curves)
    bytes += sizeof(MaskOptionCurves::value_type) + name.capacity() * sizeof(char16_t) + CurveBytes(curve);
  return bytes;
}

}  // namespace

Mask MakeMask(std::int32_t shape, std::uint64_t maskId, std::uint64_t contourId) {
  Mask mask;
  mask.id = maskId;
  mask.name = std::u16string(ShapeDisplayName(shape));
  MaskContour contour;
  contour.id = contourId;
  contour.shape = shape;
  if (shape == kContourPath || shape == kContourBrush || shape == kContourObject) {
    contour.width = qz::Curve(1.0);
    contour.height = qz::Curve(1.0);
  }
  mask.contours.push_back(std::move(contour));
  return mask;
}

std::optional<MaskContour> MakeMaskContourFromPoints(std::int32_t shape,
                                                     std::span<const std::pair<float, float>> points) {
  if (shape != kContourRectangle && shape != kContourEllipse && shape != kContourPath) return std::nullopt;
  if (points.size() < 2 || points.size() > 1024) return std::nullopt;
  for (const auto& [x, y] : points)
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1)) return std::nullopt;  // NaN fails too

  MaskContour contour = MakeMask(shape, 1, 2).contours.front();
  if (shape == kContourPath) {
    if (points.size() < 3) return std::nullopt;
    for (std::size_t i = 0; i < points.size(); ++i) {
      MaskPoint point;
      point.id = 3 + i;
      point.x = qz::Curve(points[i].first);
      point.y = qz::Curve(points[i].second);
      contour.points.push_back(std::move(point));
    }
    return contour;
  }
  const auto [x0, y0] = points.front();
  const auto [x1, y1] = points.back();
  if (x0 == x1 || y0 == y1) return std::nullopt;
  contour.x = qz::Curve((double(x0) + double(x1)) / 2);
  contour.y = qz::Curve((double(y0) + double(y1)) / 2);
  contour.width = qz::Curve(std::fabs(double(x0) - double(x1)));
  contour.height = qz::Curve(std::fabs(double(y0) - double(y1)));
  return contour;
}

bool AddMaskContour(Mask& mask, MaskContour contour, std::int32_t combine, std::string* error) {
  Mask copy = mask;
  std::uint64_t largest = copy.id;
  for (const MaskContour& c : copy.contours) {
    largest = std::max(largest, c.id);
    for (const MaskPoint& p : c.points) largest = std::max(largest, p.id);
  }
  if (combine == kCombineReplace) {
    copy.contours.clear();
  } else if (copy.contours.empty() && (combine == kCombineSubtract || combine == kCombineIntersect)) {
    if (error) *error = "Start with Add or Replace before subtracting or intersecting.";
    return false;
  }
  std::uint64_t next = largest + 1;
  contour.id = next;
  for (MaskPoint& point : contour.points) point.id = ++next;
  contour.combine = combine;
  copy.contours.push_back(std::move(contour));
  if (!ValidateMask(copy, error)) return false;
  mask = std::move(copy);
  return true;
}

bool EnsureMaskOptionCurve(Mask& mask, std::u16string_view name) {
  const double value = MaskOptionValue(mask, name, 0);
  if (value < 0) return false;
  for (std::u16string_view option : kMaskOptionNames) {
    if (name == option) {
      mask.options.try_emplace(std::u16string(name), qz::Curve(value));
      return true;
    }
  }
  // A contour option: "Contour <id>/Enabled" or "Contour <id>/Combine".
  for (MaskContour& contour : mask.contours) {
    for (std::u16string_view option : {std::u16string_view(u"Enabled"), std::u16string_view(u"Combine")}) {
      std::u16string path = u"Contour ";
      for (char c : std::to_string(contour.id)) path += static_cast<char16_t>(c);
      path += u'/';
      path += option;
      if (name == path) {
        contour.options.try_emplace(std::u16string(option), qz::Curve(value));
        return true;
      }
    }
  }
  return false;
}

void EnsureMaskOptionCurves(Mask& mask) {
  for (std::u16string_view option : kMaskOptionNames) {
    const bool known = EnsureMaskOptionCurve(mask, option);
    QZ_ASSERT(known, "every name of the option list is an option");
  }
  for (MaskContour& contour : mask.contours) {
    contour.options.try_emplace(u"Enabled", qz::Curve(contour.enabled ? 1.0 : 0.0));
    contour.options.try_emplace(u"Combine", qz::Curve(double(contour.combine)));
  }
}

std::uint64_t EstimateMaskBytes(const Mask& mask) {
  std::uint64_t bytes = sizeof(Mask) + mask.name.capacity() * sizeof(char16_t);
  for (const qz::Curve* curve : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold})
    bytes += CurveBytes(*curve);
  bytes += mask.contours.capacity() * sizeof(MaskContour);
  bytes += OptionBytes(mask.options);
  for (const MaskContour& contour : mask.contours) {
    bytes += OptionBytes(contour.options);
    for (const qz::Curve* curve : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                                   &contour.brushSize, &contour.opacity, &contour.blur})
      bytes += CurveBytes(*curve);
    bytes += contour.points.capacity() * sizeof(MaskPoint);
    for (const MaskPoint& point : contour.points)
      for (const qz::Curve* curve : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY})
        bytes += CurveBytes(*curve);
    bytes += contour.scores.capacity() + contour.model.capacity();
    if (contour.tracking && contour.tracking->frames) {
      const std::vector<MaskTrackFrame>& frames = *contour.tracking->frames;
      bytes += frames.capacity() * sizeof(MaskTrackFrame);
      for (const MaskTrackFrame& frame : frames) bytes += frame.scores.capacity();
    }
  }
  return bytes;
}

}  // namespace pn::project
