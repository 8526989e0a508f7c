// ReadEffect, ReadEffectParameterExtras and ReadGeneratedVisualParameters:
// type words old and new, parameters matched by name over the defaults, the
// kinds' extras, the noise profile, refusals and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "project/document_values.h"
#include "project/effect_catalog.h"
#include "project/effect_document.h"
#include "project/tests/document_test_json.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using qz::platform::Json;

constexpr EffectType kGaussianBlur = 1;
constexpr EffectType kCaptions = 125;
using test::kInf;

using test::Parse;

Json ProfileJson(std::int64_t rate, std::size_t bins, double value) {
  Json magnitude = Json::Array();
  for (std::size_t i = 0; i < bins; ++i) magnitude.PushBack(value);
  Json profile = Json::Object();
  profile.Set("sampleRate", rate);
  profile.Set("magnitude", std::move(magnitude));
  return profile;
}

Json EffectJson(std::string_view type) {
  Json value = Json::Object();
  value.Set("id", 5);
  value.Set("type", type);
  return value;
}

// The first effect type with a parameter of the kind, and that parameter.
std::pair<EffectType, std::u16string> FirstParameterOfKind(std::int32_t kind) {
  for (EffectType type = 0; type <= 176; ++type)
    for (const EffectParameter& p : MakeEffect(type, 1).params)
      if (p.kind == kind) return {type, p.name};
  return {-1, u""};
}

TEST(EffectReader, BareEffectTakesEveryDefault) {
  const Json value = Parse(R"({"id":5,"type":"gaussianBlur"})");
  Effect effect;
  std::string error;
  ASSERT_TRUE(ReadEffect(&value, &effect, &error)) << error;
  EXPECT_EQ(effect, MakeEffect(kGaussianBlur, 5));
  EXPECT_TRUE(effect.enabled);
  EXPECT_EQ(effect.maskId, 0u);
  EXPECT_FALSE(effect.denoiseProfile);
}

TEST(EffectReader, TypeWordsCurrentAndOlder) {
  struct Case {
    std::string_view word;
    EffectType type;
  };
  const Case cases[] = {{"toonImpact", 19},         {"googlyEverything", 30}, {"filmEmulation", 172},
                        {"transform", 0},           {"analogFinish", 172},    {"backdrop_checker_odyssey", 171},
                        {"dataCorruptionBloom", 24}};
  for (const Case& c : cases) {
    const Json value = EffectJson(c.word);
    Effect effect;
    std::string error;
    ASSERT_TRUE(ReadEffect(&value, &effect, &error)) << c.word << ": " << error;
    EXPECT_EQ(effect.type, c.type) << c.word;
    EXPECT_EQ(effect.params, MakeEffect(c.type, 5).params) << c.word;
  }
}

