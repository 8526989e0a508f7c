// ReadTranscript: the "transcript" member of a transcript clip.
#include <gtest/gtest.h>

#include <string>

#include "project/tests/document_test_json.h"
#include "project/transcript_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

Transcript TranscriptFrom(std::string_view text) {
  const Json json = Parse(text);
  Transcript transcript;
  std::string error;
  EXPECT_TRUE(ReadTranscript(&json, &transcript, &error)) << error << ": " << text;
  return transcript;
}

TEST(TranscriptReader, RefusesWithTheExactSentence) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"([])", "Expected a transcript object."},
      {R"("words")", "Expected a transcript object."},
      {R"({"origin": "Whisper"})", "A transcript has an invalid origin."},
      {R"({"origin": "Manual"})", "A transcript has an invalid origin."},
      {R"({"words": {}})", "Transcript words must be an array."},
      {R"({"words": "a b"})", "Transcript words must be an array."},
      {R"({"words": [{}, 3]})", "A transcript word must be an object."},
      {R"({"breakTicks": 5})", "Transcript break ticks must be an array."},
      {R"({"cueStyleOverrides": {}})", "Transcript cue style overrides must be an array."},
      {R"({"cueStyleOverrides": [null]})", "A transcript cue style override must be an object."},
      {R"({"cueStyleOverrides": [{"preset": "Broadcast"}]})", "A transcript cue style has an invalid preset."},
      {R"({"cueStyleOverrides": [{"align": "centre"}]})", "A transcript cue style has an invalid alignment."},
  };
  for (const Case& c : cases) {
    const Json json = Parse(c.text);
    Transcript transcript;
    transcript.locale = u"kept";
    std::string error;
    EXPECT_FALSE(ReadTranscript(&json, &transcript, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(transcript.locale, u"kept") << c.text;
  }
  Transcript transcript;
  EXPECT_FALSE(ReadTranscript(nullptr, &transcript, nullptr));
}

TEST(TranscriptReader, DefaultsAndOrigins) {
  const Transcript empty = TranscriptFrom("{}");
  EXPECT_EQ(empty, Transcript());
  EXPECT_EQ(Json::ToString(WriteTranscriptJson(empty)), R"({"words":[]})");

  struct Case {
    const char* text;
    std::int32_t origin;
  } cases[] = {
      {R"({"origin": ""})", kOriginManual},         {R"({"origin": "manual"})", kOriginManual},
      {R"({"origin": 4})", kOriginManual},          {R"({"origin": "imported"})", kOriginImported},
      {R"({"origin": "osApple"})", kOriginOsApple}, {R"({"origin": "osWindows"})", kOriginOsWindows},
      {R"({"origin": "whisper"})", kOriginWhisper},
  };
  for (const Case& c : cases) EXPECT_EQ(TranscriptFrom(c.text).origin, c.origin) << c.text;

  EXPECT_TRUE(TranscriptFrom(R"({"words": null})").words.empty());
  EXPECT_TRUE(TranscriptFrom(R"({"breakTicks": null, "cueStyleOverrides": null})").breakTicks.empty());
  EXPECT_EQ(TranscriptFrom(R"({"breakTicks": [30, "x", 10, 10]})").breakTicks,
            (std::vector<std::int64_t>{30, 0, 10, 10}));
}

TEST(TranscriptReader, WordsKeepTheirOrderAndTimesRunForward) {
  const Transcript t = TranscriptFrom(R"({"words": [{"sourceStart": 100, "sourceEnd": 50, "text": "a"},
                                          {"sourceStart": 20, "sourceEnd": 30, "text": "b", "confidence": 0.3},
                                          {"sourceStart": 150, "sourceEnd": 200, "timeInterpolated": true},
                                          {"sourceStart": 170, "sourceEnd": 160, "confidence": "high"}]})");
  ASSERT_EQ(t.words.size(), 4u);
  EXPECT_EQ(t.words[0], (TranscriptWord{100, 100, u"a", 1, false}));
  EXPECT_EQ(t.words[1], (TranscriptWord{100, 100, u"b", 0.3f, false}));
  EXPECT_EQ(t.words[2], (TranscriptWord{150, 200, u"", 1, true}));
  EXPECT_EQ(t.words[3], (TranscriptWord{170, 170, u"", 1, false}));
}

TEST(TranscriptReader, NonFiniteConfidenceKeepsTheDefault) {
  for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300}) {
    Json word = Json::Object();
    word.Set("confidence", bad);
    Json words = Json::Array();
    words.PushBack(std::move(word));
    Json json = Json::Object();
    json.Set("words", std::move(words));
    Transcript t;
    ASSERT_TRUE(ReadTranscript(&json, &t, nullptr));
    EXPECT_EQ(t.words.at(0).confidence, 1.0f) << bad;
  }
}

TEST(TranscriptReader, OverridesCarryingNothingAreDroppedAndTheRestSorted) {
  const Transcript t = TranscriptFrom(R"({"cueStyleOverrides": [
      {"sourceStart": 30, "preset": "newsroom"},
      {"sourceStart": 5},
      {"sourceStart": 5, "bold": null, "preset": "inherit", "align": ""},
      {"sourceStart": 10, "bold": false},
      {"sourceStart": 30, "italic": true, "align": "right"},
      {"sourceStart": 20, "align": "center", "preset": "minimal"}]})");
  using O = TranscriptCueStyleOverride;
  EXPECT_EQ(t.cueStyleOverrides, (std::vector<O>{
                                     O{10, 0, 1, 0, 0, 0, 0},
                                     O{20, 5, 0, 0, 0, 0, 2},
                                     O{30, 3, 0, 0, 0, 0, 0},
                                     O{30, 0, 0, 0, 1, 1, 3},
                                 }));
  const Json written = WriteTranscriptJson(t);
  EXPECT_EQ(Json::ToString(*Json::At(Json::Member(&written, "cueStyleOverrides"), 0)),
            R"({"bold":false,"sourceStart":10})");
}

TEST(TranscriptReader, WriterTextReaderRoundTrip) {
  Transcript start;
  start.locale = u"de-CH";
  start.origin = kOriginWhisper;
  start.userEdited = true;
  start.words = {{0, 10, u"Grüezi", 0.3f, false}, {10, 25, u"mitenand", 1, true}, {25, 25, u"", 0.999f, false}};
  start.breakTicks = {25, 3, 25};
  start.cueStyleOverrides = {{0, 1, 1, 1, 0, 0, 0}, {10, 0, 0, 0, 1, 0, 3}, {10, 4, 0, 0, 0, 0, 0}};
  const std::string text = Json::ToString(WriteTranscriptJson(start));
  const Transcript read = TranscriptFrom(text);
  EXPECT_EQ(read, start) << text;
  EXPECT_EQ(Json::ToString(WriteTranscriptJson(read)), text);
  // The float confidence is written as the double nearest to it.
  EXPECT_NE(text.find("0.30000001192092896"), std::string::npos) << text;
}

}  // namespace
}  // namespace pn::project
