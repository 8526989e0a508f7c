// ReadTransition: an element of a track's "transitions".
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "foundation/utf.h"
#include "project/document_values.h"
#include "project/project.h"
#include "project/tests/document_test_json.h"
#include "project/transition_document.h"
#include "project/transition_packages.h"
#include "project/transition_types.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

// A cross dissolve {"id": 9, "cutPoint": 100, "duration": 50} with the
// members of `extra` set over it.
Json Object(std::string_view extra = "{}") {
  Json object = Parse(R"({"id": 9, "type": "crossDissolve", "cutPoint": 100, "duration": 50})");
  const Json members = Parse(extra);
  for (const auto& member : Json::Members(&members)) object.Set(member.Key(), member.Value());
  return object;
}

class TransitionReader : public ::testing::Test {
 protected:
  Transition Read(const Json& json) {
    Transition transition;
    std::string error;
    EXPECT_TRUE(ReadTransition(&json, &transition, project_, &error)) << error << ": " << Json::ToString(json);
    return transition;
  }
  std::string Refusal(const Json& json) {
    Transition transition;
    transition.soundId = "untouched";
    const std::int64_t counter = project_.GetData().nextId;
    std::string error;
    EXPECT_FALSE(ReadTransition(&json, &transition, project_, &error)) << Json::ToString(json);
    EXPECT_EQ(transition.soundId, "untouched");
    EXPECT_EQ(project_.GetData().nextId, counter);
    return error;
  }
  Project project_ = Project::CreateEmpty();
};

