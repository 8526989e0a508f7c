#include "ui/render/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qz::ui {
namespace {

using Edges = std::vector<PathEdge>;

// Verbs in path order, each followed by its coordinates.
struct Step {
  PathVerb verb;
  std::vector<float> xy;
};

VectorPath MakePath(const std::vector<Step>& steps) {
  VectorPath path;
  for (const Step& s : steps) {
    path.verbs.push_back(s.verb);
    path.coordinates.insert(path.coordinates.end(), s.xy.begin(), s.xy.end());
  }
  return path;
}

Edges Flat(const VectorPath& path, bool close, float scale = 1, float ox = 0, float oy = 0) {
  Edges edges;
  path.Flatten(scale, ox, oy, 0.05f, close, edges);
  return edges;
}

constexpr PathVerb M = PathVerb::MoveTo;
constexpr PathVerb L = PathVerb::LineTo;
constexpr PathVerb Z = PathVerb::Close;

TEST(VectorPathFlatten, SubpathsOpenAndClose) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Edges closed;  // with open subpaths closed
    Edges open;    // with them left open
  } cases[] = {
      {"open triangle",
       {{M, {0, 0}}, {L, {10, 0}}, {L, {10, 10}}},
       {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}},
       {{0, 0, 10, 0}, {10, 0, 10, 10}}},
      {"explicit close adds its edge either way",
       {{M, {0, 0}}, {L, {10, 0}}, {L, {10, 10}}, {Z, {}}},
       {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}},
       {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}},
      {"close at the start point adds nothing", {{M, {3, 3}}, {Z, {}}}, {}, {}},
      {"explicit close back at the start adds nothing",
       {{M, {0, 0}}, {L, {5, 0}}, {L, {0, 0}}, {Z, {}}},
       {{0, 0, 5, 0}, {5, 0, 0, 0}},
       {{0, 0, 5, 0}, {5, 0, 0, 0}}},
      {"two moves in a row", {{M, {0, 0}}, {M, {5, 5}}, {L, {6, 5}}}, {{5, 5, 6, 5}, {6, 5, 5, 5}}, {{5, 5, 6, 5}}},
      {"next move closes the open subpath",
       {{M, {0, 0}}, {L, {4, 0}}, {L, {4, 4}}, {M, {10, 10}}, {L, {12, 10}}},
       {{0, 0, 4, 0}, {4, 0, 4, 4}, {4, 4, 0, 0}, {10, 10, 12, 10}, {12, 10, 10, 10}},
       {{0, 0, 4, 0}, {4, 0, 4, 4}, {10, 10, 12, 10}}},
      {"a line after a close starts at the subpath start",
       {{M, {0, 0}}, {L, {10, 0}}, {L, {10, 10}}, {Z, {}}, {L, {0, 10}}},
       {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}, {0, 0, 0, 10}, {0, 10, 0, 0}},
       {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}, {0, 0, 0, 10}}},
      {"a path that starts with a line starts at the origin",
       {{L, {4, 0}}, {L, {4, 3}}},
       {{0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 0, 0}},
       {{0, 0, 4, 0}, {4, 0, 4, 3}}},
      {"missing coordinates end the path",
       {{M, {0, 0}}, {L, {4, 0}}, {L, {4}}},
       {{0, 0, 4, 0}, {4, 0, 0, 0}},
       {{0, 0, 4, 0}}},
      {"an unknown verb ends the path",
       {{M, {0, 0}}, {L, {4, 0}}, {static_cast<PathVerb>(9), {1, 1}}, {L, {8, 8}}},
       {{0, 0, 4, 0}, {4, 0, 0, 0}},
       {{0, 0, 4, 0}}},
      {"empty path", {}, {}, {}},
  };
  for (const auto& c : cases) {
    const VectorPath path = MakePath(c.steps);
    EXPECT_EQ(Flat(path, true), c.closed) << c.what;
    EXPECT_EQ(Flat(path, false), c.open) << c.what;
  }
}

TEST(VectorPathFlatten, MapsIntoOutputSpaceAndAppends) {
  const VectorPath path = MakePath({{M, {3, 4}}, {L, {5, 4}}});
  Edges edges{{9, 9, 9, 9}};
  path.Flatten(2, 1, 1, 0.05f, false, edges);
  EXPECT_EQ(edges, (Edges{{9, 9, 9, 9}, {7, 9, 11, 9}})) << "earlier entries stay in front";

  // The origin of a path without a leading move maps like any point.
  const VectorPath lineFirst = MakePath({{L, {3, 4}}});
  EXPECT_EQ(Flat(lineFirst, false, 2, 1, 1), (Edges{{1, 1, 7, 9}}));
}