TEST(EffectReader, RefusalsCarryTheirSentence) {
  const std::string idOrType = "An effect has an invalid id or type.";
  const std::string profile = "The Denoise noise profile is invalid.";
  const std::string profileValue = "The Denoise noise profile contains an invalid value.";
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"not an object", [](Json& e) { e = Json::Array(); }, "Expected an effect object."},
      {"word with a capital", [](Json& e) { e.Set("type", "GaussianBlur"); }, idOrType},
      {"unknown word", [](Json& e) { e.Set("type", "gaussianBlurred"); }, idOrType},
      {"type as a number", [](Json& e) { e.Set("type", 1); }, idOrType},
      {"no type", [](Json& e) { e.Set("type", nullptr); }, idOrType},
      {"id 0", [](Json& e) { e.Set("id", 0); }, idOrType},
      {"no id", [](Json& e) { e.Set("id", nullptr); }, idOrType},
      {"negative id", [](Json& e) { e.Set("id", -4); }, "A effect has a negative id, which is not an id."},
      {"id above the id range", [](Json& e) { e.Set("id", (std::uint64_t{1} << 48) + 1); },
       "A effect has an id outside the range a project can hold."},
      {"params an object", [](Json& e) { e.Set("params", Json::Object()); }, "Effect parameters must be an array."},
      {"known parameter without a value", [](Json& e) { e.Set("params", Parse(R"([{"name":"Radius"}])")); },
       "Expected a curve object."},
      {"value not finite",
       [](Json& e) {
         Json params = Parse(R"([{"name":"Radius","value":{}}])");
         Json::FindMutable(&Json::Elements(&params)[0], "value")->Set("constant", -kInf);
         e.Set("params", std::move(params));
       },
       "A curve constant is not finite."},
      {"key not finite",
       [](Json& e) {
         Json params = Parse(R"([{"name":"Radius","value":{"keys":[{"time":0}]}}])");
         Json* keys = Json::FindMutable(Json::FindMutable(&Json::Elements(&params)[0], "value"), "keys");
         Json::Elements(keys)[0].Set("value", std::nan(""));
         e.Set("params", std::move(params));
       },
       "A curve key contains a non-finite value."},
      {"denoise rate 7999",
       [](Json& e) {
         e.Set("type", "denoise");
         e.Set("denoiseProfile", ProfileJson(7999, 257, 0));
       },
       profile},
      {"denoise rate 384001",
       [](Json& e) {
         e.Set("type", "denoise");
         e.Set("denoiseProfile", ProfileJson(384001, 257, 0));
       },
       profile},
      {"denoise 256 bins",
       [](Json& e) {
         e.Set("type", "denoise");
         e.Set("denoiseProfile", ProfileJson(8000, 256, 0));
       },
       profile},
      {"denoise 258 bins",
       [](Json& e) {
         e.Set("type", "denoise");
         e.Set("denoiseProfile", ProfileJson(8000, 258, 0));
       },
       profile},
      {"denoise profile null",
       [](Json& e) {
         e.Set("type", "denoise");
         e.Set("denoiseProfile", nullptr);
       },
       profile},
      {"denoise magnitude 1000000.5",
       [](Json& e) {
         e.Set("type", "denoise");
         e.Set("denoiseProfile", ProfileJson(48000, 257, 1000000.5));
       },
       profileValue},
      {"denoise magnitude negative",
       [](Json& e) {
         e.Set("type", "denoise");
         e.Set("denoiseProfile", ProfileJson(48000, 257, -0.001));
       },
       profileValue},
      {"denoise magnitude text",
       [](Json& e) {
         e.Set("type", "denoise");
         Json profile = ProfileJson(48000, 257, 0);
         Json::Elements(Json::FindMutable(&profile, "magnitude"))[256] = Json("1");
         e.Set("denoiseProfile", std::move(profile));
       },
       profileValue},
      {"denoise magnitude true",
       [](Json& e) {
         e.Set("type", "denoise");
         Json profile = ProfileJson(48000, 257, 0);
         Json::Elements(Json::FindMutable(&profile, "magnitude"))[3] = Json(true);
         e.Set("denoiseProfile", std::move(profile));
       },
       profileValue},
  };
  for (const Case& c : cases) {
    Json value = EffectJson("gaussianBlur");
    c.change(value);
    Effect effect = MakeEffect(3, 77);
    const Effect before = effect;
    std::string error;
    EXPECT_FALSE(ReadEffect(&value, &effect, &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_EQ(effect, before) << c.what;
  }
  const Json value = EffectJson("gaussianBlur");
  std::string error;
  EXPECT_FALSE(ReadEffect(&value, nullptr, &error));
  EXPECT_EQ(error, "Expected an effect object.");
}

TEST(EffectReader, ParametersMatchByNameOverTheDefaults) {
  const Json value = Parse(R"({"id":9,"type":"gaussianBlur","enabled":false,"maskId":12,"maskInverted":true,
      "params":[{"name":"No Such Parameter","value":7},
                {"name":"Blurriness","value":{"constant":3}},
                {"name":"Radius","value":{"constant":4.5}},
                {"name":"radius","value":{"constant":99}}]})");
  Effect effect;
  std::string error;
  ASSERT_TRUE(ReadEffect(&value, &effect, &error)) << error;
  Effect expected = MakeEffect(kGaussianBlur, 9);
  expected.enabled = false;
  expected.maskId = 12;
  expected.maskInverted = true;
  expected.FindParameter(u"Radius")->value = qz::Curve(4.5);  // the last entry naming it wins
  EXPECT_EQ(effect, expected);
}

