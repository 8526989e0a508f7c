#include "ui/cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "testing/test_window.h"
#include "ui/element.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"

namespace qz::ui {
namespace {

constexpr std::uint32_t kOutlineWord = 0xFF101012u;  // the dark outline, opaque

std::uint32_t PixelAt(const std::vector<std::uint32_t>& pixels, int side, int x, int y) {
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)];
}

CursorPicture PictureOf(const char* icon, std::uint32_t color = 0xFFFFFFFFu) {
  CursorPicture picture;
  picture.layers[0] = {icon, 0, 0, 32, 32, color};
  picture.layerCount = 1;
  return picture;
}

TEST(CursorPictures, KindsGiveTheirLayersColoursAndHotspots) {
  struct Case {
    int kind;
    int layers;
    Rect box;
    std::uint32_t color;
    Point hotspot;
  };
  const Rect standard{3, 3, 26, 26};
  const Case cases[] = {
      {kCursorArrow, 1, {0, 0, 32, 32}, 0xFFFFFFFFu, {5.382667f, 6.250667f}},
      {kCursorHand, 1, {0, 0, 32, 32}, 0xFFFFFFFFu, {10.666667f, 2.666667f}},
      {kCursorTextBeam, 1, standard, 0xFFFFFFFFu, {16, 16}},
      {kCursorChevronRight, 1, standard, 0xFFE5484Du, {16, 16}},
      {kCursorDoubleChevronLeft, 1, standard, 0xFFF5C518u, {16, 16}},
      {kCursorRowsRight, 1, standard, 0xFFFFFFFFu, {7, 16}},
      {kCursorRowsLeft, 1, standard, 0xFFFFFFFFu, {25, 16}},
      {kCursorPenPlus, 2, {2, 2, 24, 24}, 0xFFFFFFFFu, {5, 5}},
      {kCursorEyedropper, 1, standard, 0xFFFFFFFFu, {4, 28}},
      {kCursorNotAllowed, 1, standard, 0xFFE5484Du, {16, 16}},
      {kCursorDefault, 0, {}, 0xFFFFFFFFu, {16, 16}},
      {kCursorHidden, 0, {}, 0xFFFFFFFFu, {16, 16}},
      {30, 0, {}, 0xFFFFFFFFu, {16, 16}},
      {-3, 0, {}, 0xFFFFFFFFu, {16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const CursorPicture picture = CursorPictureFor(c.kind);
    EXPECT_EQ(picture.layerCount, c.layers);
    EXPECT_FLOAT_EQ(picture.hotspotX, c.hotspot.x);
    EXPECT_FLOAT_EQ(picture.hotspotY, c.hotspot.y);
    const CursorLayer& layer = picture.layers[0];
    EXPECT_EQ(layer.color, c.color);
    EXPECT_EQ((Rect{layer.x, layer.y, layer.width, layer.height}), c.box);
    EXPECT_EQ(layer.iconSource != nullptr, c.layers > 0);
  }
  const CursorPicture penPlus = CursorPictureFor(kCursorPenPlus);
  EXPECT_EQ((Rect{penPlus.layers[1].x, penPlus.layers[1].y, penPlus.layers[1].width, penPlus.layers[1].height}),
            (Rect{19, 19, 11, 11}));
}

TEST(CursorPictures, EveryPictureRendersAndStaysPremultiplied) {
  for (int kind = kCursorArrow; kind <= kCursorNotAllowed; ++kind) {
    SCOPED_TRACE(kind);
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(RenderCursorPicture(CursorPictureFor(kind), 32, pixels));
    ASSERT_EQ(pixels.size(), 32u * 32u);
    int drawn = 0;
    for (const std::uint32_t p : pixels) {
      const std::uint32_t a = p >> 24;
      EXPECT_LE((p >> 16) & 0xFF, a);
      EXPECT_LE((p >> 8) & 0xFF, a);
      EXPECT_LE(p & 0xFF, a);
      if (a > 0) ++drawn;
    }
    EXPECT_GT(drawn, 40);
    EXPECT_LT(drawn, 32 * 32 * 9 / 10);  // line art, not a filled square
  }
}

TEST(CursorImages, SideAndHotspotFollowTheScale) {
  struct Case {
    int kind;
    float scale;
    int side;
    int hotspotX, hotspotY;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {kCursorScissors, 1.0f, 32, 16, 16},  {kCursorScissors, 0.25f, 16, 8, 8},  // scale clamped to 0.5
      {kCursorScissors, 5.0f, 128, 64, 64}, {kCursorScissors, 1.25f, 40, 20, 20},
      {kCursorEyedropper, 1.5f, 48, 6, 42}, {kCursorRowsRight, 1.0f, 32, 7, 16},
      {kCursorZoomIn, 1.1f, 35, 15, 15},  // 35.2 and 15.4 rounded
      {kCursorScissors, nan, 32, 16, 16},   {kCursorScissors, std::numeric_limits<float>::infinity(), 32, 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const CursorImage image = BuildCursorImage(c.kind, c.scale);
    ASSERT_FALSE(image.Empty());
    EXPECT_EQ(image.width, c.side);
    EXPECT_EQ(image.height, c.side);
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(c.side) * static_cast<std::size_t>(c.side));
    EXPECT_EQ(image.hotspotX, c.hotspotX);
    EXPECT_EQ(image.hotspotY, c.hotspotY);
  }
}

TEST(CursorImages, SystemKindsAndKindsWithoutAPictureAreEmpty) {
  for (const int kind : {1, 2, 3, 4, 5, 6, 7, 25, 0, 29, 30, 99, -1}) {
    EXPECT_TRUE(BuildCursorImage(kind, 1.0f).Empty()) << kind;
    EXPECT_EQ(IsSystemCursorKind(kind), (kind >= 1 && kind <= 7) || kind == 25) << kind;
  }
}

TEST(CursorImages, TheHotspotSitsOnThePicturesTip) {
  // Kinds whose hotspot is the working point of a tool, not the middle.
  for (const int kind : {kCursorPen, kCursorEyedropper, kCursorRowsRight, kCursorRowsLeft}) {
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
      SCOPED_TRACE(kind);
      const CursorImage image = BuildCursorImage(kind, scale);
      ASSERT_FALSE(image.Empty());
      // The white picture itself, not only its dark outline.
      const std::uint32_t hotspot = PixelAt(image.pixels, image.width, image.hotspotX, image.hotspotY);
      EXPECT_GE((hotspot >> 16) & 0xFF, 0x80u) << "scale " << scale;
    }
  }
}

TEST(CursorImages, KnownPixelsOfTheNotAllowedSign) {
  const CursorImage image = BuildCursorImage(kCursorNotAllowed, 1.0f);
  ASSERT_EQ(image.width, 32);
  EXPECT_EQ(PixelAt(image.pixels, 32, 15, 15), 0xFFE5484Du);  // on the bar: the red, opaque
  EXPECT_EQ(PixelAt(image.pixels, 32, 0, 0), 0u);             // outside the outline
  EXPECT_EQ(PixelAt(image.pixels, 32, 31, 31), 0u);
  EXPECT_EQ(PixelAt(image.pixels, 32, 20, 11), 0u);  // inside the ring, away from the bar
}

constexpr char kVerticalLine[] =
    "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#fff\" stroke-width=\"2\"><path d=\"M12 0V24\"/></svg>";

TEST(CursorRaster, StrokesFadeIntoAnOutlineTwiceTheirWidth) {
  // At 32 px the line lies on x = 16 with half width 4/3.
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(RenderCursorPicture(PictureOf(kVerticalLine), 32, pixels));
  struct Case {
    int x;
    std::uint32_t word;
  };
  const Case row[] = {
      {12, 0x00000000u},  // 3.5 from the line: beyond the outline
      {13, 0xAA0B0B0Cu},  // outline only, two thirds
      {14, 0xFF606061u},  // one third white over full outline
      {15, 0xFFFFFFFFu}, {16, 0xFFFFFFFFu}, {17, 0xFF606061u}, {18, 0xAA0B0B0Cu}, {19, 0x00000000u},
  };
  for (const Case& c : row) EXPECT_EQ(PixelAt(pixels, 32, c.x, 16), c.word) << "x " << c.x;
}

TEST(CursorRaster, LaterLayersComposeOverEarlierOnes) {
  CursorPicture picture = PictureOf(kVerticalLine);
  picture.layers[1] = {kVerticalLine, 0, 0, 32, 32, 0xFFE5484Du};
  picture.layerCount = 2;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(RenderCursorPicture(picture, 32, pixels));
  EXPECT_EQ(PixelAt(pixels, 32, 15, 16), 0xFFE5484Du);
  EXPECT_EQ(PixelAt(pixels, 32, 12, 16), 0u);
}

TEST(CursorRaster, FillsCoverExactAreasByTheirRule) {
  // A filled rectangle whose right edge lies a quarter into pixel 15.
  static constexpr char kQuarterEdge[] =
      "<svg viewBox=\"0 0 24 24\" fill=\"#fff\"><rect x=\"0\" y=\"0\" width=\"11.4375\" height=\"24\"/></svg>";
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(RenderCursorPicture(PictureOf(kQuarterEdge), 32, pixels));
  EXPECT_EQ(PixelAt(pixels, 32, 10, 5), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(pixels, 32, 15, 5), 0x70434343u);  // a quarter covered, over a quarter of outline
  EXPECT_EQ(PixelAt(pixels, 32, 16, 5), 0u);

  // A square with a square hole drawn the same way round.
  static constexpr char kEvenOdd[] =
      "<svg viewBox=\"0 0 24 24\" fill=\"#fff\" fill-rule=\"evenodd\"><path d=\"M0 0H24V24H0Z M6 6H18V18H6Z\"/></svg>";
  static constexpr char kNonZero[] =
      "<svg viewBox=\"0 0 24 24\" fill=\"#fff\"><path d=\"M0 0H24V24H0Z M6 6H18V18H6Z\"/></svg>";
  struct Case {
    const char* icon;
    std::uint32_t centre;
  };
  for (const Case& c : {Case{kEvenOdd, 0u}, Case{kNonZero, 0xFFFFFFFFu}}) {
    ASSERT_TRUE(RenderCursorPicture(PictureOf(c.icon), 32, pixels));
    EXPECT_EQ(PixelAt(pixels, 32, 16, 16), c.centre) << c.icon;
    EXPECT_EQ(PixelAt(pixels, 32, 2, 2), 0xFFFFFFFFu) << c.icon;
  }
}

TEST(CursorRaster, PicturesThatCannotRenderFail) {
  static constexpr char kBroken[] = "<svg viewBox=\"0 0 24 24\" stroke=\"#fff\"><path d=\"M1 1 L 2\"/></svg>";
  static constexpr char kNoShapes[] = "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#fff\"></svg>";
  static constexpr char kBadViewBox[] = "<svg viewBox=\"0 0 0 24\" stroke=\"#fff\"><path d=\"M1 1H5\"/></svg>";
  static constexpr char kNotSvg[] = "just text";
  std::vector<std::uint32_t> pixels{1, 2, 3};
  for (const char* icon : {kBroken, kNoShapes, kNotSvg}) {
    EXPECT_FALSE(RenderCursorPicture(PictureOf(icon), 32, pixels)) << icon;
    EXPECT_TRUE(pixels.empty());
    EXPECT_FALSE(RenderCursorPicture(PictureOf(icon), 32, pixels)) << icon;  // remembered failure
  }
  // An unusable view box leaves the default 24 by 24 box: the icon draws.
  EXPECT_TRUE(RenderCursorPicture(PictureOf(kBadViewBox), 32, pixels));
  EXPECT_FALSE(RenderCursorPicture(PictureOf(kVerticalLine), 0, pixels));
  EXPECT_FALSE(RenderCursorPicture(PictureOf(kVerticalLine), 5000, pixels));
  EXPECT_FALSE(RenderCursorPicture(PictureOf(nullptr), 32, pixels));
  CursorPicture none = PictureOf(kVerticalLine);
  none.layerCount = 0;
  EXPECT_FALSE(RenderCursorPicture(none, 32, pixels));

  // A broken second layer leaves the first one drawn.
  CursorPicture mixed = PictureOf(kVerticalLine);
  mixed.layers[1] = {kBroken, 0, 0, 32, 32, 0xFFFFFFFFu};
  mixed.layerCount = 2;
  ASSERT_TRUE(RenderCursorPicture(mixed, 32, pixels));
  EXPECT_EQ(PixelAt(pixels, 32, 16, 16), 0xFFFFFFFFu);
}

TEST(CursorRaster, PathCommandsAndShapesOfTheSubsetAgree) {
  // The same 12-unit square as a rect, a polygon, relative path commands
  // and a path made of quarter arcs that bulge nowhere (radius huge) must
  // rasterise identically.
  static constexpr char kRect[] =
      "<svg viewBox=\"0 0 24 24\" fill=\"#fff\"><rect x=\"6\" y=\"6\" width=\"12\" height=\"12\"/></svg>";
  static constexpr char kPolygon[] =
      "<svg viewBox=\"0 0 24 24\" fill=\"#fff\"><polygon points=\"6,6 18,6 18,18 6,18\"/></svg>";
  static constexpr char kRelative[] = "<svg viewBox=\"0 0 24 24\" fill=\"#fff\"><path d=\"m6 6h12v12h-12z\"/></svg>";
  static constexpr char kGroup[] =
      "<svg viewBox=\"0 0 24 24\"><g fill=\"#fff\"><path d=\"M6 6L18 6 18 18 6 18Z\"/></g></svg>";
  std::vector<std::uint32_t> reference;
  ASSERT_TRUE(RenderCursorPicture(PictureOf(kRect), 32, reference));
  for (const char* icon : {kPolygon, kRelative, kGroup}) {
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(RenderCursorPicture(PictureOf(icon), 32, pixels)) << icon;
    EXPECT_EQ(pixels, reference) << icon;
  }

  // A circle and the same circle as two arcs.
  static constexpr char kCircle[] =
      "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#fff\" stroke-width=\"2\"><circle cx=\"12\" cy=\"12\" "
      "r=\"8\"/></svg>";
  static constexpr char kArcs[] =
      "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#fff\" stroke-width=\"2\"><path d=\"M4 12a8 8 0 1 1 16 "
      "0a8 8 0 1 1-16 0\"/></svg>";
  std::vector<std::uint32_t> circle, arcs;
  ASSERT_TRUE(RenderCursorPicture(PictureOf(kCircle), 32, circle));
  ASSERT_TRUE(RenderCursorPicture(PictureOf(kArcs), 32, arcs));
  ASSERT_EQ(circle.size(), arcs.size());
  for (std::size_t i = 0; i < circle.size(); ++i) {
    const int ca = static_cast<int>(circle[i] >> 24), aa = static_cast<int>(arcs[i] >> 24);
    EXPECT_NEAR(ca, aa, 3) << "pixel " << i;
  }
  EXPECT_EQ(PixelAt(circle, 32, 16, 16), 0u);
  EXPECT_EQ(PixelAt(arcs, 32, 16, 16), 0u);
  EXPECT_EQ(PixelAt(arcs, 32, 15, 5) >> 24, 0xFFu);  // on the ring's top
}

// ---- The painted pointer.

class PaintedPointer : public ::testing::Test {
 protected:
  void SetUp() override { renderer.BeginRecording(&list); }

  std::string_view IconText(std::size_t command) const {
    return list.IconBytes(list.IconRefs()[list.Commands()[command].param]);
  }

  render::DisplayList list;
  Renderer renderer;
};

TEST_F(PaintedPointer, EightOutlineCopiesThenThePictureWithTheHotspotOnThePosition) {
  DrawCursor(renderer, kCursorHand, {100, 100}, 48);
  const auto& commands = list.Commands();
  ASSERT_EQ(commands.size(), 9u);
  const Point offsets[8] = {{-3, 0}, {3, 0}, {0, -3}, {0, 3}, {-3, -3}, {3, -3}, {-3, 3}, {3, 3}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(commands[i].kind, static_cast<std::uint8_t>(render::DrawKind::Icon));
    EXPECT_EQ(commands[i].rect, (Rect{84 + offsets[i].x, 96 + offsets[i].y, 48, 48})) << i;
    EXPECT_EQ(commands[i].color, kOutlineWord);
  }
  EXPECT_EQ(commands[8].rect, (Rect{84, 96, 48, 48}));
  EXPECT_EQ(commands[8].color, 0xFFFFFFFFu);
  EXPECT_EQ(IconText(8), CursorPictureFor(kCursorHand).layers[0].iconSource);
}

TEST_F(PaintedPointer, TwoLayerPicturesOutlineBothLayersBeforeColouringThem) {
  DrawCursor(renderer, kCursorPenPlus, {50, 50}, 32);
  const auto& commands = list.Commands();
  ASSERT_EQ(commands.size(), 18u);
  const CursorPicture picture = CursorPictureFor(kCursorPenPlus);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(commands[i].color, kOutlineWord);
    EXPECT_EQ(IconText(i), picture.layers[i % 2].iconSource) << i;
  }
  // Scale 1: origin (45, 45); the plus badge overlaps the pen's corner.
  EXPECT_EQ(commands[16].rect, (Rect{47, 47, 24, 24}));
  EXPECT_EQ(commands[17].rect, (Rect{64, 64, 11, 11}));
  EXPECT_EQ(commands[17].color, 0xFFFFFFFFu);
}

