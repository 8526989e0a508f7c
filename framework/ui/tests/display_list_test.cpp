#include "ui/render/display_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qz::ui::render {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(CoreDisplayListPack, ChannelsAreClampedRoundedAndNeverWrapped) {
  struct Case {
    Color color;
    std::uint32_t packed;
  };
  const Case cases[] = {
      {{1.2f, -0.1f, 0.5f, 1.0f}, 0xFFFF0080u},
      {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
      {{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu},
      {{kNaN, 0.25f, kNaN, kNaN}, 0x00004000u},
      {{std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 1.0f}, 0xFFFF0000u},
      {{0.0f, 0.0f, 1.0f / 255.0f * 0.49f, 0.5f}, 0x80000000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackColor(c.color), c.packed) << c.color.r << " " << c.color.g << " " << c.color.b << " " << c.color.a;
  }
}

TEST(CoreDisplayList, OpacityInForceScalesOnlyTheAlphaByte) {
  struct Case {
    float opacity;
    std::uint32_t in;
    std::uint32_t out;
  };
  const Case cases[] = {
      {0.5f, 0xFF123456u, 0x80123456u}, {1.0f, 0x7F123456u, 0x7F123456u},
      {0.0f, 0xFFABCDEFu, 0x00ABCDEFu}, {kNaN, 0xFF000000u, 0x00000000u},  // not a number counts as invisible
      {2.0f, 0x40FFFFFFu, 0x40FFFFFFu},                                    // clamped to 1
  };
  for (const Case& c : cases) {
    DisplayList list;
    list.PushOpacity(c.opacity);
    list.AddFillRect({0, 0, 1, 1}, c.in);
    EXPECT_EQ(list.Commands().back().color, c.out) << c.opacity;
  }
}

TEST(CoreDisplayList, RecordingOperationsFillTheCommandRecord) {
  DisplayList list;
  list.AddFillRect({1, 2, 3, 4}, 0xFF000001u);
  list.AddRectOutline({1, 2, 3, 4}, 0xFF000002u, 1.5f);
  list.AddRoundedRect({0, 0, 10, 10}, 4.0f, 0xFF000003u);
  list.AddRoundedRectOutline({0, 0, 10, 10}, 4.0f, 0xFF000004u, 1.0f);
  list.AddLine({1, 2}, {3, 4}, 0xFF000005u, 2.0f);
  list.AddCircle({10, 20}, 5.0f, 0xFF000006u);
  list.AddPattern({0, 0, 8, 8}, 0xFF000007u, 5, 0.0f);

  struct Expect {
    DrawKind kind;
    BatchClass batch;
    std::uint8_t stroke;
    Rect rect;
    std::uint32_t param;
    float extra;
  };
  const Expect expected[] = {
      {DrawKind::FillRect, BatchClass::Shapes, 0, {1, 2, 3, 4}, 0, 0.0f},
      {DrawKind::FillRect, BatchClass::Shapes, 1, {1, 2, 3, 4}, 0, 1.5f},
      {DrawKind::RoundedRect, BatchClass::RoundedRects, 0, {0, 0, 10, 10}, 0, 4.0f},
      {DrawKind::RoundedRect, BatchClass::RoundedRects, 1, {0, 0, 10, 10}, 256, 4.0f},
      {DrawKind::Line, BatchClass::Shapes, 1, {1, 2, 3, 4}, 0, 2.0f},
      {DrawKind::Ellipse, BatchClass::Shapes, 0, {5, 15, 10, 10}, 0, 5.0f},
      {DrawKind::Pattern, BatchClass::Shapes, 0, {0, 0, 8, 8}, 5, 1.0f},
  };
  ASSERT_EQ(list.Commands().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const DrawCommand& c = list.Commands()[i];
    const Expect& e = expected[i];
    EXPECT_EQ(c.kind, static_cast<std::uint8_t>(e.kind)) << i;
    EXPECT_EQ(c.batchClass, static_cast<std::uint8_t>(e.batch)) << i;
    EXPECT_EQ(c.stroke, e.stroke) << i;
    EXPECT_EQ(c.rect, e.rect) << i;
    EXPECT_EQ(c.param, e.param) << i;
    EXPECT_EQ(c.extra, e.extra) << i;
    EXPECT_EQ(c.color, 0xFF000001u + i) << i;
  }
}

TEST(CoreDisplayList, RoundedOutlineWidthIsStoredIn256thsOfAPixel) {
  struct Case {
    float width;
    std::uint32_t stored;
  };
  const Case cases[] = {{1.0f, 256}, {300.0f, 65533}, {0.0f, 0}, {-2.0f, 0}, {kNaN, 0}, {0.5f, 128}};
  for (const Case& c : cases) {
    DisplayList list;
    list.AddRoundedRectOutline({0, 0, 10, 10}, 2.0f, 0xFFFFFFFFu, c.width);
    EXPECT_EQ(list.Commands().back().param, c.stored) << c.width;
  }
}

TEST(CoreDisplayList, TextAndIconsGoToSharedBuffersReferencedByIndex) {
  DisplayList list;
  list.AddTextRun({0, 0, 100, 20}, 0xFF000000u, u"Hello", 12.0f, 1, TextRunFlags(true, false, true, 2, 1));
  list.AddTextRun({0, 20, 100, 20}, 0xFF000000u, u"World!", 13.0f, 0, 0);
  list.AddIcon({0, 0, 16, 16}, 0xFFFFFFFFu, "<svg/>");
  list.AddIcon({0, 0, 16, 16}, 0xFFFFFFFFu, "<svg a=\"1\"/>");

  ASSERT_EQ(list.TextRuns().size(), 2u);
  EXPECT_EQ(list.Commands()[1].param, 1u);
  const TextRun& second = list.TextRuns()[1];
  EXPECT_EQ(second.firstChar, 5u);
  EXPECT_EQ(list.RunChars(list.TextRuns()[0]), u"Hello");
  EXPECT_EQ(list.RunChars(second), u"World!");
  EXPECT_EQ(list.TextRuns()[0].flags, kTextBold | kTextEllipsis | (2 << 3) | (1 << 5));
  EXPECT_EQ(list.TextRuns()[0].family, 1);

  ASSERT_EQ(list.IconRefs().size(), 2u);
  EXPECT_EQ(list.Commands()[3].param, 1u);
  EXPECT_EQ(list.IconBytes(list.IconRefs()[1]), "<svg a=\"1\"/>");
  EXPECT_EQ(list.IconRefs()[1].offset, 6u);

  // Ranges outside the buffers read as empty, also when offset + length wraps.
  EXPECT_TRUE(list.RunChars(TextRun{9, 5}).empty());
  EXPECT_TRUE(list.IconBytes(IconRef{0xFFFFFFF0u, 0x20u}).empty());
}

TEST(CoreDisplayList, DegenerateTrianglesAreSkippedOthersKeepTheirBoundingBox) {
  DisplayList list;
  list.AddTriangle({0, 0}, {5, 5}, {10, 10}, 0xFF000000u, 7);  // collinear
  list.AddTriangle({0, 0}, {0, 0}, {3, 1}, 0xFF000000u, 7);    // two equal points
  list.AddTriangle({kNaN, 0}, {1, 0}, {0, 1}, 0xFF000000u, 7);
  EXPECT_TRUE(list.Commands().empty());

  list.AddTriangle({4, 1}, {10, 6}, {2, 8}, 0xFF000000u, kEdge01 | kEdge20);
  ASSERT_EQ(list.Commands().size(), 1u);
  EXPECT_EQ(list.Commands()[0].kind, static_cast<std::uint8_t>(DrawKind::Triangle));
  EXPECT_EQ(list.Commands()[0].rect, (Rect{2, 1, 8, 7}));
  EXPECT_EQ(list.Triangles()[0].edgeFlags, kEdge01 | kEdge20);
}

TEST(CoreDisplayList, ImagesCarryOpacityAndOptionalColourMatrix) {
  DisplayList list;
  list.PushOpacity(0.5f);
  list.AddImage({0, 0, 10, 10}, 3, 0.8f, 0, 0, 1, 1, true);
  const float sepia[20] = {0.4f, 0.7f, 0.2f, 0, 0.3f, 0.6f, 0.2f, 0, 0.2f, 0.5f, 0.1f, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  list.AddImageWithColorMatrix({0, 0, 10, 10}, 4, 1.0f, 0.25f, 0, 0.75f, 1, false, sepia, 1);
  list.AddImageWithColorMatrix({0, 0, 10, 10}, 5, 1.0f, 0, 0, 1, 1, false, nullptr, 0);

  ASSERT_EQ(list.Images().size(), 3u);
  EXPECT_FLOAT_EQ(list.Commands()[0].extra, 0.4f);
  EXPECT_EQ(list.Commands()[0].color, 0u);
  EXPECT_EQ(list.Images()[0].exactSampling, 1);
  EXPECT_EQ(list.Images()[0].colorMatrix, 0u);
  // The identity goes in first, so the first real matrix has index 1.
  ASSERT_EQ(list.ColorMatrices().size(), 2u);
  EXPECT_EQ(list.ColorMatrices()[0][0], 1.0f);
  EXPECT_EQ(list.ColorMatrices()[0][1], 0.0f);
  EXPECT_EQ(list.ColorMatrices()[1][1], 0.7f);
  EXPECT_EQ(list.Images()[1].colorMatrix, 1u);
  EXPECT_EQ(list.Images()[1].linear, 1);
  EXPECT_EQ(list.Images()[1].left, 0.25f);
  EXPECT_EQ(list.Images()[2].colorMatrix, 0u);
}

TEST(CoreDisplayListClip, IntersectsWithTheCurrentClipAndReusesAnEqualOne) {
  DisplayList list;
  list.PushClip({10, 10, 100, 50}, false);
  ASSERT_EQ(list.ClipRects().size(), 2u);
  EXPECT_EQ(list.ClipRects()[1], (Rect{10, 10, 100, 50}));

  list.PushClip({10, 10, 100, 50}, false);  // the same clip again
  EXPECT_EQ(list.ClipRects().size(), 2u);
  list.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
  EXPECT_EQ(list.Commands().back().clipRect, 1);

  list.PushClip({50, 0, 200, 30}, false);
  EXPECT_EQ(list.ClipRects().back(), (Rect{50, 10, 60, 20}));
  list.PushClip({500, 500, 10, 10}, false);  // disjoint: empty, never negative
  EXPECT_EQ(list.ClipRects().back().width, 0.0f);
  EXPECT_EQ(list.ClipRects().back().height, 0.0f);

  list.PopClip();
  list.PopClip();
  list.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
  EXPECT_EQ(list.Commands().back().clipRect, 1);
}

TEST(CoreDisplayListClip, UnderATranslationTheClipIsMovedIntoWindowSpace) {
  DisplayList list;
  list.PushTransform(Matrix3x2::Translation(100, 50));
  list.PushClip({0, 0, 20, 10}, true);  // no rotation: no clip matrix
  EXPECT_EQ(list.ClipRects().back(), (Rect{100, 50, 20, 10}));
  list.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
  EXPECT_EQ(list.Commands().back().clipMatrix, 0);
}

TEST(CoreDisplayListClip, RotatedClipCarriesAMatrixOntoTheRectanglesOwnSquare) {
  const float c = std::cos(0.7853982f);
  const float s = std::sin(0.7853982f);
  const Matrix3x2 rotation{c, s, -s, c, 200.0f, 100.0f};

  struct Case {
    const char* name;
    Matrix3x2 transform;
    bool rotated;
    bool expectMatrix;
  };
  const Case cases[] = {
      {"rotated flag under rotation", rotation, true, true},
      {"flag clear under rotation", rotation, false, false},
      {"flag set under a pure scale", Matrix3x2{2, 0, 0, 3, 5, 5}, true, false},
  };
  for (const Case& k : cases) {
    DisplayList list;
    list.PushClip({0, 0, 500, 500}, false);
    list.PushTransform(k.transform);
    list.PushClip({10, 20, 40, 60}, k.rotated);
    list.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
    const DrawCommand command = list.Commands().back();
    EXPECT_EQ(command.clipMatrix != 0, k.expectMatrix) << k.name;
    if (!k.expectMatrix) continue;

    // The matrix takes the rectangle's corners, as drawn, to the corners of
    // the -1..1 square.
    const Matrix3x2& clipMatrix = list.Matrices()[command.clipMatrix];
    const Point corners[] = {{10, 20}, {50, 20}, {50, 80}, {10, 80}, {30, 50}};
    const Point square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
      const Point p = clipMatrix.Map(k.transform.Map(corners[i]));
      EXPECT_NEAR(p.x, square[i].x, 1e-4) << k.name << " corner " << i;
      EXPECT_NEAR(p.y, square[i].y, 1e-4) << k.name << " corner " << i;
    }
    // A nested plain clip keeps the outer rotated clip matrix.
    list.PushClip({12, 22, 5, 5}, false);
    list.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
    EXPECT_EQ(list.Commands().back().clipMatrix, command.clipMatrix) << k.name;
  }
}

TEST(CoreDisplayListClip, SingularTransformGetsNoClipMatrix) {
  DisplayList list;
  list.PushTransform(Matrix3x2{0, 1, 0, 1, 0, 0});  // maps everything onto a line
  list.PushClip({0, 0, 10, 10}, true);
  list.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
  EXPECT_EQ(list.Commands().back().clipMatrix, 0);
}

TEST(CoreDisplayList, PopsNeverRemoveTheBaseEntries) {
  DisplayList list;
  list.PopClip();
  list.PopTransform();
  list.PopOpacity();
  EXPECT_EQ(list.ClipStack().size(), 1u);
  EXPECT_EQ(list.TransformStack().size(), 1u);
  EXPECT_EQ(list.OpacityStack().size(), 1u);
  EXPECT_EQ(list.CurrentOpacity(), 1.0f);
  EXPECT_TRUE(list.CurrentTransform().IsIdentity());

  list.PushTransform(Matrix3x2::Translation(3, 4));
  list.PushOpacity(0.5f);
  list.PopTransform();
  list.PopTransform();
  list.PopOpacity();
  list.PopOpacity();
  EXPECT_TRUE(list.CurrentTransform().IsIdentity());
  EXPECT_EQ(list.CurrentOpacity(), 1.0f);
}

TEST(CoreDisplayList, FullTablesReuseTheCurrentClipAndTransform) {
  DisplayList list;
  // Fill the matrix table to its limit; pushes stay paired after that.
  for (std::size_t i = list.Matrices().size(); i < DisplayList::kMaxTableEntries; ++i) {
    list.PushTransform(Matrix3x2::Translation(static_cast<float>(i), 0));
    list.PopTransform();
  }
  ASSERT_EQ(list.Matrices().size(), DisplayList::kMaxTableEntries);
  list.PushTransform(Matrix3x2::Translation(1, 1));
  EXPECT_EQ(list.Matrices().size(), DisplayList::kMaxTableEntries);
  EXPECT_EQ(list.TransformStack().size(), 2u);
  EXPECT_EQ(list.TransformStack()[1], list.TransformStack()[0]);
  list.PopTransform();

  for (std::size_t i = list.ClipRects().size(); i < DisplayList::kMaxTableEntries; ++i) {
    list.PushClip({static_cast<float>(i), 0, 10, 10}, false);
    list.PopClip();
  }
  ASSERT_EQ(list.ClipRects().size(), DisplayList::kMaxTableEntries);
  list.PushClip({-5, -5, 3, 3}, false);
  EXPECT_EQ(list.ClipRects().size(), DisplayList::kMaxTableEntries);
  list.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
  EXPECT_EQ(list.Commands().back().clipRect, 0);  // drawing goes on with the older clip
}

TEST(CoreDisplayListBatches, ConsecutiveCommandsOfOneClassAndLayerShareABatch) {
  DisplayList list;
  list.BuildBatches();
  EXPECT_TRUE(list.IsBatched());
  EXPECT_TRUE(list.Batches().empty());

  list.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
  EXPECT_FALSE(list.IsBatched());
  list.AddLine({0, 0}, {1, 1}, 0xFF000000u, 1);
  list.AddRoundedRect({0, 0, 1, 1}, 1, 0xFF000000u);
  list.AddCircle({0, 0}, 1, 0xFF000000u);
  list.BuildBatches();
  ASSERT_EQ(list.Batches().size(), 3u);
  const Batch expected[] = {{1, 0, 2, 0}, {2, 2, 1, 0}, {1, 3, 1, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Batches()[i].batchClass, expected[i].batchClass) << i;
    EXPECT_EQ(list.Batches()[i].first, expected[i].first) << i;
    EXPECT_EQ(list.Batches()[i].count, expected[i].count) << i;
  }

  // A layer over commands 1..2 splits the shapes apart from it.
  DisplayList layered;
  for (int i = 0; i < 4; ++i) layered.AddFillRect({0, 0, 1, 1}, 0xFF000000u);
  layered.AddLayer(LayerRange{{0, 0, 10, 10}, 1, 1.0f, 1, 3});
  layered.BuildBatches();
  ASSERT_EQ(layered.Batches().size(), 3u);
  EXPECT_EQ(layered.Batches()[0].layer, 0);
  EXPECT_EQ(layered.Batches()[1].layer, 1);
  EXPECT_EQ(layered.Batches()[1].first, 1);
  EXPECT_EQ(layered.Batches()[1].count, 2);
  EXPECT_EQ(layered.Batches()[2].layer, 0);
}

TEST(CoreDisplayList, ClearKeepsStorageSoASteadyFrameAllocatesNothing) {
  DisplayList list;
  auto record = [&list] {
    list.PushClip({0, 0, 50, 50}, false);
    for (int i = 0; i < 100; ++i) {
      list.AddFillRect({static_cast<float>(i), 0, 1, 1}, 0xFF000000u);
      list.AddTextRun({0, 0, 10, 10}, 0xFF000000u, u"abcdefghijklmnopqrstuvwxyz", 12, 0, 0);
    }
    list.PopClip();
    list.BuildBatches();
  };
  record();
  const DrawCommand* commands = list.Commands().data();
  const char16_t* chars = list.Chars().data();
  const TextRun* runs = list.TextRuns().data();
  list.SetFlags(3);
  list.Clear();
  EXPECT_TRUE(list.Commands().empty());
  EXPECT_EQ(list.Flags(), 0);
  EXPECT_EQ(list.ClipRects().size(), 1u);
  EXPECT_EQ(list.ClipRects()[0], DisplayList::kUnboundedClip);
  record();
  EXPECT_EQ(list.Commands().data(), commands);
  EXPECT_EQ(list.Chars().data(), chars);
  EXPECT_EQ(list.TextRuns().data(), runs);
}

}  // namespace
}  // namespace qz::ui::render
