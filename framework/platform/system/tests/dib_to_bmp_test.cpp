#include "platform/system/dib_to_bmp.h"

#include <gtest/gtest.h>

#include "platform/system/byte_order.h"

namespace qz::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Dib {
  std::uint32_t headerSize = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t planes = 1;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t profileOffset = 0;
  std::uint32_t profileSize = 0;
  std::size_t trailing = 0;  // bytes after the header (masks, table, pixels)
};

Bytes Packed(const Dib& d) {
  Bytes out;
  AppendLe32(out, d.headerSize);
  AppendLe32(out, static_cast<std::uint32_t>(d.width));
  AppendLe32(out, static_cast<std::uint32_t>(d.height));
  AppendLe16(out, d.planes);
  AppendLe16(out, d.bits);
  AppendLe32(out, d.compression);
  for (int i = 0; i < 3; ++i) AppendLe32(out, 0);  // image size, resolution
  AppendLe32(out, d.colorsUsed);
  out.resize(d.headerSize, 0);
  if (d.headerSize == 124) {
    StoreLe32(out.data() + 112, d.profileOffset);
    StoreLe32(out.data() + 116, d.profileSize);
  }
  out.resize(out.size() + d.trailing, 0xAB);
  return out;
}

// The file's pixel offset field, or -1 when refused.
std::int64_t PixelOffsetOf(const Bytes& file) {
  if (file.empty()) return -1;
  return LoadLe32(file, 10);
}

TEST(DibToBmpFileTest, OneByOne24BitBitmapGetsA58ByteFile) {
  const Bytes packed = Packed({.trailing = 4});
  const Bytes file = DibToBmpFile(packed);
  ASSERT_EQ(file.size(), 58u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(LoadLe32(file, 2), 58u);
  EXPECT_EQ(LoadLe32(file, 6), 0u);
  EXPECT_EQ(LoadLe32(file, 10), 54u);
  EXPECT_TRUE(std::equal(packed.begin(), packed.end(), file.begin() + 14));
}

TEST(DibToBmpFileTest, PixelOffsetCountsTableMasksAndProfile) {
  struct Case {
    const char* what;
    Dib dib;
    std::int64_t offset;
  };
  const Case cases[] = {
      {"8 bits, full table", {.bits = 8, .trailing = 1024 + 4}, 40 + 1024 + 14},
      {"8 bits, 2 colours", {.bits = 8, .colorsUsed = 2, .trailing = 8 + 4}, 40 + 8 + 14},
      {"1 bit, full table", {.bits = 1, .trailing = 8 + 4}, 40 + 8 + 14},
      {"32 bits, masks", {.bits = 32, .compression = 3, .trailing = 12 + 4}, 40 + 12 + 14},
      {"32 bits, alpha masks", {.bits = 32, .compression = 6, .trailing = 16 + 4}, 40 + 16 + 14},
      {"32 bits, V4 header holds the masks",
       {.headerSize = 108, .bits = 32, .compression = 3, .trailing = 4},
       108 + 14},
      {"24 bits, colours listed", {.bits = 24, .colorsUsed = 3, .trailing = 12 + 4}, 40 + 12 + 14},
      {"16 bits, no compression", {.bits = 16, .trailing = 4}, 40 + 14},
      {"V5 profile before pixels",
       {.headerSize = 124, .profileOffset = 124, .profileSize = 20, .trailing = 20 + 4},
       124 + 20 + 14},
      {"V5 profile after pixels",
       {.headerSize = 124, .profileOffset = 200, .profileSize = 20, .trailing = 96},
       124 + 14},
      {"top-down rows", {.width = 2, .height = -3, .trailing = 3 * 8}, 40 + 14},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelOffsetOf(DibToBmpFile(Packed(c.dib))), c.offset) << c.what;
}

TEST(DibToBmpFileTest, RefusesWhatItCannotAccountFor) {
  struct Case {
    const char* what;
    Dib dib;
  };
  const Case cases[] = {
      {"one byte short of the last row", {.width = 3, .height = 2, .trailing = 2 * 12 - 1}},
      {"24 bits with bit fields", {.compression = 3, .trailing = 12 + 4}},
      {"8 bits with bit fields", {.bits = 8, .compression = 3, .trailing = 2048}},
      {"unknown compression", {.compression = 1, .trailing = 4}},
      {"unknown header size", {.headerSize = 64, .trailing = 4}},
      {"two planes", {.planes = 2, .trailing = 4}},
      {"bit count 2", {.bits = 2, .trailing = 64}},
      {"zero width", {.width = 0, .trailing = 4}},
      {"negative width", {.width = -1, .trailing = 4}},
      {"zero height", {.height = 0, .trailing = 4}},
      {"most negative height", {.height = INT32_MIN, .trailing = 4}},
      {"more colours than 8 bits index", {.bits = 8, .colorsUsed = 257, .trailing = 257 * 4 + 4}},
      {"more colours than 1 bit indexes", {.bits = 1, .colorsUsed = 3, .trailing = 12 + 4}},
      {"colour table past the end", {.bits = 24, .colorsUsed = 0xFFFFFFFF, .trailing = 4}},
      {"rows overflowing 64 bits", {.width = INT32_MAX, .height = INT32_MAX, .bits = 32, .trailing = 4}},
      {"V5 profile size past the end",
       {.headerSize = 124, .profileOffset = 124, .profileSize = 0xFFFFFFFF, .trailing = 4}},
  };
  for (const Case& c : cases) EXPECT_TRUE(DibToBmpFile(Packed(c.dib)).empty()) << c.what;
}

TEST(DibToBmpFileTest, RefusesShortAndHeaderlessInput) {
  EXPECT_TRUE(DibToBmpFile({}).empty());
  Bytes packed = Packed({.trailing = 4});
  EXPECT_TRUE(DibToBmpFile(std::span(packed).first(39)).empty());
  // A header size larger than the whole bitmap.
  Bytes v5 = Packed({.headerSize = 124});
  v5.resize(100);
  EXPECT_TRUE(DibToBmpFile(v5).empty());
}

}  // namespace
}  // namespace qz::platform
