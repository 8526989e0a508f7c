#include "controls/numeric_field.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "foundation/theme_state.h"
#include "testing/fake_text_clipboard.h"
#include "testing/manual_clock.h"
#include "ui/context_menu.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;

class NumericFieldTest : public test::ControlTest {
 protected:
  void SetUp() override {
    field = NumericField::Create();
    field->onValueChanged = [this](double v) { changed.push_back(v); };
    field->onValueCommitted = [this](double v) { committed.push_back(v); };
    field->onInvalidInput = [this] { ++invalid; };
    root = std::make_shared<Element>();
    root->AddChild(field);
    window.SetContent(root);
    Place(*root, {0, 0, 400, 100});
    field->Arrange(Rect{10, 10, 200, 30});
  }
  void TearDown() override { window.SetContent(nullptr); }

  // Types `text` into the in-place editor and presses Enter there.
  void Submit(std::u16string_view text) {
    field->BeginEdit();
    ASSERT_TRUE(field->IsEditing());
    field->Editor()->SetText(std::u16string(text));
    field->Editor()->OnKeyDown(Key(kVkReturn));
  }
  void Drag(float dx, std::uint32_t modifiers = 0) {
    ASSERT_TRUE(field->OnPointerDown(PointerAt(50, 20)));
    field->OnPointerMove(PointerAt(50 + dx, 20, 1, modifiers));
    field->OnPointerUp(PointerAt(50 + dx, 20, 1, modifiers));
  }

  test::ManualClock clock;
  test::FakeClipboard clipboard;
  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<NumericField> field;
  std::vector<double> changed;
  std::vector<double> committed;
  int invalid = 0;
};

TEST_F(NumericFieldTest, FormatsWithTheDecimalsClampedToZeroToSix) {
  struct Case {
    double value;
    int decimals;
    const char16_t* text;
  };
  const Case cases[] = {
      {0.0, 2, u"0.00"},     {1.0 / 3.0, 9, u"0.333333"},    {2.5, -1, u"2"},
      {-0.001, 2, u"-0.00"}, {1234567.125, 1, u"1234567.1"}, {-12.5, 0, u"-12"},
  };
  for (const Case& c : cases) {
    field->SetValue(c.value, false);
    field->SetDecimals(c.decimals);
    EXPECT_EQ(field->FormatValue(), c.text) << c.value;
  }
  field->SetSuffix(u"  dB");
  EXPECT_EQ(field->DisplayText(), u"-12   dB");
  EXPECT_EQ(field->AccessibleValueText(), u"-12 dB");
}

TEST_F(NumericFieldTest, RangesClampQuietlyAndQuantumSnapsInteractiveValues) {
  field->SetRange(10, 5);
  EXPECT_EQ(field->Minimum(), 10);
  EXPECT_EQ(field->Maximum(), 10);
  EXPECT_EQ(field->Value(), 10);
  EXPECT_TRUE(changed.empty());

  field->SetRange(0, 1.1);
  field->SetQuantum(0.25);
  field->ApplyValue(0.6, false);
  EXPECT_EQ(field->Value(), 0.5);
  field->ApplyValue(1.2, false);
  EXPECT_EQ(field->Value(), 1.0);  // the last multiple inside the range
  field->ApplyValue(std::numeric_limits<double>::quiet_NaN(), true);
  EXPECT_EQ(field->Value(), 1.0);
  field->SetValue(std::numeric_limits<double>::quiet_NaN(), true);
  field->SetValue(0.6, false);  // setters do not snap
  EXPECT_EQ(field->Value(), 0.6);
  field->SetQuantum(-1);
  field->SetStep(std::numeric_limits<double>::infinity());
  field->OnKeyDown(Key(kVkUp));
  EXPECT_EQ(field->Value(), 1.1);  // step 1, no quantum, clamped
}

