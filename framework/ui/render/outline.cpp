#include "ui/render/outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qz::ui {
namespace {

// Bounds that keep the union within a frame and a few megabytes. Any
// arrangement of up to ~500 rectangles fits; a timeline selection of
// thousands of clips on a few tracks fits too.
constexpr std::int64_t kMaxGridCells = std::int64_t{1} << 20;
constexpr std::int64_t kMaxBoundaryEdges = std::int64_t{1} << 17;

constexpr float kMergeTolerance = 0.25f;

// A directed boundary step between grid vertices, in grid indices.
struct GridEdge {
  std::int32_t x0, y0, x1, y1;
};

// One rectangle's cell range starts or ends at a grid column.
struct ColumnEvent {
  std::int32_t column;
  std::int32_t row0, row1;  // [row0, row1)
  std::int32_t delta;
};

// The edges, not only the origin and size, are finite.
bool FiniteEdges(const Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.x + r.width) && std::isfinite(r.y + r.height);
}

Contour RectangleContour(const Rect& r) {
  return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
}

// Cell centres between neighbouring grid lines.
std::vector<float> Centres(const std::vector<float>& lines) {
  std::vector<float> centres(lines.size() - 1);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) centres[i] = (lines[i] + lines[i + 1]) / 2;
  return centres;
}

// The cells whose centre c satisfies low ≤ c < high, as [first, last).
std::pair<std::int32_t, std::int32_t> CellRange(const std::vector<float>& centres, float low, float high) {
  const auto first = std::lower_bound(centres.begin(), centres.end(), low) - centres.begin();
  const auto last = std::lower_bound(centres.begin(), centres.end(), high) - centres.begin();
  return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

// Stable counting sort of `order` by a key in [0, range).
template <typename Key>
void CountingSort(std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& scratch, std::size_t range, Key key,
                  std::vector<std::uint32_t>* bucketStarts = nullptr) {
  std::vector<std::uint32_t> starts(range + 1, 0);
  for (const std::uint32_t e : order) ++starts[key(e) + 1];
  for (std::size_t k = 0; k < range; ++k) starts[k + 1] += starts[k];
  if (bucketStarts) *bucketStarts = starts;
  scratch.resize(order.size());
  for (const std::uint32_t e : order) scratch[starts[key(e)]++] = e;
  order.swap(scratch);
}

// Covered flags of the (nx − 1) × (ny − 1) cells, column after column: each
// rectangle adds its row range at its first column and removes it after its
// last, so filling costs the grid once plus n log n, not n per cell.
std::vector<std::uint8_t> FillCells(const std::vector<Rect>& rects, const std::vector<float>& xs,
                                    const std::vector<float>& ys) {
  const std::vector<float> cx = Centres(xs), cy = Centres(ys);
  const std::size_t columns = cx.size(), rows = cy.size();
  std::vector<ColumnEvent> events;
  events.reserve(rects.size() * 2);
  for (const Rect& r : rects) {
    const auto [i0, i1] = CellRange(cx, r.x, r.x + r.width);
    const auto [j0, j1] = CellRange(cy, r.y, r.y + r.height);
    if (i0 >= i1 || j0 >= j1) continue;
    events.push_back({i0, j0, j1, 1});
    events.push_back({i1, j0, j1, -1});
  }
  std::sort(events.begin(), events.end(),
            [](const ColumnEvent& a, const ColumnEvent& b) { return a.column < b.column; });

  std::vector<std::uint8_t> covered(columns * rows, 0);
  std::vector<std::int32_t> rowDelta(rows + 1, 0);  // difference array of the active rectangles' rows
  std::size_t next = 0;
  for (std::size_t i = 0; i < columns; ++i) {
    for (; next < events.size() && events[next].column == static_cast<std::int32_t>(i); ++next) {
      rowDelta[events[next].row0] += events[next].delta;
      rowDelta[events[next].row1] -= events[next].delta;
    }
    std::int32_t depth = 0;
    std::uint8_t* column = covered.data() + i * rows;
    for (std::size_t j = 0; j < rows; ++j) {
      depth += rowDelta[j];
      column[j] = depth > 0;
    }
  }
  return covered;
}

}  // namespace

