#include "controls/line_stops.h"

#include <algorithm>
#include <cmath>

namespace qz::ui {

bool LineStops::IsCurrent(const TextStyle& style, std::uint64_t revision) const {
  return valid_ && revision == revision_ && style.size == style_.size && style.family == style_.family &&
         style.bold == style_.bold && style.italic == style_.italic;
}

void LineStops::Update(std::u16string_view text, const TextStyle& style, std::uint64_t revision) {
  if (IsCurrent(style, revision)) return;
  ++measurements_;
  valid_ = true;
  revision_ = revision;
  style_ = style;
  if (!MeasureLineClusters(text, style, stops_)) stops_ = {};
}

float LineStops::XAt(std::size_t index) const {
  const auto& stops = stops_.stops;
  const auto after = std::upper_bound(stops.begin(), stops.end(), index,
                                      [](std::size_t i, const ClusterStop& stop) { return i < stop.units; });
  return after == stops.begin() ? 0.0f : std::prev(after)->x;
}

std::size_t LineStops::IndexNearest(float x) const {
  const auto& stops = stops_.stops;
  if (stops.empty() || !(x > 0.0f)) return 0;
  // The first stop at or right of x, and the candidate before it (0 or the
  // previous stop).
  const auto right =
      std::lower_bound(stops.begin(), stops.end(), x, [](const ClusterStop& stop, float v) { return stop.x < v; });
  if (right == stops.end()) return stops.back().units;
  const float leftX = right == stops.begin() ? 0.0f : std::prev(right)->x;
  const std::size_t leftIndex = right == stops.begin() ? 0 : std::prev(right)->units;
  return x - leftX <= right->x - x ? leftIndex : right->units;
}

}  // namespace qz::ui
