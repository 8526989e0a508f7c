#include "controls/prompt_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "controls/button.h"
#include "controls/modal.h"
#include "foundation/utf.h"
#include "testing/menu_fakes.h"
#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
#include "ui/render/display_list.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;
using test::Typed;

constexpr std::u16string_view kEmptyError = u"Enter a value, or press Esc to cancel.";

// A window whose root holds a focusable button and the closed prompt; the
// callbacks log what they receive.
class PromptTest : public test::ControlTest {
 protected:
  void SetUp() override {
    root = std::make_shared<Element>();
    before = std::make_shared<Button>(u"Rename");
    prompt = std::make_shared<PromptDialog>();
    prompt->fillsRoot = true;
    root->AddChild(before);
    root->AddChild(prompt);
    window.SetContent(root);
    prompt->onSubmit = [this](const std::u16string& text) { log.push_back(u"submit:" + text); };
    prompt->onClose = [this] { log.push_back(u"close"); };
    ASSERT_TRUE(before->Focus());
  }
  void TearDown() override { window.SetContent(nullptr); }

  void Layout(float width = 800, float height = 600) {
    root->Measure(SizeConstraints::Exact(width, height));
    root->Arrange({0, 0, width, height});
  }
  // The window's key routing: the focused element first, then its
  // ancestors.
  bool Route(const KeyEvent& key) {
    for (Element* e = window.focusedElement; e; e = e->parent) {
      if (e->OnKeyDown(key)) return true;
    }
    return false;
  }
  void Type(std::u16string_view text) {
    for (char16_t unit : text) ASSERT_TRUE(window.focusedElement->OnChar(Typed(unit)));
  }

  test::MenuWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<Button> before;
  std::shared_ptr<PromptDialog> prompt;
  std::vector<std::u16string> log;
};

TEST_F(PromptTest, OpenFocusesTheBoxWithTheWholeTextSelected) {
  EXPECT_EQ(prompt->textBox->accessibleName, u"Name");
  prompt->textBox->placeholder = u"Type here";
  prompt->Open(u"Rename clip", u"New name", u"Clip 1", u"", 0);
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_TRUE(prompt->visible);
  EXPECT_EQ(prompt->okLabel, u"OK");
  EXPECT_EQ(prompt->textBox->accessibleName, u"New name");
  EXPECT_TRUE(prompt->textBox->placeholder.empty());
  EXPECT_TRUE(prompt->textBox->HasFocus());
  EXPECT_EQ(prompt->textBox->Anchor(), 0u);
  EXPECT_EQ(prompt->textBox->Caret(), 6u);
  EXPECT_EQ(SavedModalFocus(*prompt), before.get());
  // The first key replaces the whole text.
  Type(u"B");
  EXPECT_EQ(prompt->textBox->Text(), u"B");
  prompt->Open(u"T", u"M", u"", u"Rename", 0);
  EXPECT_EQ(prompt->okLabel, u"Rename");
}

TEST_F(PromptTest, TextIsTrimmedAndEmptyNeedsAllowEmpty) {
  struct Case {
    std::u16string text;
    int allowEmpty;
    std::optional<std::u16string> submitted;  // none: refused as empty
  };
  const Case cases[] = {
      {u"   ", 0, std::nullopt},
      {u"", 0, std::nullopt},
      {u"\t \t", 0, std::nullopt},
      {u"  two  words  ", 0, u"two  words"},
      {u"\tname", 0, u"name"},
      {u"", 1, u""},
      {u"   ", 1, u""},
  };
  for (const Case& c : cases) {
    const std::string label = WideToUtf8(c.text) + "|" + std::to_string(c.allowEmpty);
    std::vector<std::u16string> validated;
    prompt->validator = [&](const std::u16string& text) -> std::optional<std::u16string> {
      validated.push_back(text);
      return std::nullopt;
    };
    log.clear();
    prompt->Open(u"T", u"M", c.text, u"", c.allowEmpty);
    prompt->Submit();
    if (c.submitted) {
      EXPECT_EQ(validated, std::vector<std::u16string>{*c.submitted}) << label;
      EXPECT_EQ(log, (std::vector<std::u16string>{u"submit:" + *c.submitted, u"close"})) << label;
      EXPECT_FALSE(prompt->IsOpen()) << label;
    } else {
      EXPECT_TRUE(validated.empty()) << label;
      EXPECT_TRUE(log.empty()) << label;
      EXPECT_TRUE(prompt->IsOpen()) << label;
      EXPECT_EQ(prompt->error, kEmptyError) << label;
      prompt->Close();
    }
  }
}

