#include "project/gradient_ramp_document.h"
#include "project/tests/document_test_json.h"

#include <gtest/gtest.h>

#include <string>

namespace pn::project {
namespace {

using qz::color::GradientRamp;
using qz::platform::Json;

using test::Text;

TEST(GradientRampDocumentTest, NewRampGolden) {
  EXPECT_EQ(Text(WriteGradient(GradientRamp())),
            R"({"angle":{"constant":0,"keys":[]},"aspect":{"constant":100,"keys":[]},)"
            R"("centerX":{"constant":50,"keys":[]},"centerY":{"constant":50,"keys":[]},"colorStops":[],)"
            R"("dither":true,"opacityStops":[],"repeat":"clamp","reverse":false,)"
            R"("scale":{"constant":100,"keys":[]},"shape":"linear","space":"oklab"})");
}

TEST(GradientRampDocumentTest, StopsGolden) {
  GradientRamp ramp;
  qz::color::GradientColorStop color;
  color.id = 7;
  color.offset = qz::Curve(25.0);
  color.red = qz::Curve(1.0);
  color.interpolation = qz::color::kStopSmooth;
  ramp.colorStops.push_back(color);
  qz::color::GradientOpacityStop opacity;
  opacity.id = 8;
  opacity.alpha = qz::Curve(40.0);
  opacity.interpolation = qz::color::kStopHold;
  ramp.opacityStops.push_back(opacity);
  const Json written = WriteGradient(ramp);
  EXPECT_EQ(
      Text(*Json::Member(&written, gradient_keys::kColorStops)),
      R"([{"blue":{"constant":0,"keys":[]},"green":{"constant":0,"keys":[]},"id":7,"interpolation":"smooth",)"
      R"("midpoint":{"constant":50,"keys":[]},"offset":{"constant":25,"keys":[]},"red":{"constant":1,"keys":[]}}])");
  EXPECT_EQ(Text(*Json::Member(&written, gradient_keys::kOpacityStops)),
            R"([{"alpha":{"constant":40,"keys":[]},"id":8,"interpolation":"hold",)"
            R"("midpoint":{"constant":50,"keys":[]},"offset":{"constant":0,"keys":[]}}])");
}

TEST(GradientRampDocumentTest, ValuesOutsideTheirTablesTakeTheStatedWord) {
  struct Case {
    std::int32_t value;
    std::string_view shape, repeat, space, stop;
  };
  const Case cases[] = {
      {0, "linear", "clamp", "srgb", "linear"},   {1, "radial", "repeat", "linear", "smooth"},
      {2, "angular", "mirror", "oklab", "hold"},  {3, "reflected", "clamp", "oklab", "linear"},
      {4, "diamond", "clamp", "oklab", "linear"}, {5, "linear", "clamp", "oklab", "linear"},
      {-1, "linear", "clamp", "oklab", "linear"},
  };
  for (const Case& c : cases) {
    GradientRamp ramp;
    ramp.shape = ramp.repeat = ramp.space = c.value;
    qz::color::GradientColorStop stop;
    stop.interpolation = c.value;
    ramp.colorStops.push_back(stop);
    const Json written = WriteGradient(ramp);
    EXPECT_EQ(Json::StringView(Json::Member(&written, gradient_keys::kShape)), c.shape) << c.value;
    EXPECT_EQ(Json::StringView(Json::Member(&written, gradient_keys::kRepeat)), c.repeat) << c.value;
    EXPECT_EQ(Json::StringView(Json::Member(&written, gradient_keys::kSpace)), c.space) << c.value;
    const Json* first = Json::At(Json::Member(&written, gradient_keys::kColorStops), 0);
    EXPECT_EQ(Json::StringView(Json::Member(first, gradient_keys::kStopInterpolation)), c.stop) << c.value;
  }
}

}  // namespace
}  // namespace pn::project
