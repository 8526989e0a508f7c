#include "video/project/mask_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "video/project/project_id.h"

namespace pn::project {
namespace {

using qz::platform::Json;

std::string Text(const Json& value) { return Json::ToString(value); }

constexpr char kConstant0[] = R"({"constant":0,"keys":[]})";

// A valid mask: one rectangle contour (ids 1 and 2).
Mask ValidMask() {
  Mask mask;
  mask.id = 1;
  mask.name = u"Mask";
  MaskContour contour;
  contour.id = 2;
  contour.shape = kContourRectangle;
  mask.contours.push_back(contour);
  return mask;
}

MaskPoint Point(std::uint64_t id) {
  MaskPoint point;
  point.id = id;
  return point;
}

MaskContour ObjectContour(std::uint64_t id, std::int32_t width, std::int32_t height) {
  MaskContour contour;
  contour.id = id;
  contour.shape = kContourObject;
  contour.scoreWidth = width;
  contour.scoreHeight = height;
  contour.scores.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  contour.model = "person-v1";
  return contour;
}

TEST(MaskDocumentTest, RectangleMaskGolden) {
  Mask mask = ValidMask();
  mask.name = u"Face";
  mask.invert = true;
  mask.falloff = 2;
  mask.direction = 1;
  const std::string c0 = kConstant0;
  EXPECT_EQ(Text(WriteMask(mask, true)),
            R"({"antialias":true,"contours":[{"analyzedSourceTime":0,"blur":)" + c0 +
                R"(,"brushSize":{"constant":24,"keys":[]},"combine":"add","enabled":true,)"
                R"("height":{"constant":0.5,"keys":[]},"id":2,"opacity":{"constant":100,"keys":[]},)"
                R"("optionCurves":{},"points":[],"rotation":)" +
                c0 +
                R"(,"shape":"rectangle","width":{"constant":0.5,"keys":[]},)"
                R"("x":{"constant":0.5,"keys":[]},"y":{"constant":0.5,"keys":[]}}],)"
                R"("direction":1,"enabled":true,"expand":)" +
                c0 + R"(,"falloff":2,"feather":)" + c0 +
                R"(,"id":1,"invert":true,"name":"Face","opacity":{"constant":100,"keys":[]},"optionCurves":{},)"
                R"("threshold":{"constant":0.5,"keys":[]},"version":1})");
}

TEST(MaskDocumentTest, PointsAndOptionCurvesGolden) {
  MaskContour contour;
  contour.id = 3;
  contour.shape = kContourBrush;
  contour.points.push_back(Point(4));
  contour.options[u"Combine"] = qz::Curve(1.0);
  Mask mask = ValidMask();
  mask.contours = {contour};
  mask.options[u"Invert"] = qz::Curve(1.0);
  const Json written = WriteMask(mask, true);
  EXPECT_EQ(Text(*Json::Member(&written, mask_keys::kOptionCurves)), R"({"Invert":{"constant":1,"keys":[]}})");
  const Json* first = Json::At(Json::Member(&written, mask_keys::kContours), 0);
  EXPECT_EQ(Text(*Json::Member(first, mask_contour_keys::kOptionCurves)), R"({"Combine":{"constant":1,"keys":[]}})");
  const std::string c0 = kConstant0;
  EXPECT_EQ(Text(*Json::Member(first, mask_contour_keys::kPoints)), R"([{"id":4,"inX":)" + c0 + R"(,"inY":)" + c0 +
                                                                        R"(,"outX":)" + c0 + R"(,"outY":)" + c0 +
                                                                        R"(,"x":)" + c0 + R"(,"y":)" + c0 + "}]");
}

TEST(MaskDocumentTest, ShapeAndCombineOutsideTheirTablesWriteEmptyWords) {
  MaskContour contour;
  contour.shape = 5;
  contour.combine = -1;
  Mask mask = ValidMask();
  mask.contours = {contour};
  const Json written = WriteMask(mask, true);
  const Json* first = Json::At(Json::Member(&written, mask_keys::kContours), 0);
  EXPECT_EQ(Json::StringOr(Json::Member(first, mask_contour_keys::kShape), "?"), "");
  EXPECT_EQ(Json::StringOr(Json::Member(first, mask_contour_keys::kCombine), "?"), "");
  EXPECT_EQ(MaskShapeName(kContourObject), "object");
  EXPECT_EQ(MaskCombineName(kCombineExclude), "exclude");
}

TEST(MaskDocumentTest, ObjectContourScoresOnlyWithHeavyData) {
  MaskContour contour = ObjectContour(2, 2, 2);
  contour.scores = {0, 0, 0, 255};
  contour.analyzedSourceTime = 77;
  Mask mask = ValidMask();
  mask.contours = {contour};
  struct Case {
    bool heavy;
    const char* scores;
  };
  for (const Case& c : {Case{true, "AAP/AQ=="}, Case{false, ""}}) {
    const Json written = WriteMask(mask, c.heavy);
    const Json* first = Json::At(Json::Member(&written, mask_keys::kContours), 0);
    EXPECT_EQ(Json::StringOr(Json::Member(first, mask_contour_keys::kScores), "?"), c.scores);
    EXPECT_EQ(Json::Int64Or(Json::Member(first, mask_contour_keys::kScoreWidth), 0), 2);
    EXPECT_EQ(Json::Int64Or(Json::Member(first, mask_contour_keys::kScoreHeight), 0), 2);
    EXPECT_EQ(Json::StringOr(Json::Member(first, mask_contour_keys::kModel), "?"), "person-v1");
    EXPECT_EQ(Json::Int64Or(Json::Member(first, mask_contour_keys::kAnalyzedSourceTime), 0), 77);
  }
}

TEST(MaskDocumentTest, ScoreMembersOnlyOnObjectContours) {
  const Json written = WriteMask(ValidMask(), true);
  const Json* first = Json::At(Json::Member(&written, mask_keys::kContours), 0);
  for (std::string_view key :
       {mask_contour_keys::kScores, mask_contour_keys::kScoreWidth, mask_contour_keys::kScoreHeight,
        mask_contour_keys::kModel, mask_contour_keys::kTracking})
    EXPECT_FALSE(Json::Contains(first, key)) << key;
  EXPECT_TRUE(Json::Contains(first, mask_contour_keys::kAnalyzedSourceTime));
}

TEST(MaskDocumentTest, TrackingCountsFramesAndFramesNeedingReview) {
  MaskContour contour = ObjectContour(2, 1, 2);
  auto frames = std::make_shared<std::vector<MaskTrackFrame>>(10);
  for (std::size_t i = 0; i < frames->size(); ++i) {
    (*frames)[i].time = static_cast<std::int64_t>(i) * 100;
    (*frames)[i].confidence = i < 3 ? (i == 1 ? -0.5f : 0.0f) : 0.9f;
  }
  (*frames)[4].x = 0.1f;
  (*frames)[4].score = {9, 9};
  contour.tracking = MaskTracking{5, 900, -1, 2, frames, 0};
  Mask mask = ValidMask();
  mask.contours = {contour};

  const Json full = WriteMask(mask, true);
  const Json* tracking =
      Json::Member(Json::At(Json::Member(&full, mask_keys::kContours), 0), mask_contour_keys::kTracking);
  EXPECT_EQ(Json::UInt64Or(Json::Member(tracking, mask_tracking_keys::kFrameCount), 0), 10u);
  EXPECT_EQ(Json::UInt64Or(Json::Member(tracking, mask_tracking_keys::kReviewFrames), 0), 3u);
  EXPECT_EQ(Json::Int64Or(Json::Member(tracking, mask_tracking_keys::kIdentityHigh), 0), -1);
  const Json* frameList = Json::Member(tracking, mask_tracking_keys::kFrames);
  ASSERT_EQ(Json::Size(frameList), 10u);
  EXPECT_EQ(Text(*Json::At(frameList, 0)), R"({"confidence":0,"time":0,"x":0,"y":0})");
  EXPECT_EQ(Text(*Json::At(frameList, 4)), R"({"confidence":0.9,"scores":"CQI=","time":400,"x":0.1,"y":0})");

  const Json light = WriteMask(mask, false);
  tracking = Json::Member(Json::At(Json::Member(&light, mask_keys::kContours), 0), mask_contour_keys::kTracking);
  EXPECT_EQ(Text(*tracking),
            R"({"end":900,"frameCount":10,"frames":[],"identityHigh":-1,"identityLow":2,"reviewFrames":3,"start":5})");
}

TEST(MaskDocumentTest, ScoreTextGoldens) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  const Case cases[] = {
      {{}, ""},
      {{0, 0, 0, 255}, "AAP/AQ=="},                 // 00 03 FF 01
      {std::vector<std::uint8_t>(200, 7), "B8gB"},  // 07 C8 01: a two-group run length
      {{1, 2, 3}, "AQECAQMB"},                      // three runs of one
      {{5}, "BQE="},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeMaskScores(c.bytes), c.text);
}

TEST(MaskDocumentTest, KeyBudgetHoldsExactlyTheLimit) {
  MaskKeyBudget budget;
  EXPECT_TRUE(budget.Add(65535));
  EXPECT_TRUE(budget.Add(1));
  EXPECT_FALSE(budget.Add(1));
  EXPECT_EQ(budget.used, 65536u);
  MaskKeyBudget other;  // each mask has its own budget
  EXPECT_TRUE(other.Add(0));
  EXPECT_FALSE(other.Add(std::numeric_limits<std::size_t>::max()));
  EXPECT_TRUE(other.Add(65536));
}

qz::Curve CurveWithKeys(std::size_t count) {
  qz::Curve curve;
  curve.keys.resize(count);
  for (std::size_t i = 0; i < count; ++i) curve.keys[i].time = static_cast<std::int64_t>(i);
  return curve;
}

TEST(MaskDocumentTest, ValidMasksPass) {
  struct Case {
    const char* what;
    std::function<void(Mask&)> change;
  };
  const Case cases[] = {
      {"plain", [](Mask&) {}},
      {"brush with one point",
       [](Mask& m) {
         m.contours[0].shape = kContourBrush;
         m.contours[0].points = {Point(10)};
       }},
      {"path with three points",
       [](Mask& m) {
         m.contours[0].shape = kContourPath;
         m.contours[0].points = {Point(10), Point(11), Point(12)};
       }},
      {"64 contours",
       [](Mask& m) {
         for (std::uint64_t i = 1; i < 64; ++i) {
           m.contours.push_back(m.contours[0]);
           m.contours.back().id = 100 + i;
         }
       }},
      {"65536 keys over several curves",
       [](Mask& m) {
         m.feather = CurveWithKeys(30000);
         m.contours[0].x = CurveWithKeys(35536);
       }},
      {"five option curves with hold keys",
       [](Mask& m) {
         qz::Curve falloff(3.0);
         falloff.AddKey(10, 1.0, qz::Interpolation::Hold);
         m.options = {{u"Enabled", qz::Curve(1.0)},
                      {u"Invert", qz::Curve(0.0)},
                      {u"Antialias", qz::Curve(1.0)},
                      {u"Falloff", falloff},
                      {u"Direction", qz::Curve(2.0)}};
         m.contours[0].options = {{u"Enabled", qz::Curve(0.0)}, {u"Combine", qz::Curve(4.0)}};
       }},
      {"megapixel object contour", [](Mask& m) { m.contours[0] = ObjectContour(2, 1024, 1024); }},
      {"highest id", [](Mask& m) { m.id = kMaxProjectId; }},
  };
  for (const Case& c : cases) {
    Mask mask = ValidMask();
    c.change(mask);
    std::string error;
    EXPECT_TRUE(ValidateMask(mask, &error)) << c.what << ": " << error;
  }
}

TEST(MaskDocumentTest, BrokenMasksAreRefusedWithTheirSentence) {
  const std::string idNameContours = "A mask needs an id, a name and 1 to 64 contours.";
  const std::string contourId = "The mask contour id, shape, or combine mode is invalid.";
  const std::string options = "Invalid mask option curves.";
  const std::string keys = "A mask exceeds the 65536-key animation limit.";
  const std::string scores = "The object mask score image is invalid.";
  const std::string badCurve = "A mask curve holds a value that is not finite or keys out of order.";
  struct Case {
    const char* what;
    std::function<void(Mask&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"no id", [](Mask& m) { m.id = 0; }, idNameContours},
      {"id above the ceiling", [](Mask& m) { m.id = kMaxProjectId + 1; }, idNameContours},
      {"no name", [](Mask& m) { m.name.clear(); }, idNameContours},
      {"no contours", [](Mask& m) { m.contours.clear(); }, idNameContours},
      {"65 contours",
       [](Mask& m) {
         for (std::uint64_t i = 1; i < 65; ++i) {
           m.contours.push_back(m.contours[0]);
           m.contours.back().id = 100 + i;
         }
       },
       idNameContours},
      {"falloff 4", [](Mask& m) { m.falloff = 4; }, "The mask falloff or feather direction is invalid."},
      {"direction -1", [](Mask& m) { m.direction = -1; }, "The mask falloff or feather direction is invalid."},
      {"contour id 0", [](Mask& m) { m.contours[0].id = 0; }, contourId},
      {"contour ids repeat", [](Mask& m) { m.contours.push_back(m.contours[0]); }, contourId},
      {"shape 5", [](Mask& m) { m.contours[0].shape = 5; }, contourId},
      {"combine 5", [](Mask& m) { m.contours[0].combine = 5; }, contourId},
      {"path with two points",
       [](Mask& m) {
         m.contours[0].shape = kContourPath;
         m.contours[0].points = {Point(10), Point(11)};
       },
       "A path contour needs at least 3 points and a brush contour at least 1."},
      {"brush without points", [](Mask& m) { m.contours[0].shape = kContourBrush; },
       "A path contour needs at least 3 points and a brush contour at least 1."},
      {"point id 0", [](Mask& m) { m.contours[0].points = {Point(0)}; }, "The mask point id is invalid."},
      {"point ids repeat",
       [](Mask& m) {
         m.contours[0].points = {Point(9), Point(9)};
       },
       "The mask point id is invalid."},
      {"4097 points",
       [](Mask& m) {
         m.contours.push_back(m.contours[0]);
         m.contours[1].id = 3;
         for (std::uint64_t i = 0; i < 4097; ++i) m.contours[i % 2].points.push_back(Point(1000 + i));
       },
       "A mask exceeds the 4096-point limit."},
      {"six mask option curves",
       [](Mask& m) {
         m.options = {{u"Enabled", {}}, {u"Invert", {}},    {u"Antialias", {}},
                      {u"Falloff", {}}, {u"Direction", {}}, {u"Other", {}}};
       },
       options},
      {"three contour option curves",
       [](Mask& m) {
         m.contours[0].options = {{u"Enabled", {}}, {u"Combine", {}}, {u"Invert", {}}};
       },
       options},
      {"unknown option",
       [](Mask& m) {
         m.options = {{u"Opacity", {}}};
       },
       options},
      {"contour option of the mask",
       [](Mask& m) {
         m.contours[0].options = {{u"Falloff", {}}};
       },
       options},
      {"option value above its range",
       [](Mask& m) {
         m.options = {{u"Enabled", qz::Curve(2.0)}};
       },
       options},
      {"option value not whole",
       [](Mask& m) {
         m.options = {{u"Falloff", qz::Curve(1.5)}};
       },
       options},
      {"option key not hold",
       [](Mask& m) {
         qz::Curve curve;
         curve.AddKey(0, 1.0, qz::Interpolation::Linear);
         m.options = {{u"Invert", curve}};
       },
       options},
      {"65537 keys",
       [](Mask& m) {
         m.feather = CurveWithKeys(30000);
         m.contours[0].points = {Point(9)};
         m.contours[0].points[0].outY = CurveWithKeys(35537);
       },
       keys},
      {"option curve keys count too",
       [](Mask& m) {
         qz::Curve enabled;
         enabled.AddKey(0, 1.0, qz::Interpolation::Hold);
         m.options = {{u"Enabled", enabled}};
         m.threshold = CurveWithKeys(65536);
       },
       keys},
      {"curve not finite", [](Mask& m) { m.contours[0].blur = qz::Curve(std::nan("")); }, badCurve},
      {"keys out of order",
       [](Mask& m) {
         m.expand = CurveWithKeys(2);
         m.expand.keys[1].time = 0;
       },
       badCurve},
      {"score image 0 wide", [](Mask& m) { m.contours[0] = ObjectContour(2, 0, 4); }, scores},
      {"score image 1025 high", [](Mask& m) { m.contours[0] = ObjectContour(2, 1, 1025); }, scores},
      {"score bytes short",
       [](Mask& m) {
         m.contours[0] = ObjectContour(2, 2, 2);
         m.contours[0].scores.pop_back();
       },
       scores},
      {"no model",
       [](Mask& m) {
         m.contours[0] = ObjectContour(2, 2, 2);
         m.contours[0].model.clear();
       },
       scores},
      {"8193 tracked frames over two contours",
       [](Mask& m) {
         m.contours.push_back(m.contours[0]);
         m.contours[1].id = 3;
         m.contours[0].tracking = MaskTracking{0, 0, 0, 0, std::make_shared<std::vector<MaskTrackFrame>>(4096), 0};
         m.contours[1].tracking = MaskTracking{0, 0, 0, 0, std::make_shared<std::vector<MaskTrackFrame>>(4097), 0};
       },
       "Tracked masks exceed the sample limit."},
      {"frame scores of the wrong size",
       [](Mask& m) {
         m.contours[0] = ObjectContour(2, 2, 2);
         auto frames = std::make_shared<std::vector<MaskTrackFrame>>(1);
         (*frames)[0].score = {1, 2, 3};
         m.contours[0].tracking = MaskTracking{0, 0, 0, 0, frames, 0};
       },
       "Tracked masks exceed the score budget."},
  };
  for (const Case& c : cases) {
    Mask mask = ValidMask();
    c.change(mask);
    std::string error;
    EXPECT_FALSE(ValidateMask(mask, &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(MaskDocumentTest, TrackedScoreBytesHaveABudget) {
  // 128 frames of a 1024 x 1024 score image fill the 128 MiB budget exactly;
  // the 129th passes it.
  Mask mask = ValidMask();
  mask.contours[0] = ObjectContour(2, 1024, 1024);
  auto frames = std::make_shared<std::vector<MaskTrackFrame>>(129);
  for (auto& frame : *frames) frame.score.assign(1024 * 1024, 1);
  mask.contours[0].tracking = MaskTracking{0, 0, 0, 0, frames, 0};
  std::string error;
  EXPECT_FALSE(ValidateMask(mask, &error));
  EXPECT_EQ(error, "Tracked masks exceed the score budget.");
  frames->pop_back();
  EXPECT_TRUE(ValidateMask(mask, &error)) << error;
}

TEST(MaskDocumentTest, ClipMaskListLimits) {
  auto maskWithIds = [](std::uint64_t mask, std::uint64_t contour, std::uint64_t point) {
    Mask m = ValidMask();
    m.id = mask;
    m.contours[0].id = contour;
    m.contours[0].shape = kContourBrush;
    m.contours[0].points = {Point(point)};
    return m;
  };
  struct Case {
    const char* what;
    std::vector<Mask> masks;
    const char* message;  // null when valid
  };
  std::vector<Mask> thirtyTwo, thirtyThree;
  for (std::uint64_t i = 0; i < 33; ++i) {
    (i < 32 ? thirtyTwo : thirtyThree).push_back(maskWithIds(10 * i + 1, 10 * i + 2, 10 * i + 3));
  }
  thirtyThree.insert(thirtyThree.begin(), thirtyTwo.begin(), thirtyTwo.end());
  const Case cases[] = {
      {"none", {}, nullptr},
      {"two distinct", {maskWithIds(1, 2, 3), maskWithIds(4, 5, 6)}, nullptr},
      {"32 masks", thirtyTwo, nullptr},
      {"33 masks", thirtyThree, "A clip exceeds the 32-mask limit."},
      {"mask ids repeat", {maskWithIds(1, 2, 3), maskWithIds(1, 5, 6)}, "Mask ids must be unique within a clip."},
      {"contour id repeats another mask's contour",
       {maskWithIds(1, 2, 3), maskWithIds(4, 2, 6)},
       "Mask contour ids must be unique within a clip."},
      {"contour id equals a mask id",
       {maskWithIds(1, 2, 3), maskWithIds(4, 1, 6)},
       "Mask contour ids must be unique within a clip."},
      {"point id repeats across masks",
       {maskWithIds(1, 2, 3), maskWithIds(4, 5, 3)},
       "Mask point ids must be unique within a clip."},
      {"a mask that is itself invalid", {maskWithIds(1, 2, 0)}, "The mask point id is invalid."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ValidateClipMasks(c.masks, &error), c.message == nullptr) << c.what;
    if (c.message) {
      EXPECT_EQ(error, c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace pn::project
