// ReadMask: defaults, the limits met while reading (keys, points, tracked
// samples, score bytes), the score forms, the validation's verdict, the
// per-document score data budget, and round trips through the writer.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "project/document_values.h"
#include "project/mask_document.h"
#include "project/tests/document_test_json.h"
#include "project/tests/mask_test_support.h"

namespace pn::project {
namespace {

using test::ValidMask;

using qz::platform::Json;

using test::Parse;

Json& Member(Json& object, std::string_view key) { return *Json::FindMutable(&object, key); }
Json& Contour(Json& mask, std::size_t i) { return Json::Elements(&Member(mask, mask_keys::kContours))[i]; }

Json ValidJson() { return WriteMask(ValidMask(), true); }

// An object contour of `side` × `side` scores (all 7) with `frames` tracked
// frames that carry scores.
Json ObjectContourJson(std::uint64_t id, int side, int frames) {
  MaskContour contour;
  contour.id = id;
  contour.shape = kContourObject;
  contour.scoreWidth = contour.scoreHeight = side;
  contour.scores.assign(static_cast<std::size_t>(side) * side, 7);
  contour.model = "people";
  auto list = std::make_shared<std::vector<MaskTrackFrame>>(frames);
  for (int i = 0; i < frames; ++i) {
    (*list)[i].time = i * 10;
    (*list)[i].scores.assign(contour.scores.size(), static_cast<std::uint8_t>(i));
  }
  if (frames > 0) contour.tracking = MaskTracking{0, frames * 10 + 1, 0, 0, list, 0};
  Mask mask = ValidMask();
  mask.contours = {contour};
  const Json written = WriteMask(mask, true);
  return *Json::At(Json::Member(&written, mask_keys::kContours), 0);
}

// A JSON array of `count` key objects at times 0, 1, 2, ...
Json KeysJson(std::size_t count) {
  Json keys = Json::Array();
  for (std::size_t i = 0; i < count; ++i) {
    Json key = Json::Object();
    key.Set("time", static_cast<std::int64_t>(i));
    keys.PushBack(std::move(key));
  }
  return keys;
}

Json CurveJsonWithKeys(std::size_t count) {
  Json curve = Json::Object();
  curve.Set("keys", KeysJson(count));
  return curve;
}

Json Frame(std::int64_t time) {
  Json frame = Json::Object();
  frame.Set("time", time);
  return frame;
}

// Tracking of `count` frames without scores.
Json TrackingJsonOf(std::size_t count) {
  Json frames = Json::Array();
  for (std::size_t i = 0; i < count; ++i) frames.PushBack(Frame(static_cast<std::int64_t>(i)));
  Json tracking = Json::Object();
  tracking.Set("start", 0);
  tracking.Set("end", static_cast<std::int64_t>(count) + 1);
  tracking.Set("frames", std::move(frames));
  return tracking;
}

Json PointJson(std::uint64_t id) {
  Json point = Json::Object();
  point.Set("id", id);
  return point;
}

// A brush contour with `count` points whose ids start at `firstId`.
Json BrushContour(std::uint64_t id, std::size_t count, std::uint64_t firstId) {
  Json contour = Json::Object();
  contour.Set("id", id);
  contour.Set("shape", "brush");
  Json points = Json::Array();
  for (std::size_t i = 0; i < count; ++i) points.PushBack(PointJson(firstId + i));
  contour.Set("points", std::move(points));
  return contour;
}

TEST(MaskReader, MinimalMaskTakesTheDefaults) {
  const Json value = Parse(R"({"version":1,"id":5,"name":"Face","contours":[{"id":6,"shape":"ellipse"}]})");
  Mask mask;
  std::string error;
  ASSERT_TRUE(ReadMask(&value, &mask, &error)) << error;
  EXPECT_EQ(mask.id, 5u);
  EXPECT_EQ(mask.name, u"Face");
  EXPECT_TRUE(mask.enabled);
  EXPECT_TRUE(mask.antialias);
  EXPECT_FALSE(mask.invert);
  EXPECT_EQ(mask.falloff, 0);
  EXPECT_EQ(mask.direction, 0);
  EXPECT_EQ(mask.opacity, qz::Curve(100.0));
  EXPECT_EQ(mask.threshold, qz::Curve(0.5));
  EXPECT_EQ(mask.feather, qz::Curve());
  ASSERT_EQ(mask.contours.size(), 1u);
  const MaskContour& contour = mask.contours[0];
  EXPECT_EQ(contour.shape, kContourEllipse);
  EXPECT_EQ(contour.combine, kCombineAdd);
  EXPECT_TRUE(contour.enabled);
  EXPECT_EQ(contour.x, qz::Curve(0.5));
  EXPECT_EQ(contour.height, qz::Curve(0.5));
  EXPECT_EQ(contour.brushSize, qz::Curve(24.0));
  EXPECT_EQ(contour.opacity, qz::Curve(100.0));
  EXPECT_FALSE(contour.tracking.has_value());
}

TEST(MaskReader, RefusalsCarryTheirSentence) {
  const std::string listInvalid = "The mask version or contour list is invalid.";
  const std::string edgeMode = "The mask falloff or feather direction is invalid.";
  const std::string options = "Invalid mask option curves.";
  const std::string keyLimit = "A mask exceeds the 65536-key animation limit.";
  const std::string image = "The object mask score image is invalid.";
  const std::string score = "An object mask score is invalid.";
  const std::string contour = "The mask contour id, shape, or combine mode is invalid.";
  const std::string pointId = "The mask point id is invalid.";
  const std::string tracking = "Tracked mask data is invalid.";
  const std::string samples = "Tracked masks exceed the sample limit.";
  const std::string frameBudget = "Tracked masks exceed the score budget.";
  const std::string frameScore = "Tracked mask score is invalid.";
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"not an object", [](Json& m) { m = Json(5); }, listInvalid},
      {"version 2", [](Json& m) { m.Set("version", 2); }, listInvalid},
      {"version as text", [](Json& m) { m.Set("version", "1"); }, listInvalid},
      {"contours an object", [](Json& m) { m.Set("contours", Json::Object()); }, listInvalid},
      {"65 contours",
       [](Json& m) {
         Json list = Json::Array();
         for (int i = 0; i < 65; ++i) list.PushBack(Contour(m, 0));
         m.Set("contours", std::move(list));
       },
       listInvalid},
      {"id 0", [](Json& m) { m.Set("id", 0); }, "A mask id must be positive."},
      {"id absent", [](Json& m) { m.Set("id", nullptr); }, "A mask id must be positive."},
      {"id negative", [](Json& m) { m.Set("id", -3); }, "A mask has a negative id, which is not an id."},
      {"id above the id range", [](Json& m) { m.Set("id", (std::uint64_t{1} << 48) + 1); },
       "A mask has an id outside the range a project can hold."},
      {"falloff -1", [](Json& m) { m.Set("falloff", -1); }, edgeMode},
      {"falloff 4", [](Json& m) { m.Set("falloff", 4); }, edgeMode},
      {"direction 3", [](Json& m) { m.Set("direction", 3); }, edgeMode},
      {"option curves an array", [](Json& m) { m.Set("optionCurves", Json::Array()); }, options},
      {"option curves null", [](Json& m) { m.Set("optionCurves", nullptr); }, options},
      {"six option curves",
       [](Json& m) {
         Json curves = Json::Object();
         for (const char* name : {"Enabled", "Invert", "Antialias", "Falloff", "Direction", "Other"})
           curves.Set(name, Parse(R"({"constant":0})"));
         m.Set("optionCurves", std::move(curves));
       },
       options},
      {"three contour option curves",
       [](Json& m) {
         Json curves = Json::Object();
         for (const char* name : {"Enabled", "Combine", "Other"}) curves.Set(name, Parse(R"({"constant":0})"));
         Contour(m, 0).Set("optionCurves", std::move(curves));
       },
       options},
      {"feather null", [](Json& m) { m.Set("feather", nullptr); }, "Expected a curve object."},
      {"feather constant not finite",
       [](Json& m) {
         Json curve = Json::Object();
         curve.Set("constant", std::numeric_limits<double>::infinity());
         m.Set("feather", std::move(curve));
       },
       "A curve constant is not finite."},
      {"one curve of 65537 keys that are not even objects",
       [](Json& m) {
         Json keys = Json::Array();
         for (int i = 0; i < 65537; ++i) keys.PushBack(5);
         Json curve = Json::Object();
         curve.Set("keys", std::move(keys));
         m.Set("opacity", std::move(curve));
       },
       keyLimit},
      {"65537 keys over two curves",
       [](Json& m) {
         m.Set("threshold", CurveJsonWithKeys(30000));
         Json& points = Member(Contour(m, 0), mask_contour_keys::kPoints);
         Json point = PointJson(9);
         point.Set("outY", CurveJsonWithKeys(35537));
         points.PushBack(std::move(point));
       },
       keyLimit},
      {"contour not an object", [](Json& m) { Contour(m, 0) = Json("x"); }, contour},
      {"contour id 0", [](Json& m) { Contour(m, 0).Set("id", 0); }, contour},
      {"contour id negative", [](Json& m) { Contour(m, 0).Set("id", -1); },
       "A mask contour has a negative id, which is not an id."},
      {"shape with a capital", [](Json& m) { Contour(m, 0).Set("shape", "Ellipse"); }, contour},
      {"shape absent", [](Json& m) { Contour(m, 0).Set("shape", nullptr); }, contour},
      {"combine unknown", [](Json& m) { Contour(m, 0).Set("combine", "Add"); }, contour},
      {"points an object", [](Json& m) { Contour(m, 0).Set("points", Json::Object()); },
       "Mask points must be an array."},
      {"4097 points over two contours",
       [](Json& m) {
         Json list = Json::Array();
         list.PushBack(BrushContour(2, 2048, 1000));
         list.PushBack(BrushContour(3, 2049, 5000));
         m.Set("contours", std::move(list));
       },
       "A mask exceeds the 4096-point limit."},
      {"point not an object", [](Json& m) { Member(Contour(m, 0), "points").PushBack(7); }, pointId},
      {"point id 0", [](Json& m) { Member(Contour(m, 0), "points").PushBack(PointJson(0)); }, pointId},
      {"point id negative",
       [](Json& m) {
         Json point = Json::Object();
         point.Set("id", -2);
         Member(Contour(m, 0), "points").PushBack(std::move(point));
       },
       "A mask point has a negative id, which is not an id."},
      {"point curve not a curve",
       [](Json& m) {
         Json point = PointJson(9);
         point.Set("inX", 3);
         Member(Contour(m, 0), "points").PushBack(std::move(point));
       },
       "Expected a curve object."},
      {"tracking an array", [](Json& m) { Contour(m, 0).Set("tracking", Json::Array()); }, tracking},
      {"tracking without frames", [](Json& m) { Contour(m, 0).Set("tracking", Json::Object()); }, tracking},
      {"frames an object",
       [](Json& m) {
         Json t = TrackingJsonOf(0);
         t.Set("frames", Json::Object());
         Contour(m, 0).Set("tracking", std::move(t));
       },
       tracking},
      {"frame not an object",
       [](Json& m) {
         Json t = TrackingJsonOf(1);
         Member(t, "frames").PushBack(3);
         Contour(m, 0).Set("tracking", std::move(t));
       },
       samples},
      {"8193 frames over two contours",
       [](Json& m) {
         Json second = Contour(m, 0);
         second.Set("id", 3);
         Contour(m, 0).Set("tracking", TrackingJsonOf(4096));
         second.Set("tracking", TrackingJsonOf(4097));
         Member(m, "contours").PushBack(std::move(second));
       },
       samples},
      {"frame scores a number",
       [](Json& m) {
         Json t = TrackingJsonOf(1);
         Json::Elements(&Member(t, "frames"))[0].Set("scores", 5);
         Contour(m, 0).Set("tracking", std::move(t));
       },
       frameScore},
      {"frame scores on a contour without a score image",
       [](Json& m) {
         Json t = TrackingJsonOf(1);
         Json::Elements(&Member(t, "frames"))[0].Set("scores", Parse("[1]"));
         Contour(m, 0).Set("tracking", std::move(t));
       },
       frameBudget},
  };
  for (const Case& c : cases) {
    Json value = ValidJson();
    c.change(value);
    Mask mask = ValidMask();
    mask.name = u"Untouched";
    const Mask before = mask;
    std::string error;
    EXPECT_FALSE(ReadMask(&value, &mask, &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_EQ(mask, before) << c.what;
  }
  Json value = ValidJson();
  std::string error;
  EXPECT_FALSE(ReadMask(&value, nullptr, &error));
  EXPECT_EQ(error, listInvalid);
  EXPECT_FALSE(ReadMask(nullptr, nullptr, nullptr));
}

TEST(MaskReader, ObjectScoresInEveryForm) {
  const std::string image = "The object mask score image is invalid.";
  const std::string element = "An object mask score is invalid.";
  struct Case {
    const char* what;
    const char* members;  // scoreWidth, scoreHeight and scores
    std::string message;  // empty when accepted
    std::vector<std::uint8_t> scores;
  };
  const Case cases[] = {
      {"array", R"("scoreWidth":2,"scoreHeight":2,"scores":[0,128,255,255])", "", {0, 128, 255, 255}},
      {"text", R"("scoreWidth":2,"scoreHeight":2,"scores":"AAP/AQ==")", "", {0, 0, 0, 255}},
      {"doubles round half away from zero", R"("scoreWidth":2,"scoreHeight":1,"scores":[254.5,-0.4])", "", {255, 0}},
      {"array one short", R"("scoreWidth":2,"scoreHeight":2,"scores":[0,128,255])", image, {}},
      {"element 256", R"("scoreWidth":2,"scoreHeight":2,"scores":[0,128,256,1])", element, {}},
      {"element -0.5", R"("scoreWidth":2,"scoreHeight":1,"scores":[1,-0.5])", element, {}},
      {"element text", R"("scoreWidth":2,"scoreHeight":1,"scores":[1,"2"])", element, {}},
      {"element true", R"("scoreWidth":2,"scoreHeight":1,"scores":[1,true])", element, {}},
      {"text one byte short", R"("scoreWidth":5,"scoreHeight":1,"scores":"AAP/AQ==")", image, {}},
      {"text one byte over", R"("scoreWidth":3,"scoreHeight":1,"scores":"AAP/AQ==")", image, {}},
      {"text not base64", R"("scoreWidth":2,"scoreHeight":2,"scores":"AAP/AQ=")", image, {}},
      {"scores a number", R"("scoreWidth":1,"scoreHeight":1,"scores":3)", image, {}},
      {"scores null", R"("scoreWidth":1,"scoreHeight":1,"scores":null)", image, {}},
      {"width 0", R"("scoreWidth":0,"scoreHeight":2,"scores":[])", image, {}},
      {"height 1025", R"("scoreWidth":1,"scoreHeight":1025,"scores":[])", image, {}},
      {"width that wraps to 1 in 32 bits", R"("scoreWidth":4294967297,"scoreHeight":1,"scores":[9])", image, {}},
  };
  for (const Case& c : cases) {
    const Json value = Parse(std::string(R"({"version":1,"id":1,"name":"M","contours":[{"id":2,"shape":"object",)") +
                             R"("model":"m",)" + c.members + "}]}");
    Mask mask;
    std::string error;
    const bool ok = ReadMask(&value, &mask, &error);
    EXPECT_EQ(ok, c.message.empty()) << c.what << ": " << error;
    if (ok)
      EXPECT_EQ(mask.contours[0].scores, c.scores) << c.what;
    else
      EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(MaskReader, TrackedFrameScores) {
  // Contour 2 is a 2 × 2 object contour; its one frame's "scores" varies.
  struct Case {
    const char* what;
    const char* scores;  // JSON, or null for no member
    std::string message;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"absent", nullptr, "", 0},
      {"null", "null", "", 0},
      {"empty array", "[]", "", 0},
      {"array", "[1,2,3,4]", "", 4},
      {"text", R"("AAP/AQ==")", "", 4},
      {"array of the wrong size", "[1,2,3]", "Tracked masks exceed the score budget.", 0},
      {"element above 255", "[1,2,3,256]", "Tracked mask score is invalid.", 0},
      {"element negative", "[1,2,3,-1]", "Tracked mask score is invalid.", 0},
      {"text of the wrong size", R"("AAI=")", "Tracked mask score is invalid.", 0},
      {"number", "5", "Tracked mask score is invalid.", 0},
      {"object", "{}", "Tracked mask score is invalid.", 0},
  };
  for (const Case& c : cases) {
    Json value = ValidJson();
    Contour(value, 0) = ObjectContourJson(2, 2, 1);
    Json& frame = Json::Elements(&Member(Member(Contour(value, 0), "tracking"), "frames"))[0];
    if (c.scores)
      frame.Set("scores", Parse(c.scores));
    else
      frame = Frame(0);
    Mask mask;
    std::string error;
    const bool ok = ReadMask(&value, &mask, &error);
    EXPECT_EQ(ok, c.message.empty()) << c.what << ": " << error;
    if (!ok) {
      EXPECT_EQ(error, c.message) << c.what;
      continue;
    }
    const MaskTracking& tracking = *mask.contours[0].tracking;
    ASSERT_EQ(tracking.frames->size(), 1u);
    EXPECT_EQ((*tracking.frames)[0].scores.size(), c.bytes) << c.what;
    EXPECT_EQ(tracking.framesDigest, MaskTrackingHash(*tracking.frames)) << c.what;
  }
}

TEST(MaskReader, LimitsHoldExactlyTheirBound) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
  };
  const Case cases[] = {
      {"64 contours",
       [](Json& m) {
         Json list = Json::Array();
         for (std::uint64_t i = 0; i < 64; ++i) {
           Json c = Contour(m, 0);
           c.Set("id", 100 + i);
           list.PushBack(std::move(c));
         }
         m.Set("contours", std::move(list));
       }},
      {"65536 keys over several curves",
       [](Json& m) {
         m.Set("feather", CurveJsonWithKeys(30000));
         Contour(m, 0).Set("x", CurveJsonWithKeys(35536));
       }},
      {"4096 points over two contours",
       [](Json& m) {
         Json list = Json::Array();
         list.PushBack(BrushContour(2, 2048, 1000));
         list.PushBack(BrushContour(3, 2048, 5000));
         m.Set("contours", std::move(list));
       }},
      {"8192 frames over two contours",
       [](Json& m) {
         Json second = Contour(m, 0);
         second.Set("id", 3);
         Contour(m, 0).Set("tracking", TrackingJsonOf(4096));
         second.Set("tracking", TrackingJsonOf(4096));
         Member(m, "contours").PushBack(std::move(second));
       }},
      {"five mask and two contour option curves",
       [](Json& m) {
         m.Set("optionCurves", Parse(R"({"Enabled":{"constant":1},"Invert":{},"Antialias":{"constant":1},)"
                                     R"("Falloff":{"constant":3},"Direction":{"constant":2}})"));
         Contour(m, 0).Set("optionCurves", Parse(R"({"Enabled":{},"Combine":{"constant":4}})"));
       }},
      {"null points and tracking",
       [](Json& m) {
         Contour(m, 0).Set("points", nullptr);
         Contour(m, 0).Set("tracking", nullptr);
       }},
  };
  for (const Case& c : cases) {
    Json value = ValidJson();
    c.change(value);
    Mask mask;
    std::string error;
    EXPECT_TRUE(ReadMask(&value, &mask, &error)) << c.what << ": " << error;
  }
}

TEST(MaskReader, TheValidationHasTheLastWord) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"no name", [](Json& m) { m.Set("name", nullptr); }, "A mask needs an id, a name, and 1-64 contours."},
      {"no contours", [](Json& m) { m.Set("contours", Json::Array()); },
       "A mask needs an id, a name, and 1-64 contours."},
      {"path of two points",
       [](Json& m) {
         Json& c = Contour(m, 0);
         c.Set("shape", "path");
         Member(c, "points").PushBack(PointJson(8));
         Member(c, "points").PushBack(PointJson(9));
       },
       "A mask path needs 3 points, a brush needs 1, and a mask permits 4096 points."},
      {"frame x beyond the float range",
       [](Json& m) {
         Json t = TrackingJsonOf(1);
         Json::Elements(&Member(t, "frames"))[0].Set("x", 1e300);
         Contour(m, 0).Set("tracking", std::move(t));
       },
       "Tracked mask frames exceed their bounds or are invalid."},
      {"frame confidence 2",
       [](Json& m) {
         Json t = TrackingJsonOf(1);
         Json::Elements(&Member(t, "frames"))[0].Set("confidence", 2);
         Contour(m, 0).Set("tracking", std::move(t));
       },
       "Tracked mask frames exceed their bounds or are invalid."},
      {"curve value beyond a million", [](Json& m) { Contour(m, 0).Set("blur", Parse(R"({"constant":2e6})")); },
       "A mask contour curve is invalid or exceeds 65536 keys."},
      {"option curve with a linear key",
       [](Json& m) { m.Set("optionCurves", Parse(R"({"Invert":{"keys":[{"time":0,"value":1}]}})")); },
       "Mask option animation requires valid Hold keys."},
      {"contour id equal to the mask id", [](Json& m) { Contour(m, 0).Set("id", 1); },
       "A mask contour has an invalid or duplicate id or type."},
  };
  for (const Case& c : cases) {
    Json value = ValidJson();
    c.change(value);
    Mask mask;
    std::string error;
    EXPECT_FALSE(ReadMask(&value, &mask, &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
  }
}

TEST(MaskReader, RoundTripsThroughText) {
  Mask mask = ValidMask();
  mask.name = u"Subject \u00e9";
  mask.enabled = false;
  mask.antialias = false;
  mask.invert = true;
  mask.falloff = 3;
  mask.direction = 2;
  mask.feather = qz::Curve(4.5);
  mask.feather.AddKey(100, 9.0, qz::Interpolation::Bezier);
  mask.expand = qz::Curve(-2.0);
  mask.opacity.AddKey(0, 50.0, qz::Interpolation::Linear);
  mask.threshold = qz::Curve(0.25);
  qz::Curve falloff(1.0);
  falloff.AddKey(10, 2.0, qz::Interpolation::Hold);
  mask.options[u"Falloff"] = falloff;

  MaskContour path;
  path.id = 3;
  path.shape = kContourPath;
  path.combine = kCombineExclude;
  path.enabled = false;
  path.rotation = qz::Curve(45.0);
  path.options[u"Combine"] = qz::Curve(2.0);
  for (std::uint64_t id : {10u, 11u, 12u}) {
    MaskPoint point;
    point.id = id;
    point.x = qz::Curve(0.1 * double(id - 9));
    point.outY.AddKey(5, 0.25, qz::Interpolation::Linear);
    path.points.push_back(point);
  }
  MaskContour object;
  object.id = 4;
  object.shape = kContourObject;
  object.combine = kCombineSubtract;
  object.scoreWidth = 3;
  object.scoreHeight = 2;
  object.scores = {0, 0, 9, 255, 255, 1};
  object.model = "segment-v2";
  object.analyzedSourceTime = 254016000000;
  auto frames = std::make_shared<std::vector<MaskTrackFrame>>(2);
  (*frames)[0] = MaskTrackFrame{100, 0.125f, -0.3f, 0.9f, {1, 2, 3, 4, 5, 6}};
  (*frames)[1] = MaskTrackFrame{200, 0.7529412f, 0.1f, 0.0f, {}};
  object.tracking = MaskTracking{50, 300, -7, 8, frames, MaskTrackingHash(*frames)};
  mask.contours = {mask.contours[0], path, object};

  std::string error;
  ASSERT_TRUE(ValidateMask(mask, &error)) << error;
  const Json parsed = Parse(Json::ToString(WriteMask(mask, true)));
  Mask read;
  ASSERT_TRUE(ReadMask(&parsed, &read, &error)) << error;
  EXPECT_EQ(read, mask);
}

// --- score data budget ---------------------------------------------------------

// A mask whose object contour holds 10 × 10 scores and two tracked frames
// with scores: 300 decoded score bytes in all.
Json ThreeHundredByteMask(std::uint64_t maskId) {
  Json value = ValidJson();
  value.Set("id", maskId);
  Contour(value, 0) = ObjectContourJson(maskId + 1, 10, 2);
  return value;
}

TEST(MaskReader, ScoreDataBudgetRefusesBeforeStoring) {
  const Json value = ThreeHundredByteMask(1);
  {
    ScopedMaskDataBudget budget(300);
    Mask mask;
    std::string error;
    EXPECT_TRUE(ReadMask(&value, &mask, &error)) << error;
    EXPECT_EQ(budget.used(), 300u);
  }
  for (std::uint64_t limit : {299u, 100u, 99u, 0u}) {
    ScopedMaskDataBudget budget(limit);
    Mask mask = ValidMask();
    const Mask before = mask;
    std::string error;
    EXPECT_FALSE(ReadMask(&value, &mask, &error)) << limit;
    EXPECT_EQ(error, kMaskDataBudgetMessage) << limit;
    EXPECT_EQ(mask, before);
    EXPECT_LE(budget.used(), limit);
  }
}

TEST(MaskReader, ScoreDataBudgetSpansEveryMaskOfItsScope) {
  ScopedMaskDataBudget document(700);
  std::string error;
  Mask mask;
  const Json first = ThreeHundredByteMask(1), second = ThreeHundredByteMask(11), third = ThreeHundredByteMask(21);
  EXPECT_TRUE(ReadMask(&first, &mask, &error)) << error;
  EXPECT_TRUE(ReadMask(&second, &mask, &error)) << error;
  EXPECT_FALSE(ReadMask(&third, &mask, &error));
  EXPECT_EQ(error, kMaskDataBudgetMessage);
  EXPECT_EQ(mask.id, 11u);
  {
    // An inner scope cannot lift the outer limit: both are charged.
    ScopedMaskDataBudget inner(1u << 20);
    EXPECT_FALSE(ReadMask(&third, &mask, &error));
    EXPECT_EQ(inner.used(), 0u);
  }
  EXPECT_TRUE(ScopedMaskDataBudget::Active());
}

TEST(MaskReader, ScoreDataBudgetScopesNestAndEnd) {
  EXPECT_FALSE(ScopedMaskDataBudget::Active());
  EXPECT_TRUE(ScopedMaskDataBudget::Take(std::numeric_limits<std::uint64_t>::max()));  // no scope
  {
    ScopedMaskDataBudget outer(1000);
    EXPECT_EQ(outer.limit(), 1000u);
    {
      ScopedMaskDataBudget inner(100);
      EXPECT_TRUE(ScopedMaskDataBudget::Take(60));
      EXPECT_FALSE(ScopedMaskDataBudget::Take(41));  // inner would pass: nothing taken
      EXPECT_EQ(inner.used(), 60u);
      EXPECT_EQ(outer.used(), 60u);
    }
    EXPECT_TRUE(ScopedMaskDataBudget::Take(940));
    EXPECT_FALSE(ScopedMaskDataBudget::Take(1));
    EXPECT_EQ(outer.used(), 1000u);
  }
  EXPECT_FALSE(ScopedMaskDataBudget::Active());
}

// A mask with one object contour of 100 x 100 scores: all one value (a few
// bytes of text) or every byte different from the last (text longer than
// the bytes).
Json TenThousandByteMask(bool uniform) {
  Mask mask = ValidMask();
  MaskContour& contour = mask.contours[0];
  contour.shape = kContourObject;
  contour.scoreWidth = contour.scoreHeight = 100;
  contour.model = "people";
  contour.scores.resize(10000);
  for (std::size_t i = 0; i < contour.scores.size(); ++i)
    contour.scores[i] = uniform ? 7 : static_cast<std::uint8_t>(i % 251);
  return WriteMask(mask, true);
}

TEST(MaskReader, ScoreDataBudgetOfADocumentGrowsWithItsScoreText) {
  Json uniform = TenThousandByteMask(true);
  const Json varied = TenThousandByteMask(false);
  const std::size_t uniformText =
      Json::StringView(Json::Member(&Contour(uniform, 0), mask_contour_keys::kScores)).size();
  ASSERT_LT(uniformText * kMaskDataPerSourceByte, 10000u);
  std::string error;
  {
    // No floor: the uniform scores take more than their text allows.
    ScopedMaskDataBudget document(1u << 20, 0);
    EXPECT_EQ(document.allowed(), 0u);
    Mask mask;
    EXPECT_FALSE(ReadMask(&uniform, &mask, &error));
    EXPECT_EQ(error, kMaskDataBudgetMessage);
    EXPECT_EQ(document.used(), 0u);
    // Text as long as the bytes or longer reads.
    EXPECT_TRUE(ReadMask(&varied, &mask, &error)) << error;
    EXPECT_EQ(document.used(), 10000u);
    EXPECT_GT(document.allowed(), 10000u);
  }
  {
    // Within the floor, the uniform scores read, and the floor is all they
    // add to.
    ScopedMaskDataBudget document(1u << 20, 10000);
    Mask mask;
    EXPECT_TRUE(ReadMask(&uniform, &mask, &error)) << error;
    EXPECT_EQ(document.allowed(), 10000 + uniformText * kMaskDataPerSourceByte);
  }
  {
    // The limit holds whatever the text.
    ScopedMaskDataBudget document(9999, 0);
    Mask mask;
    EXPECT_FALSE(ReadMask(&varied, &mask, &error));
    EXPECT_EQ(document.allowed(), 0u);
  }
}

TEST(MaskReader, ScoreDataBudgetBelongsToItsThread) {
  ScopedMaskDataBudget none(0);
  bool readElsewhere = false;
  std::thread([&] {
    const Json value = ThreeHundredByteMask(1);
    Mask mask;
    readElsewhere = !ScopedMaskDataBudget::Active() && ReadMask(&value, &mask, nullptr);
  }).join();
  EXPECT_TRUE(readElsewhere);
  const Json value = ThreeHundredByteMask(1);
  Mask mask;
  EXPECT_FALSE(ReadMask(&value, &mask, nullptr));
}

TEST(MaskReader, WithoutAScopeEachReadHasTheDefaultBudget) {
  // A megapixel object image from a dozen characters of text: within the
  // default budget of one read, and nothing is left charged afterwards.
  Json value = ValidJson();
  Json& contour = Contour(value, 0);
  contour.Set("shape", "object");
  contour.Set("scoreWidth", 1024);
  contour.Set("scoreHeight", 1024);
  contour.Set("scores", EncodeScoreRuns(std::vector<std::uint8_t>(1024 * 1024, 5)));
  for (int i = 0; i < 3; ++i) {
    Mask mask;
    std::string error;
    ASSERT_TRUE(ReadMask(&value, &mask, &error)) << error;
    EXPECT_EQ(mask.contours[0].scores.size(), 1024u * 1024u);
  }
  EXPECT_FALSE(ScopedMaskDataBudget::Active());
  EXPECT_GE(kDefaultMaskDataBudget, std::uint64_t{129} << 20);  // one mask's own limits fit
  EXPECT_LT(kDefaultMaskDataBudget, std::uint64_t{1} << 30);
}

}  // namespace
}  // namespace pn::project
