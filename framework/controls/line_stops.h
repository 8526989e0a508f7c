#pragma once
// The cluster advances of one line of a text control, measured once per
// change of the shown text and searched by bisection: a click in a line of
// 10,000 characters costs one measurement the first time and a binary
// search after that, never a measurement per prefix.
//
// UI thread only.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/text_measurer.h"

namespace qz::ui {

class LineStops {
 public:
  // Measures `text` at `style` unless `revision` and the style are those of
  // the last call. Nothing is known of a text that cannot be measured (all
  // widths 0).
  void Update(std::u16string_view text, const TextStyle& style, std::uint64_t revision);
  // Whether Update would keep the measurement (callers skip building the
  // text then).
  bool IsCurrent(const TextStyle& style, std::uint64_t revision) const;
  // Forgets the measurement (the next Update measures).
  void Invalidate() { valid_ = false; }

  // The width of the text up to `index`: the advance after the last cluster
  // that ends at or before it.
  float XAt(std::size_t index) const;
  // The position (0 or the end of a cluster) whose x is nearest to `x`; the
  // earlier one on equal distances.
  std::size_t IndexNearest(float x) const;
  float TotalWidth() const { return stops_.totalWidth; }
  float EllipsisWidth() const { return stops_.ellipsisWidth; }
  // Measurements taken so far (for tests and benchmarks).
  std::uint64_t Measurements() const { return measurements_; }

 private:
  ClusterStops stops_;
  TextStyle style_;
  std::uint64_t revision_ = 0;
  bool valid_ = false;
  std::uint64_t measurements_ = 0;
};

}  // namespace qz::ui