TEST_F(PaintedPointer, KindsWithoutAPictureDrawTheArrowOrNothing) {
  struct Case {
    int kind;
    Point position;
    float size;
    std::size_t commands;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {kCursorDefault, {10, 10}, 48, 0},
      {kCursorHidden, {10, 10}, 48, 0},
      {30, {10, 10}, 48, 0},
      {31, {10, 10}, 48, 9},  // the arrow
      {-7, {10, 10}, 48, 9},
      {kCursorNotAllowed, {nan, 10}, 48, 0},
      {kCursorNotAllowed, {10, 10}, nan, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    list.Clear();
    DrawCursor(renderer, c.kind, c.position, c.size);
    ASSERT_EQ(list.Commands().size(), c.commands);
    if (c.kind == 31 || c.kind == -7) {
      EXPECT_EQ(IconText(8), CursorPictureFor(kCursorArrow).layers[0].iconSource);
    }
  }
  // Sizes are kept between 16 and 1024 DIPs.
  for (const float size : {4.0f, nan, 1e9f}) {
    list.Clear();
    DrawCursor(renderer, kCursorMove, {0, 0}, size);
    ASSERT_EQ(list.Commands().size(), 9u);
    const float expected = size > 1000 ? 1024.0f * 26 / 32 : 16.0f * 26 / 32;
    EXPECT_FLOAT_EQ(list.Commands()[8].rect.width, expected) << size;
  }
}

// ---- Which kind the window shows.

class CursorProbe : public Element {
 public:
  static std::shared_ptr<CursorProbe> Make(int kind, Rect area) {
    auto e = std::make_shared<CursorProbe>();
    e->kind = kind;
    e->bounds = area;
    return e;
  }
  int CursorAtWithModifiers(Point point, std::uint32_t modifiers) override {
    asked = point;
    if ((modifiers & kModAlt) != 0 && altKind != 0) return altKind;
    return Element::CursorAtWithModifiers(point, modifiers);
  }
  int CursorAt(Point /*point*/) override { return kind; }

  int kind = 0;
  int altKind = 0;
  Point asked;
};

TEST(CursorKinds, TheFirstPreferenceUpTheTreeWinsElseTheArrow) {
  auto root = CursorProbe::Make(kCursorDefault, {0, 0, 100, 100});
  auto panel = CursorProbe::Make(kCursorResizeHorizontal, {0, 0, 100, 50});
  auto label = CursorProbe::Make(kCursorDefault, {0, 0, 50, 50});
  auto link = CursorProbe::Make(kCursorHand, {50, 0, 50, 50});
  auto plain = CursorProbe::Make(kCursorDefault, {0, 50, 100, 50});
  root->AddChild(panel);
  panel->AddChild(label);
  panel->AddChild(link);
  root->AddChild(plain);
  link->altKind = kCursorGrabbing;

  struct Case {
    Element* element;
    std::uint32_t modifiers;
    int kind;
  };
  const Case cases[] = {
      {label.get(), 0, kCursorResizeHorizontal},
      {link.get(), 0, kCursorHand},
      {link.get(), kModAlt, kCursorGrabbing},
      {plain.get(), 0, kCursorArrow},
      {root.get(), 0, kCursorArrow},
      {nullptr, 0, kCursorArrow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveCursorKind(c.element, {7, 8}, c.modifiers), c.kind);
  }
  EXPECT_EQ(panel->asked, (Point{7, 8}));
}

TEST(CursorKinds, TheWindowAsksTheCaptureHolderFirstThenTheElementUnderThePointer) {
  test::TestWindow window;
  auto root = CursorProbe::Make(kCursorDefault, {0, 0, 100, 100});
  auto left = CursorProbe::Make(kCursorTextBeam, {0, 0, 50, 100});
  auto right = CursorProbe::Make(kCursorResizeVertical, {50, 0, 50, 100});
  root->AddChild(left);
  root->AddChild(right);
  window.SetContent(root);

  window.SetPointerState({75, 10}, true, 0);
  EXPECT_EQ(window.CursorKindUnderPointer(), kCursorResizeVertical);
  window.captureElement = left.get();  // a press that began on the left keeps its cursor
  EXPECT_EQ(window.CursorKindUnderPointer(), kCursorTextBeam);
  window.captureElement = nullptr;
  window.SetPointerState({500, 500}, false, 0);
  EXPECT_EQ(window.CursorKindUnderPointer(), kCursorArrow);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  window.SetPointerState({nan, 20}, true, kModShift);
  EXPECT_EQ(window.pointerPosition, (Point{500, 20}));
  window.SetPointerState({-1e20f, std::numeric_limits<float>::infinity()}, true, 0);
  EXPECT_EQ(window.pointerPosition, (Point{-1e6f, 1e6f}));
}

TEST(CursorKinds, TheWindowPaintsTheGhostThenTheLargePointer) {
  test::TestWindow window;
  auto root = CursorProbe::Make(kCursorMove, {0, 0, 100, 100});
  window.SetContent(root);
  render::DisplayList list;
  window.renderer.BeginRecording(&list);

  DragPayload payload;
  payload.format = "clip";
  payload.object = std::make_shared<int>(1);
  ASSERT_TRUE(window.BeginDrag(std::move(payload), {20, 30}, [](Renderer& r, Point p) {
    r.FillRect({p.x, p.y, 8, 8}, {1, 0, 0, 1});
  }));
  window.SetPointerState({20, 30}, true, 0);

  struct Case {
    bool large;
    bool inside;
    std::size_t commands;
  };
  for (const Case c : {Case{false, true, 1}, Case{true, false, 1}, Case{true, true, 10}}) {
    list.Clear();
    window.largePointer = c.large;
    window.pointerInside = c.inside;
    window.PaintPointerOverlays();
    ASSERT_EQ(list.Commands().size(), c.commands);
    EXPECT_EQ(list.Commands()[0].kind, static_cast<std::uint8_t>(render::DrawKind::FillRect));
    EXPECT_EQ(list.Commands()[0].rect, (Rect{20, 30, 8, 8}));
    if (c.commands > 1) {
      // The move picture at 48 DIPs, hotspot (16, 16) on the pointer.
      EXPECT_EQ(list.Commands()[9].rect, (Rect{20 - 24 + 4.5f, 30 - 24 + 4.5f, 39, 39}));
      EXPECT_EQ(list.IconBytes(list.IconRefs()[list.Commands()[9].param]),
                CursorPictureFor(kCursorMove).layers[0].iconSource);
    }
  }
  window.renderer.EndRecording();
}

}  // namespace
}  // namespace qz::ui
