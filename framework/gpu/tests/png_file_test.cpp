#include "gpu/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

#include "testing/test_support.h"

namespace qz::ui {
namespace {

namespace fs = std::filesystem;

class PngFileTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.empty()) << "no temporary folder"; }

  // Decodes `path` as straight B, G, R, A.
  static bool Decode(const fs::path& path, int* width, int* height, std::vector<std::uint8_t>* pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    pixels->resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) != 0;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return ok;
  }

  test::TempFolder temp_{"png"};
  const fs::path folder = temp_.path();
  // The publish lock lives in the runtime folder: keep it private to the test.
  test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", folder.c_str()};
};

TEST_F(PngFileTest, RefusesEmptyRequestsWithoutCreatingAFile) {
  const std::uint8_t pixel[4] = {1, 2, 3, 255};
  const fs::path target = folder / "a.png";
  struct Case {
    fs::path path;
    const std::uint8_t* pixels;
    int width, height;
  } cases[] = {{"", pixel, 1, 1},     {target, nullptr, 1, 1}, {target, pixel, 0, 1},
               {target, pixel, 1, 0}, {target, pixel, -3, 1},  {target, pixel, 2'000'000, 1}};
  for (const Case& c : cases) {
    EXPECT_FALSE(SavePngFile(c.path, c.pixels, c.width, c.height, false)) << c.width << "x" << c.height;
  }
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(PngFileTest, WritesAndReplacesWholeImages) {
  const fs::path target = folder / "shot.png";
  const std::vector<std::uint8_t> one = {10, 20, 30, 255};
  ASSERT_TRUE(SavePngFile(target, one.data(), 1, 1, false));
  int width = 0, height = 0;
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(Decode(target, &width, &height, &back));
  EXPECT_EQ(width, 1);
  EXPECT_EQ(back, one);

  std::vector<std::uint8_t> bigger(3 * 2 * 4);
  for (std::size_t i = 0; i < bigger.size(); ++i) bigger[i] = static_cast<std::uint8_t>(i * 9);
  for (std::size_t i = 3; i < bigger.size(); i += 4) bigger[i] = 255;
  ASSERT_TRUE(SavePngFile(target, bigger.data(), 3, 2, false));
  ASSERT_TRUE(Decode(target, &width, &height, &back));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(back, bigger);
  // No temporary file is left beside the target.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find("shot") != std::string::npos) {
      EXPECT_EQ(name, "shot.png");
    }
  }
}

TEST_F(PngFileTest, PremultipliedPixelsAreStoredStraight) {
  const fs::path target = folder / "alpha.png";
  // B 0, G 64, R 128 at alpha 128 premultiplied is straight (0, 128, 255);
  // a fully transparent pixel keeps no colour.
  const std::uint8_t pixels[8] = {0, 64, 128, 128, 90, 90, 90, 0};
  ASSERT_TRUE(SavePngFile(target, pixels, 2, 1, true));
  int width = 0, height = 0;
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(Decode(target, &width, &height, &back));
  const std::vector<std::uint8_t> expected = {0, 128, 255, 128, 0, 0, 0, 0};
  EXPECT_EQ(back, expected);
}

}  // namespace
}  // namespace qz::ui
