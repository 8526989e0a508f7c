#include "ui/vector_icon.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::ui {
namespace {

std::vector<PathVerb> Verbs(const VectorIconShape& shape) { return shape.path.verbs; }

void ExpectPoints(const VectorIconShape& shape, std::vector<float> expected) {
  ASSERT_EQ(shape.path.coordinates.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(shape.path.coordinates[i], expected[i], 1e-4f) << i;
}

TEST(VectorIconTest, ReadsTheCheckIcon) {
  VectorIcon icon;
  ASSERT_TRUE(ParseVectorIcon(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                              R"(stroke="#ffffff" stroke-width="2"><path d="M20 6 9 17l-5-5"/></svg>)",
                              icon));
  ASSERT_EQ(icon.shapes.size(), 1u);
  const auto& shape = icon.shapes[0];
  EXPECT_FALSE(shape.fill);
  EXPECT_EQ(shape.strokeWidth, 2.0f);
  EXPECT_EQ(Verbs(shape), (std::vector<PathVerb>{PathVerb::MoveTo, PathVerb::LineTo, PathVerb::LineTo}));
  ExpectPoints(shape, {20, 6, 9, 17, 4, 12});
}

TEST(VectorIconTest, ViewBoxAndSizeRules) {
  struct Case {
    const char* document;
    float x, y, width, height;
  } cases[] = {
      {R"(<svg width="48" height="32"></svg>)", 0, 0, 48, 32},
      {R"(<svg width="48px" height="32px"/>)", 0, 0, 48, 32},
      {R"(<svg viewBox="0 0 0 10" width="48" height="32"></svg>)", 0, 0, 24, 24},
      {R"(<svg viewBox="1 2 3"></svg>)", 0, 0, 24, 24},
      {R"(<svg viewBox="-1,-2 16 8"></svg>)", -1, -2, 16, 8},
      {R"(<svg width="-5"></svg>)", 0, 0, 24, 24},
  };
  for (const Case& c : cases) {
    VectorIcon icon;
    EXPECT_TRUE(ParseVectorIcon(c.document, icon)) << c.document;
    EXPECT_EQ(icon.viewX, c.x) << c.document;
    EXPECT_EQ(icon.viewY, c.y) << c.document;
    EXPECT_EQ(icon.viewWidth, c.width) << c.document;
    EXPECT_EQ(icon.viewHeight, c.height) << c.document;
  }
  VectorIcon none;
  EXPECT_FALSE(ParseVectorIcon("<g><path d='M0 0L1 1' stroke='red'/></g>", none));
  EXPECT_TRUE(none.shapes.empty());
}

TEST(VectorIconTest, GroupTransformsScalePointsAndStrokes) {
  VectorIcon icon;
  ASSERT_TRUE(ParseVectorIcon(
      R"svg(<svg viewBox="0 0 24 24" transform="scale(9)"><g transform="scale(2)"><path d="M0 0h1" fill="none" stroke="#000"/></g></svg>)svg",
      icon));
  ASSERT_EQ(icon.shapes.size(), 1u);
  ExpectPoints(icon.shapes[0], {0, 0, 2, 0});  // the root's own transform is ignored
  EXPECT_EQ(icon.shapes[0].strokeWidth, 2.0f);
}

TEST(VectorIconTest, BasicShapes) {
  struct Case {
    const char* element;
    std::size_t shapes;
    std::size_t verbs;  // of the first shape
  } cases[] = {
      {R"(<rect width="10" height="4" rx="3"/>)", 1, 10},  // move, 4 lines, 4 cubic corners, close
      {R"(<rect width="10" height="4"/>)", 1, 5},
      {R"(<rect width="0" height="4"/>)", 0, 0},
      {R"(<circle r="0"/>)", 0, 0},
      {R"(<ellipse rx="3"/>)", 0, 0},
      {R"(<circle cx="5" cy="5" r="2"/>)", 1, 6},
      {R"(<line x1="0" y1="0" x2="5" y2="5"/>)", 0, 0},  // filled only: a line is never filled
      {R"(<line x1="0" y1="0" x2="5" y2="5" stroke="red"/>)", 1, 2},
      {R"(<polygon points="0,0 4,0 4,4"/>)", 1, 4},
      {R"(<polyline points="0 0 4 0 4 4 9"/>)", 1, 3},
      {R"(<polygon points="7"/>)", 0, 0},
      {R"(<defs><path d="M0 0L5 5"/></defs>)", 0, 0},
      {R"(<clipPath id="c"><clipPath><rect width="2" height="2"/></clipPath><rect width="3" height="3"/></clipPath>)",
       0, 0},
      {R"(<mask/><rect width="3" height="3"/>)", 1, 5},
      {R"(<text>hello</text><use href="#a"/>)", 0, 0},
  };
  for (const Case& c : cases) {
    VectorIcon icon;
    ASSERT_TRUE(ParseVectorIcon(std::string("<svg>") + c.element + "</svg>", icon)) << c.element;
    ASSERT_EQ(icon.shapes.size(), c.shapes) << c.element;
    if (c.shapes) {
      EXPECT_EQ(icon.shapes[0].path.verbs.size(), c.verbs) << c.element;
    }
  }
  VectorIcon before;
  EXPECT_TRUE(ParseVectorIcon(R"(<path d="M0 0L4 4"/><svg><path d="M0 0L5 5"/></svg>)", before));
  EXPECT_EQ(before.shapes.size(), 1u);  // the element before the root is ignored
}

TEST(VectorIconTest, PaintProperties) {
  struct Case {
    const char* attributes;
    bool stored;
    bool fill;
    bool evenOdd;
    float strokeWidth;
  } cases[] = {
      {R"(fill-opacity="0")", false, false, false, 0},
      {R"(fill-opacity="0.5")", true, true, false, 0},
      {R"(fill="red" style="fill:none")", false, false, false, 0},
      {R"(fill="none" style=" stroke : blue ; stroke-width: 3")", true, false, false, 3},
      {R"(fill-rule="evenodd")", true, true, true, 0},
      {R"(fill-rule="nonzero" stroke="#000" stroke-width="x")", true, true, false, 1},
      {R"(fill="transparent" stroke="red" stroke-opacity="0")", false, false, false, 0},
      {R"(fill="")", true, true, false, 0},
  };
  for (const Case& c : cases) {
    VectorIcon icon;
    EXPECT_TRUE(ParseVectorIcon(std::string("<svg><rect width='2' height='2' ") + c.attributes + "/></svg>", icon));
    ASSERT_EQ(icon.shapes.size(), c.stored ? 1u : 0u) << c.attributes;
    if (!c.stored) continue;
    EXPECT_EQ(icon.shapes[0].fill, c.fill) << c.attributes;
    EXPECT_EQ(icon.shapes[0].evenOdd, c.evenOdd) << c.attributes;
    EXPECT_EQ(icon.shapes[0].strokeWidth, c.strokeWidth) << c.attributes;
  }
  // A name never matches inside a longer one.
  EXPECT_EQ(FindAttribute(R"(path fill-rule="evenodd")", "fill"), "");
  EXPECT_EQ(FindAttribute(R"(path xfill="a" fill = 'b')", "fill"), "b");
  EXPECT_EQ(FindAttribute(R"(fill="a")", "fill"), "");  // at the very start
  EXPECT_EQ(FindAttribute(R"(path fill="unterminated)", "fill"), "");
}

TEST(VectorIconTest, PathCommands) {
  struct Case {
    const char* d;
    std::vector<float> points;
  } cases[] = {
      {"M10 10 20 20", {10, 10, 20, 20}},
      {"m10 10 20 20", {10, 10, 30, 30}},
      {"M0 0H5V7h1v1", {0, 0, 5, 0, 5, 7, 6, 7, 6, 8}},
      {"M0 0L4 0Z 5 5", {0, 0, 4, 0}},  // a number after a closepath ends the path
      {"M0 0L4 0X1 1L9 9", {0, 0, 4, 0}},
      {"M0 0L1.5.5", {0, 0, 1.5f, 0.5f}},
      {"M0 0L10-2", {0, 0, 10, -2}},
      {"M0 0L3e 4", {0, 0}},  // "3e" scans as 3, then "e" is no number: the path ends
      {"M0 0Q3 3 6 0", {0, 0, 2, 2, 4, 2, 6, 0}},
      {"M1 1z l2 0", {1, 1, 3, 1}},
  };
  for (const Case& c : cases) {
    VectorPath path;
    PathBuilder builder(&path);
    ParsePathData(c.d, builder);
    ASSERT_EQ(path.coordinates.size(), c.points.size()) << c.d;
    for (std::size_t i = 0; i < c.points.size(); ++i) EXPECT_NEAR(path.coordinates[i], c.points[i], 1e-4f) << c.d;
  }
}

TEST(VectorIconTest, Arcs) {
  VectorPath path;
  PathBuilder builder(&path);
  ParsePathData("M0 0A5 5 0 1 1 10 0", builder);
  ASSERT_EQ(path.verbs, (std::vector<PathVerb>{PathVerb::MoveTo, PathVerb::CubicTo, PathVerb::CubicTo}));
  EXPECT_EQ(path.coordinates[path.coordinates.size() - 2], 10.0f);
  EXPECT_EQ(path.coordinates.back(), 0.0f);

  VectorPath flags;
  PathBuilder flagBuilder(&flags);
  ParsePathData("M0 0a5 5 0 1110 0", flagBuilder);  // flags written together
  EXPECT_EQ(flags.verbs.size(), 3u);

  VectorPath line;
  PathBuilder lineBuilder(&line);
  ParsePathData("M0 0A0 5 0 0 1 10 0 A5 5 0 0 1 10 0", lineBuilder);
  EXPECT_EQ(line.verbs, (std::vector<PathVerb>{PathVerb::MoveTo, PathVerb::LineTo}));
}

TEST(VectorIconTest, NumberScanStopsAtExactlyTheAcceptedBytes) {
  struct Case {
    const char* text;
    bool ok;
    float value;
    std::size_t cursor;
  } cases[] = {
      {"1.5.5", true, 1.5f, 3},
      {"  ,-2x", true, -2, 5},
      {"24px", true, 24, 2},
      {"3e", true, 3, 1},
      {"+7", true, 7, 2},
      {"1e-2", true, 0.01f, 4},
      {"-.5", true, -0.5f, 3},
      {".", false, 0, 0},
      {"", false, 0, 0},
      {" , ", false, 0, 3},
      {"1e99", true, 3.4028235e38f, 4},
  };
  for (const Case& c : cases) {
    std::size_t cursor = 0;
    float value = 0.0f;
    EXPECT_EQ(ScanNumber(c.text, cursor, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(cursor, c.cursor) << c.text;
  }
  // The view ends before the buffer does: nothing past it is read.
  const char buffer[] = "12345";
  std::size_t cursor = 0;
  float value = 0.0f;
  ASSERT_TRUE(ScanNumber(std::string_view(buffer, 2), cursor, value));
  EXPECT_EQ(value, 12.0f);
}

TEST(VectorIconTest, TransformLists) {
  const Matrix3x2 m = ParseTransformList("translate(10,20) scale(2)");
  EXPECT_EQ(m.Map({1, 1}), (Point{12, 22}));
  const Matrix3x2 r = ParseTransformList("rotate(90 5 5)");
  const Point p = r.Map({10, 5});
  EXPECT_NEAR(p.x, 5.0f, 1e-4f);
  EXPECT_NEAR(p.y, 10.0f, 1e-4f);
  EXPECT_TRUE(ParseTransformList("matrix(1 2 3)").IsIdentity());
  EXPECT_TRUE(ParseTransformList("scale)2(").IsIdentity());
  EXPECT_EQ(ParseTransformList("matrix(1,0,0,1,3,4)").Map({0, 0}), (Point{3, 4}));
}

TEST(VectorIconTest, MalformedDocumentsEndQuietly) {
  const char* documents[] = {"<svg><path d='M0 0L5 5' stroke='red'", "<svg><!-- never closed",
                             "<svg><defs><path d='M0 0L1 1'/>", "<svg></g></svg></svg><path d='M0 0L1 1'/>"};
  for (const char* document : documents) {
    VectorIcon icon;
    EXPECT_TRUE(ParseVectorIcon(document, icon)) << document;
  }
  VectorIcon unmatched;
  EXPECT_TRUE(ParseVectorIcon("<svg></g></svg></svg><path d='M0 0L1 1'/>", unmatched));
  EXPECT_EQ(unmatched.shapes.size(), 1u);  // the root state is never popped
}

}  // namespace
}  // namespace qz::ui
