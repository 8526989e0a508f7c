// Reading caption styles: the required id and look, placement and highlight
// objects, the window, run length and text case words, normalising, the
// project's id counter, and the round trip through the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "project/caption_style_document.h"
#include "project/project.h"
#include "project/tests/document_test_json.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

// A style object with the two required members and `rest` after them.
std::string Style(std::string_view rest = {}) {
  std::string text = R"({"id":41,"look":{})";
  if (!rest.empty()) text.append(",").append(rest);
  return text + "}";
}

CaptionStyle HeldStyle() {
  CaptionStyle style;
  style.id = 3;
  style.name = u"held";
  return style;
}

// The style every accepted case starts from: id 41 and the defaults.
CaptionStyle Read41() {
  CaptionStyle style;
  style.id = 41;
  return style;
}

TEST(CaptionStyleReader, AcceptedStyles) {
  struct Case {
    std::string json;
    void (*expect)(CaptionStyle&);
  };
  const Case cases[] = {
      {Style(), [](CaptionStyle&) {}},
      {Style(R"("name":"Lower","fontSizeFraction":0.05,"opacity":-20)"),
       [](CaptionStyle& s) {
         s.name = u"Lower";
         s.fontSizeFraction = 0.05;
         s.opacity = -20;  // no range is enforced
       }},
      {Style(R"("placement":null,"highlight":null)"), [](CaptionStyle&) {}},
      {Style(R"("placement":{})"), [](CaptionStyle&) {}},
      {Style(R"("placement":{"anchor":5})"), [](CaptionStyle&) {}},
      {Style(R"("placement":{"anchor":"custom","customX":0.25,"customY":0.5,"sideMarginFraction":0,)"
             R"("marginFraction":2,"widthFraction":-1,"heightFraction":0})"),
       [](CaptionStyle& s) { s.placement = CaptionPlacement{kCaptionAnchorCustom, 2, 0, -1, 0, 0.25, 0.5}; }},
      {Style(R"("placement":{"anchor":"lowerThird"})"),
       [](CaptionStyle& s) { s.placement.anchor = kCaptionAnchorLowerThird; }},
      {Style(R"("highlight":{"comingOpacity":2,"spokenScale":0,"attack":-5})"),
       [](CaptionStyle& s) {
         s.highlight.comingOpacity = 1;
         s.highlight.spokenScale = 0.01;
         s.highlight.attack = 0;
       }},
      {Style(R"("highlight":{"enabled":true,"comingOpacity":-1,"spokenScale":11,"attack":5,)"
             R"("spokenFill":{"r":1},"saidFill":{"g":1,"a":0.5}})"),
       [](CaptionStyle& s) {
         s.highlight.enabled = true;
         s.highlight.comingOpacity = 0;
         s.highlight.spokenScale = 10;
         s.highlight.attack = 5;
         s.highlight.spokenFill = qz::Color{1, 0, 0, 1};
         s.highlight.saidFill = qz::Color{0, 1, 0, 0.5f};
       }},
      {Style(R"("window":"")"), [](CaptionStyle&) {}},
      {Style(R"("window":null,"textCase":7)"), [](CaptionStyle&) {}},
      {Style(R"("window":"word")"), [](CaptionStyle& s) { s.window = kCaptionWindowWord; }},
      {Style(R"("window":"run","runWords":3)"),
       [](CaptionStyle& s) {
         s.window = kCaptionWindowRun;
         s.runWords = 3;
       }},
      {Style(R"("runWords":1)"), [](CaptionStyle& s) { s.runWords = 2; }},
      {Style(R"("runWords":100)"), [](CaptionStyle& s) { s.runWords = 8; }},
      {Style(R"("runWords":1e30)"), [](CaptionStyle& s) { s.runWords = 8; }},
      {Style(R"("runWords":"six")"), [](CaptionStyle&) {}},
      {Style(R"("textCase":"")"), [](CaptionStyle&) {}},
      {Style(R"("textCase":"titleCase")"), [](CaptionStyle& s) { s.textCase = kCaptionTitleCase; }},
      // Captions never scroll as a marquee.
      {R"({"id":41,"look":{"animation":{"enabled":true,"preset":"marquee","unit":"word"}}})",
       [](CaptionStyle& s) { s.look.animation.unit = kUnitWord; }},
      {R"({"id":41,"look":{"text":"Caption","animation":{"enabled":true,"preset":"pop"}}})",
       [](CaptionStyle& s) {
         s.look.text = u"Caption";
         s.look.animation.enabled = true;
         s.look.animation.preset = kPresetPop;
       }},
  };
  for (const Case& c : cases) {
    CaptionStyle expected = Read41();
    c.expect(expected);
    Project project = Project::CreateEmpty();
    CaptionStyle style = HeldStyle();
    std::string error;
    const Json value = Parse(c.json);
    EXPECT_TRUE(ReadCaptionStyle(&value, &style, project, &error)) << c.json << ": " << error;
    EXPECT_EQ(style, expected) << c.json;
  }
}

