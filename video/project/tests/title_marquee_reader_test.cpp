// Reading marquee settings: nothing but a non-object is refused; words that
// name nothing and numbers out of range are corrected.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "project/tests/document_test_json.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

TEST(TitleMarqueeReader, WordsAndClamps) {
  struct Case {
    const char* json;
    TitleMarquee expected;
  };
  const Case cases[] = {
      {"{}", TitleMarquee()},
      {R"({"speed":10,"pauseSeconds":-5,"rotation":270})", TitleMarquee{0, 0, 1, 4, 0, 180}},
      {R"({"speed":0,"pauseSeconds":61,"rotation":-181})", TitleMarquee{0, 0, 1, 0.01, 60, -180}},
      {R"({"speed":"fast","rotation":true})", TitleMarquee{0, 0, 1, 0.2, 0, 1}},
      {R"({"alignment":"middle","direction":"Up","cadence":"Word"})", TitleMarquee()},
      {R"({"direction":"down","cadence":"sentence","alignment":"end"})", TitleMarquee{3, 3, 2, 0.2, 0, 0}},
      {R"({"direction":"right","cadence":"character","alignment":"start"})", TitleMarquee{1, 1, 0, 0.2, 0, 0}},
      {R"({"direction":"up","cadence":"word","alignment":7})", TitleMarquee{2, 2, 1, 0.2, 0, 0}},
  };
  for (const Case& c : cases) {
    TitleMarquee marquee{3, 3, 0, 3, 3, 3};
    std::string error;
    const Json value = Parse(c.json);
    EXPECT_TRUE(ReadTitleMarquee(&value, &marquee, &error)) << c.json << ": " << error;
    EXPECT_EQ(marquee, c.expected) << c.json;
  }
}

TEST(TitleMarqueeReader, OnlyANonObjectIsRefused) {
  const TitleMarquee held{2, 1, 0, 1, 1, 1};
  for (const char* json : {"null", "[]", "\"left\"", "0.5"}) {
    TitleMarquee marquee = held;
    std::string error;
    const Json value = Parse(json);
    EXPECT_FALSE(ReadTitleMarquee(&value, &marquee, &error)) << json;
    EXPECT_EQ(error, "Expected a title marquee object.") << json;
    EXPECT_EQ(marquee, held) << json;
  }
  std::string error;
  const Json value = Parse("{}");
  EXPECT_FALSE(ReadTitleMarquee(&value, nullptr, &error));
  EXPECT_EQ(error, "A title marquee has no destination.");
}

// Out-of-range numbers are corrected rather than refused, so a NaN keeps
// the default and an infinity takes the nearer end of the range.
TEST(TitleMarqueeReader, NonFiniteNumbersAreCorrected) {
  Json value = Json::Object();
  value.Set("speed", std::nan(""));
  value.Set("pauseSeconds", std::numeric_limits<double>::infinity());
  value.Set("rotation", -std::numeric_limits<double>::infinity());
  TitleMarquee marquee;
  ASSERT_TRUE(ReadTitleMarquee(&value, &marquee, nullptr));
  EXPECT_EQ(marquee, (TitleMarquee{0, 0, 1, 0.2, 60, -180}));
}

TEST(TitleMarqueeReader, DefaultIsWrittenWholeAndRoundTrips) {
  const Json value = Parse("{}");
  TitleMarquee marquee;
  ASSERT_TRUE(ReadTitleMarquee(&value, &marquee, nullptr));
  EXPECT_EQ(Json::ToString(WriteTitleMarquee(marquee)),
            R"({"alignment":"center","cadence":"pixel","direction":"left","pauseSeconds":0,"rotation":0,"speed":0.2})");

  const TitleMarquee start{2, 3, 2, 3.5, 12.25, -45};
  const Json parsed = Parse(Json::ToString(WriteTitleMarquee(start)));
  TitleMarquee read;
  ASSERT_TRUE(ReadTitleMarquee(&parsed, &read, nullptr));
  EXPECT_EQ(read, start);
}

}  // namespace
}  // namespace pn::project
