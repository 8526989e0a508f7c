#include "project/mask_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "project/project_id.h"
#include "project/tests/document_test_json.h"
#include "project/tests/mask_test_support.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

constexpr char kConstant0[] = R"({"constant":0,"keys":[]})";

using test::ValidMask;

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
  (*frames)[4].scores = {9, 9};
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
  for (const Case& c : cases) EXPECT_EQ(EncodeScoreRuns(c.bytes), c.text);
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

// `count` frames at times 0, 10, 20, ... inside a range that holds them all.
MaskTracking TrackingOf(std::size_t count) {
  auto frames = std::make_shared<std::vector<MaskTrackFrame>>(count);
  for (std::size_t i = 0; i < count; ++i) (*frames)[i].time = static_cast<std::int64_t>(i) * 10;
  return MaskTracking{0, static_cast<std::int64_t>(count) * 10 + 1, 0, 0, frames, 0};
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
      {"object contour without a model",
       [](Mask& m) {
         m.contours[0] = ObjectContour(2, 3, 3);
         m.contours[0].model.clear();
       }},
      {"values of a million", [](Mask& m) { m.contours[0].rotation = qz::Curve(-1000000.0); }},
      {"4096 points in one brush",
       [](Mask& m) {
         m.contours[0].shape = kContourBrush;
         for (std::uint64_t i = 0; i < 4096; ++i) m.contours[0].points.push_back(Point(100 + i));
       }},
      {"8192 tracked frames over two contours",
       [](Mask& m) {
         m.contours.push_back(m.contours[0]);
         m.contours[1].id = 3;
         m.contours[0].tracking = TrackingOf(4096);
         m.contours[1].tracking = TrackingOf(4096);
       }},
  };
  for (const Case& c : cases) {
    Mask mask = ValidMask();
    c.change(mask);
    std::string error;
    EXPECT_TRUE(ValidateMask(mask, &error)) << c.what << ": " << error;
  }
}

