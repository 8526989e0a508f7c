#include "controls/timecode_field.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "testing/fake_text_clipboard.h"
#include "testing/manual_clock.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;

constexpr std::int64_t kSecond = kTicksPerSecond;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t FrameTicks(std::int64_t frames, Rational rate) {
  return MulDivRound(frames, rate.denominator * kSecond, rate.numerator);
}

class TimecodeFieldTest : public test::ControlTest {
 protected:
  void SetUp() override {
    field = TimecodeField::Create();
    field->onValueChanged = [this](std::int64_t v) { changed.push_back(v); };
    field->onValueCommitted = [this](std::int64_t v) { committed.push_back(v); };
    field->onInvalidInput = [this] { ++invalid; };
    root = std::make_shared<Element>();
    root->AddChild(field);
    window.SetContent(root);
    Place(*root, {0, 0, 400, 100});
    field->Arrange(Rect{10, 10, 120, 30});
  }
  void TearDown() override { window.SetContent(nullptr); }

  test::ManualClock clock;
  test::FakeClipboard clipboard;
  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<TimecodeField> field;
  std::vector<std::int64_t> changed;
  std::vector<std::int64_t> committed;
  int invalid = 0;
};

TEST_F(TimecodeFieldTest, TypedTimecodesAtTwentyFourFrames) {
  const Rational rate{24, 1};
  struct Case {
    const char16_t* text;
    std::int64_t from;  // the value before
    std::optional<std::int64_t> frames;
  };
  const Case cases[] = {
      {u"1:00", 0, 24},          {u"100", 0, 24},           {u"1.", 0, 24},
      {u"2..", 0, 2 * 60 * 24},  {u".12", 0, 12},           {u"1:24", 0, std::nullopt},
      {u"+12", 48, 60},          {u" 00:00:02:03 ", 0, 51}, {u"1:2:3:4:5", 0, std::nullopt},
      {u"abc", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    field->SetValue(FrameTicks(c.from, rate), false);
    const int before = invalid;
    const bool ok = field->CommitText(c.text, true);
    EXPECT_EQ(ok, c.frames.has_value()) << std::u16string(c.text).size();
    if (c.frames) {
      EXPECT_EQ(field->Value(), FrameTicks(*c.frames, rate));
    } else {
      EXPECT_EQ(invalid, before + 1);
      EXPECT_EQ(field->Value(), FrameTicks(c.from, rate));
    }
  }
}

TEST_F(TimecodeFieldTest, OnlyASemicolonAsksForDropFrameCountingAtNtscRates) {
  const Rational ntsc{30000, 1001};
  field->SetFrameRate(ntsc);
  ASSERT_TRUE(field->CommitText(u"00:01:00;02", true));
  EXPECT_EQ(field->FrameIndexOf(field->Value()), 1800);
  ASSERT_TRUE(field->CommitText(u"00:01:00:02", true));
  EXPECT_EQ(field->FrameIndexOf(field->Value()), 1802);
  EXPECT_NE(field->DisplayText().find(u';'), std::u16string::npos);
}

TEST_F(TimecodeFieldTest, FrameNumbersAreWholeAbsoluteOrRelativeAndNeverWrap) {
  field->SetShowFrames(true);
  const Rational rate{24, 1};
  struct Case {
    const char16_t* text;
    std::optional<std::int64_t> frame;
  };
  const Case cases[] = {
      {u"25", 25},
      {u"-5", 20},
      {u"+2", 22},
      {u"2.5", std::nullopt},
      {u"+-3", std::nullopt},
      {u"+", std::nullopt},
      {u"+9223372036854775807", std::nullopt},
      {u"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::int64_t before = field->Value();
    EXPECT_EQ(field->CommitText(c.text, true), c.frame.has_value()) << std::u16string(c.text).size();
    EXPECT_EQ(field->Value(), c.frame ? FrameTicks(*c.frame, rate) : before);
  }
  EXPECT_EQ(field->DisplayText(), u"22");
  EXPECT_EQ(field->AccessibleValueText(), u"22 frames");
}

TEST_F(TimecodeFieldTest, ValuesSnapToTheNearerFrameThenClamp) {
  const std::int64_t frame = FrameTicks(1, {24, 1});
  field->SetValue(frame / 2, false);  // an exact half goes to the later frame
  EXPECT_EQ(field->Value(), frame);
  field->SetValue(frame / 2 - 1, false);
  EXPECT_EQ(field->Value(), 0);
  field->SetRange(frame * 10, frame * 20);
  EXPECT_EQ(field->Value(), frame * 10);
  field->SetValue(kMax, false);
  EXPECT_EQ(field->Value(), frame * 20);
  field->SetFrameRate({0, 0});
  EXPECT_EQ(field->FrameRate(), (Rational{24, 1}));
  field->SetFrameRate({-60000, -2002});
  EXPECT_EQ(field->FrameRate(), (Rational{30000, 1001}));
}

TEST_F(TimecodeFieldTest, CtrlArrowsMoveOneSecondOfRealTimeThenSnap) {
  for (Rational rate : {Rational{24, 1}, Rational{30000, 1001}}) {
    field->SetFrameRate(rate);
    field->SetValue(0, false);
    EXPECT_TRUE(field->OnKeyDown(Key(kVkRight, kModCtrl)));
    EXPECT_EQ(field->Value(), SnapTicksToFrame(kSecond, rate));
    EXPECT_TRUE(field->OnKeyDown(Key(kVkLeft, kModCtrl)));
    EXPECT_EQ(field->Value(), 0);
  }
}

TEST_F(TimecodeFieldTest, StepsNearTheEndsOfTheRangeSaturate) {
  field->SetRange(kMin, kMax);
  struct Case {
    std::int64_t start;
    KeyEvent key;
  };
  const Case cases[] = {
      {kMax, Key(kVkRight, kModCtrl)}, {kMax - 5, Key(kVkUp, kModCtrl)}, {kMax, Key(kVkPrior)},
      {kMax, Key(kVkUp, kModShift)},   {kMin, Key(kVkLeft, kModCtrl)},   {kMin + 3, Key(kVkNext)},
      {kMin, Key(kVkDown, kModShift)},
  };
  for (const Case& c : cases) {
    field->SetValue(c.start, false);
    const std::int64_t before = field->Value();
    EXPECT_TRUE(field->OnKeyDown(c.key));
    const bool up = c.key.virtualKey == kVkRight || c.key.virtualKey == kVkUp || c.key.virtualKey == kVkPrior;
    if (up) {
      EXPECT_GE(field->Value(), before) << c.key.virtualKey;
    } else {
      EXPECT_LE(field->Value(), before) << c.key.virtualKey;
    }
    EXPECT_FALSE(field->DisplayText().empty());
  }
  // A drag far beyond the range ends at its end.
  field->SetValue(0, false);
  ASSERT_TRUE(field->OnPointerDown(PointerAt(50, 20)));
  field->OnPointerMove(PointerAt(3.0e38f, 20, 1, kModShift));
  EXPECT_GT(field->Value(), 0);
  field->OnPointerMove(PointerAt(-3.0e38f, 20, 1, kModShift));
  EXPECT_LT(field->Value(), 0);
  field->OnPointerUp(PointerAt(-3.0e38f, 20));
}

TEST_F(TimecodeFieldTest, AShortDragStartsEditingAndACtrlClickSwitchesToFrames) {
  bool framesShown = false;
  field->onDisplayModeChanged = [&](bool frames) { framesShown = frames; };
  ASSERT_TRUE(field->OnPointerDown(PointerAt(50, 20)));
  field->OnPointerMove(PointerAt(52, 20));
  EXPECT_TRUE(changed.empty());
  field->OnPointerUp(PointerAt(52, 20));
  EXPECT_TRUE(field->IsEditing());
  EXPECT_EQ(field->Editor()->Text(), u"00:00:00:00");
  EXPECT_TRUE(field->OnKeyDown(Key(kVkEscape)));
  EXPECT_FALSE(field->IsEditing());

  ASSERT_TRUE(field->OnPointerDown(PointerAt(50, 20, 1, kModCtrl)));
  field->OnPointerUp(PointerAt(50, 20, 1, kModCtrl));
  EXPECT_TRUE(framesShown);
  EXPECT_TRUE(field->ShowsFrames());
  EXPECT_FALSE(field->IsEditing());
}

TEST_F(TimecodeFieldTest, AnEmptyValueIsRemovedByBackspaceAndStepsStartFromTheFallback) {
  int cleared = 0;
  field->onCleared = [&] { ++cleared; };
  field->SetEmptyText(u"--");
  EXPECT_TRUE(field->OnKeyDown(Key(kVkBack)) == false);  // not allowed yet: nothing to handle
  field->SetAllowsEmpty(true);
  field->SetValue(FrameTicks(5, {24, 1}), false);
  EXPECT_TRUE(field->OnKeyDown(Key(kVkBack)));
  EXPECT_FALSE(field->HasValue());
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(field->DisplayText(), u"--");
  EXPECT_TRUE(field->OnKeyDown(Key(kVkUp)));
  EXPECT_TRUE(field->HasValue());
  EXPECT_EQ(field->Value(), FrameTicks(1, {24, 1}));  // from the minimum

  field->SetFallbackValue(FrameTicks(100, {24, 1}));
  EXPECT_TRUE(field->CommitText(u"  ", true));
  EXPECT_FALSE(field->HasValue());
  EXPECT_EQ(cleared, 2);
  EXPECT_TRUE(field->OnKeyDown(Key(kVkDown)));
  EXPECT_EQ(field->Value(), FrameTicks(99, {24, 1}));
}

TEST_F(TimecodeFieldTest, SubmittingTypedTextClosesTheEditorOnlyWhenItWasRead) {
  field->BeginEdit();
  field->Editor()->SetText(u"1:24");
  field->Editor()->OnKeyDown(Key(kVkReturn));
  EXPECT_TRUE(field->IsEditing());
  EXPECT_EQ(invalid, 1);
  EXPECT_EQ(field->Editor()->SelectionEnd() - field->Editor()->SelectionStart(), 4u);
  field->Editor()->SetText(u"2.");
  field->Editor()->OnKeyDown(Key(kVkReturn));
  EXPECT_FALSE(field->IsEditing());
  EXPECT_EQ(committed, std::vector<std::int64_t>{2 * kSecond});
  EXPECT_TRUE(field->HasFocus());
}

TEST_F(TimecodeFieldTest, AnOwnerThatDestroysTheFieldInACallbackEndsTheInteraction) {
  using Interaction = std::function<void(const std::weak_ptr<TimecodeField>&)>;
  const std::vector<Interaction> interactions = {
      [](const std::weak_ptr<TimecodeField>& f) { f.lock()->OnKeyDown(Key(kVkUp)); },
      [](const std::weak_ptr<TimecodeField>& f) {
        f.lock()->BeginEdit();
        const std::shared_ptr<TextBox> editor = f.lock()->Editor();
        editor->SetText(u"+3");
        editor->OnKeyDown(Key(kVkReturn));
      },
      [](const std::weak_ptr<TimecodeField>& f) {
        f.lock()->OnPointerDown(PointerAt(50, 20));
        f.lock()->OnPointerMove(PointerAt(90, 20));
        if (auto alive = f.lock()) alive->OnPointerUp(PointerAt(90, 20));
      },
  };
  for (bool inChange : {true, false}) {
    for (std::size_t i = 0; i < interactions.size(); ++i) {
      field = TimecodeField::Create();
      root->AddChild(field);
      field->Arrange(Rect{10, 10, 120, 30});
      std::weak_ptr<TimecodeField> weak = field;
      int calls = 0;
      auto destroy = [&](std::int64_t) {
        ++calls;
        root->RemoveChild(field.get());
        field.reset();
      };
      if (inChange) {
        field->onValueChanged = destroy;
        field->onValueCommitted = [&](std::int64_t) { ++calls; };
      } else {
        field->onValueCommitted = destroy;
      }
      interactions[i](weak);
      EXPECT_EQ(calls, 1) << i << inChange;
      EXPECT_TRUE(weak.expired()) << i << inChange;
    }
  }
}

}  // namespace
}  // namespace qz::ui
