#include "project/effect_document.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "project/effect_catalog.h"
#include "project/gradient_ramp_document.h"
#include "project/tests/document_test_json.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

TEST(EffectDocumentTest, TypeWordsOfSampledIds) {
  struct Case {
    EffectType type;
    std::string_view word;
  };
  const Case cases[] = {
      {0, "transform"},
      {1, "gaussianBlur"},
      {30, "xRayPulse"},
      {39, "particleSystem"},
      {46, "backdrop_drift"},
      {69, "backdrop_refract"},
      {71, "denoise"},
      {72, "backdrop_field_recorder"},
      {85, "shadowPattern"},
      {86, "backdrop_lightwell"},
      {125, "captions"},
      {126, "backdrop_pastel_terraces"},
      {171, "backdrop_checker_odyssey"},
      {172, "analogFinish"},
      {176, "swirlBokeh"},
      {177, "transform"},
      {-1, "transform"},
      {1 << 20, "transform"},
  };
  for (const Case& c : cases) EXPECT_EQ(EffectTypeIdentifier(c.type), c.word) << c.type;
}

TEST(EffectDocumentTest, EveryTypeWordIsDistinctAndReadsBackAsItsId) {
  std::set<std::string_view> seen;
  for (EffectType type = 0; type <= 176; ++type) {
    const std::string_view word = EffectTypeIdentifier(type);
    EXPECT_TRUE(seen.insert(word).second) << word;
    EffectType read = -1;
    EXPECT_TRUE(ParseEffectTypeName(word, read)) << word;
    EXPECT_EQ(read, type) << word;
  }
}

TEST(EffectDocumentTest, OlderTypeWordsResolveToCurrentTypes) {
  struct Case {
    std::string_view word;
    EffectType type;
  };
  const Case cases[] = {
      {"filmEmulation", 172},   {"toonImpact", 19},      {"inkPanic", 20},       {"rubberReality", 21},
      {"boilingOutline", 19},   {"pixelCombustion", 19}, {"arcadeDamage", 22},   {"comboFrenzy", 23},
      {"glitchTentacles", 22},  {"plasmaStorm", 26},     {"gravityFailure", 25}, {"paperMonster", 28},
      {"googlyEverything", 30}, {"timeSmear", 29},       {"beatBeast", 28},
  };
  for (const Case& c : cases) {
    EffectType type = -1;
    EXPECT_TRUE(ParseEffectTypeName(c.word, type)) << c.word;
    EXPECT_EQ(type, c.type) << c.word;
  }
}

TEST(EffectDocumentTest, UnknownTypeWordsAreRefusedAndLeaveTheTypeAlone) {
  for (std::string_view word : {"", "Transform", "gaussianblur", "backdrop_", "toonimpact", "filmEmulation "}) {
    EffectType type = 42;
    EXPECT_FALSE(ParseEffectTypeName(word, type)) << word;
    EXPECT_EQ(type, 42) << word;
  }
}

TEST(EffectDocumentTest, OlderAnalogFinishParameterNames) {
  struct Case {
    std::u16string_view name, current;
  };
  const Case cases[] = {{u"Film Type", u"Process"},
                        {u"Stock", u"Response"},
                        {u"Look", u"Tone"},
                        {u"Camera Profile", u"Input Encoding"},
                        {u"Print Brightness", u"Output Brightness"},
                        {u"Response", u"Response"},
                        {u"stock", u"stock"}};
  for (const Case& c : cases) EXPECT_EQ(CurrentAnalogFinishParameterName(c.name), c.current);
}

EffectParameter Number(std::u16string name, double value) {
  EffectParameter p;
  p.name = std::move(name);
  p.value = qz::Curve(value);
  return p;
}

TEST(EffectDocumentTest, EffectGolden) {
  Effect effect;
  effect.id = 5;
  effect.type = 1;
  effect.enabled = false;
  effect.params = {Number(u"Radius", 12.5), Number(u"Extend Edges", 1)};
  EXPECT_EQ(Text(WriteEffect(effect)),
            R"({"enabled":false,"id":5,"params":[{"name":"Radius","value":{"constant":12.5,"keys":[]}},)"
            R"({"name":"Extend Edges","value":{"constant":1,"keys":[]}}],"type":"gaussianBlur"})");
}

TEST(EffectDocumentTest, MaskBindingWrittenOnlyWithAMask) {
  Effect effect;
  effect.id = 1;
  effect.maskInverted = true;
  const Json unbound = WriteEffect(effect);
  EXPECT_FALSE(Json::Contains(&unbound, effect_keys::kMaskId));
  EXPECT_FALSE(Json::Contains(&unbound, effect_keys::kMaskInverted));
  effect.maskId = 9;
  effect.maskInverted = false;
  const Json bound = WriteEffect(effect);
  EXPECT_EQ(Json::UInt64Or(Json::Member(&bound, effect_keys::kMaskId), 0), 9u);
  EXPECT_TRUE(Json::Contains(&bound, effect_keys::kMaskInverted));
  EXPECT_FALSE(Json::BoolOr(Json::Member(&bound, effect_keys::kMaskInverted), true));
}