TEST(EffectReader, OlderAnalogFinishNamesReachTheirParameters) {
  const Json value = Parse(R"({"id":2,"type":"filmEmulation","params":[
      {"name":"Stock","value":{"constant":2}},{"name":"Film Type","value":{"constant":1}}]})");
  Effect effect;
  std::string error;
  ASSERT_TRUE(ReadEffect(&value, &effect, &error)) << error;
  EXPECT_EQ(effect.type, 172);
  EXPECT_EQ(effect.FindParameter(u"Response")->value, qz::Curve(2.0));
  EXPECT_EQ(effect.FindParameter(u"Process")->value, qz::Curve(1.0));
  EXPECT_EQ(effect.FindParameter(u"Stock"), nullptr);

  // Older analog finish names mean nothing to other types.
  const Json other = Parse(R"({"id":2,"type":"vhs","params":[{"name":"Stock","value":{"constant":2}}]})");
  ASSERT_TRUE(ReadEffect(&other, &effect, &error)) << error;
  EXPECT_EQ(effect, MakeEffect(13, 2));
}

TEST(EffectReader, DenoiseProfileOnlyForDenoise) {
  struct Case {
    std::int64_t rate;
    double magnitude;
  };
  for (const Case& c : {Case{8000, 0}, Case{384000, 1000000}, Case{44100, 0.25}}) {
    Json value = EffectJson("denoise");
    value.Set("denoiseProfile", ProfileJson(c.rate, 257, c.magnitude));
    Effect effect;
    std::string error;
    ASSERT_TRUE(ReadEffect(&value, &effect, &error)) << c.rate << ": " << error;
    ASSERT_TRUE(effect.denoiseProfile);
    EXPECT_EQ(effect.denoiseProfile->sampleRate, c.rate);
    EXPECT_EQ(effect.denoiseProfile->magnitude[256], static_cast<float>(c.magnitude));
  }
  Effect effect;
  std::string error;
  const Json bare = EffectJson("denoise");
  ASSERT_TRUE(ReadEffect(&bare, &effect, &error)) << error;
  EXPECT_FALSE(effect.denoiseProfile);
  Json blur = EffectJson("gaussianBlur");
  blur.Set("denoiseProfile", ProfileJson(1, 3, -5));
  ASSERT_TRUE(ReadEffect(&blur, &effect, &error)) << error;
  EXPECT_FALSE(effect.denoiseProfile);
}

// --- extras ------------------------------------------------------------------

EffectParameter ParameterOfKind(std::int32_t kind) {
  EffectParameter p;
  p.name = u"P";
  p.kind = kind;
  p.text = u"default text";
  p.reference = 3;
  p.referenceScope = 4;
  return p;
}

TEST(EffectReader, TextExtrasAreBoundInBytes) {
  const std::string textError = "Effect text must be a string of at most 4096 bytes.";
  std::string threeByteText;
  for (int i = 0; i < 2000; ++i) threeByteText += "\xE2\x82\xAC";  // 6000 bytes, 2000 characters
  struct Case {
    const char* what;
    std::function<void(Json&)> set;
    std::string message;
    std::u16string text;
  };
  const Case cases[] = {
      {"4096 bytes", [](Json& p) { p.Set("text", std::string(4096, 'a')); }, "", std::u16string(4096, u'a')},
      {"4097 bytes", [](Json& p) { p.Set("text", std::string(4097, 'a')); }, textError, u""},
      {"6000 bytes in 2000 characters", [&](Json& p) { p.Set("text", threeByteText); }, textError, u""},
      {"a number", [](Json& p) { p.Set("text", 5); }, textError, u""},
      {"null", [](Json& p) { p.Set("text", nullptr); }, textError, u""},
      {"absent", [](Json&) {}, "", u"default text"},
      {"empty", [](Json& p) { p.Set("text", ""); }, "", u""},
  };
  for (const Case& c : cases) {
    Json entry = Json::Object();
    c.set(entry);
    EffectParameter p = ParameterOfKind(kParameterText);
    const EffectParameter before = p;
    std::string error;
    const bool ok = ReadEffectParameterExtras(&entry, &p, &error);
    EXPECT_EQ(ok, c.message.empty()) << c.what;
    if (ok) {
      EXPECT_EQ(p.text, c.text) << c.what;
    } else {
      EXPECT_EQ(error, c.message) << c.what;
      EXPECT_EQ(p, before) << c.what;
    }
  }
}

