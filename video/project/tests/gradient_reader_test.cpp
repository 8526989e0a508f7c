// ReadGradient: the gradient object of gradient parameters and presets.
#include <gtest/gtest.h>

#include <string>

#include "foundation/utf.h"
#include "project/gradient_defaults.h"
#include "project/gradient_ramp_document.h"
#include "project/parameter_lookup.h"
#include "project/tests/document_test_json.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

constexpr std::string_view kCurve = R"({"constant": 1})";

std::string ColorStop(std::string_view id) {
  return std::string(R"({"id": )") + std::string(id) +
         R"(, "offset": {"constant": 0}, "red": {}, "green": {}, "blue": {}, "midpoint": {"constant": 50}})";
}
std::string OpacityStop(std::string_view id) {
  return std::string(R"({"id": )") + std::string(id) + R"(, "offset": {}, "alpha": {}, "midpoint": {}})";
}

// The five geometry curves and the two stop lists, plus `extra` members.
std::string Gradient(const std::string& colorStops, const std::string& opacityStops, std::string_view extra = "") {
  std::string text = R"({"angle": {}, "centerX": {}, "centerY": {}, "scale": {}, "aspect": {})";
  if (!colorStops.empty()) text += R"(, "colorStops": [)" + colorStops + "]";
  if (!opacityStops.empty()) text += R"(, "opacityStops": [)" + opacityStops + "]";
  if (!extra.empty()) text += ", " + std::string(extra);
  return text + "}";
}

std::string RepeatStops(std::string (*stop)(std::string_view), int first, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (!list.empty()) list += ", ";
    list += stop(std::to_string(first + i));
  }
  return list;
}

TEST(GradientReader, RefusesWithTheExactSentence) {
  constexpr const char* kGeometry = "A gradient has an invalid geometry curve.";
  constexpr const char* kArrays = "Gradient stops must be arrays.";
  constexpr const char* kColor = "A gradient color stop is invalid.";
  constexpr const char* kOpacity = "A gradient opacity stop is invalid.";
  constexpr const char* kRepeated = "A gradient repeats a stop id.";
  constexpr const char* kTooMany = "A gradient carries too many stops.";
  const std::string none = " ";  // an empty list
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"[]", "Expected a gradient object."},
      {R"({"angle": {}, "centerX": {}, "centerY": {}, "scale": {}})", kGeometry},  // no aspect, no stops either
      {R"({"angle": {"constant": "x"}, "centerX": {}, "centerY": {}, "scale": {}, "aspect": 5})", kGeometry},
      {R"({"angle": {"keys": {}}, "centerX": {}, "centerY": {}, "scale": {}, "aspect": {}})", kGeometry},
      {Gradient("", none), kArrays},
      {Gradient(none, ""), kArrays},
      {R"({"angle": {}, "centerX": {}, "centerY": {}, "scale": {}, "aspect": {}, "colorStops": {},
          "opacityStops": []})",
       kArrays},
      {Gradient("5", none), kColor},
      {Gradient(ColorStop("0"), none), kColor},
      {Gradient(ColorStop("\"3\""), none), kColor},
      {Gradient(ColorStop("-3"), none), kColor},
      {Gradient(R"({"id": 1, "offset": {}, "red": {}, "green": {}, "blue": {}})", none), kColor},
      {Gradient(R"({"id": 1, "offset": {}, "red": {}, "green": {}, "blue": {}, "midpoint": {"keys": 1}})", none),
       kColor},
      {Gradient(none, OpacityStop("0")), kOpacity},
      {Gradient(none, R"({"id": 2, "offset": {}, "midpoint": {}})"), kOpacity},
      {Gradient(ColorStop("7"), OpacityStop("7")), kRepeated},
      {Gradient(ColorStop("7") + ", " + ColorStop("7"), none), kRepeated},
      {Gradient(RepeatStops(ColorStop, 1, 17), none), kTooMany},
      {Gradient(none, RepeatStops(OpacityStop, 1, 17)), kTooMany},
      {Gradient(RepeatStops(ColorStop, 1, 17), OpacityStop("3")), kRepeated},  // the repeat is found first
  };
  for (const Case& c : cases) {
    const Json json = Parse(c.text);
    qz::color::GradientRamp ramp;
    ramp.dither = false;
    std::string error;
    EXPECT_FALSE(ReadGradient(&json, &ramp, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_FALSE(ramp.dither) << c.text;  // untouched
  }
  const Json fine = Parse(Gradient(none, none));
  std::string error;
  EXPECT_FALSE(ReadGradient(&fine, nullptr, &error));
  EXPECT_EQ(error, "Expected a gradient object.");
}

TEST(GradientReader, AcceptedFormsAndDefaults) {
  qz::color::GradientRamp ramp;
  const Json empty = Parse(Gradient(" ", " "));
  ASSERT_TRUE(ReadGradient(&empty, &ramp, nullptr));
  EXPECT_TRUE(ramp.colorStops.empty());
  EXPECT_TRUE(ramp.opacityStops.empty());
  EXPECT_EQ(ramp.shape, qz::color::kGradientLinear);
  EXPECT_EQ(ramp.repeat, qz::color::kGradientClamp);
  EXPECT_EQ(ramp.space, qz::color::kGradientOklab);
  EXPECT_TRUE(ramp.dither);  // missing "dither"
  EXPECT_FALSE(ramp.reverse);

  const Json full = Parse(Gradient(RepeatStops(ColorStop, 1, 16), RepeatStops(OpacityStop, 17, 16)));
  ASSERT_TRUE(ReadGradient(&full, &ramp, nullptr));
  EXPECT_EQ(ramp.colorStops.size(), 16u);
  EXPECT_EQ(ramp.opacityStops.size(), 16u);

  struct Case {
    std::string extra;
    bool (*check)(const qz::color::GradientRamp&);
  } cases[] = {
      {R"("shape": "conic", "repeat": true, "space": "Linear")",
       [](const qz::color::GradientRamp& r) { return r.shape == 0 && r.repeat == 0 && r.space == 2; }},
      {R"("shape": "diamond", "repeat": "mirror", "space": "srgb")",
       [](const qz::color::GradientRamp& r) { return r.shape == 4 && r.repeat == 2 && r.space == 0; }},
      {R"("reverse": 1, "dither": 0)", [](const qz::color::GradientRamp& r) { return r.reverse && !r.dither; }},
      {R"("reverse": "yes", "dither": 0.5)", [](const qz::color::GradientRamp& r) { return !r.reverse && r.dither; }},
  };
  for (const Case& c : cases) {
    const Json json = Parse(Gradient(" ", " ", c.extra));
    ASSERT_TRUE(ReadGradient(&json, &ramp, nullptr)) << c.extra;
    EXPECT_TRUE(c.check(ramp)) << c.extra;
  }

  // Stop ids: a double rounds half away from zero; interpolation words.
  const Json stops = Parse(Gradient(
      R"({"id": 2.6, "offset": {"constant": 80}, "red": {}, "green": {}, "blue": {}, "midpoint": {},
          "interpolation": "hold"},
         {"id": true, "offset": {}, "red": {}, "green": {}, "blue": {}, "midpoint": {}, "interpolation": "Smooth"})",
      R"({"id": 9, "offset": {}, "alpha": {}, "midpoint": {}, "interpolation": "smooth"})"));
  ASSERT_TRUE(ReadGradient(&stops, &ramp, nullptr));
  ASSERT_EQ(ramp.colorStops.size(), 2u);
  EXPECT_EQ(ramp.colorStops[0].id, 3u);
  EXPECT_EQ(ramp.colorStops[0].interpolation, qz::color::kStopHold);
  EXPECT_EQ(ramp.colorStops[1].id, 1u);
  EXPECT_EQ(ramp.colorStops[1].interpolation, qz::color::kStopLinear);
  EXPECT_EQ(ramp.opacityStops[0].interpolation, qz::color::kStopSmooth);
  EXPECT_EQ(ramp.colorStops[0].offset.baseValue, 80);  // stored order kept
}