TEST(EffectDocumentTest, DenoiseProfileWrittenWithEveryBin) {
  Effect effect = MakeEffect(kDenoiseEffectType, 3);
  const Json withoutProfile = WriteEffect(effect);
  EXPECT_FALSE(Json::Contains(&withoutProfile, effect_keys::kDenoiseProfile));
  auto profile = std::make_shared<qz::dsp::DenoiseProfile>();
  profile->sampleRate = 44100;
  profile->magnitude[0] = 0.3f;
  profile->magnitude[256] = 2.5f;
  effect.denoiseProfile = profile;
  const Json written = WriteEffect(effect);
  const Json* denoise = Json::Member(&written, effect_keys::kDenoiseProfile);
  EXPECT_EQ(Json::Int64Or(Json::Member(denoise, denoise_profile_keys::kSampleRate), 0), 44100);
  const Json* magnitude = Json::Member(denoise, denoise_profile_keys::kMagnitude);
  ASSERT_EQ(Json::Size(magnitude), 257u);
  EXPECT_EQ(Text(*Json::At(magnitude, 0)), "0.3");
  EXPECT_EQ(Text(*Json::At(magnitude, 1)), "0");
  EXPECT_EQ(Text(*Json::At(magnitude, 256)), "2.5");
}

TEST(EffectDocumentTest, ParameterEntriesCarryTheirKindsPayload) {
  EffectParameter reference = Number(u"Source Track", 0);
  reference.kind = kParameterReference;
  reference.reference = 12;
  reference.referenceScope = 3;
  reference.text = u"Transcript 1";
  EffectParameter text = Number(u"Text", 0);
  text.kind = kParameterText;
  text.text = u"Hello";
  EffectParameter animation = Number(u"Animation", 0);
  animation.kind = kParameterAnimation;
  EffectParameter choice = Number(u"Mode", 2);
  choice.kind = kParameterChoice;
  choice.text = u"not written";

  struct Case {
    const EffectParameter* parameter;
    const char* golden;
  };
  const Case cases[] = {
      {&reference, R"({"name":"Source Track","reference":12,"referenceName":"Transcript 1","referenceScope":3,)"
                   R"("value":{"constant":0,"keys":[]}})"},
      {&text, R"({"name":"Text","text":"Hello","value":{"constant":0,"keys":[]}})"},
      {&animation, R"({"name":"Animation","value":{"constant":0,"keys":[]}})"},  // no animation attached
      {&choice, R"({"name":"Mode","value":{"constant":2,"keys":[]}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(WriteEffectParameter(*c.parameter)), c.golden);
}

TEST(EffectDocumentTest, AnimationPayloadIsTheTitlesAnimationObject) {
  EffectParameter parameter;
  parameter.name = u"Animation";
  parameter.kind = kParameterAnimation;
  TitleAnimation animation;
  animation.enabled = true;
  animation.preset = kPresetBounce;
  animation.end = 100;
  animation.marquee.rotation = 45;
  parameter.animation = std::make_shared<const TitleAnimation>(animation);
  TitleText title;
  title.animation = animation;
  const Json titleObject = WriteTitleTextJson(title);
  const Json written = WriteEffectParameter(parameter);
  EXPECT_EQ(Text(*Json::Member(&written, effect_parameter_keys::kAnimation)),
            Text(*Json::Member(&titleObject, title_keys::kAnimation)));
}

TEST(EffectDocumentTest, GradientKindWritesItsRamp) {
  EffectParameter parameter;
  parameter.name = u"Gradient";
  parameter.kind = kParameterGradient;
  parameter.gradient.shape = qz::color::kGradientDiamond;
  const Json written = WriteEffectParameter(parameter);
  EXPECT_EQ(Text(*Json::Member(&written, effect_parameter_keys::kGradient)), Text(WriteGradient(parameter.gradient)));
  // Other kinds never write their (unused) ramp.
  parameter.kind = kParameterNumber;
  const Json number = WriteEffectParameter(parameter);
  EXPECT_FALSE(Json::Contains(&number, effect_parameter_keys::kGradient));
}

TEST(EffectDocumentTest, CatalogEffectWritesEveryParameterInCatalogOrder) {
  for (EffectType type : {EffectType{1}, EffectType{18}, EffectType{39}, EffectType{125}, EffectType{172}}) {
    const Effect effect = MakeEffect(type, 77);
    const Json written = WriteEffect(effect);
    const Json* params = Json::Member(&written, effect_keys::kParams);
    ASSERT_EQ(Json::Size(params), effect.params.size()) << type;
    for (std::size_t i = 0; i < effect.params.size(); ++i)
      EXPECT_EQ(Json::WideStringOr(Json::Member(Json::At(params, i), effect_parameter_keys::kName), u""),
                effect.params[i].name)
          << type << " #" << i;
    EXPECT_EQ(Text(*params), Text(EffectParameterList(effect.params))) << type;
  }
}

}  // namespace
}  // namespace pn::project
