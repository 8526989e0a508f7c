#include "project/caption_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "project/effect_catalog.h"
#include "project/parameter_lookup.h"
#include "project/tests/model_test_support.h"

namespace pn::project {
namespace {

using test::kSecond;

Effect CaptionsEffect(const CaptionStyle& style, const ReadingRules& rules = ReadingRules()) {
  Effect effect;
  effect.id = 7;
  effect.type = kCaptionsEffectType;
  effect.params = MakeCaptionEffectParameters(style, rules);
  return effect;
}

EffectParameter& Row(Effect& effect, std::u16string_view name) {
  EffectParameter* row = FindParameter(effect, name);
  EXPECT_NE(row, nullptr) << std::string(name.begin(), name.end());
  return *row;
}

TEST(CaptionEffectRows, NewEffectHasTheStandardRows) {
  const Effect effect = MakeEffect(kCaptionsEffectType, 1);
  ASSERT_EQ(effect.params.size(), 71u);
  struct Case {
    std::size_t position;
    const char16_t* name;
    std::int32_t kind;
  };
  const Case cases[] = {
      {0, u"Source Track", kParameterReference},
      {1, u"Font", kParameterText},
      {2, u"Font Media", kParameterReference},
      {3, u"Size", kParameterNumber},
      {10, u"Alignment", kParameterChoice},
      {16, u"Fill/Red", kParameterNumber},
      {19, u"Fill/Alpha", kParameterNumber},
      {20, u"Outline", kParameterNumber},
      {25, u"Outline Color/Alpha", kParameterNumber},
      {26, u"Shadow", kParameterNumber},
      {35, u"Background", kParameterNumber},
      {39, u"Background Color/Alpha", kParameterNumber},
      {41, u"Background Fit", kParameterChoice},
      {42, u"Anchor", kParameterChoice},
      {49, u"Highlight Active Word", kParameterNumber},
      {57, u"Previous Word Color/Alpha", kParameterNumber},
      {60, u"Highlight Attack", kParameterNumber},
      {61, u"Display", kParameterChoice},
      {62, u"Rolling Words", kParameterNumber},
      {64, u"Animation", kParameterAnimation},
      {65, u"Characters Per Line", kParameterNumber},
      {70, u"Reading Speed", kParameterNumber},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(effect.params[c.position].name, c.name) << c.position;
    EXPECT_EQ(effect.params[c.position].kind, c.kind) << c.position;
  }
  for (const EffectParameter& row : effect.params) {
    EXPECT_TRUE(row.value.keys.empty());
    if (row.kind == kParameterNumber || row.kind == kParameterChoice) {
      EXPECT_EQ(row.value.baseValue, row.defaultValue) << std::string(row.name.begin(), row.name.end());
    }
  }
  EXPECT_EQ(effect.params[0].reference, 0u) << "unbound when built";
  EXPECT_EQ(effect.params[1].text, u"Urbanist");
  ASSERT_TRUE(effect.params[64].animation);
  EXPECT_EQ(*effect.params[64].animation, MakeCaptionStylePreset(kCaptionBroadcast).look.animation);
}

TEST(CaptionEffectRows, RangesStepsAndChoices) {
  Effect effect = MakeEffect(kCaptionsEffectType, 1);
  const EffectParameter& alignment = Row(effect, u"Alignment");
  EXPECT_EQ(alignment.maximum, 3);
  EXPECT_EQ(alignment.step, 0);
  EXPECT_EQ(alignment.choices, (std::vector<std::u16string>{u"Left", u"Center", u"Right", u"Justify"}));
  EXPECT_NEAR(Row(effect, u"Size").step, 0.1998, 1e-12);
  EXPECT_NEAR(Row(effect, u"Size").value.baseValue, 4.2, 1e-12);
  const EffectParameter& bold = Row(effect, u"Bold");
  EXPECT_TRUE(bold.toggle);
  EXPECT_NEAR(bold.step, 0.002, 1e-15);
  EXPECT_NEAR(Row(effect, u"Highlight Attack").value.baseValue, 83.333333, 1e-5);
  EXPECT_EQ(Row(effect, u"Side Margin").minimum, -100);
  EXPECT_EQ(Row(effect, u"Side Margin").value.baseValue, -100);
  EXPECT_EQ(Row(effect, u"Maximum Cue Duration").value.baseValue, 7);
  EXPECT_EQ(Row(effect, u"Minimum Cue Gap").value.baseValue, 0.1);
  EXPECT_EQ(Row(effect, u"Display").choices.back(), u"Rolling Words");
  EXPECT_EQ(Row(effect, u"Anchor").choices[2], u"Lower Left");
  // Names shared by a choice and a row find the row.
  EXPECT_EQ(FindParameter(effect, u"Rolling Words") - effect.params.data(), 62);
  EXPECT_EQ(FindParameter(effect, u"Lines") - effect.params.data(), 66);
}

TEST(CaptionEffectRows, ValuesFromTheStyleDefaultsFromTheStandardLook) {
  CaptionStyle style = MakeCaptionStylePreset(kCaptionBoldSocial);
  style.look.align = 7;  // not clamped when built
  style.look.fontMediaId = 33;
  ReadingRules rules;
  rules.charsPerLine = 30;
  Effect effect = CaptionsEffect(style, rules);
  EXPECT_NEAR(Row(effect, u"Size").value.baseValue, 6.2, 1e-12);
  EXPECT_NEAR(Row(effect, u"Size").defaultValue, 4.2, 1e-12);
  EXPECT_EQ(Row(effect, u"Bold").value.baseValue, 1);
  EXPECT_EQ(Row(effect, u"Bold").defaultValue, 0);
  EXPECT_EQ(Row(effect, u"Alignment").value.baseValue, 7);
  EXPECT_EQ(Row(effect, u"Alignment").defaultValue, 1);
  EXPECT_EQ(Row(effect, u"Characters Per Line").value.baseValue, 30);
  EXPECT_EQ(Row(effect, u"Characters Per Line").defaultValue, 42);
  EXPECT_EQ(Row(effect, u"Font Media").reference, 33u);

  // Built lists keep their own defaults.
  const auto built = BuildCaptionEffectParameters(style, rules);
  EXPECT_NEAR(built[3].defaultValue, 6.2, 1e-12);
  EXPECT_EQ(DefaultCaptionEffectParameters(), MakeEffect(kCaptionsEffectType, 0).params);
}

TEST(CaptionEffectRows, AnimationEquality) {
  const auto make = [](const TitleAnimation& a) { return std::make_shared<const TitleAnimation>(a); };
  TitleAnimation base;
  base.enabled = true;
  base.preset = kPresetWordPop;
  const auto shared = make(base);
  EXPECT_TRUE(TitleAnimationsEqual(shared, shared));
  EXPECT_TRUE(TitleAnimationsEqual(nullptr, nullptr));
  EXPECT_FALSE(TitleAnimationsEqual(shared, nullptr));
  EXPECT_TRUE(TitleAnimationsEqual(shared, make(base))) << "separately allocated";

  TitleAnimation emptyProgram = base;
  emptyProgram.program.emplace();
  EXPECT_TRUE(TitleAnimationsEqual(make(emptyProgram), shared)) << "an empty block equals none";
  TitleAnimation fullProgram = base;
  fullProgram.program.emplace();
  fullProgram.program->groups.emplace_back();
  EXPECT_FALSE(TitleAnimationsEqual(make(fullProgram), shared));
  EXPECT_FALSE(TitleAnimationsEqual(make(fullProgram), make(emptyProgram)));

  TitleAnimation other = base;
  other.marquee.speed = 0.5;
  EXPECT_FALSE(TitleAnimationsEqual(make(other), shared));
  TitleAnimation nan = base;
  nan.motion.overlap = std::nan("");
  EXPECT_FALSE(TitleAnimationsEqual(make(nan), make(nan))) << "doubles compare as numbers";
}

TEST(CaptionSettingsRead, RoundTripOfStyleAndRules) {
  CaptionStyle style = MakeCaptionStylePreset(kCaptionSpokenPop);
  style.look.fontFamily = u"Inter";
  style.look.fontMediaId = 12;
  style.look.shadowColor = {0.25f, 0.5f, 0.75f, 1};
  style.placement.anchor = kCaptionAnchorCustom;
  style.placement.customX = 0.25;
  style.highlight.attack = kSecond / 10;
  style.textCase = kCaptionTitleCase;
  ReadingRules rules;
  rules.charsPerLine = 30;
  rules.maxLines = 3;
  rules.minDuration = kSecond / 2;
  rules.maxDuration = 5 * kSecond;
  rules.minGap = kSecond / 4;
  rules.charsPerSecond = 17.5;
  const CaptionSettings read = CaptionSettingsAt(CaptionsEffect(style, rules), 0);
  const CaptionStyle& s = read.style;
  EXPECT_EQ(read.rules, rules);
  EXPECT_EQ(s.look.fontFamily, u"Inter");
  EXPECT_EQ(s.look.fontMediaId, 12u);
  EXPECT_TRUE(s.look.bold);
  EXPECT_EQ(s.look.backgroundColor, style.look.backgroundColor);
  EXPECT_EQ(s.look.shadowColor, style.look.shadowColor);
  EXPECT_EQ(s.look.paddingLeft, 28);
  EXPECT_EQ(s.look.animation, style.look.animation);
  EXPECT_NEAR(s.fontSizeFraction, 0.062, 1e-12);
  EXPECT_EQ(s.placement.anchor, kCaptionAnchorCustom);
  EXPECT_NEAR(s.placement.customX, 0.25, 1e-12);
  EXPECT_NEAR(s.placement.marginFraction, 0.36, 1e-12);
  EXPECT_NEAR(s.placement.sideMarginFraction, -1, 1e-12);
  EXPECT_TRUE(s.highlight.enabled);
  EXPECT_NEAR(s.highlight.spokenScale, 1.12, 1e-12);
  EXPECT_EQ(s.highlight.attack, kSecond / 10);
  EXPECT_EQ(s.window, kCaptionWindowWord);
  EXPECT_EQ(s.textCase, kCaptionTitleCase);
  EXPECT_EQ(s.id, 0u);
  EXPECT_TRUE(s.name.empty());
}

TEST(CaptionSettingsRead, RowsAreFoundByNameAndFallBackWhenMissing) {
  Effect shuffled = CaptionsEffect(MakeCaptionStylePreset(kCaptionSignal));
  std::reverse(shuffled.params.begin(), shuffled.params.end());
  const CaptionSettings fromShuffled = CaptionSettingsAt(shuffled, 0);
  EXPECT_NEAR(fromShuffled.style.fontSizeFraction, 0.054, 1e-12);
  EXPECT_TRUE(fromShuffled.style.look.strokeEnabled);
  EXPECT_EQ(fromShuffled.style.look.fill, MakeCaptionStylePreset(kCaptionSignal).look.fill);

  Effect sparse = CaptionsEffect(MakeCaptionStylePreset(kCaptionSpokenPop));
  std::erase_if(sparse.params, [](const EffectParameter& p) { return p.name == u"Animation" || p.name == u"Size"; });
  const CaptionSettings fromSparse = CaptionSettingsAt(sparse, 0);
  EXPECT_EQ(fromSparse.style.look.animation, TitleAnimation()) << "the default look animation";
  EXPECT_EQ(fromSparse.style.fontSizeFraction, 0.042);
  EXPECT_TRUE(fromSparse.style.look.bold) << "rows after a missing one still read";

  const CaptionSettings nothing = CaptionSettingsAt(Effect(), 0);
  EXPECT_EQ(nothing.rules, ReadingRules());
  EXPECT_EQ(nothing.style, CaptionStyle());
}

TEST(CaptionSettingsRead, ValuesAreEvaluatedClampedAndConverted) {
  Effect effect = CaptionsEffect(MakeCaptionStylePreset(kCaptionBroadcast));
  Row(effect, u"Size").value.AddKey(0, 4, qz::Interpolation::Linear);
  Row(effect, u"Size").value.AddKey(100, 150, qz::Interpolation::Linear);
  Row(effect, u"Opacity").value.baseValue = std::numeric_limits<double>::quiet_NaN();
  Row(effect, u"Maximum Cue Duration").value.baseValue = 0.5;
  Row(effect, u"Minimum Cue Duration").value.baseValue = 2;
  Row(effect, u"Highlight Attack").value.baseValue = 100;
  Row(effect, u"Alignment").value.baseValue = 1.5;     // half away from zero
  Row(effect, u"Rolling Words").value.baseValue = 40;  // clamped to 8
  Row(effect, u"Highlight Active Word").value.baseValue = 0.5;
  Row(effect, u"Anchor").value.baseValue = -3;  // clamped to 0
  // A row widened beyond what its field holds saturates instead of wrapping.
  Row(effect, u"Characters Per Line").maximum = 1e300;
  Row(effect, u"Characters Per Line").value.baseValue = 1e20;
  TitleAnimation marquee;
  marquee.enabled = true;
  marquee.preset = kPresetMarquee;
  Row(effect, u"Animation").animation = std::make_shared<const TitleAnimation>(marquee);

  const CaptionSettings at100 = CaptionSettingsAt(effect, 100);
  EXPECT_EQ(at100.style.fontSizeFraction, 1.0) << "150 clamped to 100 first";
  EXPECT_NEAR(CaptionSettingsAt(effect, 50).style.fontSizeFraction, 0.77, 1e-12) << "evaluated at the time";
  EXPECT_EQ(at100.style.opacity, 100) << "a NaN leaves the initial value";
  EXPECT_EQ(at100.rules.minDuration, 2 * kSecond);
  EXPECT_EQ(at100.rules.maxDuration, 2 * kSecond) << "never below the minimum";
  EXPECT_EQ(at100.style.highlight.attack, 25'401'600'000);
  EXPECT_EQ(at100.style.look.align, 2);
  EXPECT_EQ(at100.style.runWords, 8);
  EXPECT_TRUE(at100.style.highlight.enabled);
  EXPECT_EQ(at100.style.placement.anchor, 0);
  EXPECT_EQ(at100.rules.charsPerLine, std::numeric_limits<std::int32_t>::max());
  EXPECT_FALSE(at100.style.look.animation.enabled) << "a marquee look animation is switched off";
  EXPECT_EQ(at100.style.look.animation.preset, kPresetNone);
}

TEST(CaptionSettingsRestyle, KeepsTheRowsTheChangeDoesNotTouch) {
  Effect effect = CaptionsEffect(MakeCaptionStylePreset(kCaptionBroadcast));
  Row(effect, u"Source Track").reference = 5;
  Row(effect, u"Source Track").referenceScope = 9;
  Row(effect, u"Opacity").value.AddKey(0, 100, qz::Interpolation::Linear);
  Row(effect, u"Opacity").value.AddKey(kSecond, 40, qz::Interpolation::Linear);
  std::erase_if(effect.params, [](const EffectParameter& p) { return p.name == u"Reading Speed"; });
  ReadingRules rules;
  rules.charsPerSecond = 15;

  Effect sameOpacity = effect;
  ApplyCaptionStyle(sameOpacity, MakeCaptionStylePreset(kCaptionBoldSocial), rules);
  ASSERT_EQ(sameOpacity.params.size(), 71u);
  EXPECT_EQ(Row(sameOpacity, u"Opacity").value.keys.size(), 2u) << "unchanged value keeps its keyframes";
  EXPECT_EQ(Row(sameOpacity, u"Source Track").reference, 5u);
  EXPECT_EQ(Row(sameOpacity, u"Source Track").referenceScope, 9u);
  EXPECT_EQ(Row(sameOpacity, u"Bold").value.baseValue, 1) << "the changed row takes the new value";
  EXPECT_EQ(Row(sameOpacity, u"Reading Speed").value.baseValue, 15) << "a row the effect lacked";

  CaptionStyle dimmer = MakeCaptionStylePreset(kCaptionBoldSocial);
  dimmer.opacity = 70;
  Effect changedOpacity = effect;
  ApplyCaptionStyle(changedOpacity, dimmer, rules);
  EXPECT_TRUE(Row(changedOpacity, u"Opacity").value.keys.empty());
  EXPECT_EQ(Row(changedOpacity, u"Opacity").value.baseValue, 70);

  Effect other = effect;
  other.type = 0;
  const Effect before = other;
  ApplyCaptionStyle(other, dimmer, rules);
  EXPECT_EQ(other, before) << "another effect type is left alone";
}

TEST(CaptionSettingsFit, CharactersPerLineAndClampedRules) {
  const CaptionStyle broadcast = MakeCaptionStylePreset(kCaptionBroadcast);
  EXPECT_EQ(broadcast.FitCharactersPerLine(1920, 1080), 60);  // 1488 / (0.54 × 45.36)
  EXPECT_EQ(broadcast.FitCharactersPerLine(990, 1080), 30);
  EXPECT_EQ(broadcast.FitCharactersPerLine(0, 1080), 0);
  EXPECT_EQ(broadcast.FitCharactersPerLine(1920, 0), 0);
  CaptionStyle padded = broadcast;
  padded.look.paddingLeft = 1000;
  padded.look.paddingRight = 1000;
  EXPECT_EQ(padded.FitCharactersPerLine(1920, 1080), 0) << "no room in the box";
  CaptionStyle unmeasurable = broadcast;
  unmeasurable.highlight.enabled = true;
  unmeasurable.highlight.spokenScale = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(unmeasurable.FitCharactersPerLine(1920, 1080), 0) << "a NaN glyph width fits nothing";

  struct Case {
    const char* what;
    CaptionStyle style;
    std::int32_t width;
    std::int32_t charsPerLine, expected;
  };
  CaptionStyle word = broadcast;
  word.window = kCaptionWindowWord;
  const Case cases[] = {
      {"fit 30 lowers 42", broadcast, 990, 42, 30},
      {"fit 60 leaves 42", broadcast, 1920, 42, 42},
      {"never below 8", word, 200, 42, 8},
      {"never raises", broadcast, 990, 20, 20},
      {"no frame leaves the rules", broadcast, 0, 42, 42},
  };
  for (const Case& c : cases) {
    ReadingRules rules;
    rules.charsPerLine = c.charsPerLine;
    const ReadingRules copy = ClampReadingRulesToFit(rules, c.style, c.width, 1080);
    EXPECT_EQ(rules.charsPerLine, c.expected) << c.what;
    EXPECT_EQ(copy, rules) << c.what;
  }

  CaptionSettings settings;
  settings.style = broadcast;
  settings.style.look.wordWrap = false;
  const TitleText title = settings.MakeTitleText(u"Hi", 1920, 1080);
  EXPECT_FALSE(title.wordWrap) << "the look's own word wrap";
  EXPECT_TRUE(title.multiline);
  EXPECT_EQ(title.text, u"Hi");
}

// A sequence 9 with a video track 1, transcript track 2 (a worded clip at
// 0..100, a disabled one at 200..300, an empty one at 300..400 and a video
// clip at 500..600), an empty transcript track 3, a disabled transcript
// track 4 and a video track 5 holding caption clip 50 at 1000.
class CaptionSourceFixture : public testing::Test {
 protected:
  void SetUp() override {
    worded_ = TranscriptClip(10, 0, 100, true, true);
    disabled_ = TranscriptClip(11, 200, 100, false, true);
    empty_ = TranscriptClip(12, 300, 100, true, false);
    video_.id = 13;
    video_.kind = ClipKind::Video;
    video_.timelineStart = 500;
    video_.timelineDuration = 100;
    caption_.id = 50;
    caption_.kind = ClipKind::Caption;
    caption_.timelineStart = 1000;
    caption_.timelineDuration = 1000;
    caption_.effects.push_back(CaptionsEffect(MakeCaptionStylePreset(kCaptionBroadcast)));
    Bind(2, 0);

    sequence_.id = 9;
    sequence_.tracks = {
        {1, 0, true, {}},
        {2, kTranscriptTrackKind, true, {&worded_, &disabled_, &empty_, &video_}},
        {3, kTranscriptTrackKind, true, {}},
        {4, kTranscriptTrackKind, false, {}},
        {5, 0, true, {&caption_}},
    };
  }

  static Clip TranscriptClip(std::uint64_t id, std::int64_t start, std::int64_t length, bool enabled, bool words) {
    Clip clip;
    clip.id = id;
    clip.kind = ClipKind::Transcript;
    clip.timelineStart = start;
    clip.timelineDuration = length;
    clip.enabled = enabled;
    if (words) clip.transcript.words.push_back({0, 10, u"hello"});
    return clip;
  }

  void Bind(std::uint64_t track, std::uint64_t sequence) {
    EffectParameter& row = Row(caption_.effects[0], u"Source Track");
    row.reference = track;
    row.referenceScope = sequence;
  }

  Effect& CaptionEffect() { return caption_.effects[0]; }

  Clip worded_, disabled_, empty_, video_, caption_;
  CaptionSequenceView sequence_;
};

TEST_F(CaptionSourceFixture, StatusAtThePlayhead) {
  using State = CaptionSourceState;
  struct Case {
    const char* what;
    std::uint64_t track, scope;
    std::int64_t time;
    State state;
    std::uint64_t foundTrack;
    std::uint64_t foundClip;
  };
  const Case cases[] = {
      {"unbound", 0, 0, 50, State::NoSource, 0, 0},
      {"follows", 2, 0, 50, State::Follows, 2, 10},
      {"follows in its own sequence", 2, 9, 50, State::Follows, 2, 10},
      {"another sequence", 2, 8, 50, State::OtherSequence, 0, 0},
      {"not a transcript track", 1, 0, 50, State::MissingTrack, 1, 0},
      {"gone", 99, 0, 50, State::MissingTrack, 0, 0},
      {"track disabled", 4, 0, 50, State::TrackDisabled, 4, 0},
      {"track without clips", 3, 0, 50, State::NoWords, 3, 0},
      {"between clips", 2, 0, 150, State::NoCaption, 2, 0},
      {"a clip ends before its end time", 2, 0, 100, State::NoCaption, 2, 0},
      {"disabled clip", 2, 0, 250, State::ClipDisabled, 2, 11},
      {"clip without words", 2, 0, 350, State::NoWords, 2, 12},
      {"a clip that is no transcript", 2, 0, 550, State::NoCaption, 2, 0},
  };
  for (const Case& c : cases) {
    Bind(c.track, c.scope);
    const CaptionSourceStatus status = CaptionSourceStatusAt(sequence_, CaptionEffect(), c.time);
    EXPECT_EQ(status.state, c.state) << c.what;
    EXPECT_EQ(status.track ? status.track->id : 0, c.foundTrack) << c.what;
    EXPECT_EQ(status.clip ? status.clip->id : 0, c.foundClip) << c.what;
  }

  Bind(2, 0);
  EXPECT_EQ(SourceTrack(CaptionEffect()), 2u);
  Effect other = CaptionEffect();
  other.type = 0;
  EXPECT_EQ(SourceTrack(other), 0u);
  EXPECT_EQ(CaptionSourceStatusAt(sequence_, other, 50).state, CaptionSourceState::NoSource);

  const auto text = [](CaptionSourceState s) {
    const std::u16string_view t = CaptionSourceStateText(s);
    return std::string(t.begin(), t.end());
  };
  EXPECT_EQ(text(State::NoSource), "Choose a Transcript track.");
  EXPECT_EQ(text(State::ClipsOverlap), "Transcript clips overlap. Move or trim them before displaying captions.");
  EXPECT_EQ(text(static_cast<State>(42)), "Choose a Transcript track.");
}

TEST_F(CaptionSourceFixture, ReadingRulesFollowTheBoundTrackAtClipTime) {
  EffectParameter& perLine = Row(CaptionEffect(), u"Characters Per Line");
  perLine.value.AddKey(0, 30, qz::Interpolation::Linear);
  perLine.value.AddKey(100, 40, qz::Interpolation::Linear);

  const auto forTrack = CaptionReadingRulesForTrack(sequence_, 50, 7, 2, 1050);
  ASSERT_TRUE(forTrack.has_value());
  EXPECT_EQ(forTrack->charsPerLine, 35) << "the rows at the caption clip's local time";
  const auto forClip = CaptionReadingRulesForClip(sequence_, 50, 7, 10, 1100);
  ASSERT_TRUE(forClip.has_value());
  EXPECT_EQ(forClip->charsPerLine, 40);

  struct Case {
    const char* what;
    std::uint64_t captionClip, effect, track;
  };
  for (const Case& c : {Case{"a track it does not follow", 50, 7, 3}, Case{"not a transcript track", 50, 7, 1},
                        Case{"no such effect", 50, 8, 2}, Case{"no such caption clip", 51, 7, 2}}) {
    EXPECT_FALSE(CaptionReadingRulesForTrack(sequence_, c.captionClip, c.effect, c.track, 1050).has_value()) << c.what;
  }
  EXPECT_FALSE(CaptionReadingRulesForClip(sequence_, 50, 7, 77, 1050).has_value()) << "no track holds the clip";

  Bind(2, 8);
  EXPECT_FALSE(CaptionReadingRulesForTrack(sequence_, 50, 7, 2, 1050).has_value()) << "bound in another sequence";
  Bind(2, 9);
  CaptionEffect().type = 0;
  EXPECT_FALSE(CaptionReadingRulesForTrack(sequence_, 50, 7, 2, 1050).has_value()) << "not a Captions effect";
}

}  // namespace
}  // namespace pn::project
