// The caption style helpers that turn a style into a title: the style a
// sequence uses, the shared default, a cue's override, the character width
// factor and whether a style needs word timing.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "project/caption_looks.h"
#include "project/project.h"
#include "project/sequence.h"
#include "project/transcript.h"

namespace pn::project {
namespace {

TEST(CaptionStyleHelpers, DefaultIsBroadcastBuiltOnceForEveryThread) {
  EXPECT_EQ(DefaultCaptionStyle(), MakeCaptionStylePreset(kCaptionBroadcast));
  std::vector<const CaptionStyle*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &DefaultCaptionStyle(); });
  for (std::thread& t : threads) t.join();
  for (const CaptionStyle* style : seen) EXPECT_EQ(style, &DefaultCaptionStyle());
}

TEST(CaptionStyleHelpers, EffectiveStyleOfASequence) {
  Project project = Project::CreateEmpty();
  CaptionStyle house = MakeCaptionStylePreset(kCaptionMinimal);
  house.name = u"House";
  const CaptionStyle* added = project.AddCaptionStyle(house);
  ASSERT_NE(added, nullptr);
  const std::uint64_t id = added->id;
  ASSERT_NE(id, 0u);

  struct Case {
    std::uint64_t styleId;
    bool expectHouse;
  } cases[] = {{0, false}, {id, true}, {id + 1000, false}};
  for (const Case& c : cases) {
    Sequence sequence;
    sequence.MutableData().captions.style = c.styleId;
    const CaptionStyle& style = EffectiveCaptionStyle(project, sequence);
    if (c.expectHouse)
      EXPECT_EQ(style.name, u"House");
    else
      EXPECT_EQ(&style, &DefaultCaptionStyle()) << "a missing or deleted style falls back to the default";
  }
}

TEST(CaptionStyleHelpers, CueOverride) {
  CaptionStyle base = MakeCaptionStylePreset(kCaptionEditorial);
  base.id = 12;
  base.look.align = kAlignRight;

  struct Case {
    TranscriptCueStyleOverride cue;
    void (*expect)(CaptionStyle& style, const CaptionStyle& base);
  };
  const Case cases[] = {
      {{}, [](CaptionStyle& s, const CaptionStyle& b) { s = b; }},
      // Preset 4 is Bold Social (built-in look 3), whatever the base was.
      {{0, 4}, [](CaptionStyle& s, const CaptionStyle&) { s = MakeCaptionStylePreset(kCaptionBoldSocial); }},
      {{0, 1}, [](CaptionStyle& s, const CaptionStyle&) { s = MakeCaptionStylePreset(kCaptionBroadcast); }},
      {{0, 5}, [](CaptionStyle& s, const CaptionStyle&) { s = MakeCaptionStylePreset(kCaptionMinimal); }},
      {{0, 6}, [](CaptionStyle& s, const CaptionStyle& b) { s = b; }},
      {{0, 0, 1, 1, 1, 1, 0},
       [](CaptionStyle& s, const CaptionStyle& b) {
         s = b;
         s.look.bold = true;
         s.look.italic = true;
       }},
      {{0, 0, 0, 1, 0, 1, 1},  // values without their flags change nothing
       [](CaptionStyle& s, const CaptionStyle& b) {
         s = b;
         s.look.align = kAlignLeft;
       }},
      {{0, 2, 1, 0, 0, 0, 2},
       [](CaptionStyle& s, const CaptionStyle&) {
         s = MakeCaptionStylePreset(kCaptionOpenCaption);
         s.look.bold = false;
         s.look.align = kAlignCenter;
       }},
      {{0, 0, 0, 0, 0, 0, 3}, [](CaptionStyle& s, const CaptionStyle& b) { s = b; }},
      {{0, 0, 0, 0, 0, 0, 9}, [](CaptionStyle& s, const CaptionStyle& b) { s = b; }},
  };
  for (const Case& c : cases) {
    CaptionStyle expected;
    c.expect(expected, base);
    CaptionStyle out;
    ApplyCaptionStyleOverride(&out, base, &c.cue);
    EXPECT_EQ(out, expected) << int(c.cue.preset) << " " << int(c.cue.align);
  }
  CaptionStyle out;
  ApplyCaptionStyleOverride(&out, base, nullptr);
  EXPECT_EQ(out, base);
  ApplyCaptionStyleOverride(nullptr, base, nullptr);  // nothing to write
}

TEST(CaptionStyleHelpers, CharacterWidthFactor) {
  struct Case {
    bool bold;
    bool highlight;
    double spokenScale;
    double factor;
  } cases[] = {{false, false, 1, 0.54},
               {true, false, 2, 0.58},
               {true, true, 1.2, 0.58 * 1.2},
               {true, true, 0.8, 0.58},
               {false, true, 1.5, 0.54 * 1.5}};
  for (const Case& c : cases) {
    CaptionStyle style;
    style.look.bold = c.bold;
    style.highlight.enabled = c.highlight;
    style.highlight.spokenScale = c.spokenScale;
    EXPECT_DOUBLE_EQ(CaptionCharacterWidthFactor(style), c.factor) << c.bold << c.highlight << c.spokenScale;
  }
}

TEST(CaptionStyleHelpers, TimedStyles) {
  struct Case {
    void (*change)(CaptionStyle&);
    bool timed;
  };
  const Case cases[] = {
      {[](CaptionStyle&) {}, false},
      {[](CaptionStyle& s) { s.highlight.enabled = true; }, true},
      {[](CaptionStyle& s) { s.window = kCaptionWindowWord; }, true},
      {[](CaptionStyle& s) { s.window = kCaptionWindowRun; }, true},
      {[](CaptionStyle& s) { s.window = 7; }, false},
      // A unit animation counts only while the animation is on.
      {[](CaptionStyle& s) { s.look.animation.preset = kPresetWordPop; }, false},
      {[](CaptionStyle& s) {
         s.look.animation.enabled = true;
         s.look.animation.preset = kPresetWordPop;
       },
       true},
      {[](CaptionStyle& s) {
         s.look.animation.enabled = true;
         s.look.animation.preset = kPresetPop;  // moves the whole title
       },
       false},
      {[](CaptionStyle& s) {
         s.look.animation.enabled = true;
         s.look.animation.motion.offsetY = 0.02;  // Still with a custom motion
       },
       true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    CaptionStyle style;
    cases[i].change(style);
    EXPECT_EQ(CaptionStyleIsTimed(style), cases[i].timed) << "case " << i;
  }
}

}  // namespace
}  // namespace pn::project