TEST(VectorPathFlatten, CubicsAreFlattenedInOutputSpace) {
  VectorPath path;
  PathBuilder builder(&path);
  builder.MoveTo(0, 0);
  builder.CubicTo(0, 10, 10, 10, 10, 0);
  Edges edges;
  path.Flatten(4, 0, 0, 0.05f, false, edges);
  Edges direct;
  const int n = FlattenCubic({0, 0}, {0, 40}, {40, 40}, {40, 0}, 0.05f, direct);
  EXPECT_EQ(edges, direct);
  EXPECT_EQ(static_cast<int>(edges.size()), n);
}

TEST(FlattenCubicSegments, CountFollowsTheSecondDifferences) {
  struct Case {
    Point p0, p1, p2, p3;
    float tolerance;
    int segments;
  } cases[] = {
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, 0.035f, 1},       // straight and even: no curvature
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}, 0.035f, 1},       // a point
      {{0, 0}, {50000, 0}, {0, 0}, {0, 0}, 0.035f, 96},  // second difference length 100 000
      {{0, 0}, {0, 10}, {10, 10}, {10, 0}, 0.05f, 15},   // L = √200: ceil(√(0.75·14.142/0.05)) = 15
      // L = 0.0014: ceil(√(0.75·L/0.0001)) = 4 for every tolerance up to 0.0001.
      {{0, 0}, {0, 0.001f}, {0.001f, 0.001f}, {0.001f, 0}, 0.0001f, 4},
      {{0, 0}, {0, 0.001f}, {0.001f, 0.001f}, {0.001f, 0}, 0.00005f, 4},
      {{0, 0}, {0, 0.001f}, {0.001f, 0.001f}, {0.001f, 0}, 0.0f, 4},
      {{0, 0}, {0, 0.001f}, {0.001f, 0.001f}, {0.001f, 0}, -1.0f, 4},
      {{0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1, 1}, {1, 0}, 0.05f, 1},
      {{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {1, 1}, {1, 0}, 0.05f, 96},
  };
  for (const auto& c : cases) {
    Edges edges{{1, 2, 3, 4}};
    EXPECT_EQ(FlattenCubic(c.p0, c.p1, c.p2, c.p3, c.tolerance, edges), c.segments) << c.p1.x << " " << c.tolerance;
    ASSERT_EQ(edges.size(), static_cast<std::size_t>(c.segments) + 1);
    EXPECT_EQ(edges[0], (PathEdge{1, 2, 3, 4}));
    if (std::isfinite(c.p1.x)) {
      EXPECT_EQ(edges[1].x0, c.p0.x);
      EXPECT_EQ(edges.back().x1, c.p3.x) << "ends exactly at p3";
      EXPECT_EQ(edges.back().y1, c.p3.y);
      for (std::size_t i = 2; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i].x0, edges[i - 1].x1);  // a connected chain
        EXPECT_EQ(edges[i].y0, edges[i - 1].y1);
      }
    }
  }
}

