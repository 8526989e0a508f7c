// The score text of object masks (run-length code in base64) and the digest
// of tracked frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base64.h"
#include "project/mask_document.h"

namespace pn::project {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string CodeText(const Bytes& code) { return qz::Base64Encode(std::span<const std::uint8_t>(code)); }

TEST(ScoreRuns, EncodesMaximalRunsWithLeb128Lengths) {
  struct Case {
    Bytes scores;
    Bytes code;  // before base64
  };
  const Case cases[] = {
      {{}, {}},
      {{0, 0, 0, 255}, {0x00, 0x03, 0xFF, 0x01}},
      {Bytes(300, 7), {0x07, 0xAC, 0x02}},
      {Bytes(128, 1), {0x01, 0x80, 0x01}},
      {Bytes(127, 1), {0x01, 0x7F}},
      {{1, 2, 1}, {0x01, 0x01, 0x02, 0x01, 0x01, 0x01}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeScoreRuns(c.scores), CodeText(c.code)) << CodeText(c.code);
  EXPECT_EQ(EncodeScoreRuns(Bytes{0, 0, 0, 255}), "AAP/AQ==");
}

TEST(ScoreRuns, DecodesOnlyTheExactExpectedCount) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t expected;
    bool ok;
  };
  const Case cases[] = {
      {"four bytes", "AAP/AQ==", 4, true},
      {"one byte too many expected", "AAP/AQ==", 5, false},
      {"second run passes the count", "AAP/AQ==", 3, false},
      {"empty text, nothing expected", "", 0, true},
      {"empty text, bytes expected", "", 1, false},
      {"run of 300", CodeText({0x07, 0xAC, 0x02}), 300, true},
      {"nine length groups", CodeText({0x05, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), 1, true},
      {"ten length groups", CodeText({0x05, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), 1, false},
      {"run length 0", CodeText({0x05, 0x00, 0x05, 0x01}), 1, false},
      {"value without a length", CodeText({0x05, 0x01, 0x06}), 1, false},
      {"length ends with a continued group", CodeText({0x05, 0x81}), 1, false},
      {"huge run length", CodeText({0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), 4, false},
      {"seven characters", "AAP/AQ=", 4, false},
      {"third place = with a letter after it", "AAP/AQ=A", 4, false},
      {"not base64", "AAP/AQ==\n", 4, false},
  };
  for (const Case& c : cases) {
    Bytes out{9, 9};
    EXPECT_EQ(DecodeScoreRuns(c.text, c.expected, &out), c.ok) << c.what;
    if (c.ok)
      EXPECT_EQ(out.size(), c.expected) << c.what;
    else
      EXPECT_TRUE(out.empty()) << c.what;
  }
  Bytes out;
  ASSERT_TRUE(DecodeScoreRuns("AAP/AQ==", 4, &out));
  EXPECT_EQ(out, (Bytes{0, 0, 0, 255}));
}

TEST(ScoreRuns, RoundTrips) {
  Bytes image(64 * 48);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>((i / 37) * 11);
  for (const Bytes& scores : {image, Bytes(1048576, 200), Bytes{1}, Bytes{}}) {
    Bytes out;
    ASSERT_TRUE(DecodeScoreRuns(EncodeScoreRuns(scores), scores.size(), &out));
    EXPECT_EQ(out, scores);
  }
}

TEST(ScoreRuns, ParsingKeepsOnlyTheRunCodeUntilExpanded) {
  // A megapixel in a dozen characters: the parse step holds the code only.
  const std::string text = EncodeScoreRuns(Bytes(1048576, 3));
  EXPECT_LT(text.size(), 16u);
  Bytes code;
  ASSERT_TRUE(ParseScoreRuns(text, 1048576, &code));
  EXPECT_LT(code.size(), 8u);
  EXPECT_EQ(ExpandScoreRuns(code, 1048576), Bytes(1048576, 3));
  EXPECT_FALSE(ParseScoreRuns(text, 1048575, &code));
  EXPECT_TRUE(code.empty());
}

TEST(ScoreRuns, TrackingHashGoldens) {
  EXPECT_EQ(MaskTrackingHash({}), 0x14650FB0739D0383ull);
  MaskTrackFrame frame;
  frame.time = 254016000000;
  frame.x = 0.25f;
  frame.y = -0.5f;
  frame.confidence = 1.0f;
  frame.scores = {0, 128, 255, 255};
  EXPECT_EQ(MaskTrackingHash(std::vector<MaskTrackFrame>{frame}), 0xD36029193EE692C4ull);
  MaskTrackFrame a, b;
  a.time = 1;
  b.time = 2;
  b.x = b.y = b.confidence = 0.5f;
  EXPECT_EQ(MaskTrackingHash(std::vector<MaskTrackFrame>{a, b}), 0xDD39F4CE30B1FFBDull);
}

}  // namespace
}  // namespace pn::project