void MergeCloseValues(std::vector<float>& values, float tolerance) {
  values.erase(std::remove_if(values.begin(), values.end(), [](float v) { return std::isnan(v); }), values.end());
  std::sort(values.begin(), values.end());
  std::size_t kept = 0;
  for (const float v : values) {
    if (kept == 0 || v > values[kept - 1] + tolerance) {
      values[kept++] = v;
    } else {
      values[kept - 1] = (values[kept - 1] + v) / 2;
    }
  }
  values.resize(kept);
}

std::vector<Contour> RectUnionOutlines(const Rect* rects, std::size_t count) {
  std::vector<Contour> result;
  std::vector<Rect> kept;
  if (rects) {
    for (std::size_t k = 0; k < count; ++k) {
      if (rects[k].width > 0 && rects[k].height > 0 && FiniteEdges(rects[k])) kept.push_back(rects[k]);
    }
  }
  if (kept.empty()) return result;

  std::vector<float> xs, ys;
  xs.reserve(kept.size() * 2);
  ys.reserve(kept.size() * 2);
  for (const Rect& r : kept) {
    xs.push_back(r.x);
    xs.push_back(r.x + r.width);
    ys.push_back(r.y);
    ys.push_back(r.y + r.height);
  }
  MergeCloseValues(xs, kMergeTolerance);
  MergeCloseValues(ys, kMergeTolerance);
  if (xs.size() < 2 || ys.size() < 2) return result;

  // Too large to union within a frame: one outline per rectangle.
  const auto oneEach = [&kept]() {
    std::vector<Contour> each;
    each.reserve(kept.size());
    for (const Rect& r : kept) each.push_back(RectangleContour(r));
    return each;
  };
  const std::int64_t columns = static_cast<std::int64_t>(xs.size()) - 1;
  const std::int64_t rows = static_cast<std::int64_t>(ys.size()) - 1;
  if (columns * rows > kMaxGridCells) return oneEach();

  const std::vector<std::uint8_t> covered = FillCells(kept, xs, ys);
  const auto cov = [&](std::int64_t i, std::int64_t j) {
    return i >= 0 && j >= 0 && i < columns && j < rows && covered[i * rows + j] != 0;
  };

  // Boundary edges of covered cells, column by column: top, right, bottom,
  // left, each where the neighbour across it is not covered. Counted first
  // so the edge list is allocated once (or not at all).
  std::int64_t edgeCount = 0;
  for (std::int64_t i = 0; i < columns; ++i) {
    for (std::int64_t j = 0; j < rows; ++j) {
      if (!cov(i, j)) continue;
      edgeCount += !cov(i, j - 1) + !cov(i + 1, j) + !cov(i, j + 1) + !cov(i - 1, j);
    }
  }
  if (edgeCount > kMaxBoundaryEdges) return oneEach();
  std::vector<GridEdge> edges;
  edges.reserve(static_cast<std::size_t>(edgeCount));
  for (std::int32_t i = 0; i < columns; ++i) {
    for (std::int32_t j = 0; j < rows; ++j) {
      if (!cov(i, j)) continue;
      if (!cov(i, j - 1)) edges.push_back({i, j, i + 1, j});
      if (!cov(i + 1, j)) edges.push_back({i + 1, j, i + 1, j + 1});
      if (!cov(i, j + 1)) edges.push_back({i + 1, j + 1, i, j + 1});
      if (!cov(i - 1, j)) edges.push_back({i, j + 1, i, j});
    }
  }

  // Order the edges by start x, then start y, then end x descending (ties in
  // creation order): contours start at the first untraced edge of this
  // order, and the edges that leave one vertex are found next to each other.
  std::vector<std::uint32_t> order(edges.size()), scratch;
  for (std::uint32_t e = 0; e < order.size(); ++e) order[e] = e;
  const std::size_t nx = xs.size(), ny = ys.size();
  CountingSort(order, scratch, nx, [&](std::uint32_t e) { return nx - 1 - static_cast<std::size_t>(edges[e].x1); });
  CountingSort(order, scratch, ny, [&](std::uint32_t e) { return static_cast<std::size_t>(edges[e].y0); });
  std::vector<std::uint32_t> columnStarts;  // edges starting at grid column x: [columnStarts[x], columnStarts[x + 1])
  CountingSort(
      order, scratch, nx, [&](std::uint32_t e) { return static_cast<std::size_t>(edges[e].x0); }, &columnStarts);

  std::vector<std::uint8_t> traced(edges.size(), 0);
  std::size_t cursor = 0;
  Contour contour;
  while (true) {
    while (cursor < order.size() && traced[order[cursor]]) ++cursor;
    if (cursor == order.size()) break;
    std::uint32_t current = order[cursor];
    contour.clear();
    while (true) {
      const GridEdge& e = edges[current];
      traced[current] = 1;
      contour.push_back({xs[e.x0], ys[e.y0]});
      // Continue with the sharpest clockwise turn, which keeps regions that
      // touch only at a corner apart.
      const std::int32_t dx = e.x1 - e.x0, dy = e.y1 - e.y0;
      const auto begin = order.begin() + columnStarts[e.x1], end = order.begin() + columnStarts[e.x1 + 1];
      auto it = std::lower_bound(begin, end, e.y1, [&](std::uint32_t c, std::int32_t y) { return edges[c].y0 < y; });
      std::int64_t best = -1;
      std::int32_t bestTurn = std::numeric_limits<std::int32_t>::min();
      for (; it != end && edges[*it].y0 == e.y1; ++it) {
        if (traced[*it]) continue;
        const GridEdge& c = edges[*it];
        const std::int32_t turn = dx * (c.y1 - c.y0) - dy * (c.x1 - c.x0);
        if (turn > bestTurn) {
          bestTurn = turn;
          best = *it;
        }
      }
      if (best < 0) break;  // closed, or nowhere left to go
      current = static_cast<std::uint32_t>(best);
    }
    Contour simplified = RemoveCollinearPoints(contour);
    if (simplified.size() >= 3) result.push_back(std::move(simplified));
  }
  return result;
}

