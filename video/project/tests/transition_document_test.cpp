#include "project/transition_document.h"

#include <gtest/gtest.h>

#include <string>

#include "project/tests/document_test_json.h"
#include "project/transition_types.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

TEST(TransitionDocumentTest, Golden) {
  Transition transition;
  transition.id = 31;
  transition.type = 4;
  transition.cutPoint = 1000;
  transition.duration = 500;
  transition.alignment = kAlignEndAtCut;
  transition.outgoingClipId = 7;
  transition.incomingClipId = 8;
  EffectParameter softness;
  softness.name = u"Softness";
  softness.value = qz::Curve(0.25);
  transition.params = {softness};
  EXPECT_EQ(Text(WriteTransitionJson(transition)),
            R"({"alignment":"endAtCut","cutPoint":1000,"duration":500,"id":31,"incomingClipId":8,)"
            R"("outgoingClipId":7,"params":[{"name":"Softness","value":{"constant":0.25,"keys":[]}}],)"
            R"("soundId":"","soundMediaId":0,"type":"wipeLeft"})");
}

TEST(TransitionDocumentTest, SmartTransitionWritesItsPackage) {
  Transition transition;
  transition.id = 2;
  transition.type = kSmartTransition;
  transition.duration = 10;
  transition.package = "ink-bloom";
  transition.packageVersion = 3;
  transition.packageSeed = 0xFFFFFFFFFFFFFFFFull;
  transition.soundId = "whoosh";
  transition.soundMediaId = 12;
  EXPECT_EQ(Text(WriteTransitionJson(transition)),
            R"({"alignment":"centered","cutPoint":0,"duration":10,"id":2,"incomingClipId":0,"outgoingClipId":0,)"
            R"("package":"ink-bloom","packageSeed":18446744073709551615,"packageVersion":3,)"
            R"("soundId":"whoosh","soundMediaId":12,"type":"smartTransition"})");
}

TEST(TransitionDocumentTest, FreezeMembersTravelTogether) {
  struct Case {
    bool freeze;
    double phase;
    bool written;
  };
  const Case cases[] = {{false, 0.5, false}, {false, 0.25, true}, {true, 0.5, true}, {true, 0, true}};
  for (const Case& c : cases) {
    Transition transition;
    transition.freeze = c.freeze;
    transition.freezePhase = c.phase;
    const Json written = WriteTransitionJson(transition);
    EXPECT_EQ(Json::Contains(&written, transition_keys::kFreeze), c.written) << c.freeze << " " << c.phase;
    EXPECT_EQ(Json::Contains(&written, transition_keys::kFreezePhase), c.written) << c.freeze << " " << c.phase;
    if (c.written) {
      EXPECT_EQ(Json::BoolOr(Json::Member(&written, transition_keys::kFreeze), !c.freeze), c.freeze);
      EXPECT_EQ(Json::DoubleOr(Json::Member(&written, transition_keys::kFreezePhase), -1), c.phase);
    }
  }
}

TEST(TransitionDocumentTest, TypeAndAlignmentWords) {
  struct Case {
    std::int32_t type;
    std::string_view word;
  };
  const Case types[] = {{0, "crossDissolve"},    {14, "kineticGlide"},    {15, "cartoonPunch"},  {34, "scanLineSwap"},
                        {35, "demosceneTunnel"}, {54, "wrongTransition"}, {55, "constantPower"}, {56, "constantGain"},
                        {57, "smartTransition"}, {58, "crossDissolve"},   {99, "crossDissolve"}, {-1, "crossDissolve"}};
  for (const Case& c : types) EXPECT_EQ(TransitionTypeKey(c.type), c.word) << c.type;
  const Case alignments[] = {{0, "centered"}, {1, "startAtCut"}, {2, "endAtCut"}, {3, "centered"}};
  for (const Case& c : alignments) EXPECT_EQ(TransitionAlignmentKey(c.type), c.word) << c.type;
}

TEST(TransitionDocumentTest, CatalogTransitionWritesEveryParameterInOrder) {
  for (TransitionType type : AllTransitionTypes()) {
    const Transition transition = MakeTransition(type, 1);
    const Json written = WriteTransitionJson(transition);
    EXPECT_EQ(Json::StringView(Json::Member(&written, transition_keys::kType)), kTransitionTypeWords[type]);
    EXPECT_EQ(Json::Contains(&written, transition_keys::kParams), !transition.params.empty()) << type;
    const Json* params = Json::Member(&written, transition_keys::kParams);
    ASSERT_EQ(Json::Size(params), transition.params.size()) << type;
    for (std::size_t i = 0; i < transition.params.size(); ++i) {
      const Json* entry = Json::At(params, i);
      EXPECT_EQ(Json::WideStringOr(Json::Member(entry, transition_keys::kParamName), u""), transition.params[i].name);
      EXPECT_EQ(Json::Size(entry), 2u) << "only name and value";
    }
  }
}

}  // namespace
}  // namespace pn::project
