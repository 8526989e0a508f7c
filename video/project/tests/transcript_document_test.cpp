#include "project/transcript_document.h"
#include "project/tests/document_test_json.h"

#include <gtest/gtest.h>

#include <string>

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

TEST(TranscriptDocumentTest, EmptyTranscriptWritesOnlyWords) {
  EXPECT_EQ(Text(WriteTranscriptJson(Transcript())), R"({"words":[]})");
}

TEST(TranscriptDocumentTest, FullTranscriptGolden) {
  Transcript transcript;
  transcript.locale = u"de-CH";
  transcript.origin = kOriginWhisper;
  transcript.userEdited = true;
  transcript.words = {{0, 100, u"Gr\u00fcezi", 1.0f, false}, {100, 250, u"mitenand", 0.75f, true}};
  transcript.breakTicks = {250, 900};
  TranscriptCueStyleOverride cue;
  cue.sourceStart = 100;
  cue.preset = 4;
  cue.hasBold = 1;
  cue.bold = 0;
  cue.align = 3;
  transcript.cueStyleOverrides = {cue};
  EXPECT_EQ(Text(WriteTranscriptJson(transcript)),
            R"({"breakTicks":[250,900],"cueStyleOverrides":[{"align":"right","bold":false,"preset":"boldSocial",)"
            R"("sourceStart":100}],"locale":"de-CH","origin":"whisper","userEdited":true,"words":[)"
            R"({"sourceEnd":100,"sourceStart":0,"text":"Gr)"
            "\xC3\xBC"
            R"(ezi"},)"
            R"({"confidence":0.75,"sourceEnd":250,"sourceStart":100,"text":"mitenand","timeInterpolated":true}]})");
}

TEST(TranscriptDocumentTest, OriginWords) {
  struct Case {
    std::int32_t origin;
    const char* word;  // null: not written
  };
  const Case cases[] = {{0, nullptr},   {1, "imported"}, {2, "osApple"}, {3, "osWindows"},
                        {4, "whisper"}, {9, "manual"},   {-2, "manual"}};
  for (const Case& c : cases) {
    Transcript transcript;
    transcript.origin = c.origin;
    const Json written = WriteTranscriptJson(transcript);
    EXPECT_EQ(Json::Contains(&written, transcript_keys::kOrigin), c.word != nullptr) << c.origin;
    if (c.word) {
      EXPECT_EQ(Json::StringView(Json::Member(&written, transcript_keys::kOrigin)), c.word) << c.origin;
    }
  }
}

TEST(TranscriptDocumentTest, ConfidenceWrittenOnlyWhenNotExactlyOne) {
  struct Case {
    float confidence;
    const char* written;  // null: not written
  };
  // The float widened to a double: 0.3f is written as the double nearest to
  // it, not as 0.3.
  const Case cases[] = {
      {1.0f, nullptr}, {0.75f, "0.75"}, {0.3f, "0.30000001192092896"}, {0.99999994f, "0.9999999403953552"}, {0, "0"}};
  for (const Case& c : cases) {
    Transcript transcript;
    transcript.words.push_back({0, 1, u"w", c.confidence, false});
    const Json written = WriteTranscriptJson(transcript);
    const Json* word = Json::At(Json::Member(&written, transcript_keys::kWords), 0);
    EXPECT_EQ(Json::Contains(word, transcript_word_keys::kConfidence), c.written != nullptr) << c.confidence;
    if (c.written) {
      EXPECT_EQ(Text(*Json::Member(word, transcript_word_keys::kConfidence)), c.written);
    }
  }
}

TEST(TranscriptDocumentTest, OverridesCarryingNothingAreNotWritten) {
  Transcript transcript;
  TranscriptCueStyleOverride empty;
  empty.sourceStart = 5;
  transcript.cueStyleOverrides = {empty};
  const Json onlyEmpty = WriteTranscriptJson(transcript);
  EXPECT_FALSE(Json::Contains(&onlyEmpty, transcript_keys::kCueStyleOverrides));

  TranscriptCueStyleOverride italic;
  italic.sourceStart = 7;
  italic.hasItalic = 1;
  italic.italic = 1;
  transcript.cueStyleOverrides.push_back(italic);
  const Json written = WriteTranscriptJson(transcript);
  EXPECT_EQ(Text(*Json::Member(&written, transcript_keys::kCueStyleOverrides)), R"([{"italic":true,"sourceStart":7}])");
}

TEST(TranscriptDocumentTest, CueWordsOutsideTheirTablesAreInherit) {
  EXPECT_EQ(CuePresetKey(5), "minimal");
  EXPECT_EQ(CuePresetKey(6), "inherit");
  EXPECT_EQ(CueAlignKey(2), "center");
  EXPECT_EQ(CueAlignKey(4), "inherit");
}

}  // namespace
}  // namespace pn::project
