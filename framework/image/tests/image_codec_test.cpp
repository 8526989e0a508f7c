// The image codec: each format's decoding, PNG and JPEG encoding, the size
// checks before allocation and damaged or truncated files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/utf.h"
#include "image/image_codec.h"
#include "image/image_formats.h"
#include "image_fixtures.h"
#include "testing/test_support.h"

namespace qz::ui {
namespace {

using test::Bytes;

DecodedImage Decode(const Bytes& bytes) { return DecodeImage(bytes.data(), bytes.size()); }

Bytes Encode(const Bytes& pixels, int width, int height, bool premultiplied, ImageEncodeFormat format,
             int quality = 90) {
  Bytes out = {1, 2, 3};
  EXPECT_TRUE(EncodeImage(pixels.data(), width, height, static_cast<std::size_t>(width) * 4, premultiplied, format,
                          quality, &out));
  return out;
}

Bytes Premultiplied(Bytes pixels) {
  image_detail::Premultiply(pixels.data(), pixels.size());
  return pixels;
}

void ExpectNear(const Bytes& actual, const Bytes& expected, int tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    ASSERT_LE(std::abs(actual[i] - expected[i]), tolerance) << "byte " << i;
}

TEST(ImageCodecTest, PngRoundTripKeepsPremultipliedPixels) {
  const Bytes straight = test::FixturePixels(5, 3);
  const Bytes premultiplied = Premultiplied(straight);
  for (const bool givenPremultiplied : {false, true}) {
    const Bytes png =
        Encode(givenPremultiplied ? premultiplied : straight, 5, 3, givenPremultiplied, ImageEncodeFormat::Png);
    const DecodedImage image = Decode(png);
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    // Dividing premultiplied colour out again loses a little at low alpha.
    ExpectNear(image.pixels, premultiplied, givenPremultiplied ? 2 : 0);
  }
}

TEST(ImageCodecTest, EncodeValidatesItsInput) {
  const Bytes pixels = test::FixturePixels(4, 2);
  struct Case {
    const char* what;
    const std::uint8_t* pixels;
    int width;
    int height;
    std::size_t stride;
  };
  const Case cases[] = {
      {"no pixels", nullptr, 4, 2, 16},
      {"no width", pixels.data(), 0, 2, 16},
      {"negative height", pixels.data(), 4, -1, 16},
      {"short stride", pixels.data(), 4, 2, 15},
      {"stride times height beyond 32 bits", pixels.data(), 4, 2, 0x80000000u},
  };
  for (const auto& c : cases) {
    for (const auto format : {ImageEncodeFormat::Png, ImageEncodeFormat::Jpeg}) {
      Bytes out = {9, 9};
      EXPECT_FALSE(EncodeImage(c.pixels, c.width, c.height, c.stride, false, format, 80, &out)) << c.what;
      EXPECT_TRUE(out.empty()) << c.what;
    }
  }
  EXPECT_FALSE(EncodeImage(pixels.data(), 4, 2, 16, false, ImageEncodeFormat::Png, 80, nullptr));
}

TEST(ImageCodecTest, PaddedStrideSkipsThePadding) {
  const Bytes tight = test::FixturePixels(3, 2);
  Bytes padded(2 * 20, 0xEE);
  for (int y = 0; y < 2; ++y) std::copy_n(tight.begin() + y * 12, 12, padded.begin() + y * 20);
  Bytes out;
  ASSERT_TRUE(EncodeImage(padded.data(), 3, 2, 20, false, ImageEncodeFormat::Png, 0, &out));
  EXPECT_EQ(Decode(out).pixels, Premultiplied(tight));
}

TEST(ImageCodecTest, JpegIsOpaqueBgraAndDropsAlpha) {
  // A solid orange with alpha 0: the colour survives, the alpha does not.
  Bytes pixels(16 * 16 * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 0;
    pixels[i + 1] = 128;
    pixels[i + 2] = 255;
    pixels[i + 3] = 0;
  }
  const DecodedImage image = Decode(Encode(pixels, 16, 16, false, ImageEncodeFormat::Jpeg, 95));
  ASSERT_EQ(image.width, 16);
  ASSERT_EQ(image.height, 16);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    ASSERT_LE(image.pixels[i], 4);
    ASSERT_NEAR(image.pixels[i + 1], 128, 4);
    ASSERT_GE(image.pixels[i + 2], 250);
    ASSERT_EQ(image.pixels[i + 3], 255);
  }
}

TEST(ImageCodecTest, JpegQualityIsClampedToOneToHundred) {
  const Bytes pixels = test::FixturePixels(16, 16);
  EXPECT_EQ(Encode(pixels, 16, 16, false, ImageEncodeFormat::Jpeg, 0),
            Encode(pixels, 16, 16, false, ImageEncodeFormat::Jpeg, 1));
  EXPECT_EQ(Encode(pixels, 16, 16, false, ImageEncodeFormat::Jpeg, 250),
            Encode(pixels, 16, 16, false, ImageEncodeFormat::Jpeg, 100));
  EXPECT_NE(Encode(pixels, 16, 16, false, ImageEncodeFormat::Jpeg, 1),
            Encode(pixels, 16, 16, false, ImageEncodeFormat::Jpeg, 100));
}

TEST(ImageCodecTest, GifDecodesItsFirstFrame) {
  const DecodedImage image = Decode(test::TwoFrameGif(4, 3));
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 3);
  for (int x = 0; x < 4; ++x) {
    const std::uint8_t* top = &image.pixels[x * 4];
    EXPECT_EQ(top[3], 0) << "the first frame's transparent colour";
    const std::uint8_t* below = &image.pixels[(4 + x) * 4];
    EXPECT_EQ((Bytes{below, below + 4}), (Bytes{0, 0, 255, 255})) << "red, not the second frame's green";
  }
}