TEST(MaskDocumentTest, BrokenMasksAreRefusedWithTheirSentence) {
  const std::string idNameContours = "A mask needs an id, a name, and 1-64 contours.";
  const std::string edgeMode = "The mask edge mode is invalid.";
  const std::string edgeCurve = "The mask edge curve is invalid.";
  const std::string maskOptions = "Mask option animation requires valid Hold keys.";
  const std::string shapeOptions = "Shape option animation requires valid Hold keys.";
  const std::string contourId = "A mask contour has an invalid or duplicate id or type.";
  const std::string contourCurve = "A mask contour curve is invalid or exceeds 65536 keys.";
  const std::string megapixel = "A mask exceeds the one-megapixel score limit.";
  const std::string objectImage = "An object mask needs a bounded score image and model identity.";
  const std::string trackRange = "The tracked mask range is invalid.";
  const std::string trackFrames = "Tracked mask frames exceed their bounds or are invalid.";
  const std::string points = "A mask path needs 3 points, a brush needs 1, and a mask permits 4096 points.";
  const std::string pointIds = "Mask point ids must be nonzero and unique.";
  const std::string pointCurve = "A mask point curve is invalid or exceeds 65536 keys.";
  struct Case {
    const char* what;
    std::function<void(Mask&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"no id", [](Mask& m) { m.id = 0; }, idNameContours},
      {"id above the ceiling", [](Mask& m) { m.id = kMaxProjectId + 1; }, idNameContours},
      {"no name", [](Mask& m) { m.name.clear(); }, idNameContours},
      {"name of 257 units", [](Mask& m) { m.name.assign(257, u'n'); }, idNameContours},
      {"no contours", [](Mask& m) { m.contours.clear(); }, idNameContours},
      {"65 contours",
       [](Mask& m) {
         for (std::uint64_t i = 1; i < 65; ++i) {
           m.contours.push_back(m.contours[0]);
           m.contours.back().id = 100 + i;
         }
       },
       idNameContours},
      {"falloff 4", [](Mask& m) { m.falloff = 4; }, edgeMode},
      {"direction -1", [](Mask& m) { m.direction = -1; }, edgeMode},
      {"keys out of order",
       [](Mask& m) {
         m.expand = CurveWithKeys(2);
         m.expand.keys[1].time = 0;
       },
       edgeCurve},
      {"edge value above a million", [](Mask& m) { m.feather = qz::Curve(1000000.5); }, edgeCurve},
      {"edge handle not finite",
       [](Mask& m) {
         m.opacity = CurveWithKeys(1);
         m.opacity.keys[0].inHandleX = std::numeric_limits<double>::infinity();
       },
       edgeCurve},
      {"six mask option curves",
       [](Mask& m) {
         m.options = {{u"Enabled", {}}, {u"Invert", {}},    {u"Antialias", {}},
                      {u"Falloff", {}}, {u"Direction", {}}, {u"Other", {}}};
       },
       maskOptions},
      {"unknown option",
       [](Mask& m) {
         m.options = {{u"Opacity", {}}};
       },
       maskOptions},
      {"option value above its range",
       [](Mask& m) {
         m.options = {{u"Invert", qz::Curve(2.0)}};
       },
       maskOptions},
      {"option value not whole",
       [](Mask& m) {
         m.options = {{u"Falloff", qz::Curve(1.5)}};
       },
       maskOptions},
      {"option key not hold",
       [](Mask& m) {
         qz::Curve curve;
         curve.AddKey(0, 1.0, qz::Interpolation::Linear);
         m.options = {{u"Invert", curve}};
       },
       maskOptions},
      {"option key at 2 for Invert",
       [](Mask& m) {
         qz::Curve curve;
         curve.AddKey(0, 2.0, qz::Interpolation::Hold);
         m.options = {{u"Invert", curve}};
       },
       maskOptions},
      {"option curve keys pass the mask's total",
       [](Mask& m) {
         qz::Curve enabled;
         enabled.AddKey(0, 1.0, qz::Interpolation::Hold);
         m.options = {{u"Enabled", enabled}};
         m.threshold = CurveWithKeys(65536);
       },
       maskOptions},
      {"three contour option curves",
       [](Mask& m) {
         m.contours[0].options = {{u"Enabled", {}}, {u"Combine", {}}, {u"Invert", {}}};
       },
       shapeOptions},
      {"contour option of the mask",
       [](Mask& m) {
         m.contours[0].options = {{u"Falloff", {}}};
       },
       shapeOptions},
      {"combine option 5",
       [](Mask& m) {
         m.contours[0].options = {{u"Combine", qz::Curve(5.0)}};
       },
       shapeOptions},
      {"contour id 0", [](Mask& m) { m.contours[0].id = 0; }, contourId},
      {"contour id equals the mask id", [](Mask& m) { m.contours[0].id = m.id; }, contourId},
      {"contour ids repeat", [](Mask& m) { m.contours.push_back(m.contours[0]); }, contourId},
      {"shape 5", [](Mask& m) { m.contours[0].shape = 5; }, contourId},
      {"combine -1", [](Mask& m) { m.contours[0].combine = -1; }, contourId},
      {"contour curve not finite", [](Mask& m) { m.contours[0].blur = qz::Curve(std::nan("")); }, contourCurve},
      {"contour keys pass the mask's total",
       [](Mask& m) {
         m.feather = CurveWithKeys(30000);
         m.contours[0].x = CurveWithKeys(35537);
       },
       contourCurve},
      {"two megapixel score images",
       [](Mask& m) {
         m.contours = {ObjectContour(2, 1024, 1024), ObjectContour(3, 1, 1)};
       },
       megapixel},
      {"score image 0 wide", [](Mask& m) { m.contours[0] = ObjectContour(2, 0, 4); }, objectImage},
      {"score image 1025 high", [](Mask& m) { m.contours[0] = ObjectContour(2, 1, 1025); }, objectImage},
      {"score bytes short",
       [](Mask& m) {
         m.contours[0] = ObjectContour(2, 2, 2);
         m.contours[0].scores.pop_back();
       },
       objectImage},
      {"model of 257 bytes",
       [](Mask& m) {
         m.contours[0] = ObjectContour(2, 2, 2);
         m.contours[0].model.assign(257, 'm');
       },
       objectImage},
      {"tracking without frames", [](Mask& m) { m.contours[0].tracking = MaskTracking{0, 10, 0, 0, nullptr, 0}; },
       trackRange},
      {"tracking start not before its end",
       [](Mask& m) {
         m.contours[0].tracking = TrackingOf(1);
         m.contours[0].tracking->end = 0;
       },
       trackRange},
      {"8193 tracked frames over two contours",
       [](Mask& m) {
         m.contours.push_back(m.contours[0]);
         m.contours[1].id = 3;
         m.contours[0].tracking = TrackingOf(4096);
         m.contours[1].tracking = TrackingOf(4097);
       },
       trackFrames},
      {"frame time at the range's end",
       [](Mask& m) {
         m.contours[0].tracking = TrackingOf(2);
         m.contours[0].tracking->end = 10;
       },
       trackFrames},
      {"frame times not increasing",
       [](Mask& m) {
         MaskTracking tracking = TrackingOf(2);
         auto frames = std::make_shared<std::vector<MaskTrackFrame>>(*tracking.frames);
         (*frames)[1].time = 0;
         tracking.frames = frames;
         m.contours[0].tracking = tracking;
       },
       trackFrames},
      {"frame confidence above 1",
       [](Mask& m) {
         MaskTracking tracking = TrackingOf(1);
         auto frames = std::make_shared<std::vector<MaskTrackFrame>>(*tracking.frames);
         (*frames)[0].confidence = 1.5f;
         tracking.frames = frames;
         m.contours[0].tracking = tracking;
       },
       trackFrames},
      {"frame x not finite",
       [](Mask& m) {
         MaskTracking tracking = TrackingOf(1);
         auto frames = std::make_shared<std::vector<MaskTrackFrame>>(*tracking.frames);
         (*frames)[0].x = std::numeric_limits<float>::infinity();
         tracking.frames = frames;
         m.contours[0].tracking = tracking;
       },
       trackFrames},
      {"frame scores of the wrong size",
       [](Mask& m) {
         m.contours[0] = ObjectContour(2, 2, 2);
         MaskTracking tracking = TrackingOf(1);
         auto frames = std::make_shared<std::vector<MaskTrackFrame>>(*tracking.frames);
         (*frames)[0].scores = {1, 2, 3};
         tracking.frames = frames;
         m.contours[0].tracking = tracking;
       },
       trackFrames},
      {"path with two points",
       [](Mask& m) {
         m.contours[0].shape = kContourPath;
         m.contours[0].points = {Point(10), Point(11)};
       },
       points},
      {"brush without points", [](Mask& m) { m.contours[0].shape = kContourBrush; }, points},
      {"4097 points",
       [](Mask& m) {
         m.contours.push_back(m.contours[0]);
         m.contours[1].id = 3;
         for (std::uint64_t i = 0; i < 4097; ++i) m.contours[i % 2].points.push_back(Point(1000 + i));
       },
       points},
      {"point id 0", [](Mask& m) { m.contours[0].points = {Point(0)}; }, pointIds},
      {"point ids repeat",
       [](Mask& m) {
         m.contours[0].points = {Point(9), Point(9)};
       },
       pointIds},
      {"point id equals a contour id", [](Mask& m) { m.contours[0].points = {Point(2)}; }, pointIds},
      {"point keys pass the mask's total",
       [](Mask& m) {
         m.feather = CurveWithKeys(30000);
         m.contours[0].points = {Point(9)};
         m.contours[0].points[0].outY = CurveWithKeys(35537);
       },
       pointCurve},
      {"point handle above a million",
       [](Mask& m) {
         m.contours[0].points = {Point(9)};
         m.contours[0].points[0].inY = CurveWithKeys(1);
         m.contours[0].points[0].inY.keys[0].outHandleY = -1000001;
       },
       pointCurve},
  };
  for (const Case& c : cases) {
    Mask mask = ValidMask();
    c.change(mask);
    std::string error;
    EXPECT_FALSE(ValidateMask(mask, &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(MaskDocumentTest, FirstBrokenRuleWins) {
  // No name (rule 1) and a bad falloff (rule 2): rule 1 is reported.
  Mask mask = ValidMask();
  mask.name.clear();
  mask.falloff = 9;
  std::string error;
  EXPECT_FALSE(ValidateMask(mask, &error));
  EXPECT_EQ(error, "A mask needs an id, a name, and 1-64 contours.");
  EXPECT_FALSE(ValidateMask(mask, nullptr));
}

TEST(MaskDocumentTest, TrackedScoreBytesHaveABudget) {
  // 128 frames of a 1024 x 1024 score image fill the 128 MiB budget exactly;
  // the 129th passes it.
  Mask mask = ValidMask();
  mask.contours[0] = ObjectContour(2, 1024, 1024);
  MaskTracking tracking = TrackingOf(129);
  auto frames = std::make_shared<std::vector<MaskTrackFrame>>(*tracking.frames);
  for (auto& frame : *frames) frame.scores.assign(1024 * 1024, 1);
  tracking.frames = frames;
  mask.contours[0].tracking = tracking;
  std::string error;
  EXPECT_FALSE(ValidateMask(mask, &error));
  EXPECT_EQ(error, "Tracked mask frames exceed their bounds or are invalid.");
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
      {"a mask that is itself invalid", {maskWithIds(1, 2, 0)}, "Mask point ids must be nonzero and unique."},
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