TEST(EffectReader, ReferenceExtras) {
  struct Case {
    const char* what;
    const char* entry;
    std::string message;
    std::uint64_t reference, scope;
    std::u16string name;
  };
  const Case cases[] = {
      {"all three", R"({"reference":7,"referenceScope":8,"referenceName":"Track 2"})", "", 7, 8, u"Track 2"},
      {"no name", R"({"reference":7})", "", 7, 4, u""},
      {"null reference", R"({"reference":null})", "", 0, 4, u""},
      {"no reference keeps the defaults", R"({"referenceScope":8,"referenceName":"x"})", "", 3, 4, u"default text"},
      {"negative reference", R"({"reference":-1})", "A effect reference has a negative id, which is not an id.", 3, 4,
       u"default text"},
      {"scope above the id range", R"({"reference":1,"referenceScope":281474976710657})",
       "A effect reference scope has an id outside the range a project can hold.", 3, 4, u"default text"},
  };
  for (const Case& c : cases) {
    const Json entry = Parse(c.entry);
    EffectParameter p = ParameterOfKind(kParameterReference);
    std::string error;
    EXPECT_EQ(ReadEffectParameterExtras(&entry, &p, &error), c.message.empty()) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_EQ(p.reference, c.reference) << c.what;
    EXPECT_EQ(p.referenceScope, c.scope) << c.what;
    EXPECT_EQ(p.text, c.name) << c.what;
  }
}

TEST(EffectReader, ExtrasOfOtherKindsAreIgnored) {
  const Json entry = Parse(R"({"text":5,"reference":-1,"animation":[]})");
  for (std::int32_t kind : {kParameterNumber, kParameterChoice, kParameterGradient}) {
    EffectParameter p = ParameterOfKind(kind);
    const EffectParameter before = p;
    std::string error;
    EXPECT_TRUE(ReadEffectParameterExtras(&entry, &p, &error)) << kind;
    EXPECT_EQ(p, before);
  }
}

TEST(EffectReader, AnimationExtras) {
  EffectParameter p = ParameterOfKind(kParameterAnimation);
  std::string error;
  const Json absent = Json::Object();
  ASSERT_TRUE(ReadEffectParameterExtras(&absent, &p, &error)) << error;
  EXPECT_FALSE(p.animation);

  const Json empty = Parse(R"({"animation":{}})");
  ASSERT_TRUE(ReadEffectParameterExtras(&empty, &p, &error)) << error;
  ASSERT_TRUE(p.animation);
  EXPECT_FALSE(p.animation->enabled);
  EXPECT_EQ(p.animation->preset, TitleAnimation().preset);

  const Json array = Parse(R"({"animation":[]})");
  const auto kept = p.animation;
  EXPECT_FALSE(ReadEffectParameterExtras(&array, &p, &error));
  EXPECT_EQ(error, "Expected a title animation object.");
  EXPECT_EQ(p.animation, kept);
}

// --- round trips ---------------------------------------------------------------

Effect ReadBack(const Effect& effect) {
  const Json parsed = Parse(Json::ToString(WriteEffect(effect)));
  Effect read;
  std::string error;
  EXPECT_TRUE(ReadEffect(&parsed, &read, &error)) << error;
  return read;
}

TEST(EffectReader, RoundTripsThroughText) {
  Effect blur = MakeEffect(kGaussianBlur, 41);
  blur.enabled = false;
  blur.maskId = 6;
  blur.maskInverted = true;
  qz::Curve radius(2.5);
  radius.AddKey(0, 1.0, qz::Interpolation::Bezier);
  radius.AddKey(254016000000, 30.0, qz::Interpolation::Hold);
  blur.FindParameter(u"Radius")->value = radius;
  EXPECT_EQ(ReadBack(blur), blur);

  Effect captions = MakeEffect(kCaptions, 42);
  EffectParameter* track = captions.FindParameter(u"Source Track");
  ASSERT_NE(track, nullptr);
  track->reference = 77;
  track->referenceScope = 78;
  track->text = u"Transcript 1";
  captions.FindParameter(u"Font")->text = u"Inter \u00e9\u4e2d";
  TitleAnimation animation;
  animation.enabled = true;
  animation.preset = 2;
  animation.begin = 100;
  animation.end = 5000;
  animation.entranceDuration = 4900;
  captions.FindParameter(u"Animation")->animation = std::make_shared<const TitleAnimation>(animation);
  EXPECT_EQ(ReadBack(captions), captions);

  Effect denoise = MakeEffect(kDenoiseEffectType, 43);
  auto profile = std::make_shared<qz::dsp::DenoiseProfile>();
  profile->sampleRate = 96000;
  for (std::size_t i = 0; i < profile->magnitude.size(); ++i) profile->magnitude[i] = 0.001f * float(i);
  denoise.denoiseProfile = profile;
  Effect read = ReadBack(denoise);
  ASSERT_TRUE(read.denoiseProfile);
  EXPECT_EQ(*read.denoiseProfile, *profile);
  read.denoiseProfile = denoise.denoiseProfile;  // profiles compare by identity
  EXPECT_EQ(read, denoise);
}

