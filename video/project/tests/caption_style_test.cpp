#include <gtest/gtest.h>

#include <set>
#include <string>

#include "project/caption_style_document.h"
#include "project/tests/document_test_json.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

using test::Keys;

TEST(CaptionStyleWriter, NewStyleWritesOnlyItsAlwaysMembers) {
  CaptionStyle style;
  style.id = 4;
  style.name = u"House";
  EXPECT_EQ(Text(WriteCaptionStyleJson(style)),
            R"({"fontSizeFraction":0.042,"id":4,"look":)" + Text(WriteTitleTextJson(TitleText())) +
                R"(,"name":"House","opacity":100,"placement":{"anchor":"bottom","customX":0,"customY":0,)"
                R"("heightFraction":0.12,"marginFraction":0.1,"widthFraction":0}})");
}

TEST(CaptionStyleWriter, ChangingOneHighlightFieldWritesTheWholeHighlight) {
  CaptionStyle style;
  style.highlight.attack = 0;
  const Json json = WriteCaptionStyleJson(style);
  EXPECT_EQ(Text(*Json::Member(&json, "highlight")),
            R"({"attack":0,"comingOpacity":1,"enabled":false,"saidFill":{"a":1,"b":1,"g":1,"r":1},)"
            R"("spokenFill":{"a":1,"b":1,"g":0.83137256,"r":0.20784314},"spokenScale":1})");
}

TEST(CaptionStyleWriter, SideMarginOnlyWhenNotNegative) {
  struct Case {
    double side;
    bool written;
  } cases[] = {{-1, false}, {-0.5, false}, {0, true}, {0.05, true}};
  for (const Case& c : cases) {
    CaptionStyle style;
    style.placement.sideMarginFraction = c.side;
    const Json json = WriteCaptionStyleJson(style);
    const Json* placement = Json::Member(&json, "placement");
    EXPECT_EQ(Json::Contains(placement, "sideMarginFraction"), c.written) << c.side;
    if (c.written) {
      EXPECT_EQ(Json::DoubleOr(Json::Member(placement, "sideMarginFraction"), -9), c.side);
    }
  }
}

TEST(CaptionStyleWriter, AnchorWindowRunAndCaseWords) {
  struct Case {
    std::int32_t anchor, window, runWords, textCase;
    const char* anchorWord;
    const char* windowWord;        // null: not written
    std::int64_t runWordsWritten;  // 0: not written
    const char* caseWord;          // null: not written
  } cases[] = {
      {0, 0, 4, 0, "bottom", nullptr, 0, nullptr},       {1, 1, 2, 1, "top", "word", 2, "uppercase"},
      {2, 2, 8, 2, "lowerThird", "run", 8, "titleCase"}, {3, 0, 4, 3, "custom", nullptr, 0, "lowercase"},
      {7, 0, 5, 0, "bottom", nullptr, 5, nullptr},       {-1, 0, 4, 0, "bottom", nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    CaptionStyle style;
    style.placement.anchor = c.anchor;
    style.window = c.window;
    style.runWords = c.runWords;
    style.textCase = c.textCase;
    const Json json = WriteCaptionStyleJson(style);
    EXPECT_EQ(Json::StringOr(Json::Member(Json::Member(&json, "placement"), "anchor"), ""), c.anchorWord);
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "window"), ""), c.windowWord ? c.windowWord : "");
    EXPECT_EQ(Json::Contains(&json, "window"), c.windowWord != nullptr);
    EXPECT_EQ(Json::Int64Or(Json::Member(&json, "runWords"), 0), c.runWordsWritten);
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "textCase"), ""), c.caseWord ? c.caseWord : "");
    EXPECT_EQ(Json::Contains(&json, "textCase"), c.caseWord != nullptr);
  }
}

TEST(CaptionStyleWriter, BuiltInFlagStaysInMemory) {
  CaptionStyle style = MakeCaptionStylePreset(kCaptionSpoken);
  ASSERT_TRUE(style.builtIn);
  const Json json = WriteCaptionStyleJson(style);
  EXPECT_EQ(Keys(json).count("builtIn"), 0u);
  EXPECT_TRUE(Json::Contains(&json, "highlight"));  // the preset turns the highlight on
}

TEST(CaptionStyleRecord, CustomAnchorPlacesTheBoxByFractionsAlignedToTheTop) {
  CaptionPlacement placement;
  placement.anchor = kCaptionAnchorCustom;
  placement.customX = 0.25;
  placement.customY = 0.5;
  TitleText title;
  PlaceCaptionBox(placement, 1920, 1080, &title);
  EXPECT_DOUBLE_EQ(title.boxX, 480);
  EXPECT_DOUBLE_EQ(title.boxY, 540);
  EXPECT_EQ(title.verticalAlign, kAlignTop);
}

TEST(CaptionStyleRecord, RunLengthIsClampedIntoTwoToEight) {
  struct Case {
    std::int64_t stored, read;
  } cases[] = {{12, 8}, {1, 2}, {4, 4}, {-100, 2}};
  for (const Case& c : cases) EXPECT_EQ(ClampCaptionRunWords(c.stored), c.read) << c.stored;
}

}  // namespace
}  // namespace pn::project