Contour RemoveCollinearPoints(const Contour& contour) {
  const std::size_t n = contour.size();
  if (n < 3) return contour;
  Contour kept;
  kept.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point& prev = contour[(i + n - 1) % n];
    const Point& p = contour[i];
    const Point& next = contour[(i + 1) % n];
    const double cross = (static_cast<double>(next.y) - p.y) * (static_cast<double>(p.x) - prev.x) -
                         (static_cast<double>(p.y) - prev.y) * (static_cast<double>(next.x) - p.x);
    if (std::fabs(cross) > 0.05) kept.push_back(p);
  }
  return kept;
}

Contour InsetPolygon(const Point* points, std::size_t count, float distance) {
  if (!points || count < 3) return {};
  Contour original(points, points + count);
  if (!(distance > 0)) return original;

  double shortest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < count; ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % count];
    shortest = std::min(shortest, std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y));
  }
  double d = distance;
  if (!(shortest >= 2.2 * d)) {  // NaN points count as too short
    d = shortest / 2.2;
    if (!(d >= 0.25)) return original;
  }

  // Unit left normal (−dy, dx) of the edge from a to b; none for a tiny edge.
  const auto normal = [](const Point& a, const Point& b, double& nx, double& ny) {
    const double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y;
    const double length = std::hypot(ex, ey);
    if (length < 1e-6) {
      nx = ny = 0;
      return;
    }
    nx = -ey / length;
    ny = ex / length;
  };
  Contour inset(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Point& prev = points[(i + count - 1) % count];
    const Point& p = points[i];
    const Point& next = points[(i + 1) % count];
    double inX, inY, outX, outY;
    normal(prev, p, inX, inY);
    normal(p, next, outX, outY);
    inset[i] = {static_cast<float>(p.x + d * (inX + outX)), static_cast<float>(p.y + d * (inY + outY))};
  }
  return inset;
}

bool AxisAlignedQuadRect(const Point* points, std::size_t count, Rect& out) {
  if (!points || count != 4) return false;
  float xs[4], ys[4];
  for (std::size_t i = 0; i < 4; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    xs[i] = points[i].x;
    ys[i] = points[i].y;
  }
  std::sort(xs, xs + 4);
  std::sort(ys, ys + 4);
  const auto paired = [](const float* v) {
    return std::fabs(v[0] - v[1]) <= 0.05f && std::fabs(v[2] - v[3]) <= 0.05f && v[3] - v[0] >= 0.5f;
  };
  if (!paired(xs) || !paired(ys)) return false;
  out = {xs[0], ys[0], xs[3] - xs[0], ys[3] - ys[0]};
  return true;
}

}  // namespace qz::ui