TEST(ImageCodecTest, WebpAndTiffDecodePremultiplied) {
  qz::test::TempFolder folder("image");
  ASSERT_FALSE(folder.path().empty());
  const Bytes expected = Premultiplied(test::FixturePixels(5, 2));
  const DecodedImage webp = Decode(test::LosslessWebp(5, 2));
  ASSERT_EQ(webp.width, 5);
  ExpectNear(webp.pixels, expected, 1);
  const DecodedImage tiff = Decode(test::RgbaTiff(folder.path().string(), 5, 2));
  ASSERT_EQ(tiff.width, 5);
  ASSERT_EQ(tiff.height, 2);
  ExpectNear(tiff.pixels, expected, 1);
}

TEST(ImageCodecTest, UnknownOrMissingDataIsEmpty) {
  const Bytes text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_TRUE(Decode(text).Empty());
  EXPECT_TRUE(DecodeImage(nullptr, 10).Empty());
  EXPECT_TRUE(DecodeImage(text.data(), 0).Empty());
  EXPECT_TRUE(DecodeImageFile(u"").Empty());
  EXPECT_TRUE(DecodeImageFile(u"/nonexistent/picture.png").Empty());

  qz::test::TempFolder folder("image");
  ASSERT_FALSE(folder.path().empty());
  const auto path = folder.path() / "picture.png";
  const Bytes png = Encode(test::FixturePixels(2, 2), 2, 2, false, ImageEncodeFormat::Png);
  ASSERT_TRUE(qz::test::WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size())));
  EXPECT_EQ(DecodeImageFile(qz::Utf8ToWide(path.string())).width, 2);
}