TEST_F(PromptTest, ARefusedTextStaysOpenWithTheErrorAnnouncedUntilTheNextEdit) {
  prompt->validator = [](const std::u16string& text) -> std::optional<std::u16string> {
    if (text == u"taken") return u"That name is in use.";
    return std::u16string();  // an empty text accepts
  };
  prompt->Open(u"Rename", u"New name", u" taken ", u"", 0);
  Layout();
  prompt->Submit();
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_EQ(prompt->error, u"That name is in use.");
  EXPECT_EQ(window.announcements, std::vector<std::u16string>{u"That name is in use."});
  EXPECT_TRUE(log.empty());
  PaintFrame(*prompt);
  bool shown = false;
  for (const test::DrawnText& t : Texts()) {
    if (t.text != u"That name is in use.") continue;
    shown = true;
    EXPECT_EQ(t.color, PackColor(CurrentControlTheme().danger));
    EXPECT_FLOAT_EQ(t.box.y, prompt->cardRect.y + 111);
  }
  EXPECT_TRUE(shown);
  // A second refusal, then an edit clears the error.
  prompt->Submit();
  EXPECT_EQ(window.announcements.size(), 2u);
  Type(u"free");
  EXPECT_TRUE(prompt->error.empty());
  prompt->Submit();
  EXPECT_EQ(log, (std::vector<std::u16string>{u"submit:free", u"close"}));
  EXPECT_TRUE(before->HasFocus());
}