TEST_F(TransitionReader, RefusesWithTheExactSentence) {
  constexpr const char* kInvalid = "A transition has an invalid id, type, or alignment.";
  constexpr const char* kFreezeTypes = "Transition freeze settings have invalid types.";
  constexpr const char* kFrozen = "A frozen transition needs a video transition and a phase from 0 to 1.";
  constexpr const char* kRange = "A transition contains an invalid time range.";
  struct Case {
    const char* extra;
    const char* error;
  } cases[] = {
      {R"({"id": 0})", kInvalid},
      {R"({"id": null})", kInvalid},
      {R"({"id": -4})", "A transition has a negative id, which is not an id."},
      {R"({"id": 281474976710657})", "A transition has an id outside the range a project can hold."},
      {R"({"type": null})", kInvalid},
      {R"({"type": "CrossDissolve"})", kInvalid},
      {R"({"type": 0})", kInvalid},
      {R"({"alignment": "center"})", kInvalid},
      {R"({"freezePhase": true})", kFreezeTypes},
      {R"({"freezePhase": null})", kFreezeTypes},
      {R"({"freezePhase": "0.5"})", kFreezeTypes},
      {R"({"freeze": null})", kFreezeTypes},
      {R"({"freeze": 1})", kFreezeTypes},
      {R"({"freezePhase": 1.5, "freeze": false})", kFrozen},
      {R"({"freezePhase": -0.25})", kFrozen},
      {R"({"type": "constantGain", "freeze": true})", kFrozen},
      {R"({"type": "constantPower", "freeze": true, "freezePhase": 0.5})", kFrozen},
      {R"({"duration": 0})", kRange},
      {R"({"duration": -3})", kRange},
      {R"({"cutPoint": -1})", kRange},
      {R"({"type": "wipeLeft", "params": {"Angle": 3}})", "Transition parameters must be an array."},
      {R"({"type": "wipeLeft", "params": [{"name": "Angle", "value": 3}]})", "Expected a curve object."},
      {R"({"type": "wipeLeft", "params": [{"name": "Angle"}]})", "Expected a curve object."},
      {R"({"type": "smartTransition", "package": "gone", "params": [{"name": "X", "value": {"keys": 1}}]})",
       "Curve keys must be an array."},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(Object(c.extra)), c.error) << c.extra;
  EXPECT_EQ(Refusal(Parse("[]")), "Expected a transition object.");
  Transition t;
  EXPECT_FALSE(ReadTransition(nullptr, &t, project_, nullptr));

  // A phase that is not finite (only an in-memory value can hold one).
  Json json = Object();
  json.Set("freezePhase", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(Refusal(json), kFrozen);
}

TEST_F(TransitionReader, AcceptedValuesAndDefaults) {
  const Transition plain = Read(Object());
  EXPECT_EQ(plain.id, 9u);
  EXPECT_EQ(plain.alignment, kAlignCentered);
  EXPECT_FALSE(plain.freeze);
  EXPECT_EQ(plain.freezePhase, 0.5);
  EXPECT_EQ(plain.packageVersion, 0u);
  EXPECT_EQ(plain.packageSeed, 0u);
  EXPECT_EQ(project_.GetData().nextId, 9);

  const Transition frozen = Read(Object(R"({"freeze": true, "freezePhase": 0, "alignment": "endAtCut"})"));
  EXPECT_TRUE(frozen.freeze);
  EXPECT_EQ(frozen.freezePhase, 0.0);
  EXPECT_EQ(frozen.alignment, kAlignEndAtCut);
  const std::string written = Json::ToString(WriteTransitionJson(frozen));
  EXPECT_NE(written.find(R"("freeze":true,"freezePhase":0)"), std::string::npos) << written;

  EXPECT_EQ(Read(Object(R"({"cutPoint": 0, "duration": 1})")).duration, 1);
  EXPECT_EQ(Read(Object(R"({"freezePhase": 1})")).freezePhase, 1.0);
  EXPECT_EQ(Read(Object(R"({"type": "constantGain", "freeze": false})")).type, kTransitionLinearFade);
  EXPECT_EQ(Read(Object(R"({"alignment": 2})")).alignment, kAlignCentered);  // not text: the default

  // "packageVersion" counts only with a package.
  EXPECT_EQ(Read(Object(R"({"packageVersion": 4})")).packageVersion, 0u);
  EXPECT_EQ(Read(Object(R"({"package": "", "packageVersion": 4})")).packageVersion, 0u);
  EXPECT_EQ(Read(Object(R"({"package": "wipe"})")).packageVersion, 1u);
  EXPECT_EQ(Read(Object(R"({"package": "wipe", "packageVersion": 3})")).packageVersion, 3u);
  EXPECT_EQ(Read(Object(R"({"package": "wipe", "packageVersion": -3})")).packageVersion, 0u);
  EXPECT_EQ(Read(Object(R"({"package": "wipe", "packageVersion": 99999999999})")).packageVersion,
            std::numeric_limits<std::uint32_t>::max());
}

TEST_F(TransitionReader, ParametersOfABuiltInTypeAreMatchedByExactName) {
  const Transition wipe = Read(Object(R"({"type": "wipeLeft", "params": [
      {"name": "Angle", "value": {"constant": 45}},
      {"name": "angle", "value": {"constant": 99}},
      {"name": "Not A Parameter", "value": {"constant": 1}},
      "not an object"]})"));
  const std::vector<EffectParameter> defaults = TransitionParameters(4);
  ASSERT_EQ(wipe.params.size(), defaults.size());
  EXPECT_EQ(wipe.params[0].name, u"Angle");
  EXPECT_EQ(wipe.params[0].value.Evaluate(0), 45);
  for (std::size_t i = 1; i < defaults.size(); ++i) EXPECT_EQ(wipe.params[i], defaults[i]);
  const std::string written = Json::ToString(WriteTransitionJson(wipe));
  EXPECT_EQ(written.find("Not A Parameter"), std::string::npos);
  EXPECT_EQ(Read(Object(R"({"type": "wipeLeft", "params": null})")).params, defaults);
}

TEST_F(TransitionReader, SmartTransitionSeedsAndPackages) {
  const Transition seedless = Read(Object(R"({"type": "smartTransition", "package": "wipe"})"));
  EXPECT_EQ(seedless.packageSeed, TransitionPackageSeed("wipe", 9, 100));
  ASSERT_NE(FindTransitionPackage("wipe"), nullptr);
  EXPECT_EQ(seedless.params, FindTransitionPackage("wipe")->parameters);
  // Its written form reads back with the same seed.
  const Transition again = Read(Parse(Json::ToString(WriteTransitionJson(seedless))));
  EXPECT_EQ(again.packageSeed, seedless.packageSeed);
  // Another cut point derives another seed; a stored seed is kept.
  EXPECT_NE(Read(Object(R"({"type": "smartTransition", "package": "wipe", "cutPoint": 101})")).packageSeed,
            seedless.packageSeed);
  EXPECT_EQ(Read(Object(R"({"type": "smartTransition", "package": "wipe", "packageSeed": 77})")).packageSeed, 77u);
  // Only smart transitions derive one.
  EXPECT_EQ(Read(Object(R"({"package": "wipe"})")).packageSeed, 0u);
  // An empty package id derives from the hash of nothing.
  EXPECT_EQ(Read(Object(R"({"type": "smartTransition"})")).packageSeed, TransitionPackageSeed("", 9, 100));

  // A known package's parameters are matched by name; unknown names ignored.
  const std::u16string first = FindTransitionPackage("wipe")->parameters.at(0).name;
  Json known = Object(R"({"type": "smartTransition", "package": "wipe"})");
  Json params = Json::Array();
  Json entry = Json::Object();
  entry.Set("name", Json(std::u16string_view(first)));
  entry.Set("value", Parse(R"({"constant": 0.125})"));
  params.PushBack(entry);
  entry.Set("name", Json("Nothing Like It"));
  params.PushBack(std::move(entry));
  known.Set("params", std::move(params));
  const Transition matched = Read(known);
  ASSERT_EQ(matched.params.size(), FindTransitionPackage("wipe")->parameters.size());
  EXPECT_EQ(matched.params[0].value.Evaluate(0), 0.125);
}