TEST(FlattenCubicSegments, StaysWithinTolerance) {
  const Point curves[][4] = {
      {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
      {{10, 10}, {60, -20}, {-10, 50}, {30, 30}},
      {{0, 0}, {30, 0}, {30, 0}, {30, 30}},
  };
  for (const float tolerance : {0.035f, 0.25f, 1.0f}) {
    for (const auto& c : curves) {
      Edges edges;
      const int n = FlattenCubic(c[0], c[1], c[2], c[3], tolerance, edges);
      ASSERT_LT(n, 96);
      // Every point of the curve lies within the tolerance of its segment.
      for (int i = 0; i < n; ++i) {
        const PathEdge& e = edges[i];
        for (int k = 1; k < 8; ++k) {
          const double u = (i + k / 8.0) / n, v = 1 - u;
          const double x = v * v * v * c[0].x + 3 * v * v * u * c[1].x + 3 * v * u * u * c[2].x + u * u * u * c[3].x;
          const double y = v * v * v * c[0].y + 3 * v * v * u * c[1].y + 3 * v * u * u * c[2].y + u * u * u * c[3].y;
          const double ex = e.x1 - e.x0, ey = e.y1 - e.y0;
          const double len = std::hypot(ex, ey);
          const double distance =
              len > 0 ? std::fabs((x - e.x0) * ey - (y - e.y0) * ex) / len : std::hypot(x - e.x0, y - e.y0);
          EXPECT_LE(distance, tolerance * 1.001 + 1e-4) << "segment " << i << " of " << n;
        }
      }
    }
  }
}

TEST(PathBuilderShapes, PointsGoThroughTheMatrix) {
  VectorPath path;
  PathBuilder builder(&path, Matrix3x2{2, 0, 0, 3, 10, 20});
  builder.MoveTo(1, 1);
  builder.LineTo(2, 1);
  builder.CubicTo(1, 0, 0, 1, 4, 4);
  builder.Close();
  EXPECT_EQ(path.verbs,
            (std::vector<PathVerb>{PathVerb::MoveTo, PathVerb::LineTo, PathVerb::CubicTo, PathVerb::Close}));
  EXPECT_EQ(path.coordinates, (std::vector<float>{12, 23, 14, 23, 12, 20, 10, 23, 18, 32}));

  VectorPath skewed;
  PathBuilder skew(&skewed, Matrix3x2{1, 0.5f, 0.25f, 1, 0, 0});  // x' = x + 0.25y, y' = 0.5x + y
  skew.MoveTo(4, 8);
  EXPECT_EQ(skewed.coordinates, (std::vector<float>{6, 10}));

  PathBuilder nowhere(nullptr);
  nowhere.MoveTo(1, 1);
  nowhere.AddRect(0, 0, 5, 5, 1, 1);  // no target: nothing happens
}

TEST(PathBuilderShapes, EllipseIsFourQuarterArcs) {
  VectorPath path;
  PathBuilder(&path).AddEllipse(10, 20, 4, 2);
  const float k = 0.5522848f;
  EXPECT_EQ(path.verbs,
            (std::vector<PathVerb>{M, PathVerb::CubicTo, PathVerb::CubicTo, PathVerb::CubicTo, PathVerb::CubicTo, Z}));
  ASSERT_EQ(path.coordinates.size(), 26u);
  const std::vector<float> firstArc{14, 20, 14, 20 + k * 2, 10 + k * 4, 22, 10, 22};
  EXPECT_EQ(std::vector<float>(path.coordinates.begin(), path.coordinates.begin() + 8), firstArc);
  EXPECT_EQ(path.coordinates[24], 14.0f) << "ends where it began";
  EXPECT_EQ(path.coordinates[25], 20.0f);
  // Quarter points of each arc.
  const float ends[][2] = {{10, 22}, {6, 20}, {10, 18}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(path.coordinates[6 + 6 * i], ends[i][0]);
    EXPECT_EQ(path.coordinates[7 + 6 * i], ends[i][1]);
  }

  for (const auto& [rx, ry] : {std::pair{3.0f, 0.0f}, {0.0f, 3.0f}, {-1.0f, 2.0f}}) {
    VectorPath none;
    PathBuilder(&none).AddEllipse(0, 0, rx, ry);
    EXPECT_TRUE(none.verbs.empty());
    EXPECT_TRUE(none.coordinates.empty());
  }
}

TEST(PathBuilderShapes, RectanglesPlainAndRounded) {
  const std::vector<PathVerb> plainVerbs{M, L, L, L, Z};
  struct Case {
    float x, y, w, h, rx, ry;
  } plain[] = {{1, 2, 10, 6, 0, 5}, {1, 2, 10, 6, 3, 0}, {1, 2, 10, 6, -2, 2}};
  for (const auto& c : plain) {
    VectorPath path;
    PathBuilder(&path).AddRect(c.x, c.y, c.w, c.h, c.rx, c.ry);
    EXPECT_EQ(path.verbs, plainVerbs) << c.rx << " " << c.ry;
    EXPECT_EQ(path.coordinates, (std::vector<float>{1, 2, 11, 2, 11, 8, 1, 8}));
  }

  for (const auto& [w, h] : {std::pair{0.0f, 5.0f}, {5.0f, -1.0f}}) {
    VectorPath none;
    PathBuilder(&none).AddRect(0, 0, w, h, 1, 1);
    EXPECT_TRUE(none.verbs.empty());
  }

  // Radii beyond half the size are limited to it: 10 × 6 with radii 20 → 5, 3.
  VectorPath rounded;
  PathBuilder(&rounded).AddRect(0, 0, 10, 6, 20, 20);
  const PathVerb C = PathVerb::CubicTo;
  EXPECT_EQ(rounded.verbs, (std::vector<PathVerb>{M, L, C, L, C, L, C, L, C, Z}));
  const std::vector<float>& xy = rounded.coordinates;
  ASSERT_EQ(xy.size(), 2u + 4 * (2 + 6));
  EXPECT_EQ(xy[0], 5.0f);  // starts after the top-left corner
  EXPECT_EQ(xy[1], 0.0f);
  EXPECT_EQ(xy[8], 10.0f);  // the top-right arc ends on the right edge, radius 3 down
  EXPECT_EQ(xy[9], 3.0f);
  EXPECT_EQ(xy[xy.size() - 2], 5.0f) << "the last arc returns to the start";
  EXPECT_EQ(xy[xy.size() - 1], 0.0f);

  // A rounded rectangle flattens into a closed chain inside its bounds.
  Edges edges;
  rounded.Flatten(1, 0, 0, 0.05f, true, edges);
  ASSERT_FALSE(edges.empty());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const PathEdge& next = edges[(i + 1) % edges.size()];
    EXPECT_EQ(edges[i].x1, next.x0);
    EXPECT_EQ(edges[i].y1, next.y0);
    EXPECT_GE(edges[i].x0, 0.0f);
    EXPECT_LE(edges[i].x0, 10.0f);
    EXPECT_GE(edges[i].y0, 0.0f);
    EXPECT_LE(edges[i].y0, 6.0f);
  }
}

}  // namespace
}  // namespace qz::ui