TEST(GradientReader, WriterTextReaderRoundTrip) {
  qz::color::GradientRamp start = MakeFadeRamp(0.25, 0.5, 0.75);
  start.shape = qz::color::kGradientAngular;
  start.repeat = qz::color::kGradientMirror;
  start.space = qz::color::kGradientLinearLight;
  start.reverse = true;
  start.dither = false;
  start.angle = qz::Curve(30);
  start.angle.AddKey(0, 10, qz::Interpolation::Bezier);
  start.angle.AddKey(500, 90, qz::Interpolation::Hold);
  start.centerX = qz::Curve(12.5);
  start.scale = qz::Curve(250);
  start.colorStops[1].interpolation = qz::color::kStopSmooth;
  start.colorStops[0].offset.AddKey(100, 40, qz::Interpolation::Linear);
  start.opacityStops[0].interpolation = qz::color::kStopHold;
  const std::string text = Json::ToString(WriteGradient(start));
  const Json parsed = Parse(text);
  qz::color::GradientRamp read;
  std::string error;
  ASSERT_TRUE(ReadGradient(&parsed, &read, &error)) << error;
  EXPECT_EQ(read, start) << text;
}

TEST(GradientReader, SubValueNamesResolveByStopId) {
  qz::color::GradientRamp ramp = MakeFadeRamp(1, 0, 0);  // colour stops 1, 2; opacity stops 3, 4
  ramp.colorStops[1].id = 7;
  struct Case {
    std::u16string_view name;
    const qz::Curve* expected;
  } cases[] = {
      {u"Angle", &ramp.angle},
      {u"Center X", &ramp.centerX},
      {u"center x", nullptr},
      {u"Color Stop 7/Red", &ramp.colorStops[1].red},
      {u"Color Stop 007/Blue", &ramp.colorStops[1].blue},
      {u"Color Stop 0/Red", nullptr},
      {u"Color Stop /Red", nullptr},
      {u"Color Stop +7/Red", nullptr},
      {u"Color Stop 7/Alpha", nullptr},
      {u"Color Stop 3/Red", nullptr},  // 3 is an opacity stop
      {u"Opacity Stop 3/Opacity", &ramp.opacityStops[0].alpha},
      {u"Opacity Stop 4/Red", nullptr},
      {u"Color Stop 99999999999999999999/Red", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GradientCurveByPath(static_cast<const qz::color::GradientRamp&>(ramp), c.name), c.expected)
        << qz::WideToUtf8(c.name);
  }
}

}  // namespace
}  // namespace pn::project