TEST_F(TransitionReader, AMissingPackageKeepsWhatTheDocumentStored) {
  const Transition gone = Read(Object(R"({"type": "smartTransition", "package": "retiredLook", "params": [
      {"name": "Glow", "value": {"constant": 2.5}},
      {"name": "", "value": {"constant": 1}},
      {"value": {"constant": 1}},
      {"name": "Fall", "value": {"constant": 0.25, "keys": [{"time": 0, "value": -3}, {"time": 10, "value": 0}]}},
      7]})"));
  ASSERT_EQ(gone.params.size(), 2u);
  EXPECT_EQ(gone.params[0].name, u"Glow");
  EXPECT_EQ(gone.params[0].kind, kParameterNumber);
  EXPECT_EQ(gone.params[0].defaultValue, 2.5);
  EXPECT_EQ(gone.params[0].minimum, 0);
  EXPECT_EQ(gone.params[0].maximum, 2.5);
  EXPECT_EQ(gone.params[0].step, 0.01);
  EXPECT_EQ(gone.params[1].name, u"Fall");
  EXPECT_EQ(gone.params[1].defaultValue, -3);  // the curve at time 0, not its constant
  EXPECT_EQ(gone.params[1].minimum, -3);
  EXPECT_EQ(gone.params[1].maximum, 1);
  // Written back unchanged.
  const Json written = WriteTransitionJson(gone);
  const Json* params = Json::Member(&written, "params");
  ASSERT_EQ(Json::Size(params), 2u);
  EXPECT_EQ(Json::ToString(*Json::Member(Json::At(params, 1), "value")),
            Json::ToString(WriteCurve(gone.params[1].value)));
  // "params" of another kind counts as empty for a missing package.
  EXPECT_TRUE(Read(Object(R"({"type": "smartTransition", "package": "retiredLook", "params": 3})")).params.empty());
}

TEST_F(TransitionReader, WriterTextReaderRoundTrip) {
  Transition start = MakeTransition(kSmartTransition, 31);
  start.cutPoint = 254016000000;
  start.duration = 12700800000;
  start.alignment = kAlignStartAtCut;
  start.outgoingClipId = 11;
  start.incomingClipId = 12;
  start.package = "wipe";
  start.packageVersion = 2;
  start.packageSeed = 0xFEDCBA9876543210ull;
  start.soundId = "whoosh";
  start.soundMediaId = 14;
  start.freeze = true;
  start.freezePhase = 0.75;
  start.params = FindTransitionPackage("wipe")->parameters;
  start.params[0].value = qz::Curve(0.5);
  start.params[0].value.AddKey(0, 0.25, qz::Interpolation::Linear);
  start.params[0].value.AddKey(100, 0.75, qz::Interpolation::Linear);
  const std::string text = Json::ToString(WriteTransitionJson(start));
  const Transition read = Read(Parse(text));
  EXPECT_EQ(read, start) << text;
  EXPECT_EQ(project_.GetData().nextId, 31);

  Transition audio = MakeTransition(kTransitionEqualPower, 32);
  audio.cutPoint = 5;
  audio.duration = 6;
  audio.freezePhase = 0.25;  // not frozen, but the phase is kept
  const std::string audioText = Json::ToString(WriteTransitionJson(audio));
  EXPECT_EQ(Read(Parse(audioText)), audio) << audioText;
}

}  // namespace
}  // namespace pn::project