TEST(EffectReader, GradientParametersReadTheirRamp) {
  const auto [type, name] = FirstParameterOfKind(kParameterGradient);
  ASSERT_GE(type, 0);
  Effect effect = MakeEffect(type, 50);
  EffectParameter* gradient = effect.FindParameter(name);
  gradient->gradient.angle = qz::Curve(33.0);
  gradient->gradient.colorStops.at(0).red = qz::Curve(0.25);
  EXPECT_EQ(ReadBack(effect), effect);

  // Without "gradient" the default ramp stays.
  Json value = WriteEffect(effect);
  for (Json& entry : Json::Elements(Json::FindMutable(&value, "params")))
    if (Json::StringView(Json::Member(&entry, "name")) == std::string(name.begin(), name.end()))
      entry = Parse(R"({"name":")" + std::string(name.begin(), name.end()) + R"(","value":{}})");
  Effect read;
  std::string error;
  ASSERT_TRUE(ReadEffect(&value, &read, &error)) << error;
  EXPECT_EQ(read.FindParameter(name)->gradient, MakeEffect(type, 50).FindParameter(name)->gradient);

  // A broken ramp refuses the effect with the gradient reader's sentence.
  for (Json& entry : Json::Elements(Json::FindMutable(&value, "params")))
    if (Json::StringView(Json::Member(&entry, "name")) == std::string(name.begin(), name.end()))
      entry.Set("gradient", 5);
  EXPECT_FALSE(ReadEffect(&value, &read, &error));
  EXPECT_EQ(error, "Expected a gradient object.");
}

// --- generated visuals -----------------------------------------------------------

TEST(EffectReader, GeneratedVisualParametersUseCurrentNamesOnly) {
  std::vector<EffectParameter> list(2);
  list[0].name = u"Blurriness";
  list[1].name = u"Speed";
  list[1].value = qz::Curve(1.0);
  const Json value = Parse(R"([{"name":"Radius","value":{"constant":9}},
      {"name":"Speed","value":{"constant":3}},{"name":"Unknown","value":5}])");
  std::string error;
  ASSERT_TRUE(ReadGeneratedVisualParameters(&value, &list, &error)) << error;
  EXPECT_EQ(list[0].value, qz::Curve());
  EXPECT_EQ(list[1].value, qz::Curve(3.0));

  for (const char* text : {"{}", "null", "5"}) {
    const Json bad = Parse(text);
    EXPECT_FALSE(ReadGeneratedVisualParameters(&bad, &list, &error)) << text;
    EXPECT_EQ(error, "Generated visual parameters must be an array.") << text;
  }
  EXPECT_FALSE(ReadGeneratedVisualParameters(nullptr, &list, &error));
  EXPECT_EQ(error, "Generated visual parameters must be an array.");
  const Json missingValue = Parse(R"([{"name":"Speed"}])");
  EXPECT_FALSE(ReadGeneratedVisualParameters(&missingValue, &list, &error));
  EXPECT_EQ(error, "Expected a curve object.");
}

TEST(EffectReader, GeneratedVisualParametersRoundTrip) {
  std::vector<EffectParameter> list = MakeEffect(46, 1).params;  // a backdrop design
  ASSERT_FALSE(list.empty());
  std::vector<EffectParameter> changed = list;
  changed.front().value = qz::Curve(0.75);
  changed.back().value.AddKey(10, 2.0, qz::Interpolation::Linear);
  for (EffectParameter& p : changed)
    if (p.kind == kParameterGradient) p.gradient.angle = qz::Curve(12.0);
  const Json parsed = Parse(Json::ToString(EffectParameterList(changed)));
  std::string error;
  ASSERT_TRUE(ReadGeneratedVisualParameters(&parsed, &list, &error)) << error;
  EXPECT_EQ(list, changed);
}

}  // namespace
}  // namespace pn::project