TEST_F(NumericFieldTest, KeysAndWheelStepWithTheirModifiers) {
  field->SetStep(2);
  ASSERT_TRUE(field->Focus());
  struct Case {
    const char* name;
    std::function<bool()> input;
    double delta;
  };
  auto wheel = [this](float notches, std::uint32_t modifiers) {
    PointerEvent e = PointerAt(50, 20, 0, modifiers);
    e.wheelDeltaY = notches;
    return field->OnPointerWheel(e);
  };
  const Case cases[] = {
      {"Up", [&] { return field->OnKeyDown(Key(kVkUp)); }, 2},
      {"Shift+Up", [&] { return field->OnKeyDown(Key(kVkUp, kModShift)); }, 20},
      {"Ctrl+Up", [&] { return field->OnKeyDown(Key(kVkUp, kModCtrl)); }, 0.2},
      {"Ctrl+Shift+Up", [&] { return field->OnKeyDown(Key(kVkUp, kModCtrl | kModShift)); }, 20},
      {"Shift+Page Up", [&] { return field->OnKeyDown(Key(kVkPrior, kModShift)); }, 20},
      {"Down", [&] { return field->OnKeyDown(Key(kVkDown)); }, -2},
      {"a notch of 3", [&] { return wheel(3, 0); }, 2},
      {"Ctrl+Shift notch", [&] { return wheel(-1, kModCtrl | kModShift); }, -2},
  };
  for (const Case& c : cases) {
    const double before = field->Value();
    const std::size_t commits = committed.size();
    EXPECT_TRUE(c.input()) << c.name;
    EXPECT_NEAR(field->Value() - before, c.delta, 1e-9) << c.name;
    EXPECT_EQ(committed.size(), commits + 1) << c.name;
  }
  window.SetFocusedElement(nullptr);
  EXPECT_FALSE(wheel(1, 0));  // not focused: the wheel goes to the parent
}

TEST_F(NumericFieldTest, DragsScaleByStepAndModifiersAndAShortOneStartsEditing) {
  field->SetStep(0.5);
  Drag(50, kModShift);
  EXPECT_EQ(field->Value(), 250);
  EXPECT_EQ(committed, std::vector<double>{250});
  Drag(2);
  EXPECT_EQ(field->Value(), 250);
  EXPECT_TRUE(field->IsEditing());
  EXPECT_EQ(field->Editor()->Text(), u"250.00");
}

TEST_F(NumericFieldTest, DragsStickToTheSnapValueUnlessAltIsHeld) {
  field->SetSnapValue(0);
  for (std::uint32_t modifiers : {0u, static_cast<std::uint32_t>(kModAlt)}) {
    field->SetValue(0, false);
    ASSERT_TRUE(field->OnPointerDown(PointerAt(50, 20)));
    field->OnPointerMove(PointerAt(53.5f, 20, 1, modifiers));
    EXPECT_EQ(field->Value(), modifiers ? 3.5 : 0.0);
    field->OnPointerUp(PointerAt(53.5f, 20, 1, modifiers));
  }
}

TEST_F(NumericFieldTest, EscapeDuringADragRestoresTheStartWithoutACommit) {
  field->SetValue(5, false);
  ASSERT_TRUE(field->OnPointerDown(PointerAt(50, 20)));
  field->OnPointerMove(PointerAt(80, 20));
  EXPECT_EQ(field->Value(), 35);
  EXPECT_TRUE(field->OnKeyDown(Key(kVkEscape)));
  EXPECT_EQ(field->Value(), 5);
  EXPECT_EQ(changed, (std::vector<double>{35, 5}));
  EXPECT_TRUE(committed.empty());
}