TEST(CaptionStyleReader, LookStartsFromTheTitleDefaults) {
  Project project = Project::CreateEmpty();
  CaptionStyle style;
  const Json value = Parse(Style());
  ASSERT_TRUE(ReadCaptionStyle(&value, &style, project, nullptr));
  EXPECT_EQ(style.look, TitleText());
  EXPECT_EQ(style.look.text, u"Title");
  EXPECT_EQ(style.look.fontFamily, u"Urbanist");
  EXPECT_EQ(style.look.fontSize, 72);
  EXPECT_FALSE(style.builtIn);
}

TEST(CaptionStyleReader, RefusedStylesLeaveStyleAndProjectAlone) {
  struct Case {
    std::string json;
    const char* error;
  };
  const Case cases[] = {
      {"[]", "Expected a caption style object."},
      {"null", "Expected a caption style object."},
      {R"({"look":{}})", "A caption style has no id."},
      {R"({"id":0,"look":{}})", "A caption style has no id."},
      {R"({"id":"41","look":{}})", "A caption style has no id."},
      {R"({"id":-2,"look":{}})", "A caption style has a negative id, which is not an id."},
      {R"({"id":281474976710657,"look":{}})", "A caption style has an id outside the range a project can hold."},
      {R"({"id":41})", "Expected a title object."},
      {R"({"id":41,"look":null})", "Expected a title object."},
      {R"({"id":41,"look":"plain"})", "Expected a title object."},
      {R"({"id":41,"look":{"align":"Center"}})", "A title has an unknown horizontal alignment."},
      {R"({"id":41,"look":{"animation":{"motion":null}}})", "Expected a title unit motion object."},
      {Style(R"("placement":"bottom")"), "A caption style placement must be an object."},
      {Style(R"("placement":{"anchor":"Bottom"})"), "A caption style has an unknown placement anchor."},
      {Style(R"("placement":{"anchor":""})"), "A caption style has an unknown placement anchor."},
      {Style(R"("highlight":true)"), "A caption style highlight must be an object."},
      {Style(R"("highlight":{"spokenFill":null})"), "Expected a color object."},
      {Style(R"("highlight":{"saidFill":"white"})"), "Expected a color object."},
      {Style(R"("window":"sentence")"), "A caption style has an unknown window."},
      {Style(R"("window":"Line")"), "A caption style has an unknown window."},
      {Style(R"("textCase":"UPPERCASE")"), "A caption style has an unknown text case."},
  };
  for (const Case& c : cases) {
    Project project = Project::CreateEmpty();
    const std::int64_t counter = project.GetData().nextId;
    CaptionStyle style = HeldStyle();
    std::string error;
    const Json value = Parse(c.json);
    EXPECT_FALSE(ReadCaptionStyle(&value, &style, project, &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
    EXPECT_EQ(style, HeldStyle()) << c.json;
    EXPECT_EQ(project.GetData().nextId, counter) << c.json;
  }
  Project project = Project::CreateEmpty();
  std::string error;
  const Json value = Parse(Style());
  EXPECT_FALSE(ReadCaptionStyle(&value, nullptr, project, &error));
  EXPECT_EQ(error, "A caption style has no destination.");
}

TEST(CaptionStyleReader, ReadIdRaisesTheProjectCounter) {
  Project project = Project::CreateEmpty();
  CaptionStyle style;
  const Json value = Parse(R"({"id":500,"look":{}})");
  ASSERT_TRUE(ReadCaptionStyle(&value, &style, project, nullptr));
  EXPECT_EQ(style.id, 500u);
  EXPECT_EQ(project.NewId(), 501u);
}

// Values built in memory may hold numbers that JSON text cannot: unclamped
// numbers refuse the style, clamped ones keep their default (NaN) or clamp
// (an infinity).
TEST(CaptionStyleReader, NonFiniteNumbers) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  for (const char* key : {"fontSizeFraction", "opacity"}) {
    Json value = Parse(Style());
    value.Set(key, nan);
    Project project = Project::CreateEmpty();
    CaptionStyle style = HeldStyle();
    std::string error;
    EXPECT_FALSE(ReadCaptionStyle(&value, &style, project, &error)) << key;
    EXPECT_EQ(error, "A caption style contains a non-finite number.") << key;
    EXPECT_EQ(style, HeldStyle());
  }
  for (const char* key :
       {"marginFraction", "sideMarginFraction", "widthFraction", "heightFraction", "customX", "customY"}) {
    Json placement = Json::Object();
    placement.Set(key, inf);
    Json value = Parse(Style());
    value.Set("placement", std::move(placement));
    Project project = Project::CreateEmpty();
    CaptionStyle style;
    std::string error;
    EXPECT_FALSE(ReadCaptionStyle(&value, &style, project, &error)) << key;
    EXPECT_EQ(error, "A caption style contains a non-finite number.") << key;
  }
  Json highlight = Json::Object();
  highlight.Set("comingOpacity", nan);
  highlight.Set("spokenScale", inf);
  highlight.Set("attack", nan);
  Json value = Parse(Style());
  value.Set("highlight", std::move(highlight));
  Project project = Project::CreateEmpty();
  CaptionStyle style;
  std::string error;
  ASSERT_TRUE(ReadCaptionStyle(&value, &style, project, &error)) << error;
  EXPECT_EQ(style.highlight.comingOpacity, 1);
  EXPECT_EQ(style.highlight.spokenScale, 10);
  EXPECT_EQ(style.highlight.attack, CaptionHighlight().attack);
}

TEST(CaptionStyleReader, RoundTripThroughText) {
  CaptionStyle start = MakeCaptionStylePreset(kCaptionSpokenPop);
  start.builtIn = false;  // never stored
  start.id = 77;
  start.name = u"Pop «quoted»";
  start.fontSizeFraction = 0.051;
  start.opacity = 85;
  start.placement = CaptionPlacement{kCaptionAnchorTop, 0.07, 0.02, 0.8, 0.2, 0.1, 0.9};
  start.highlight.enabled = true;
  start.highlight.spokenFill = qz::Color{0.9f, 0.1f, 0.2f, 1};
  start.highlight.saidFill = qz::Color{0.5f, 0.5f, 0.5f, 0.75f};
  start.highlight.comingOpacity = 0.4;
  start.highlight.spokenScale = 1.3;
  start.highlight.attack = 5080320000;
  start.window = kCaptionWindowRun;
  start.runWords = 6;
  start.textCase = kCaptionLowercase;
  start.look.animation.begin = 0;
  start.look.animation.end = 30481920000;
  start.look.animation.entranceDuration = 30481920000;

  const std::string text = Json::ToString(WriteCaptionStyleJson(start));
  const Json parsed = Parse(text);
  Project project = Project::CreateEmpty();
  CaptionStyle read;
  std::string error;
  ASSERT_TRUE(ReadCaptionStyle(&parsed, &read, project, &error)) << error;
  EXPECT_EQ(read, start) << text;
}

}  // namespace
}  // namespace pn::project