TEST_F(PromptTest, EnterSubmitsAndEscapeClosesThroughTheBoxAndTheDialog) {
  // Through the focused text box.
  prompt->Open(u"T", u"M", u"a", u"", 0);
  EXPECT_TRUE(Route(Key(kVkReturn)));
  EXPECT_EQ(log, (std::vector<std::u16string>{u"submit:a", u"close"}));
  log.clear();
  prompt->Open(u"T", u"M", u"a", u"", 0);
  EXPECT_TRUE(Route(Key(kVkEscape)));
  EXPECT_EQ(log, std::vector<std::u16string>{u"close"});
  EXPECT_TRUE(before->HasFocus());
  // On the dialog itself: other keys are swallowed while open.
  log.clear();
  prompt->Open(u"T", u"M", u"b", u"", 0);
  EXPECT_TRUE(prompt->OnKeyDown(Key(kVkA)));
  EXPECT_TRUE(prompt->OnKeyDown(Key(kVkTab)));
  EXPECT_TRUE(prompt->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(log, (std::vector<std::u16string>{u"submit:b", u"close"}));
  prompt->Open(u"T", u"M", u"b", u"", 0);
  EXPECT_TRUE(prompt->OnKeyDown(Key(kVkEscape)));
  EXPECT_FALSE(prompt->OnKeyDown(Key(kVkEscape)));
  EXPECT_FALSE(prompt->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(log, (std::vector<std::u16string>{u"submit:b", u"close", u"close"}));
}

TEST_F(PromptTest, ClicksOnTheButtonsActAndTheScrimDoesNothing) {
  prompt->Open(u"T", u"M", u"name", u"", 0);
  Layout();
  const Rect ok = prompt->okRect;
  const Rect cancel = prompt->cancelRect;
  const Rect box = prompt->textBox->bounds;
  EXPECT_EQ(prompt->HitTest({5, 5}), prompt.get());
  EXPECT_EQ(prompt->HitTest({box.x + 4, box.y + 4}), prompt->textBox.get());
  EXPECT_TRUE(prompt->OnPointerDown(PointerAt(5, 5)));
  EXPECT_TRUE(prompt->OnPointerUp(PointerAt(5, 5)));
  EXPECT_TRUE(prompt->OnPointerUp(PointerAt(ok.x + 4, ok.y + 4, 2)));
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(prompt->OnPointerUp(PointerAt(ok.x + 4, ok.y + 4)));
  EXPECT_EQ(log, (std::vector<std::u16string>{u"submit:name", u"close"}));
  EXPECT_EQ(prompt->HitTest({5, 5}), nullptr);
  log.clear();
  prompt->Open(u"T", u"M", u"name", u"", 0);
  EXPECT_TRUE(prompt->OnPointerUp(PointerAt(cancel.x + 4, cancel.y + 4)));
  EXPECT_EQ(log, std::vector<std::u16string>{u"close"});
}

TEST_F(PromptTest, CallbacksMayOpenThePromptAgain) {
  // From onSubmit: the new question stays open and nothing closes.
  int submitted = 0;
  prompt->onSubmit = [&](const std::u16string& text) {
    log.push_back(u"submit:" + text);
    if (submitted++ == 0) prompt->Open(u"Second", u"Again", text + u"!", u"", 0);
  };
  prompt->Open(u"First", u"M", u"x", u"", 0);
  prompt->Submit();
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_EQ(prompt->title, u"Second");
  EXPECT_EQ(prompt->textBox->Text(), u"x!");
  EXPECT_EQ(SavedModalFocus(*prompt), before.get());
  EXPECT_EQ(log, std::vector<std::u16string>{u"submit:x"});
  // From onClose: the prompt opens again after the close.
  log.clear();
  prompt->onClose = [&] {
    log.push_back(u"close");
    if (log.size() == 2) prompt->Open(u"Third", u"M", u"", u"", 1);
  };
  prompt->Submit();
  EXPECT_EQ(log, (std::vector<std::u16string>{u"submit:x!", u"close"}));
  EXPECT_TRUE(prompt->IsOpen());
  EXPECT_EQ(prompt->title, u"Third");
  EXPECT_TRUE(prompt->textBox->HasFocus());
}

TEST_F(PromptTest, ACallbackThatDropsThePromptIsSafe) {
  std::shared_ptr<TextBox> box = prompt->textBox;
  prompt->onSubmit = [&](const std::u16string& /*text*/) {
    root->RemoveChild(prompt);
    prompt.reset();
  };
  prompt->Open(u"T", u"M", u"x", u"", 0);
  EXPECT_TRUE(box->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(prompt, nullptr);
  EXPECT_FALSE(box->onSubmit);
  EXPECT_TRUE(log.empty());
}

TEST_F(PromptTest, CardAndButtonsFollowTheWindow) {
  prompt->Open(u"T", u"M", u"", u"", 0);
  Layout(300, 600);
  EXPECT_FLOAT_EQ(prompt->cardRect.width, 252);
  Layout(800, 600);
  const Rect card = prompt->cardRect;
  EXPECT_FLOAT_EQ(card.width, 440);
  EXPECT_FLOAT_EQ(card.height, 198);
  EXPECT_FLOAT_EQ(card.x, 180);
  EXPECT_FLOAT_EQ(card.y, 201);
  const Rect box = prompt->textBox->bounds;
  EXPECT_FLOAT_EQ(box.x, card.x + 20);
  EXPECT_FLOAT_EQ(box.y, card.y + 72);
  EXPECT_FLOAT_EQ(box.width, 400);
  EXPECT_FLOAT_EQ(box.height, 34);
  EXPECT_FLOAT_EQ(prompt->cancelRect.Right(), card.Right() - 20);
  EXPECT_FLOAT_EQ(prompt->cancelRect.Bottom(), card.Bottom() - 16);
  EXPECT_FLOAT_EQ(prompt->okRect.x, prompt->cancelRect.x - 104);
}

TEST_F(PromptTest, PaintsTheCardTextsAndBothButtonsOnlyWhileOpen) {
  Layout();
  PaintFrame(*prompt);
  EXPECT_TRUE(Texts().empty());
  EXPECT_TRUE(painter.parts.empty());
  prompt->Open(u"Rename clip", u"New name", u"", u"Rename", 0);
  Layout();
  PaintFrame(*prompt);
  std::vector<std::u16string> texts;
  for (const test::DrawnText& t : Texts()) texts.push_back(t.text);
  for (const std::u16string_view wanted : {u"Rename clip", u"New name", u"Rename", u"Cancel"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << WideToUtf8(wanted);
  }
  const std::vector<ChromeState> accent = Parts(ChromePart::AccentButton);
  ASSERT_EQ(accent.size(), 1u);
  EXPECT_EQ(accent[0].rect, prompt->okRect);
  EXPECT_NE(accent[0].flags & kChromeCurrent, 0);
  const std::vector<ChromeState> plain = Parts(ChromePart::Button);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].rect, prompt->cancelRect);
}

}  // namespace
}  // namespace qz::ui