TEST_F(NumericFieldTest, TypedTextIsReadInTheClassicLocaleAndWholly) {
  struct Case {
    const char16_t* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {u" 12.5 ", 12.5},      {u"12.5x", std::nullopt}, {u"1e999", std::nullopt},    {u"nan", std::nullopt},
      {u"inf", std::nullopt}, {u"12,5", std::nullopt},  {u"", std::nullopt},         {u"   ", std::nullopt},
      {u"0x10", 16.0},        {u"-3e2", -300.0},        {u"12\u00A0", std::nullopt}, {u"\u0661", std::nullopt},
  };
  for (const Case& c : cases) {
    field->Editor()->SetText(c.text);
    EXPECT_EQ(field->ParseEditText(), c.value)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

TEST_F(NumericFieldTest, CommittingAnEditReportsAChangeOnlyWhenThereIsOneButAlwaysCommits) {
  Submit(u"12.5x");
  EXPECT_EQ(invalid, 1);
  EXPECT_TRUE(field->IsEditing());  // editing goes on
  Submit(u"-0");
  EXPECT_FALSE(field->IsEditing());
  EXPECT_TRUE(changed.empty());
  EXPECT_EQ(committed, std::vector<double>{0});
  Submit(u"7");
  EXPECT_EQ(changed, std::vector<double>{7});
  EXPECT_EQ(committed, (std::vector<double>{0, 7}));
  EXPECT_TRUE(field->HasFocus());
}

TEST_F(NumericFieldTest, EscapeInTheEditorCancelsAndFocusLossDiscardsOrCommits) {
  int canceled = 0;
  int discarded = 0;
  field->onEditCanceled = [&] { ++canceled; };
  field->onEditDiscarded = [&] { ++discarded; };
  field->BeginEdit();
  field->Editor()->SetText(u"9");
  EXPECT_TRUE(field->Editor()->OnKeyDown(Key(kVkEscape)));
  EXPECT_FALSE(field->IsEditing());
  EXPECT_EQ(canceled, 1);
  EXPECT_EQ(discarded, 0);  // hidden before the focus moved
  EXPECT_EQ(field->Value(), 0);

  field->BeginEdit();
  field->Editor()->SetText(u"9");
  window.SetFocusedElement(nullptr);
  EXPECT_EQ(discarded, 1);
  EXPECT_EQ(field->Value(), 0);

  field->commitOnFocusLoss = true;
  field->BeginEdit();
  field->Editor()->SetText(u"9");
  window.SetFocusedElement(nullptr);
  EXPECT_EQ(field->Value(), 9);
  EXPECT_EQ(discarded, 1);
}

TEST_F(NumericFieldTest, WithoutADefaultThereIsNoResetByMenuOrMiddleClick) {
  field->SetValue(4, false);
  EXPECT_FALSE(field->OnContextMenu({50, 20}, ContextMenuRequest{}));
  EXPECT_FALSE(field->OnPointerDown(PointerAt(50, 20, 3)));
  field->SetDefaultValue(1);
  EXPECT_TRUE(field->OnPointerDown(PointerAt(50, 20, 3)));
  EXPECT_EQ(field->Value(), 1);
  EXPECT_EQ(committed, std::vector<double>{1});
}

TEST_F(NumericFieldTest, StepButtonsStepOnAReleaseOverTheSameButton) {
  const Rect up = field->StepButtonRect(1);
  const Rect down = field->StepButtonRect(-1);
  ASSERT_GT(up.width, 0.0f);
  EXPECT_EQ(field->HitStepButton({up.x, up.y}), 1);
  EXPECT_EQ(field->HitStepButton({down.x, down.y}), -1);
  EXPECT_EQ(field->HitStepButton({up.x + up.width, up.y}), 0);  // right edge exclusive

  ASSERT_TRUE(field->OnPointerDown(PointerAt(up.x + 1, up.y + 1)));
  field->OnPointerUp(PointerAt(down.x + 1, down.y + 1));
  EXPECT_EQ(field->Value(), 0);
  ASSERT_TRUE(field->OnPointerDown(PointerAt(up.x + 1, up.y + 1)));
  field->OnPointerUp(PointerAt(up.x + 1, up.y + 1, 1, kModShift));
  EXPECT_EQ(field->Value(), 10);
}

TEST_F(NumericFieldTest, AnOwnerThatDestroysTheFieldInACallbackEndsTheInteraction) {
  // Each step of an interaction runs only while the field still exists.
  using Interaction = std::function<void(const std::weak_ptr<NumericField>&)>;
  const std::vector<Interaction> interactions = {
      [](const std::weak_ptr<NumericField>& f) { f.lock()->OnKeyDown(Key(kVkUp)); },
      [](const std::weak_ptr<NumericField>& f) {
        f.lock()->BeginEdit();
        const std::shared_ptr<TextBox> editor = f.lock()->Editor();
        editor->SetText(u"3");
        editor->OnKeyDown(Key(kVkReturn));
      },
      [](const std::weak_ptr<NumericField>& f) {
        f.lock()->OnPointerDown(PointerAt(50, 20));
        f.lock()->OnPointerMove(PointerAt(90, 20));
        if (auto alive = f.lock()) alive->OnPointerUp(PointerAt(90, 20));
      },
  };
  for (bool inChange : {true, false}) {
    for (std::size_t i = 0; i < interactions.size(); ++i) {
      field = NumericField::Create();
      root->AddChild(field);
      field->Arrange(Rect{10, 10, 200, 30});
      std::weak_ptr<NumericField> weak = field;
      int calls = 0;
      auto destroy = [&](double) {
        ++calls;
        root->RemoveChild(field.get());
        field.reset();
      };
      if (inChange) {
        field->onValueChanged = destroy;
        field->onValueCommitted = [&](double) { ++calls; };  // never reached
      } else {
        field->onValueCommitted = destroy;
      }
      interactions[i](weak);
      EXPECT_EQ(calls, 1) << i << inChange;
      EXPECT_TRUE(weak.expired()) << i << inChange;
    }
  }
  field = NumericField::Create();
}

}  // namespace
}  // namespace qz::ui