TEST(ImageCodecTest, SizesAreCheckedInSixtyFourBitsBeforeAllocating) {
  struct Case {
    std::uint64_t width;
    std::uint64_t height;
    bool accepted;
  };
  const Case cases[] = {
      {1, 1, true},          {32768, 32767, true},             // 2^30 - 32768 pixels
      {32768, 32768, false},                                   // exactly 2^30: its bytes do not fit 32 bits
      {65535, 65535, false}, {1ull << 32, 1ull << 32, false},  // wraps to 0 in 64 bits unchecked
      {0, 5, false},         {kMaxImagePixels, 1, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(image_detail::CheckedImageBytes(c.width, c.height).has_value(), c.accepted) << c.width << "x" << c.height;
  // A header that claims 65535 x 65535 allocates nothing and decodes to
  // nothing; a believable header without data fails the same way.
  EXPECT_TRUE(Decode(test::PngHeaderOnly(65535, 65535)).Empty());
  EXPECT_TRUE(Decode(test::PngHeaderOnly(0x7FFFFFFF, 1)).Empty());
  EXPECT_TRUE(Decode(test::PngHeaderOnly(64, 64)).Empty());
}

TEST(ImageCodecTest, TruncatedOrCorruptFilesDecodeToNothing) {
  qz::test::TempFolder folder("image");
  ASSERT_FALSE(folder.path().empty());
  const Bytes pixels = test::FixturePixels(64, 48);
  struct Fixture {
    const char* name;
    Bytes bytes;
  };
  const Fixture fixtures[] = {
      {"png", Encode(pixels, 64, 48, false, ImageEncodeFormat::Png)},
      {"jpeg", Encode(pixels, 64, 48, false, ImageEncodeFormat::Jpeg, 90)},
      {"gif", test::TwoFrameGif(64, 48)},
      {"webp", test::LosslessWebp(64, 48)},
      {"tiff", test::RgbaTiff(folder.path().string(), 64, 48)},
  };
  for (const auto& f : fixtures) {
    ASSERT_FALSE(Decode(f.bytes).Empty()) << f.name << " whole";
    for (const double keep : {0.2, 0.5, 0.8, 0.97}) {
      // A GIF cut inside its second frame still holds a whole first frame.
      if (std::string_view(f.name) == "gif" && keep > 0.5) continue;
      const auto cut = static_cast<std::size_t>(static_cast<double>(f.bytes.size()) * keep);
      const Bytes truncated(f.bytes.begin(), f.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      EXPECT_TRUE(Decode(truncated).Empty()) << f.name << " cut at " << cut << " of " << f.bytes.size();
    }
  }
  const Bytes& gif = fixtures[2].bytes;
  const DecodedImage firstFrame = Decode(Bytes(gif.begin(), gif.end() - 20));
  EXPECT_EQ(firstFrame.pixels, Decode(gif).pixels) << "the cut lies in the second frame";

  // A flipped byte in PNG image data fails its checksum.
  Bytes corrupt = fixtures[0].bytes;
  corrupt[corrupt.size() / 2] ^= 0x5A;
  EXPECT_TRUE(Decode(corrupt).Empty());
}

TEST(ImageCodecTest, AnExtraSampleOfNoStatedMeaningStillGivesPremultipliedPixels) {
  // An RGBA TIFF whose extra sample states no meaning (ExtraSamples 0):
  // libtiff takes it as associated alpha even where colour exceeds it.
  const std::string bytes = qz::test::ReadFileBytes(QZ_TESTDATA_DIR "/extra_sample_alpha.tif");
  ASSERT_FALSE(bytes.empty());
  const DecodedImage image = DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  ASSERT_FALSE(image.Empty());
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    const std::uint8_t alpha = image.pixels[i + 3];
    ASSERT_LE(image.pixels[i], alpha) << i;
    ASSERT_LE(image.pixels[i + 1], alpha) << i;
    ASSERT_LE(image.pixels[i + 2], alpha) << i;
  }
}

TEST(ImageCodecTest, AShortFileCannotClaimALargeImage) {
  // Within the pixel limit, but no deflate stream of a few bytes holds
  // 20000 x 20000 pixels: refused before anything is allocated.
  EXPECT_TRUE(image_detail::CompressionAllows(1032, 1, 1032));
  EXPECT_FALSE(image_detail::CompressionAllows(1033, 1, 1032));
  EXPECT_TRUE(Decode(test::PngHeaderOnly(20000, 20000)).Empty());
}

}  // namespace
}  // namespace qz::ui
